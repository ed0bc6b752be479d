// The reload: the five files of a unit become the frame and hotspot lists
// of its states.
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/slp_file.h"
#include "preview/overview_form.h"
#include "preview/unit_loader.h"

namespace {

// Sets a flag for the length of a scope, also when the scope raises.
class TFlagScope
{
public:
    explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
};

} // namespace

void TOverviewForm::ClearAll()
{
    Stop();
    for (int s = 0; s < kUnitStateCount; ++s) {
        BmpLists[size_t(s)].Clear();
        XyLists[size_t(s)].Clear();
    }
}

void TOverviewForm::StepProgress()
{
    ProgressBar1->setValue(ProgressBar1->value() + 1);
    if (FProgressHook)
        FProgressHook();
    // The window repaints and stays responsive while the unit loads; a
    // reload asked for meanwhile is refused by the flag.
    QCoreApplication::processEvents();
}

bool TOverviewForm::DoReLoad()
{
    // The progress steps let window messages run, a reload key among them.
    // A second load inside the first would mix the two units' frames.
    if (FLoading)
        return false;
    TFlagScope loading(FLoading);

    QStringList names;
    for (QLineEdit* e : LabeledEdits) {
        e->setText(e->text().trimmed());
        names << e->text();
    }
    for (int s = 0; s < kUnitStateCount; ++s) {
        if (!QFileInfo(names[s]).isFile()) {
            LabeledEdits[size_t(s)]->setFocus();
            RaiseError(GetLangText(89, QString::fromUtf8("无效的文件路径: 文件不存在")));
        }
    }

    // Everything that can refuse the whole unit is asked before the lists
    // are emptied, so that a bad palette or a sprite too large to show
    // leaves the unit that is loaded as it was.
    TAok_Palette pal;
    const int palIndex = ComboBox1->currentIndex();
    LoadPaletteChoice(pal, palettelist, palIndex >= 0 && palIndex < palettelist.size() ? palIndex : 0);
    // Entry 255 marks the pixels a frame leaves undrawn: the background of
    // the load.
    pal[255].R = uint8_t(bgColor & 0xFF);
    pal[255].G = uint8_t((bgColor >> 8) & 0xFF);
    pal[255].B = uint8_t((bgColor >> 16) & 0xFF);
    CheckUnitFilesShowable(names);

    ClearAll();
    ProgressBar1->setValue(0);

    TSlpFile slp;
    slp.SetDrawMode(dmOnlyPrimary);
    slp.SetPlayerNumber(std::max(ComboBox2->currentIndex(), 0));
    slp.SetPalette(pal);
    // Of the five files, the one that fails is named.
    for (int s = 0; s < kUnitStateCount; ++s)
        NamingUnitFile(names[s], [&] {
            LoadUnitState(slp, names[s], BmpLists[size_t(s)], XyLists[size_t(s)], [this] { StepProgress(); });
        });
    return true;
}
