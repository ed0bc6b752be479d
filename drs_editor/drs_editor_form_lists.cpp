// The DRS Editor main window's table list and entry list: filling them, the
// row-to-entry mapping, select all, go to an ID and the search of the notes.
#include <QItemSelectionModel>
#include <algorithm>
#include <QLineEdit>
#include <QListView>
#include <QTableView>

#include "drs_editor/drs_editor_form.h"
#include "drs_editor/drs_entry_list_model.h"
#include "drs_editor/drs_table_list_model.h"
#include "formats/drs_edit.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/text_utils.h"
#include "platform/app_paths.h"
#include "ui/dialogs.h"

namespace {

// Callers raise an error right after this, so it quietly skips a hidden or disabled widget rather
// than fail itself.
void FocusIfPossible(QWidget* w)
{
    if (w->isEnabled() && w->isVisible())
        w->setFocus();
}

} // namespace

// ---- Table list ----

void TDrsEditorForm::ClearTableList() { TableModel->Clear(); }

void TDrsEditorForm::RefreshTableList()
{
    // Refilling and moving the current line can both look like a user's choice; the flag makes
    // ListBoxTableClick ignore them until the list is settled.
    FFillingTableList = true;
    TableModel->Refill(DrsFile.get(), GetLangText(181, QStringLiteral("所有")));
    const int line = CurTable >= 0 && CurTable < DrsFile->Count() ? CurTable + 1 : 0;
    ListBoxTable->setCurrentIndex(TableModel->index(line));
    FFillingTableList = false;
}

void TDrsEditorForm::ListBoxTableClick()
{
    if (FFillingTableList)
        return;
    const QModelIndex current = ListBoxTable->currentIndex();
    if (current.isValid())
        ReSetTableIndex(current.row() - 1);
}

// Returns true only if the table changed and the entry list was refilled. Asking for the table
// already shown does nothing, so a forced refill needs RefreshListView. Anything below -1 counts
// as -1, all tables.
bool TDrsEditorForm::ReSetTableIndex(int Index)
{
    if (Index >= DrsFile->Count())
        RaiseError(QStringLiteral("Index out of range."));
    const int v = Index < -1 ? -1 : Index;
    if (v == CurTable)
        return false;
    const QModelIndex line = TableModel->index(v + 1);
    if (ListBoxTable->currentIndex() != line) {
        FFillingTableList = true;
        ListBoxTable->setCurrentIndex(line);
        FFillingTableList = false;
    }
    // Must be set before the refresh, which reads CurTable to choose what to list.
    CurTable = v;
    RefreshListView();
    return true;
}

// ---- Entry list ----

void TDrsEditorForm::ClearListView() { EntryModel->Clear(); }

// If CurTable points past the last table, ReSetTableIndex(-1) moves to all tables and calls back
// into this method. That nests only once, because -1 is below any count.
void TDrsEditorForm::RefreshListView()
{
    ClearListView();
    if (CurTable < DrsFile->Count())
        FillListView();
    else if (!ReSetTableIndex(-1))
        FillListView();
    UpdateNotes();
    TableModel->CountsChanged();
}

void TDrsEditorForm::FillListView()
{
    if (CurTable < -1 || CurTable >= DrsFile->Count())
        CurTable = -1;
    if (DrsFile->Count() == 0) {
        EntryModel->Clear();
        return;
    }
    EntryModel->Refill(DrsFile.get(), CurTable);
}

// Adds up the entries of the tables before t. With tables of 5, 3 and 4 entries, t = 2 gives 8; t
// of 0 or less gives 0, and t past the end gives the total.
int TDrsEditorForm::FirstIndexOfTable(int t) const
{
    int n = 0;
    const int last = std::min(t, DrsFile->Count());
    for (int i = 0; i < last; ++i)
        n += DrsFile->GetTable(i)->Count();
    return n;
}

int TDrsEditorForm::GlobalIndexOfRow(int row) const
{
    if (row < 0 || row >= EntryModel->RowCount())
        return -1;
    // Uses the table the model lists, not CurTable, because the row belongs to what was last
    // filled. A listed table of -1 adds 0, so the row is then already the global index.
    return FirstIndexOfTable(EntryModel->ListedTable()) + row;
}

int TDrsEditorForm::CurrentRow() const
{
    // The lowest top of the selection's ranges: no list of the rows is made,
    // so asking costs the same for one row and for all of them.
    int first = -1;
    const QItemSelection selection = ListView->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection)
        if (range.isValid() && (first < 0 || range.top() < first))
            first = range.top();
    return first;
}

QList<int> TDrsEditorForm::SelectedRows() const
{
    QList<int> rows;
    const QItemSelection selection = ListView->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection)
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows << r;
    // Ranges come in no row order and may share rows, so sorting must come before unique, which
    // drops only neighbouring duplicates.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void TDrsEditorForm::SelectSingleRow(int row)
{
    const QModelIndex at = EntryModel->index(row, 0);
    ListView->selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ListView->scrollTo(at, QAbstractItemView::EnsureVisible);
}

QString TDrsEditorForm::FormatSizeKB(uint32_t size) { return TDrsEntryListModel::FormatSizeKB(size); }

void TDrsEditorForm::atSelectAllExecute() { ListView->selectAll(); }

// ---- Go to ID ----

void TDrsEditorForm::DoGo()
{
    int32_t id = 0;
    if (!TryParseDecimalID(TrimBlanks(edit_gotoID->text()), id)) {
        FocusIfPossible(edit_gotoID);
        RaiseError(GetLangText(177, QStringLiteral("请输入一个正确的数值")));
    }
    const int rows = EntryModel->RowCount();
    // Looks only at the listed entries; if an ID occurs twice, the topmost row wins.
    for (int r = 0; r < rows; ++r) {
        const TAOK_TableEntries* e = EntryModel->Entry(r);
        if (e && e->ID == id) {
            SelectSingleRow(r);
            return;
        }
    }
    ShowMessageBox(this, GetLangText(178, QStringLiteral("找不到 ID:")) + QString::number(id),
                   QMessageBox::Information, QMessageBox::Ok);
}

// ---- Search of the notes ----

void TDrsEditorForm::CheckSearchText()
{
    // Blanks are not trimmed, so a single space is a valid search text.
    if (Edit_Search->text().isEmpty()) {
        FocusIfPossible(Edit_Search);
        RaiseError(GetLangText(164, QStringLiteral("请先输入要搜索的内容.")));
    }
}

void TDrsEditorForm::RaiseStringNotFound(const QString& s)
{
    RaiseError(GetLangText(163, QStringLiteral("找不到字符串:")) + QStringLiteral(" \"") + s +
               QLatin1Char('"'));
}

void TDrsEditorForm::DoSearchDown()
{
    const QString text = Edit_Search->text();
    const QString key = TDrsEntryListModel::AsciiLower(text);
    const int rows = EntryModel->RowCount();
    // With nothing selected CurrentRow() is -1 and the search starts at row 0. It doesn't wrap
    // round, and an empty key would match the very next row.
    for (int r = CurrentRow() + 1; r < rows; ++r)
        if (EntryModel->SearchNote(r).contains(key)) {
            SelectSingleRow(r);
            return;
        }
    RaiseStringNotFound(text);
}

void TDrsEditorForm::DoSearchUp()
{
    const QString text = Edit_Search->text();
    const QString key = TDrsEntryListModel::AsciiLower(text);
    const int current = CurrentRow();
    // At row 0 or without a selection nothing lies above, so the search fails at once. From row 5
    // it tries 4 down to 0.
    if (current > 0)
        for (int r = current - 1; r >= 0; --r)
            if (EntryModel->SearchNote(r).contains(key)) {
                SelectSingleRow(r);
                return;
            }
    RaiseStringNotFound(text);
}

QString TDrsEditorForm::GetCsvsFolder() { return ExeDir() + QStringLiteral("csvs"); }

void TDrsEditorForm::csvComboChange() { LoadCsvFromCombo(); }
