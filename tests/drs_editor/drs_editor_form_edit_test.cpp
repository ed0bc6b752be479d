// The DRS Editor main window's editing operations: each one, then saved and
// reopened in both flavours; part-way failures; the lists after each.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <cstdio>

#include "drs_editor/add_data_form.h"
#include "drs_editor/drs_entry_list_model.h"
#include "drs_editor/drs_table_list_model.h"
#include "drs_editor/table_input_form.h"
#include "formats/drs_edit.h"
#include "formats/errors.h"
#include "tests/drs_editor/drs_editor_test_util.h"
#include "ui/error_guard.h"

using namespace drs_test;

namespace {

// One listed entry as plain values. Comparing rows therefore checks extension, ID and content
// together, and a row stays valid after the window it was read from is gone.
struct TRow
{
    QString Ext;
    int32_t ID;
    QByteArray Data;
    bool operator==(const TRow&) const = default;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of TRow. It prints
// the size of the data, as a failed comparison would otherwise dump thousands of bytes.
void PrintTo(const TRow& r, std::ostream* os)
{
    *os << r.Ext.toStdString() << ":" << r.ID << "(" << r.Data.size() << " bytes)";
}

// What the entry list shows, row by row, read through the rows themselves.
std::vector<TRow> Rows(const TDrsEditorForm& form)
{
    // A row without an entry fails the test but is skipped, so the remaining rows are still read.
    std::vector<TRow> out;
    for (int r = 0; r < form.EntryModel->rowCount(); ++r) {
        const TAOK_TableEntries* e = form.EntryModel->Entry(r);
        EXPECT_NE(e, nullptr) << "row " << r;
        if (!e)
            continue;
        out.push_back({form.EntryModel->TableText(r), e->ID, form.DrsFile->ReadEntryData(*e)});
    }
    return out;
}

// Every row points at the entry of its global index and shows its ID.
void ExpectRowsInStep(const TDrsEditorForm& form)
{
    // The expected number of rows comes from the archive and not from the model: all tables when
    // CurTable is negative, else the one table listed.
    int rows = 0;
    for (int t = 0; t < form.DrsFile->Count(); ++t)
        if (form.CurTable < 0 || form.CurTable == t)
            rows += form.DrsFile->GetTable(t)->Count();
    // Has to stop here on a mismatch, since the loop below would ask for rows or entries that do
    // not exist.
    ASSERT_EQ(form.EntryModel->rowCount(), rows);
    for (int r = 0; r < rows; ++r) {
        const int index = form.GlobalIndexOfRow(r);
        EXPECT_EQ(form.EntryModel->Entry(r), form.DrsFile->EntriesPByIndex(index)) << "row " << r;
        EXPECT_EQ(form.EntryModel->index(r, 0).data().toString().toInt(), form.DrsFile->EntriesPByIndex(index)->ID);
    }
}

// Replaces the selection, so an empty list leaves nothing selected. Each index is widened to its
// whole row.
void Select(TDrsEditorForm& form, std::initializer_list<int> rows)
{
    form.ListView->clearSelection();
    for (int r : rows)
        form.ListView->selectionModel()->select(form.EntryModel->index(r, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Counts the signal that tells the previews that entries went.
struct TEndedCount
{
    int N = 0;
    // The connection holds this object's address, so the counter must not be copied or moved and
    // has to live for as long as the window can emit the signal.
    explicit TEndedCount(TDrsEditorForm& form)
    {
        QObject::connect(&form, &TDrsEditorForm::EntriesRemoved, [this] { ++N; });
    }
    int count() const { return N; }
};

void SelectTableLine(TDrsEditorForm& form, int line)
{
    form.ListBoxTable->setCurrentIndex(form.TableModel->index(line));
}

// Saves under the flavour, opens the file in a fresh window and returns its rows.
std::vector<TRow> SavedAndReopened(TDrsEditorEnv& env, TDrsEditorForm& form, TDrsFileType type)
{
    const QString out = env.Path(type == dftSWBG ? "saved-swbg.drs" : "saved-aoe.drs");
    form.SetFileType(type);
    form.DoSaveAs(out);
    // A save has to clear the changed mark, and the callers set it beforehand so that this check
    // means something.
    EXPECT_FALSE(form.FileChanged);
    auto again = env.MakeForm(false);
    again->DoLoadFile(out);
    EXPECT_EQ(again->DrsFile->FileType(), type);
    return Rows(*again);
}

// Call it last in a test: it saves the window's archive twice and leaves it unmarked, with its
// file type set to SWBG.
void ExpectSavedInBothFlavours(TDrsEditorEnv& env, TDrsEditorForm& form, const std::vector<TRow>& expected)
{
    for (TDrsFileType type : {dftAOE, dftSWBG}) {
        SCOPED_TRACE(type == dftSWBG ? "SWBG" : "AOE");
        // Set again in each round, because the save of the round before has cleared it.
        form.SetFileChanged();
        EXPECT_EQ(SavedAndReopened(env, form, type), expected);
    }
}

std::unique_ptr<TDrsEditorForm> OpenThreeTables(TDrsEditorEnv& env, TDrsFileType type = dftAOE)
{
    auto form = env.MakeForm();
    // The last argument keeps the empty middle table in the file, so slp is table 0, the empty one
    // table 1 and wav table 2. Without it the empty table is left out and wav becomes table 1.
    form->DoLoadFile(env.Write("three.drs", Build(type, ThreeTables(), true)));
    return form;
}

// The highest ID over all tables is 11, so the next entry added gets 12, whichever table it goes
// to.
const std::vector<TRow> kThreeTablesRows{{"slp", 1, Bytes(10, 1)},
                                        {"slp", 2, Bytes(20, 2)},
                                        {"slp", 3, Bytes(30, 3)},
                                        {"wav", 10, Bytes(2048, 4)},
                                        {"wav", 11, Bytes(1025, 5)}};

} // namespace

TEST(DrsEditorFormEdit, AnArchiveBuiltFromFilesSavesAndReopensInBothFlavours)
{
    TDrsEditorEnv env;
    auto form = env.MakeForm();

    // No table yet: the question, then only the table dialog.
    WhenModal<TTableInputForm>([](TTableInputForm* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("添加表格"));
        EXPECT_TRUE(dlg->Edit3->text().isEmpty());
        dlg->Edit3->setText("slp");
        dlg->BitBtn1->click();
    });
    // Agreeing to the question leads to the table dialog and ends there. The file picker must not
    // open in the same run, so adding files takes a second trigger.
    form->atAdd->trigger();
    ASSERT_EQ(env.Boxes.Seen.size(), 1u);
    EXPECT_EQ(env.Boxes.Seen[0].Text,
              QString::fromUtf8("至少要拥有一个\"表格\",才能执行添加文件的操作.\r\n现在就新建一个吗?"));
    EXPECT_EQ(env.Boxes.Seen[0].Buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_TRUE(env.Files.Seen.empty());
    ASSERT_EQ(form->DrsFile->Count(), 1);
    EXPECT_TRUE(form->FileChanged);
    // The line for all tables plus the new one.
    EXPECT_EQ(form->TableModel->rowCount(), 2);

    // Files picked, then confirmed in the add-files dialog.
    const QStringList files{env.Write("a.slp", Bytes(100, 1)), env.Write("b.slp", QByteArray()),
                            env.Write("c.slp", Bytes(7000, 3))};
    env.Files.Files = files;
    WhenModal<TAddDataForm>([&](TAddDataForm* dlg) {
        EXPECT_EQ(dlg->FileNames(), files);
        EXPECT_EQ(dlg->TableCombo->currentIndex(), 0);
        dlg->ButtonOK->click();
    });
    form->atAdd->trigger();
    EXPECT_EQ(env.Boxes.Seen.size(), 1u) << "no error";
    ASSERT_EQ(env.Files.Seen.size(), 1u);
    EXPECT_EQ(env.Files.Seen[0].Kind, TFileDialogKind::OpenMany);
    // In an archive without entries the IDs start at 0. An empty file is accepted and becomes an
    // entry of no bytes.
    const std::vector<TRow> expected{{"slp", 0, Bytes(100, 1)}, {"slp", 1, QByteArray()}, {"slp", 2, Bytes(7000, 3)}};
    EXPECT_EQ(Rows(*form), expected);
    EXPECT_EQ(form->OpenDialog_AddReplaceData.FileName, files[0]);
    ExpectSavedInBothFlavours(env, *form, expected);
}

TEST(DrsEditorFormEdit, CancellingTheAddFilesDialogAddsNothing)
{
    TDrsEditorEnv env;
    auto form = OpenThreeTables(env);
    env.Files.Files = {env.Write("a.slp", Bytes(5, 1))};
    // The files are already picked when the second dialog is cancelled, and still none of them may
    // reach the archive.
    WhenModal<TAddDataForm>([](TAddDataForm* dlg) { dlg->ButtonExit->click(); });
    form->DoAdd();
    EXPECT_FALSE(form->FileChanged);
    EXPECT_EQ(Rows(*form), kThreeTablesRows);
}

TEST(DrsEditorFormEdit, AnAddThatStopsPartWayLeavesEveryRowOnItsEntry)
{
    TDrsEditorEnv env;
    auto form = OpenThreeTables(env);
    ASSERT_EQ(form->CurTable, -1);
    // Into the first table, ahead of the rows of the third: without a refill
    // the rows after it would point one entry off.
    const QStringList names{env.Write("new.slp", Bytes(40, 9)), env.Path("missing.slp"), env.Write("late.slp", "x")};
    // The first file is added, the second does not exist and throws, and the third is never
    // reached. What was added stays, so the archive must be marked changed and the lists refilled
    // although the call failed.
    EXPECT_THROW(form->AddFilesToTable(0, names), TException);
    EXPECT_TRUE(form->FileChanged);
    ExpectRowsInStep(*form);
    std::vector<TRow> expected = kThreeTablesRows;
    // The new entry goes to the end of table 0, which is row 3, and its ID is 11 + 1 = 12, counted
    // over all tables.
    expected.insert(expected.begin() + 3, TRow{"slp", 12, Bytes(40, 9)});
    EXPECT_EQ(Rows(*form), expected);
    ExpectSavedInBothFlavours(env, *form, expected);
}

TEST(DrsEditorFormEdit, RefusedAddsChangeNothing)
{
    TDrsEditorEnv env;
    auto form = OpenThreeTables(env);
    const QString big = env.Path("big.slp");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 2^31 bytes, one more than a signed 32-bit size can hold. Setting the length avoids
        // writing that much data.
        ASSERT_TRUE(f.resize(qint64(1) << 31));
    }
    // The good file comes first and is still not added, so the sizes are checked before anything
    // changes. A missing file, in the test above, is only noticed on the way.
    EXPECT_THROW(form->AddFilesToTable(0, {env.Write("ok.slp", "ok"), big}), TException);
    EXPECT_FALSE(form->FileChanged);
    EXPECT_EQ(Rows(*form), kThreeTablesRows);

    // The highest ID at the top of the range leaves no new ID.
    form->DrsFile->GetTable(2)->GetEntriesP(1)->ID = INT32_MAX;
    env.Files.Files = {env.Path("ok.slp")};
    WhenModal<TAddDataForm>([](TAddDataForm* dlg) { dlg->ButtonOK->click(); });
    // Started through the action, the failure ends in a message box; the direct call above lets
    // the exception through.
    form->atAdd->trigger();
    ASSERT_EQ(env.Boxes.Seen.size(), 1u);
    EXPECT_TRUE(env.Boxes.Seen[0].Text.contains("2147483647")) << env.Boxes.Seen[0].Text.toStdString();
    EXPECT_EQ(env.Boxes.Seen[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(form->DrsFile->GetEntriesCount(), 5);
    ExpectRowsInStep(*form);
}

TEST(DrsEditorFormEdit, DeletingRowsTwoAndFiveOfTheListedTable)
{
    TDrsEditorEnv env;
    std::vector<TTableSpec> tables = ThreeTables();
    // Adds the IDs 20 to 23 with 3 to 6 bytes, so the wav table has six rows and each can be told
    // apart by ID, size and content.
    for (int i = 0; i < 4; ++i)
        tables[2].Entries.push_back({20 + i, Bytes(3 + i, 20 + i)});
    auto form = env.MakeForm();
    form->DoLoadFile(env.Write("six.drs", Build(dftSWBG, tables)));
    ASSERT_TRUE(form->ReSetTableIndex(1)); // the wav table: the empty one is not saved
    ASSERT_EQ(form->EntryModel->rowCount(), 6);
    TEndedCount ended(*form);

    env.Boxes.Seen.clear();
    form->ListView->clearSelection();
    form->atDelete->trigger();
    ASSERT_EQ(env.Boxes.Seen.size(), 1u);
    EXPECT_EQ(env.Boxes.Seen[0].Text, QString::fromUtf8("请先在列表中选择要操作的项目."));

    // Rows 2 and 5 are the IDs 20 and 23. Removing row 2 moves the last row to 4, so a deletion
    // that went on with the old number would miss it.
    Select(*form, {2, 5});
    form->atDelete->trigger();
    EXPECT_TRUE(form->FileChanged);
    // Two entries went but the signal is sent once for the whole deletion.
    EXPECT_EQ(ended.count(), 1);
    ExpectRowsInStep(*form);
    const std::vector<TRow> wav{{"wav", 10, Bytes(2048, 4)}, {"wav", 11, Bytes(1025, 5)}, {"wav", 21, Bytes(4, 21)},
                                {"wav", 22, Bytes(5, 22)}};
    EXPECT_EQ(Rows(*form), wav);
    // The window lists only wav, but saving writes every table, so the slp rows are expected in
    // front.
    std::vector<TRow> all(kThreeTablesRows.begin(), kThreeTablesRows.begin() + 3);
    all.insert(all.end(), wav.begin(), wav.end());
    ExpectSavedInBothFlavours(env, *form, all);
}

TEST(DrsEditorFormEdit, ChangingAnIdChecksTheTypedNumberAndEveryTable)
{
    TDrsEditorEnv env;
    auto form = OpenThreeTables(env);
    form->activateWindow();
    // Refused input, each with the single message it must bring. The selection is checked as well
    // as the number: with none or two rows selected, the valid and unused ID 5 is still refused.
    const struct
    {
        std::initializer_list<int> Rows;
        const char* Typed;
        const char* Error;
    } refused[] = {
        {{}, "5", "请先在列表中选择要操作的项目."},
        {{0, 1}, "5", "请确保在列表中仅仅选中一个项目."},
        {{0}, "5x", "请输入一个正确的数值."},
        {{0}, "0x10", "请输入一个正确的数值."},
        {{0}, "1", "列表中存在着相同的 ID:1."},  // its own ID
        {{0}, "11", "列表中存在着相同的 ID:11."}, // an ID of another table
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Typed);
        // Cleared for each case, so that exactly one box can be demanded below.
        env.Boxes.Seen.clear();
        Select(*form, c.Rows);
        form->Edit_ChangeID->setText(c.Typed);
        form->atChangeID->trigger();
        ASSERT_EQ(env.Boxes.Seen.size(), 1u);
        EXPECT_EQ(env.Boxes.Seen[0].Text.toStdString(), c.Error);
        // With one row selected the number is at fault, so the focus goes to the edit for
        // retyping. The cases with a wrong selection make no such demand.
        if (c.Rows.size() == 1) {
            EXPECT_EQ(form->focusWidget(), form->Edit_ChangeID);
        }
    }
    EXPECT_FALSE(form->FileChanged);

    env.Boxes.Seen.clear();
    Select(*form, {3});
    // Blanks and tabs around the number are dropped and a negative ID is accepted. The edit is
    // then rewritten with the number as it was understood.
    form->Edit_ChangeID->setText("  -99\t");
    // Pressing Enter in the edit has to do the same as the action used above.
    emit form->Edit_ChangeID->returnPressed();
    EXPECT_TRUE(env.Boxes.Seen.empty());
    EXPECT_EQ(form->Edit_ChangeID->text(), "-99");
    EXPECT_TRUE(form->FileChanged);
    EXPECT_EQ(form->EntryModel->index(3, 0).data().toString(), "-99");
    // Row 3 is the first wav entry, ID 10. Its bytes and its place stay the same; only the ID
    // changes.
    std::vector<TRow> expected = kThreeTablesRows;
    expected[3].ID = -99;
    ExpectSavedInBothFlavours(env, *form, expected);
}

TEST(DrsEditorFormEdit, ReplacingTheBytesOfOneEntry)
{
    TDrsEditorEnv env;
    auto form = OpenThreeTables(env);
    // Two selected rows must be refused before the file dialog opens.
    Select(*form, {1, 2});
    form->atReplace->trigger();
    ASSERT_EQ(env.Boxes.Seen.size(), 1u);
    EXPECT_EQ(env.Boxes.Seen[0].Text, QString::fromUtf8("请在列表中选中单一一个项目,每次只能替换一个文件."));
    EXPECT_TRUE(env.Files.Seen.empty());

    // A cancelled dialog and a file that cannot be read change nothing.
    Select(*form, {1});
    // No file answer has been set yet, which counts as a cancelled dialog and brings no message.
    // The missing file that follows does bring one, making two boxes in all.
    form->atReplace->trigger();
    env.Files.Files = {env.Path("missing")};
    form->atReplace->trigger();
    EXPECT_EQ(env.Boxes.Seen.size(), 2u);
    EXPECT_FALSE(form->FileChanged);
    EXPECT_EQ(Rows(*form), kThreeTablesRows);

    const QByteArray fresh = Bytes(5000, 77);
    env.Files.Files = {env.Write("fresh.bin", fresh)};
    form->atReplace->trigger();
    EXPECT_EQ(env.Boxes.Seen.size(), 2u);
    // One request each for the cancelled, the missing and the fresh file.
    ASSERT_EQ(env.Files.Seen.size(), 3u);
    EXPECT_EQ(env.Files.Seen[2].Kind, TFileDialogKind::Open) << "one file only";
    EXPECT_TRUE(form->FileChanged);
    // 5000 bytes are 4.88 KB, and the list shows whole kilobytes rounded down.
    EXPECT_EQ(form->EntryModel->index(1, 2).data().toString(), "4 KB");
    std::vector<TRow> expected = kThreeTablesRows;
    expected[1].Data = fresh;
    EXPECT_EQ(Rows(*form), expected);
    ExpectSavedInBothFlavours(env, *form, expected);
    // The many-files form of the dialog is back for the next add.
    env.Files.Files = {};
    form->DoAdd();
    EXPECT_EQ(env.Files.Seen.back().Kind, TFileDialogKind::OpenMany);
}

TEST(DrsEditorFormEdit, WritingOutTheSelectedEntries)
{
    TDrsEditorEnv env;
    auto form = OpenThreeTables(env);
    // Set directly in the archive, as changing an ID through the window refuses one that is taken.
    form->DrsFile->GetTable(2)->GetEntriesP(1)->ID = 10; // two rows named 10.wav
    Select(*form, {0, 3, 4});
    const QString out = env.Path("out");
    ASSERT_TRUE(QDir().mkpath(out));
    // An empty answer is a cancelled folder dialog: it is asked once and nothing is written.
    env.Files.Files = {};
    form->atExtract->trigger();
    ASSERT_EQ(env.Files.Seen.size(), 1u);
    EXPECT_EQ(env.Files.Seen[0].Kind, TFileDialogKind::Folder);
    EXPECT_EQ(env.Files.Seen[0].Caption, QString::fromUtf8("请选择要保存文件的路径"));
    EXPECT_TRUE(QDir(out).isEmpty());

    env.Files.Files = {out};
    form->atExtract->trigger();
    EXPECT_TRUE(env.Boxes.Seen.empty());
    // The first entry with ID 10 takes the plain name and the second gets a number, so neither
    // overwrites the other. In the sorted list "10 (2).wav" comes first because a blank sorts
    // before a dot.
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList{"1.slp", "10 (2).wav", "10.wav"}));
    EXPECT_EQ(env.Read(QDir(out).filePath("1.slp")), Bytes(10, 1));
    EXPECT_EQ(env.Read(QDir(out).filePath("10.wav")), Bytes(2048, 4));
    EXPECT_EQ(env.Read(QDir(out).filePath("10 (2).wav")), Bytes(1025, 5));
    EXPECT_FALSE(form->FileChanged);
}

TEST(DrsEditorFormEdit, AddingATableRefusesATakenExtensionTypedWithBlanksOrCapitals)
{
    TDrsEditorEnv env;
    auto form = OpenThreeTables(env);
    // Each of these matches an existing extension once blanks are trimmed and case is ignored.
    for (const char* typed : {"SLP", "slp ", " Wav"}) {
        SCOPED_TRACE(typed);
        env.Boxes.Seen.clear();
        WhenModal<TTableInputForm>([&](TTableInputForm* dlg) {
            dlg->Edit3->setText(typed);
            dlg->BitBtn1->click();
        });
        form->atAddTable->trigger();
        ASSERT_EQ(env.Boxes.Seen.size(), 1u);
        // The message quotes the text as it was typed and not the trimmed form that was compared.
        EXPECT_EQ(env.Boxes.Seen[0].Text, ErrorDisplayText(QString::fromUtf8("存在相同类型的表格,扩展名: ") + typed));
    }
    EXPECT_EQ(form->DrsFile->Count(), 3);
    EXPECT_FALSE(form->FileChanged);

    WhenModal<TTableInputForm>([](TTableInputForm* dlg) {
        dlg->Edit3->setText("bmp");
        dlg->BitBtn1->click();
    });
    form->atAddTable->trigger();
    EXPECT_EQ(form->DrsFile->Count(), 4);
    EXPECT_EQ(form->TableModel->rowCount(), 5);
    EXPECT_EQ(form->TableModel->index(4).data().toString(), "bmp");
    EXPECT_TRUE(form->FileChanged);
    // Reads exactly the four stored characters: bmp backwards with a blank in front.
    EXPECT_EQ(QByteArray(form->DrsFile->GetTable(3)->TableHeader().FileExt, 4), QByteArray(" pmb"));
    EXPECT_EQ(form->EntryModel->rowCount(), 5);
}

TEST(DrsEditorFormEdit, EditingATablesExtension)
{
    TDrsEditorEnv env;
    auto form = OpenThreeTables(env);
    form->activateWindow();
    // The line for all tables is no table that could be edited, so a message must come and no
    // dialog.
    SelectTableLine(*form, 0);
    form->atEditTable->trigger();
    ASSERT_EQ(env.Boxes.Seen.size(), 1u);
    EXPECT_EQ(env.Boxes.Seen[0].Text, QString::fromUtf8("请首先在列表中选择要编辑的表格."));

    // To the extension of another table: accepted.
    SelectTableLine(*form, 3);
    // Unlike adding a table, editing one may give it an extension that is already in use. The
    // archive then has two slp tables.
    WhenModal<TTableInputForm>([](TTableInputForm* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("编辑表格"));
        EXPECT_EQ(dlg->Edit3->text(), "wav");
        dlg->Edit3->setText("slp");
        dlg->BitBtn1->click();
    });
    form->atEditTable->trigger();
    EXPECT_EQ(env.Boxes.Seen.size(), 1u);
    EXPECT_TRUE(form->FileChanged);
    EXPECT_EQ(form->TableModel->index(3).data().toString(), "slp");
    // The edited table stays the listed one, and its rows must show the new extension at once,
    // both in the model's own text and in the extension column.
    ASSERT_EQ(form->CurTable, 2);
    EXPECT_EQ(form->EntryModel->TableText(0), "slp");
    EXPECT_EQ(form->EntryModel->index(1, 1).data().toString(), "slp");
    std::vector<TRow> expected = kThreeTablesRows;
    // The entries stay in their own table after reopening. Were the two slp tables merged or
    // reordered, the rows would come back in another order.
    expected[3].Ext = expected[4].Ext = "slp";
    ExpectSavedInBothFlavours(env, *form, expected);
}

TEST(DrsEditorFormEdit, DeletingATableWhileAllTablesAreListedRefillsTheRows)
{
    TDrsEditorEnv env;
    auto form = OpenThreeTables(env);
    TEndedCount ended(*form);
    SelectTableLine(*form, 0);
    form->atDeleteTable->trigger();
    ASSERT_EQ(env.Boxes.Seen.size(), 1u);
    EXPECT_EQ(env.Boxes.Seen[0].Text, QString::fromUtf8("请先选择要删除的一个表格."));

    // Cancel keeps it.
    SelectTableLine(*form, 1);
    ASSERT_EQ(form->CurTable, 0);
    // The first table's line chosen, while the rows are those of all tables:
    // switching to all tables then changes nothing, yet the rows must go.
    form->CurTable = -1;
    form->RefreshListView();
    ASSERT_EQ(form->EntryModel->rowCount(), 5);
    env.Boxes.Answer = QMessageBox::Cancel;
    // The table to delete is taken from the chosen line, table 0, and not from CurTable, which is
    // -1 here.
    form->atDeleteTable->trigger();
    EXPECT_EQ(env.Boxes.Seen.back().Text,
              QString::fromUtf8("删除表格时,表格里包含的文件也将一并删除.确定要删除?"));
    EXPECT_EQ(form->DrsFile->Count(), 3);
    EXPECT_FALSE(form->FileChanged);

    env.Boxes.Answer = QMessageBox::Ok;
    form->atDeleteTable->trigger();
    EXPECT_EQ(form->DrsFile->Count(), 2);
    EXPECT_EQ(form->CurTable, -1);
    // The table list goes back to the line for all tables, in step with CurTable.
    EXPECT_EQ(form->ListBoxTable->currentIndex().row(), 0);
    EXPECT_EQ(ended.count(), 1);
    ExpectRowsInStep(*form);
    // The three slp rows are gone and the two wav rows move up to the front, so their global
    // indexes drop by three.
    const std::vector<TRow> expected(kThreeTablesRows.begin() + 3, kThreeTablesRows.end());
    EXPECT_EQ(Rows(*form), expected);
    ExpectSavedInBothFlavours(env, *form, expected);
}

TEST(DrsEditorFormEdit, EmptyingAllTables)
{
    TDrsEditorEnv env;
    auto form = OpenThreeTables(env);
    TEndedCount ended(*form);
    env.Boxes.Answer = QMessageBox::Cancel;
    // A refusal must leave the rows alone and must not tell the previews to end.
    form->atClear->trigger();
    EXPECT_EQ(env.Boxes.Seen.back().Text, QString::fromUtf8("清空所有文件,确定要执行吗?"));
    EXPECT_EQ(env.Boxes.Seen.back().Icon, QMessageBox::Information);
    EXPECT_EQ(form->EntryModel->rowCount(), 5);
    EXPECT_EQ(ended.count(), 0);

    env.Boxes.Answer = QMessageBox::Ok;
    form->atClear->trigger();
    EXPECT_EQ(form->EntryModel->rowCount(), 0);
    // Only the entries go; all three tables stay in the archive, now empty.
    EXPECT_EQ(form->DrsFile->Count(), 3);
    EXPECT_TRUE(form->FileChanged);
    EXPECT_EQ(ended.count(), 1);

    // Nothing left to empty: the lists refill and previews end, but the
    // archive is not marked changed.
    form->DoSaveAs(env.Path("empty.drs"));
    form->atClear->trigger();
    EXPECT_FALSE(form->FileChanged);
    EXPECT_EQ(ended.count(), 2);
    // Tables without entries are not written, so the file is nothing but its header.
    EXPECT_EQ(QFileInfo(env.Path("empty.drs")).size(), kAoeHeaderSize);
}

// The window after a few edits, for a person to look at; the table list
// counts follow the archive.
TEST(DrsEditorFormEdit, PictureAfterEdits)
{
    TDrsEditorEnv env;
    auto form = OpenThreeTables(env);
    form->resize(900, 520);
    // Table 1 is the empty middle one. Its two new entries become rows 3 and 4, which moves the
    // wav entries to rows 5 and 6.
    form->AddFilesToTable(1, {env.Write("5001.bin", Bytes(300, 1)), env.Write("5002.bin", Bytes(90000, 2))});
    WhenModal<TTableInputForm>([](TTableInputForm* dlg) {
        dlg->Edit3->setText("txt");
        dlg->BitBtn1->click();
    });
    form->DoAddTable();
    // Row 5 is therefore the wav entry with ID 10, and it gets the ID 500.
    Select(*form, {5});
    form->Edit_ChangeID->setText("500");
    form->DoChangeID();
    QApplication::processEvents();
    EXPECT_EQ(form->TableModel->index(0).data(TDrsTableListModel::CountRole).toInt(), 7);
    EXPECT_EQ(form->TableModel->index(2).data(TDrsTableListModel::CountRole).toInt(), 2);
    const QString out = QDir::current().absoluteFilePath("grab-drs_editor_after_edits.png");
    EXPECT_TRUE(form->grab().save(out));
    std::printf("drs_editor_after_edits grabbed to %s\n", qPrintable(out));
}
