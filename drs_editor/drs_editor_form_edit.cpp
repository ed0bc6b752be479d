// The DRS Editor main window's archive editing operations: adding,
// replacing, writing out and deleting entries, changing IDs, and adding,
// editing, deleting and clearing tables. The archive work itself is in
// formats/drs_edit; here are the questions, the dialogs and the lists.
#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QTableView>

#include "drs_editor/add_data_form.h"
#include "drs_editor/drs_editor_form.h"
#include "drs_editor/drs_entry_list_model.h"
#include "drs_editor/drs_table_list_model.h"
#include "drs_editor/table_input_form.h"
#include "formats/drs_edit.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/text_utils.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"

namespace {

// Used just before an error is raised, so that the user lands in the field to correct. A disabled
// or hidden widget is left alone and the error is shown without a focus change.
void FocusIfPossible(QWidget* w)
{
    if (w->isEnabled() && w->isVisible())
        w->setFocus();
}

} // namespace

// Run this after CreateActions and CreateRightPanel, since it connects the actions and
// Edit_ChangeID that they create. The connected methods refuse by raising an error, so they are
// wrapped in Guarded instead of being connected bare.
void TDrsEditorForm::InitEditActions()
{
    connect(atAdd, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::DoAdd));
    connect(atDelete, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::DoDelete));
    connect(atReplace, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::DoReplace));
    connect(atExtract, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::DoExtract));
    connect(atClear, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::atClearExecute));
    connect(atAddTable, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::DoAddTable));
    connect(atEditTable, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::DoEditTable));
    connect(atDeleteTable, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::DoDeleteTable));
    connect(atChangeID, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::DoChangeID));
    // Enter in the ID field triggers the action, not DoChangeID itself, so it takes the same
    // guarded path as the button.
    connect(Edit_ChangeID, &QLineEdit::returnPressed, atChangeID, &QAction::trigger);
}

// Callers rely on RaiseError not returning: after this check they take rows.first() without
// testing for an empty list again.
void TDrsEditorForm::CheckSelection()
{
    if (SelectedRows().isEmpty())
        RaiseError(GetLangText(166, QString::fromUtf8("请先在列表中选择要操作的项目.")));
}

// Translates list rows into indexes in the whole archive, which differ when only one table is
// listed. A row without an entry gives a negative index and is dropped, so the result can be
// shorter than the selection, or empty.
std::vector<int> TDrsEditorForm::SelectedGlobalIndexes() const
{
    std::vector<int> out;
    for (const int row : SelectedRows()) {
        const int index = GlobalIndexOfRow(row);
        if (index >= 0)
            out.push_back(index);
    }
    return out;
}

// ---- Entries ----

void TDrsEditorForm::DoAdd()
{
    // Count() is the number of tables, not of files. An entry has to go into a table, so without
    // one the user is offered to create it.
    if (DrsFile->Count() == 0) {
        const QString text = GetLangText(167, QString::fromUtf8("至少要拥有一个\"表格\",才能执行添加文件的操作.")) +
                             QStringLiteral("\r\n") + GetLangText(168, QString::fromUtf8("现在就新建一个吗?"));
        if (ShowMessageBox(this, text, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) ==
            QMessageBox::Ok)
            DoAddTable();
        // Returns even when a table was just created; the files are picked by invoking the add
        // action again.
        return;
    }
    if (!OpenDialog_AddReplaceData.ExecuteOpenMany(this))
        return;
    // Copies, because DialogAddData takes them by reference and may change them; the picker's own
    // list stays untouched.
    QStringList names = OpenDialog_AddReplaceData.Files;
    QString last = OpenDialog_AddReplaceData.FileName;
    int table = -1;
    bool confirmed = false;
    // The picker's last name is stored on the error path too, so a failed dialog does not lose the
    // place the user had reached.
    try {
        confirmed = DialogAddData(table, names, *DrsFile, last, this);
    } catch (...) {
        OpenDialog_AddReplaceData.FileName = last;
        throw;
    }
    // The next add starts where the add-files dialog's own picker ended.
    OpenDialog_AddReplaceData.FileName = last;
    // The table number, which starts at -1, and the names are used only when the dialog was
    // confirmed.
    if (confirmed)
        AddFilesToTable(table, names);
}

// SetFileChanged goes in as a callback instead of being called after the return, because an
// exception halfway would skip such a call although files had been added.
void TDrsEditorForm::AddFilesToTable(int Table, const QStringList& FileNames)
{
    // Files added before a failure stay added; the list is refilled either
    // way, so no row is left pointing at another entry than it shows.
    try {
        ::AddFilesToTable(*DrsFile, Table, FileNames, [this] { SetFileChanged(); });
    } catch (...) {
        RefreshListView();
        throw;
    }
    RefreshListView();
}

// The leading :: picks the free function; the plain name would resolve to this member. The list is
// not refreshed here, so a caller that shows it must do so.
void TDrsEditorForm::AddFileEntry(int Table, const QString& FileName, int ID)
{
    ::AddFileEntry(*DrsFile, Table, FileName, ID);
    SetFileChanged();
}

// Row is a row of the list and is translated to the archive index first. The number of rows stays
// the same, so only this one is announced as changed. If the replacement throws, the document is
// not marked as changed.
void TDrsEditorForm::ReplaceEntryFromFile(const QString& FileName, int Row)
{
    const int index = GlobalIndexOfRow(Row);
    if (index < 0)
        RaiseError(ListIndexError(Row));
    ::ReplaceEntryFromFile(*DrsFile, index, FileName);
    SetFileChanged();
    EntryModel->RowsChanged(Row, Row);
}

void TDrsEditorForm::DoReplace()
{
    CheckSelection();
    const QList<int> rows = SelectedRows();
    // One picked file can replace only one entry, so a multiple selection is refused before the
    // file dialog opens.
    if (rows.size() > 1)
        RaiseError(GetLangText(179, QString::fromUtf8("请在列表中选中单一一个项目,每次只能替换一个文件.")));
    const int row = rows.first();
    // One file only: the single-file form of the same dialog, whose name
    // the next add or replace starts from.
    if (!OpenDialog_AddReplaceData.ExecuteOpen(this))
        return;
    ReplaceEntryFromFile(OpenDialog_AddReplaceData.FileName, row);
}

// The selection is translated to archive indexes once, before anything is removed, because rows
// and indexes shift as entries go.
void TDrsEditorForm::DoDelete()
{
    CheckSelection();
    int deleted = 0;
    // A failure can come after some entries are already gone. The list is therefore refilled and
    // EntriesRemoved emitted before the error goes on; otherwise rows would remain for deleted
    // entries.
    try {
        deleted = DeleteEntriesAt(*DrsFile, SelectedGlobalIndexes(), [this] { SetFileChanged(); });
    } catch (...) {
        RefreshListView();
        emit EntriesRemoved();
        throw;
    }
    // When nothing was deleted, the list and its listeners are left as they are.
    if (deleted > 0) {
        RefreshListView();
        emit EntriesRemoved();
    }
}

void TDrsEditorForm::DoExtract()
{
    CheckSelection();
    QString folder = GetExistingDirectory(this, GetLangText(176, QString::fromUtf8("请选择要保存文件的路径")), QString());
    // An empty path means that the choice of folder was cancelled.
    if (folder.isEmpty())
        return;
    ExtractEntries(*DrsFile, SelectedGlobalIndexes(), folder);
}

// All checks come before ChangeEntryID, so a refused value leaves the archive and its changed
// state as they were.
void TDrsEditorForm::DoChangeID()
{
    CheckSelection();
    const QList<int> rows = SelectedRows();
    if (rows.size() >= 2)
        RaiseError(GetLangText(170, QString::fromUtf8("请确保在列表中仅仅选中一个项目")));
    const QString text = TrimBlanks(Edit_ChangeID->text());
    // The trimmed text is written back so that the field shows exactly what is parsed next.
    Edit_ChangeID->setText(text);
    int32_t id = 0;
    if (!TryParseDecimalID(text, id)) {
        FocusIfPossible(Edit_ChangeID);
        RaiseError(GetLangText(171, QString::fromUtf8("请输入一个正确的数值.")));
    }
    // The lookup does not leave out the selected entry, so typing the ID it already has is refused
    // as a duplicate as well.
    if (DrsFile->EntriesPByID(id)) {
        FocusIfPossible(Edit_ChangeID);
        RaiseError(GetLangText(172, QString::fromUtf8("列表中存在着相同的 ID:")) + QString::number(id));
    }
    const int row = rows.first();
    const int index = GlobalIndexOfRow(row);
    if (index < 0)
        RaiseError(ListIndexError(row));
    ChangeEntryID(*DrsFile, index, id);
    SetFileChanged();
    EntryModel->RowsChanged(row, row);
    UpdateNotes();
}

// ---- Tables ----

void TDrsEditorForm::DoAddTable()
{
    QString ext;
    if (InputTableExt(ext, GetLangText(169, QString::fromUtf8("添加表格")), this))
        AddTableWithExt(ext);
}

void TDrsEditorForm::CheckExtNotExists(const QString& Ext) { ::CheckExtNotExists(*DrsFile, Ext); }

// An exception from the archive function skips both the changed mark and the refresh. Only the
// table list is refilled; the entry list is not touched.
void TDrsEditorForm::AddTableWithExt(const QString& Ext)
{
    ::AddTableWithExt(*DrsFile, Ext);
    SetFileChanged();
    RefreshTableList();
}

void TDrsEditorForm::DoEditTable()
{
    const int line = ListBoxTable->currentIndex().isValid() ? ListBoxTable->currentIndex().row() : -1;
    if (line < 1 || line > DrsFile->Count()) {
        FocusIfPossible(ListBoxTable);
        RaiseError(GetLangText(174, QString::fromUtf8("请首先在列表中选择要编辑的表格")));
    }
    TDrsTable* table = DrsFile->GetTable(line - 1);
    // The dialog starts from the present extension and edits it in place; a cancel leaves the
    // table alone.
    QString ext = TableRealExt(*table);
    if (!InputTableExt(ext, GetLangText(175, QString::fromUtf8("编辑表格")), this))
        return;
    // Another table may have the same extension; renaming is not refused.
    SetTableFileExt(*table->GetTableHeaderP(), ext);
    SetFileChanged();
    RefreshTableList();
    // The rows read their table's extension from the archive; repaint them.
    if (EntryModel->RowCount() > 0)
        EntryModel->RowsChanged(0, EntryModel->RowCount() - 1);
}

// Index counts from 0 without the all-tables line. The lists are not refreshed here; DoDeleteTable
// does that afterwards.
void TDrsEditorForm::DeleteTableAt(int Index)
{
    DrsFile->DeleteTable(Index);
    SetFileChanged();
}

void TDrsEditorForm::DoDeleteTable()
{
    const int line = ListBoxTable->currentIndex().isValid() ? ListBoxTable->currentIndex().row() : -1;
    if (line < 1 || line > DrsFile->Count())
        RaiseError(GetLangText(173, QString::fromUtf8("请先选择要删除的一个表格.")));
    if (ShowMessageBox(this,
                       GetLangText(183, QString::fromUtf8("删除表格时,表格里包含的文件也将一并删除.确定要删除?")),
                       QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    DeleteTableAt(line - 1);
    // The table list is refilled first, then the view goes to all tables, since the table whose
    // entries were listed may be the one just deleted.
    RefreshTableList();
    // With all tables listed already, switching to them changes nothing and
    // would leave the rows of the deleted entries; refill in that case too.
    if (!ReSetTableIndex(-1))
        RefreshListView();
    emit EntriesRemoved();
}

void TDrsEditorForm::atClearExecute()
{
    if (ShowMessageBox(this, GetLangText(209, QString::fromUtf8("清空所有文件,确定要执行吗?")),
                       QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The rows are emptied before the archive, so that none of them refers to an entry that is
    // being removed.
    ClearListView();
    // The document counts as changed only if the call reports that it cleared something.
    if (ClearAllTables(*DrsFile))
        SetFileChanged();
    RefreshListView();
    emit EntriesRemoved();
}
