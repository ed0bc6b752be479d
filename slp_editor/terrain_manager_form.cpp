/*
 * Merges a terrain sprite file into one 8-bit bitmap and splits such a bitmap back into a sprite
 * file. Each direction has its own group with an input path, an output path and a start button.
 * The pick buttons fill the edits and remember the chosen names in the process-wide settings,
 * while the start buttons read only the edits, so a typed path works as well as a picked one. A
 * start handler checks its paths first, then loads, converts and saves, and an error on the way
 * ends it before the closing OK notice.
 */
#include "slp_editor/terrain_manager_form.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "formats/bmp_file.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/terrain.h"
#include "formats/text_utils.h"
#include "platform/memory_status.h"
#include "slp_editor/dialog_layout.h"
#include "slp_editor/slp_window_options.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"

namespace {

// A file row of a group: label, edit and the button that picks the file.
void AddFileRow(QGridLayout* grid, int row, QLabel* label, QLineEdit* edit, QPushButton* button)
{
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(button, row, 2);
}

// The trimmed text, put back into the edit.
QString TrimmedText(QLineEdit* edit)
{
    // The cleaned path goes back into the edit, so the user sees exactly the name that is checked
    // and used.
    const QString s = TrimBlanks(edit->text());
    edit->setText(s);
    return s;
}

// The focus has to move first, because RaiseError does not return. Callers rely on that too:
// nothing after a BadPath call runs, so they need no return of their own.
[[noreturn]] void BadPath(QLineEdit* edit)
{
    edit->setFocus();
    RaiseError(GetLangText(234, QString::fromUtf8("无效的文件路径")));
}

// Used for an output path, which only has to be non-empty; the file itself need not exist yet.
[[noreturn]] void NoSaveName(QLineEdit* edit)
{
    edit->setFocus();
    RaiseError(GetLangText(235, QString::fromUtf8("请指定保存文件的路径")));
}

} // namespace

TTerrainManagerForm::TTerrainManagerForm(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    const QString slpFilter = QStringLiteral("SLP File(*.slp)|*.slp");
    const QString bmpFilter = QStringLiteral("Bitmap File(*.bmp)|*.bmp");
    // OpenDialog1 and SaveDialog1 serve the merge, OpenDialog2 and SaveDialog2 the split, so the
    // sprite and bitmap filters swap places between the two pairs.
    OpenDialog1.Filter = slpFilter;
    OpenDialog1.DefaultExt = QStringLiteral(".slp");
    SaveDialog1.Filter = bmpFilter;
    SaveDialog1.DefaultExt = QStringLiteral(".bmp");
    OpenDialog2.Filter = bmpFilter;
    OpenDialog2.DefaultExt = QStringLiteral(".bmp");
    SaveDialog2.Filter = slpFilter;
    SaveDialog2.DefaultExt = QStringLiteral(".slp");
    // The remembered names preset the file dialogs only. The edits start empty, so pressing a
    // start button straight away ends in BadPath even when a name was remembered.
    if (SLPWindowOptions) {
        OpenDialog1.FileName = SLPWindowOptions->TerrainOpenSLPFileName();
        SaveDialog1.FileName = SLPWindowOptions->TerrainSaveBMPFileName();
        OpenDialog2.FileName = SLPWindowOptions->TerrainOpenBmpFileName();
        SaveDialog2.FileName = SLPWindowOptions->TerrainSaveSLPFileName();
    }

    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    GroupBox1 = new QGroupBox(this);
    EditSLPOpenLabel = new QLabel(GroupBox1);
    EditSLPOpen = new QLineEdit(GroupBox1);
    BitBtn1 = new QPushButton(GroupBox1);
    EditBmpSaveLabel = new QLabel(GroupBox1);
    EditBmpSave = new QLineEdit(GroupBox1);
    BitBtn2 = new QPushButton(GroupBox1);
    BitBtn3 = new QPushButton(GroupBox1);
    GroupBox2 = new QGroupBox(this);
    EditBmpOpenLabel = new QLabel(GroupBox2);
    EditBmpOpen = new QLineEdit(GroupBox2);
    BitBtn4 = new QPushButton(GroupBox2);
    EditSlpSaveLabel = new QLabel(GroupBox2);
    EditSlpSave = new QLineEdit(GroupBox2);
    BitBtn5 = new QPushButton(GroupBox2);
    BitBtn6 = new QPushButton(GroupBox2);
    // Enter in a path edit would otherwise press an auto-default button of the dialog and could
    // open a file dialog or start a run.
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6})
        b->setAutoDefault(false);

    auto* g1 = new QGridLayout(GroupBox1);
    AddFileRow(g1, 0, EditSLPOpenLabel, EditSLPOpen, BitBtn1);
    AddFileRow(g1, 1, EditBmpSaveLabel, EditBmpSave, BitBtn2);
    g1->addWidget(BitBtn3, 2, 2);
    g1->setColumnStretch(1, 1);
    auto* g2 = new QGridLayout(GroupBox2);
    AddFileRow(g2, 0, EditBmpOpenLabel, EditBmpOpen, BitBtn4);
    AddFileRow(g2, 1, EditSlpSaveLabel, EditSlpSave, BitBtn5);
    g2->addWidget(BitBtn6, 2, 2);
    g2->setColumnStretch(1, 1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(GroupBox1);
    main->addWidget(GroupBox2);
    main->addStretch(1);

    const std::pair<QPushButton*, void (TTerrainManagerForm::*)()> clicks[] = {
        {BitBtn1, &TTerrainManagerForm::BitBtn1Click}, {BitBtn2, &TTerrainManagerForm::BitBtn2Click},
        {BitBtn3, &TTerrainManagerForm::BitBtn3Click}, {BitBtn4, &TTerrainManagerForm::BitBtn4Click},
        {BitBtn5, &TTerrainManagerForm::BitBtn5Click}, {BitBtn6, &TTerrainManagerForm::BitBtn6Click},
    };
    for (const auto& [button, slot] : clicks)
        connect(button, &QPushButton::clicked, this, Guarded(this, slot));

    LandLanguage();
    FixDialogSize(this, QSize(498, 320));
}

void TTerrainManagerForm::showEvent(QShowEvent* event)
{
    // The texts are set again at each show, before the base class handles the event, so they
    // follow whatever GetLangText returns by then.
    LandLanguage();
    QDialog::showEvent(event);
}

void TTerrainManagerForm::LandLanguage()
{
    setWindowTitle(GetLangText(236, QString::fromUtf8("地形图分合工具")));
    Label1->setText(GetLangText(237, QString::fromUtf8("为了便于绘制地形,有必要将其合并和拆分起来.")));
    GroupBox1->setTitle(GetLangText(238, QString::fromUtf8("合并")));
    GroupBox2->setTitle(GetLangText(239, QString::fromUtf8("拆分")));
    // Both groups use the same two file captions in opposite order: the merge reads a sprite and
    // writes a bitmap, the split the reverse.
    const QString slpText = GetLangText(240, QString::fromUtf8("SLP 文件"));
    const QString bmpText = GetLangText(241, QString::fromUtf8("位图文件"));
    EditSLPOpenLabel->setText(slpText);
    EditBmpSaveLabel->setText(bmpText);
    EditBmpOpenLabel->setText(bmpText);
    EditSlpSaveLabel->setText(slpText);
    const QString openText = GetLangText(242, QString::fromUtf8("打开"));
    const QString saveText = GetLangText(243, QString::fromUtf8("保存"));
    const QString startText = GetLangText(244, QString::fromUtf8("开始"));
    BitBtn1->setText(openText);
    BitBtn2->setText(saveText);
    BitBtn3->setText(startText);
    BitBtn4->setText(openText);
    BitBtn5->setText(saveText);
    BitBtn6->setText(startText);
}

void TTerrainManagerForm::BitBtn1Click()
{
    if (!OpenDialog1.ExecuteOpen(this))
        return;
    // Reached only after a confirmed choice; a cancelled dialog changes neither the edit nor the
    // remembered name. A path typed by hand is not stored in the settings.
    EditSLPOpen->setText(OpenDialog1.FileName);
    SLPWindowOptions->SetTerrainOpenSLPFileName(OpenDialog1.FileName);
}

void TTerrainManagerForm::BitBtn2Click()
{
    if (!SaveDialog1.ExecuteSave(this))
        return;
    EditBmpSave->setText(SaveDialog1.FileName);
    SLPWindowOptions->SetTerrainSaveBMPFileName(SaveDialog1.FileName);
}

void TTerrainManagerForm::BitBtn4Click()
{
    if (!OpenDialog2.ExecuteOpen(this))
        return;
    EditBmpOpen->setText(OpenDialog2.FileName);
    SLPWindowOptions->SetTerrainOpenBmpFileName(OpenDialog2.FileName);
}

void TTerrainManagerForm::BitBtn5Click()
{
    if (!SaveDialog2.ExecuteSave(this))
        return;
    EditSlpSave->setText(SaveDialog2.FileName);
    SLPWindowOptions->SetTerrainSaveSLPFileName(SaveDialog2.FileName);
}

void TTerrainManagerForm::BitBtn3Click()
{
    const QString slpName = TrimmedText(EditSLPOpen);
    if (!QFileInfo(slpName).isFile())
        BadPath(EditSLPOpen);
    const QString bmpName = TrimmedText(EditBmpSave);
    if (bmpName.isEmpty())
        NoSaveName(EditBmpSave);
    // A fresh sprite: the built-in palette and the drawing settings of a
    // new one, whatever the editor shows. Nothing is shown, so frames of
    // any size the sprite holds are merged; the picture must fit in memory.
    TSlpFile slp;
    slp.LoadFromFile(slpName);
    const QImage bmp = MergeTerrain(slp, AvailPhysMemProbe());
    // Written only after the merge has succeeded, so a sprite that cannot be merged leaves an
    // existing bitmap as it was.
    SaveBmp8(bmp, bmpName);
    ShowNotice(this, QStringLiteral("OK"));
}

void TTerrainManagerForm::BitBtn6Click()
{
    const QString bmpName = TrimmedText(EditBmpOpen);
    if (!QFileInfo(bmpName).isFile())
        BadPath(EditBmpOpen);
    const QString slpName = TrimmedText(EditSlpSave);
    if (slpName.isEmpty())
        NoSaveName(EditSlpSave);
    // The depth and the size come from the headers, so a picture of
    // another size is refused before it is decoded.
    const TBmpInfo info = ReadBmpInfoFromFile(bmpName);
    // For instance, a 24-bit picture stops here whatever its size, because the depth is tested
    // before the grid.
    if (info.BitCount != 8)
        RaiseError(GetLangText(245, QString::fromUtf8("非标准 256 色位图")));
    // A result of 0 means that the width and height match no tile grid.
    if (TerrainGridOfPicture(info.Width, info.Height) == 0)
        RaiseError(GetLangText(246, QString::fromUtf8("位图高宽不符合标准,操作失败.")));
    QImage bmp;
    // The decoder makes its own depth check; its refusal gets the same message as the header test
    // above. Other errors pass through unchanged.
    try {
        bmp = LoadBmp8(bmpName, AvailPhysMemProbe());
    } catch (const EBmpNot8Bit&) {
        RaiseError(GetLangText(245, QString::fromUtf8("非标准 256 色位图")));
    }
    const std::unique_ptr<TSlpFile> slp = SplitTerrain(bmp);
    slp->SaveToFile(slpName);
    ShowNotice(this, QStringLiteral("OK"));
}

void ShowTerrainManagerForm(QWidget* parent)
{
    Q_UNUSED(parent);
    TTerrainManagerForm form;
    form.exec();
}
