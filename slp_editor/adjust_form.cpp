// Creation, first show and closing of the SLP Editor's main window.
#include "slp_editor/adjust_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>

#include "formats/bmp_list.h"
#include "formats/xy_list.h"
#include "slp_editor/slp_window_options.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"
#include "ui/about_form.h"
#include "ui/animation_timer.h"
#include "ui/color_swatch_delegate.h"
#include "ui/player_combo.h"

TAdjustForm::TAdjustForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(AppTitle());
    if (SLPWindowOptions)
        SLPWindowOptions->RecordFile = &RecordFiles;
    SlpFile = std::make_unique<TSlpFile>();
    BmpList = std::make_unique<TBmpList>();
    xyList = std::make_unique<TxyList>();

    OpenDialog1.Filter = QStringLiteral("SLP File(*.slp)|*.slp|All file(*.*)|*.*");
    OpenDialog1.DefaultExt = QStringLiteral(".slp");
    SaveDialog1.Filter = QStringLiteral("Aoe2 SLP File(*.slp)|*.slp|Aoe1 SLP File(*.slp)|*.slp|All file(*.*)|*.*");
    SaveDialog1.DefaultExt = QStringLiteral(".slp");
    OpenDialog2.Filter = QStringLiteral("bmp file(*.bmp)|*.bmp");
    OpenDialog_Anchor.Filter = QStringLiteral("CSV File(*.csv)|*.csv");
    SaveDialog_Anchor.Filter = QStringLiteral("CSV File(*.csv)|*.csv");
    SaveDialog_Anchor.DefaultExt = QStringLiteral(".csv");

    Timer1 = NewAnimationTimer(this, 1000); // until the settings give the speed step's interval
    connect(Timer1, &QTimer::timeout, this, Guarded(this, &TAdjustForm::Timer1Timer));

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateCentralArea();
    CreateStatusBar();
    InitFrameActions();
    InitAnchorActions();
    InitExportActions();
    InitToolActions();

    // The player swatch runs from the item's corner to (height - 2) + 5 and
    // the text follows two pixels after it.
    SetColorSwatchStyle(ComboBox1, TSwatchStyle{5, 2, false, true});
    FillPlayerCombo(ComboBox1, false);
    setAcceptDrops(true);
    resize(821, 595);
}

TAdjustForm::~TAdjustForm()
{
    // The settings object lives on after the window; it must not keep a
    // pointer to the list that dies with it.
    if (SLPWindowOptions && SLPWindowOptions->RecordFile == &RecordFiles)
        SLPWindowOptions->RecordFile = nullptr;
}

void TAdjustForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// Each step runs on its own: a palette that fails to load or a command-line
// file that is damaged is reported, and the rest of the first show still
// happens, so the window is always usable afterwards.
void TAdjustForm::FormShow()
{
    Guard([&] { LoadPaletteList(); });
    Guard([&] { LoadSettings(); });
    Guard([&] { UpdateRecordFileMenu(); });
    Guard([&] { LandLanguage(); });
    Guard([&] { LoadParamFile(); });
}

// The unsaved-changes question runs before the window closes; the settings
// are written here rather than on destruction so that a write error can be
// reported while the window still exists.
void TAdjustForm::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    Guard([&] {
        CheckSave();
        mayClose = true;
    });
    if (!mayClose) {
        event->ignore();
        return;
    }
    SetRun(false);
    Timer1->stop();
    if (FShown)
        Guard([&] { SaveSettings(); });
    event->accept();
}

void TAdjustForm::actCloseExecute() { close(); }

void TAdjustForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TAdjustForm::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    Guard([&] { DropFiles(files); });
}

bool TAdjustForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel2 && event->type() == QEvent::Resize)
        Guard([&] { Panel2Resize(); });
    return QMainWindow::eventFilter(watched, event);
}

void TAdjustForm::actShowAboutExecute() { ShowAboutForm(); }
