// The DRS Editor main window's document: new, open, save, save as in the
// chosen flavour, the unsaved-changes question, the recent-files list,
// dropped files and the archive named on the command line.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

#include "drs_editor/drs_editor_form.h"
#include "drs_editor/drs_entry_list_model.h"
#include "drs_editor/drs_table_list_model.h"
#include "formats/language.h"
#include "formats/text_utils.h"
#include "platform/store_environment.h"
#include "ui/about_form.h"
#include "ui/dialogs.h"
#include "ui/document_files.h"
#include "ui/error_guard.h"
#include "ui/recent_files.h"

// ---- The unsaved-changes question ----

void TDrsEditorForm::CheckSave()
{
    if (!FileChanged)
        return;
    AskToSaveChanges(this, GetLangText(165, QStringLiteral("尚未保存文件,现在保存?")), [this] { return DoSave(); });
}

void TDrsEditorForm::SetFileChanged() { FileChanged = true; }

void TDrsEditorForm::SetCurFileName(const QString& s)
{
    CurFileName = s;
    StatusPanels[2]->setText(s);
    StatusPanels[2]->setToolTip(s);
}

void TDrsEditorForm::SetFileType(TDrsFileType Typ)
{
    SaveDialog1.FilterIndex = Typ == dftSWBG ? 2 : 1;
    DrsFile->ForceFileType(Typ);
    UpdateFileTypeStatus();
}

void TDrsEditorForm::UpdateFileTypeStatus()
{
    StatusPanels[0]->setText(DrsFile->FileType() == dftSWBG ? QStringLiteral("Drs of SWBG")
                                                            : QStringLiteral("Drs of AOE"));
}

// ---- New, open, save ----

void TDrsEditorForm::atNewExecute() { DoNew(); }

void TDrsEditorForm::DoNew()
{
    CheckSave();
    ClearListView();
    ClearTableList();
    DrsFile->FreeHandle();
    ArchiveReplaced();
    RefreshListView();
    RefreshTableList();
    SetCurFileName(QString());
    FileChanged = false;
}

void TDrsEditorForm::atOpenExecute()
{
    CheckSave();
    if (OpenDialog1.ExecuteOpen(this))
        DoLoadFile(OpenDialog1.FileName);
}

void TDrsEditorForm::DoLoadFile(const QString& s)
{
    AddRecentFile(s);
    // Read into an archive of its own: the open one, its name, its flavour
    // and its changed state stay exactly as they were until the new one has
    // loaded whole, so a save can never write a half-read archive over a file.
    auto fresh = std::make_unique<TDrsFile>(SystemStoreEnvironment());
    fresh->LoadFromFile(s);
    // The model gives an empty archive for a header of neither flavour;
    // opening one would let a later save write an empty archive over the
    // file, so it is refused here.
    if (fresh->FileType() == dftUNKOWN)
        RaiseError(GetLangText(330, QString::fromUtf8("\"%1\" 不是 DRS 文件: 其文件头既不是 AOE 类型也不是 SWBG 类型."))
                       .arg(QFileInfo(s).fileName()));
    ClearListView();
    ClearTableList();
    DrsFile = std::move(fresh);
    ArchiveReplaced();
    SetFileType(DrsFile->FileType());
    SetCurFileName(s);
    FileChanged = false;
    RefreshListView();
    RefreshTableList();
}

void TDrsEditorForm::atSaveExecute() { DoSave(); }

void TDrsEditorForm::atSaveAsExecute() { DoQuerySaveAs(); }

bool TDrsEditorForm::DoSave()
{
    // The name is used exactly as opened: "a.drs " and "A.drs" are files
    // other than "a.drs" here.
    if (!TrimBlanks(CurFileName).isEmpty()) {
        DoSaveAs(CurFileName);
        return true;
    }
    return DoQuerySaveAs();
}

void TDrsEditorForm::DoSaveAs(const QString& s)
{
    DrsFile->SaveToFile(s);
    SetCurFileName(s);
    FileChanged = false;
    AddRecentFile(s);
}

bool TDrsEditorForm::DoQuerySaveAs()
{
    QString name;
    TDrsFileType typ = dftAOE;
    if (!QuerySaveFileName(name, typ))
        return false;
    SetFileType(typ);
    DoSaveAs(name);
    return true;
}

bool TDrsEditorForm::QuerySaveFileName(QString& FileName, TDrsFileType& FileType)
{
    if (!SaveDialog1.ExecuteSave(this))
        return false;
    FileName = SaveDialog1.FileName;
    FileType = SaveDialog1.FilterIndex == 1 ? dftAOE : dftSWBG;
    return true;
}

void TDrsEditorForm::atExitExecute() { close(); }

void TDrsEditorForm::atShowAboutExecute() { ShowAboutForm(); }

// ---- Recent files ----

void TDrsEditorForm::AddRecentFile(const QString& FileName)
{
    ::AddRecentFile(HotMenuItemSL, FileName);
    RebuildRecentMenu();
}

void TDrsEditorForm::RebuildRecentMenu()
{
    FillRecentFileMenus({MenuItem_HotFile, DropDownMenu}, HotMenuItemSL, [this](const QString& path) {
        Guard([&] { RecentFileClick(int(HotMenuItemSL.indexOf(path))); });
    });
    // The drop-down of the open button stays usable: only the submenu of
    // the File menu follows whether there are items.
    DropDownMenu->setEnabled(true);
}

void TDrsEditorForm::RecentFileClick(int Index)
{
    CheckSave();
    if (Index < 0 || Index >= HotMenuItemSL.size())
        return;
    const QString p = HotMenuItemSL[Index];
    if (QFileInfo(p).isFile()) {
        DoLoadFile(p);
        return;
    }
    if (AskYesNo(this, GetLangText(180, QStringLiteral("文件已经不存在,是否将项目从菜单中删除?")) +
                           QStringLiteral("\r\n") + p)) {
        RemoveRecentFile(HotMenuItemSL, p);
        RebuildRecentMenu();
    }
}

// ---- Dropped files and the command line ----

namespace {
constexpr QLatin1StringView kDrsExtension(".drs");
}

bool TDrsEditorForm::HasDrsExtension(const QString& path) { return HasFileExtension(path, kDrsExtension); }

void TDrsEditorForm::DropFiles(const QStringList& files)
{
    if (files.isEmpty() || !IsDocumentFile(files.first(), kDrsExtension))
        return;
    CheckSave();
    DoLoadFile(files.first());
}

QString TDrsEditorForm::FindCommandLineFile(const QStringList& args)
{
    return FirstDocumentArgument(args, kDrsExtension);
}

// Nothing can have changed yet at the first show, so nothing is asked.
void TDrsEditorForm::LoadFromCommandLine()
{
    const QString f = FindCommandLineFile(QCoreApplication::arguments());
    if (!f.isEmpty())
        DoLoadFile(f);
}
