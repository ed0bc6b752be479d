// Creation, first show, closing and dropped files of the DRS Editor's main
// window.
#include "drs_editor/drs_editor_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QShowEvent>
#include <QUrl>

#include "drs_editor/drs_entry_list_model.h"
#include "formats/bmp_list.h"
#include "formats/csv_file.h"
#include "formats/slp_file.h"
#include "platform/mini_bass_player.h"
#include "platform/store_environment.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"

TDrsEditorForm::TDrsEditorForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(AppTitle());
    DrsFile = std::make_unique<TDrsFile>(SystemStoreEnvironment());
    CurTable = -1;
    CsvFile = std::make_unique<TCustomCsvFile>();
    SlpFile = std::make_unique<TSlpFile>();
    BmpList = std::make_unique<TBmpList>();

    OpenDialog1.Filter = QStringLiteral("Any drs files(*.drs)|*.drs");
    OpenDialog1.DefaultExt = QStringLiteral(".drs");
    SaveDialog1.Filter = QStringLiteral("Drs files for AOE(*.drs)|*.drs|Drs files for SWGB(*.drs)|*.drs");
    SaveDialog1.DefaultExt = QStringLiteral(".drs");

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateLeftArea();
    CreateRightPanel();
    CreatePreviewPanels();
    CreateStatusBar();
    InitEditActions();
    InitPreviewActions();

    RefreshTableList();
    FillCsvCombo();
    FillMainPaletteCombo();

    // The editor works without sound: a device that does not start is
    // reported once and WAV entries are then not played.
    BassIsInit = TMiniBassPlayer::InitBass();
    if (BassIsInit)
        MusicPlayer = std::make_unique<TMiniBassPlayer>();
    else
        ShowErrorText(QStringLiteral("Cant not initialize the Bass.dll"));

    setAcceptDrops(true);
    resize(736, 480);
}

TDrsEditorForm::~TDrsEditorForm()
{
    // The sound closes before the device it plays on.
    MusicPlayer.reset();
    if (BassIsInit)
        TMiniBassPlayer::FreeBass();
}

void TDrsEditorForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// Each step runs on its own: a bad annotation or palette file, or a damaged
// archive on the command line, is reported and the rest of the first show
// still happens.
void TDrsEditorForm::FormShow()
{
    Guard([&] { LoadSettings(); });
    Guard([&] { LandLanguage(); });
    Guard([&] { LoadFromCommandLine(); });
}

// The unsaved-changes question runs before the window closes; the settings
// are written here rather than on destruction so that a write error can be
// reported while the window still exists. Closing the main window ends the
// program, also while a modeless window of the editor is open.
void TDrsEditorForm::closeEvent(QCloseEvent* event)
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
    if (FShown)
        Guard([&] { SaveSettings(); });
    event->accept();
    if (!parentWidget())
        QCoreApplication::quit();
}

void TDrsEditorForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TDrsEditorForm::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    Guard([&] { DropFiles(files); });
}
