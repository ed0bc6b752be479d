// The SLP Editor main window's document: new, open, save, save as, the
// unsaved-changes question, the recent-files list, dropped files and the
// file named on the command line.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

#include "formats/bmp_list.h"
#include "formats/xy_list.h"
#include "formats/language.h"
#include "slp_editor/adjust_form.h"
#include "formats/text_utils.h"
#include "ui/dialogs.h"
#include "ui/document_files.h"
#include "ui/error_guard.h"
#include "ui/sprite_limits.h"

namespace {

constexpr int kMaxRecordFiles = 10;

// The name exactly as it is: here "a.slp " and "A.slp" are files other than
// "a.slp". A name of blanks only is none.
QString RecordKey(const QString& name) { return TrimBlanks(name).isEmpty() ? QString() : name; }

constexpr QLatin1StringView kSlpExtension(".slp");

} // namespace

// ---- Changed state ----

void TAdjustForm::DoChanged() { FChanged = true; }

void TAdjustForm::ClearChanged() { FChanged = false; }

bool TAdjustForm::IsDocumentChanged() const
{
    const int n = std::min(SlpFile->Count(), xyList->Count());
    for (int i = 0; i < n; ++i) {
        const QPoint p = xyList->GetItems(i);
        const TfFrameInfo& info = SlpFile->Items(i)->FrameInfo();
        if (p.x() != info.HotspotX || p.y() != info.HotspotY)
            return true;
    }
    return FChanged;
}

QString TAdjustForm::GetFileName() const { return StatusPanels[0]->text(); }

void TAdjustForm::CheckSave()
{
    if (!IsDocumentChanged())
        return;
    AskToSaveChanges(this, GetLangText(3, QStringLiteral("尚未保存结果,现在保存?")), [this] { return DoSave(); });
}

// ---- Anchors between the frames and the edited list ----

void TAdjustForm::ReadAnchorsFromSlp()
{
    xyList->Clear();
    for (int i = 0; i < SlpFile->Count(); ++i) {
        const TfFrameInfo& info = SlpFile->Items(i)->FrameInfo();
        xyList->Add(QPoint(info.HotspotX, info.HotspotY));
    }
}

void TAdjustForm::ApplyAnchorsToSlp()
{
    const int n = std::min(SlpFile->Count(), xyList->Count());
    for (int i = 0; i < n; ++i) {
        const QPoint p = xyList->GetItems(i);
        SlpFile->Items(i)->ReSetHotspot(p.x(), p.y());
    }
}

// ---- New, open, save ----

void TAdjustForm::actNewExecute()
{
    CheckSave();
    DoNewDocument();
}

void TAdjustForm::DoNewDocument()
{
    StatusPanels[0]->clear();
    StatusPanels[0]->setToolTip(QString());
    listbox->clear();
    SlpFile->Clear();
    xyList->Clear();
    BmpList->Clear();
    UpdateFrameCount();
    UpdateStatusBar();
    ClearDisplay();
    ClearChanged();
}

void TAdjustForm::actOpenExecute()
{
    CheckSave();
    if (OpenDialog1.ExecuteOpen(this))
        LoadFile(OpenDialog1.FileName);
}

void TAdjustForm::LoadFile(const QString& f)
{
    // The file is read into a sprite of its own and its bitmaps are built
    // before anything of the open document is touched: a file that fails
    // to load or decode leaves the document exactly as it was, so a later
    // save cannot write half a sprite over a good file.
    // A sprite too large to show is refused on its frame records, before
    // any of its frames is read.
    CheckSpriteFileShowable(f);
    auto slp = std::make_unique<TSlpFile>();
    slp->SetPalette(SlpFile->Palette());
    slp->SetPlayerNumber(SlpFile->PlayerNumber());
    slp->SetDrawMode(SlpFile->DrawMode());
    slp->SetRimColor(SlpFile->RimColor());
    slp->SetBgColor(SlpFile->BgColor());
    slp->LoadFromFile(f);
    auto bmps = std::make_unique<TBmpList>();
    BuildBitmaps(*slp, *bmps);

    SlpFile = std::move(slp);
    BmpList = std::move(bmps);
    StatusPanels[0]->setText(f);
    StatusPanels[0]->setToolTip(f);
    ReadAnchorsFromSlp();
    UpdateListBoxCount();
    ClearChanged();
    CheckReShowSelectFrame();
    AddRecordFile(f);
}

void TAdjustForm::actSaveExecute() { DoSave(); }

void TAdjustForm::actSaveAsExecute() { DoQuerySaveAs(); }

bool TAdjustForm::DoSave()
{
    // The name is used exactly as opened: on this file system "a.slp " and
    // "a.slp" are two files, and saving must not write over the other one.
    const QString name = GetFileName();
    if (TrimBlanks(name).isEmpty())
        return DoQuerySaveAs();
    SaveFile(name);
    return true;
}

bool TAdjustForm::DoQuerySaveAs()
{
    SaveDialog1.FilterIndex = SlpFile->FileVersion() == fvAoe1 ? 2 : 1;
    if (!SaveDialog1.ExecuteSave(this))
        return false;
    SlpFile->SetFileVersion(SaveDialog1.FilterIndex == 2 ? fvAoe1 : fvAoe2);
    SaveFile(SaveDialog1.FileName);
    return true;
}

void TAdjustForm::SaveFile(const QString& FileName)
{
    ApplyAnchorsToSlp();
    SlpFile->SaveToFile(FileName);
    StatusPanels[0]->setText(FileName);
    StatusPanels[0]->setToolTip(FileName);
    ClearChanged();
    AddRecordFile(FileName);
}

// ---- Recent files ----

void TAdjustForm::AddRecordFile(const QString& FileName)
{
    const QString key = RecordKey(FileName);
    if (key.isEmpty())
        return;
    const qsizetype at = RecordFiles.indexOf(key);
    if (at >= 0) {
        RecordFiles.move(at, 0);
    } else {
        RecordFiles.insert(0, key);
        while (RecordFiles.size() > kMaxRecordFiles)
            RecordFiles.removeLast();
    }
    UpdateRecordFileMenu();
}

void TAdjustForm::RemoveRecordFile(const QString& FileName)
{
    const qsizetype at = RecordFiles.indexOf(RecordKey(FileName));
    if (at >= 0) {
        RecordFiles.removeAt(at);
        UpdateRecordFileMenu();
    }
}

void TAdjustForm::UpdateRecordFileMenu()
{
    N17->clear();
    dropDownMenu->clear();
    const int n = std::min<int>(int(RecordFiles.size()), kMaxRecordFiles);
    for (int i = 0; i < n; ++i) {
        // "&" before the digit makes it the item's accelerator; a literal
        // "&" inside the path is doubled so that it shows as itself.
        QString shown = RecordFiles[i];
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString caption = QStringLiteral("&%1 %2").arg(i).arg(shown);
        const QString path = RecordFiles[i];
        for (QMenu* menu : {N17, dropDownMenu}) {
            QAction* item = menu->addAction(caption);
            item->setData(path);
            connect(item, &QAction::triggered, this, [this, path] { Guard([&] { RecordFileClick(path); }); });
        }
    }
    N17->setEnabled(!N17->isEmpty());
    N17->menuAction()->setEnabled(!N17->isEmpty());
}

void TAdjustForm::RecordFileClick(const QString& path)
{
    const QString f = RecordKey(path);
    if (QFileInfo(f).isFile()) {
        CheckSave();
        LoadFile(f);
        return;
    }
    const auto answer = ShowMessageBox(this, GetLangText(66, QStringLiteral("文件已不存在,是否于菜单中删除该记录?")),
                                       QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel);
    if (answer == QMessageBox::Ok)
        RemoveRecordFile(f);
}

// ---- Dropped files and the command line ----

void TAdjustForm::DropFiles(const QStringList& files)
{
    if (files.isEmpty() || !IsDocumentFile(files.first(), kSlpExtension))
        return;
    CheckSave();
    LoadFile(files.first());
}

QString TAdjustForm::FindParamFile(const QStringList& args) { return FirstDocumentArgument(args, kSlpExtension); }

// Nothing is open yet at the first show, so there is nothing to ask.
void TAdjustForm::LoadParamFile() { LoadParamFile(QCoreApplication::arguments()); }

void TAdjustForm::LoadParamFile(const QStringList& args)
{
    const QString f = FindParamFile(args);
    if (f.isEmpty())
        return;
    // No dialog showed which file this is, so a failure names it.
    try {
        LoadFile(f);
    } catch (const TException& e) {
        if (e.Message().contains(QDir::toNativeSeparators(f)))
            throw;
        RaiseError(e.Message() + QStringLiteral("\r\n\r\n(") + QDir::toNativeSeparators(f) + QLatin1Char(')'));
    }
}
