// The DRS Editor's table list and entry list: the mapping of rows to
// entries, size texts, go to ID and the search of the notes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QTableView>

#include "drs_editor/drs_entry_list_model.h"
#include "drs_editor/drs_table_list_model.h"
#include "formats/csv_file.h"
#include "formats/errors.h"
#include "tests/drs_editor/drs_editor_test_util.h"

using namespace drs_test;

namespace {

// Turns the outcome of f into a string for comparison. Only TException is caught here; an abort
// would pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const TException& e) {
        return e.what();
    }
    return "(no error)";
}

// Gives each test a fresh form with the three-table archive open: IDs 1, 2, 3 in table 0, none in
// table 1, and 10, 11 in table 2. Rows 0 to 4 list them in that order when all tables are shown.
struct TListsTest : ::testing::Test
{
    // Members are destroyed in reverse order, so Env must stay declared before Form for the form
    // to go first.
    TDrsEditorEnv Env;
    std::unique_ptr<TDrsEditorForm> Form;

    void SetUp() override
    {
        Form = Env.MakeForm();
        Form->DoLoadFile(Env.Write("t.drs", Build(dftAOE, ThreeTables(), true)));
    }

    // Gives the listed rows these notes by ID.
    void Notes(std::initializer_list<std::pair<int, const char*>> notes)
    {
        Form->CsvFile->Clear();
        for (const auto& [id, note] : notes)
            Form->CsvFile->Add(id, QString::fromUtf8(note));
        // Changing CsvFile alone does not reach the rows; this call carries the notes over to the
        // listed entries.
        Form->UpdateNotes();
    }
};

} // namespace

TEST_F(TListsTest, TablesOfThreeNoneAndTwoEntries)
{
    TDrsTableListModel& t = *Form->TableModel;
    ASSERT_EQ(t.rowCount(), 4);
    const char* texts[] = {"所有", "slp", "bina", "wav"};
    // Row 0 stands for all tables, so its count is the sum 3 + 0 + 2 = 5, and table t is found in
    // row t + 1.
    const int counts[] = {5, 3, 0, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.index(i).data().toString(), QString::fromUtf8(texts[i]));
        EXPECT_EQ(t.index(i).data(TDrsTableListModel::CountRole).toInt(), counts[i]);
    }
    EXPECT_EQ(Form->ListBoxTable->currentIndex().row(), 0);

    ASSERT_EQ(Form->EntryModel->rowCount(), 5);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(Form->GlobalIndexOfRow(r), r);
    EXPECT_EQ(Form->EntryModel->index(3, 1).data().toString(), "wav");

    EXPECT_TRUE(Form->ReSetTableIndex(2));
    EXPECT_EQ(Form->CurTable, 2);
    EXPECT_EQ(Form->ListBoxTable->currentIndex().row(), 3);
    ASSERT_EQ(Form->EntryModel->rowCount(), 2);
    // A row counts within the listed table, while the global index counts over the whole archive.
    // The tables before table 2 hold 3 + 0 entries, so its rows 0 and 1 are entries 3 and 4; row 2
    // does not exist and gives -1.
    EXPECT_EQ(Form->GlobalIndexOfRow(0), 3);
    EXPECT_EQ(Form->GlobalIndexOfRow(1), 4);
    EXPECT_EQ(Form->EntryModel->index(0, 0).data().toString(), "10");
    EXPECT_EQ(Form->GlobalIndexOfRow(2), -1);
    // Choosing the table that is already listed changes nothing and is reported as false.
    EXPECT_FALSE(Form->ReSetTableIndex(2));

    EXPECT_TRUE(Form->ReSetTableIndex(1));
    EXPECT_EQ(Form->EntryModel->rowCount(), 0);

    // The tables are 0 to 2, so 3 throws before anything is changed and CurTable stays 1. A
    // negative index is no error: -5 is taken as all tables and stored as -1.
    EXPECT_EQ(ErrorOf([&] { Form->ReSetTableIndex(3); }), "Index out of range.");
    EXPECT_EQ(Form->CurTable, 1);
    EXPECT_TRUE(Form->ReSetTableIndex(-5));
    EXPECT_EQ(Form->CurTable, -1);
}

TEST_F(TListsTest, AClickOnATableLineListsThatTable)
{
    Form->ListBoxTable->setCurrentIndex(Form->TableModel->index(1));
    EXPECT_EQ(Form->CurTable, 0);
    EXPECT_EQ(Form->EntryModel->rowCount(), 3);
    Form->ListBoxTable->setCurrentIndex(Form->TableModel->index(0));
    EXPECT_EQ(Form->CurTable, -1);
    EXPECT_EQ(Form->EntryModel->rowCount(), 5);
}

TEST_F(TListsTest, AListedTableThatIsGoneFallsBackToAllTables)
{
    // Table 2 is listed when the next archive, which only has table 0, is opened. Keeping the old
    // index would point past its tables, so the list returns to all of them.
    Form->ReSetTableIndex(2);
    // Another archive with one table.
    Form->DoLoadFile(Env.Write("one.drs", Build(dftAOE, {{Ext4(" pls"), {{5, Bytes(3, 1)}}}})));
    EXPECT_EQ(Form->CurTable, -1);
    EXPECT_EQ(Form->ListBoxTable->currentIndex().row(), 0);
    EXPECT_EQ(Form->EntryModel->rowCount(), 1);
}

// Groups count by 1024, not by 1000, and are filled with zeros to three digits: 1572864 is 1 MB
// and 512 KB, so "1,512 KB". Parts of a KB are dropped, except that 1 byte still shows as "1 KB".
// A new group starts only above the limit: 1048576 is "1024 KB", one byte more is "1,000 KB".
TEST(DrsEntryListModel, SizeTexts)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "0 KB"},           {1, "1 KB"},
        {1024, "1 KB"},        {1025, "1 KB"},
        {2047, "1 KB"},        {2048, "2 KB"},
        {1048576, "1024 KB"},  {1048577, "1,000 KB"},
        {1572864, "1,512 KB"}, {2 * 1048576 - 1024, "1,1023 KB"},
        {1073741824, "1024,000 KB"}, {1073741825, "1,000,000 KB"},
        {0xFFFFFFFFu, "3,1023,1023 KB"},
    };
    for (const auto& [size, text] : cases)
        EXPECT_EQ(TDrsEditorForm::FormatSizeKB(size), QString::fromUtf8(text)) << size;
}

TEST_F(TListsTest, GoToID)
{
    Form->edit_gotoID->setText("  10\t");
    // Blanks around the number are ignored when it is read, but the text in the box stays as
    // typed. ID 10 is the first entry of table 2 and so row 3.
    Form->DoGo();
    EXPECT_EQ(Form->SelectedRows(), QList<int>({3}));
    EXPECT_EQ(Form->edit_gotoID->text(), "  10\t");

    Form->edit_gotoID->setText("10a");
    // Text that is not a number throws, while a number that is not found only shows a message box.
    // Both leave the selection where it was.
    EXPECT_EQ(ErrorOf([&] { Form->DoGo(); }), "请输入一个正确的数值");
    EXPECT_EQ(Form->SelectedRows(), QList<int>({3}));

    Form->edit_gotoID->setText("99");
    Form->DoGo();
    ASSERT_EQ(Env.Boxes.Seen.size(), 1u);
    EXPECT_EQ(Env.Boxes.Seen[0].Text, QStringLiteral("找不到 ID:99"));
    EXPECT_EQ(Env.Boxes.Seen[0].Icon, QMessageBox::Information);
    EXPECT_EQ(Form->SelectedRows(), QList<int>({3}));

    // Only the listed rows count.
    Form->ReSetTableIndex(0);
    Form->edit_gotoID->setText("10");
    Form->DoGo();
    EXPECT_EQ(Env.Boxes.Seen.size(), 2u);
}

TEST_F(TListsTest, GoToADuplicatedIDSelectsTheUpperRow)
{
    Form->DoLoadFile(Env.Write("dup.drs", Build(dftAOE, {{Ext4(" pls"), {{4, Bytes(1, 1)}, {7, Bytes(1, 2)}}},
                                                          {Ext4(" vaw"), {{7, Bytes(1, 3)}}}})));
    // ID 7 is in row 1 and, in the second table, in row 2. The search stops at the first match
    // from the top and makes that row current as well as selected.
    Form->edit_gotoID->setText("7");
    Form->DoGo();
    EXPECT_EQ(Form->SelectedRows(), QList<int>({1}));
    EXPECT_EQ(Form->ListView->currentIndex().row(), 1);
}

TEST_F(TListsTest, SearchOfTheNotes)
{
    // The notes fall on rows 0 to 4 in this order, so "ON" can match rows 1 and 3 only.
    Notes({{1, "Archer"}, {2, "knight ON horse"}, {3, "Élan"}, {10, "on foot"}, {11, "élan"}});
    EXPECT_EQ(Form->EntryModel->index(1, 3).data().toString(), "knight ON horse");

    Form->Edit_Search->setText("");
    EXPECT_EQ(ErrorOf([&] { Form->CheckSearchText(); }), "请先输入要搜索的内容.");

    // Capital ASCII letters find small ones; from no current row, row 0 on.
    Form->Edit_Search->setText("ON");
    Form->DoSearchDown();
    EXPECT_EQ(Form->SelectedRows(), QList<int>({1}));
    Form->DoSearchDown();
    EXPECT_EQ(Form->SelectedRows(), QList<int>({3}));
    // The search starts below the current row and does not wrap: from row 3 it fails although row
    // 1 matches, and the selection stays.
    EXPECT_EQ(ErrorOf([&] { Form->DoSearchDown(); }), "找不到字符串: \"ON\"");
    EXPECT_EQ(Form->SelectedRows(), QList<int>({3}));
    Form->DoSearchUp();
    EXPECT_EQ(Form->SelectedRows(), QList<int>({1}));
    EXPECT_EQ(ErrorOf([&] { Form->DoSearchUp(); }), "找不到字符串: \"ON\"");

    // Other letters match only in the same case.
    Form->Edit_Search->setText("Élan");
    Form->ListView->clearSelection();
    Form->DoSearchDown();
    EXPECT_EQ(Form->SelectedRows(), QList<int>({2}));
    // Row 4 holds "élan", which differs only in the case of its first letter. Case is ignored for
    // ASCII letters alone, so from row 2 on there is no further match.
    EXPECT_EQ(ErrorOf([&] { Form->DoSearchDown(); }), "找不到字符串: \"Élan\"");

    // The last row current: nothing below, even though rows above match.
    Form->SelectSingleRow(4);
    Form->Edit_Search->setText("a");
    EXPECT_NE(ErrorOf([&] { Form->DoSearchDown(); }), "(no error)");
    // Several rows selected: the search goes on from the first of them.
    Form->atSelectAllExecute();
    EXPECT_EQ(Form->SelectedRows().size(), 5);
    EXPECT_EQ(Form->CurrentRow(), 0);
    // The search begins after row 0, so "Archer" there is passed over even though it matches. Row
    // 1 has no "a", which makes row 2 the next hit.
    Form->DoSearchDown();
    EXPECT_EQ(Form->SelectedRows(), QList<int>({2}));
}

TEST_F(TListsTest, NotesComeFromTheFirstItemOfAnIDAndGoWithNone)
{
    // The annotation list may hold an ID more than once; the earlier item wins. ID 2 is row 1, and
    // row 0 with ID 1 has no item and so an empty note.
    Notes({{2, "first"}, {2, "second"}});
    EXPECT_EQ(Form->EntryModel->index(1, 3).data().toString(), "first");
    EXPECT_EQ(Form->EntryModel->index(0, 3).data().toString(), "");
    Form->CsvFile->Clear();
    Form->UpdateNotes();
    EXPECT_EQ(Form->EntryModel->index(1, 3).data().toString(), "");
}

// IDs equal row numbers here, so the last entry checks the whole mapping, and going to it makes a
// search from the top pass every row. No time is measured; slow listing would only show in how
// long the test runs.
TEST(DrsEditorLists, AHundredThousandEntriesListAtOnce)
{
    TDrsEditorEnv env;
    std::vector<TTableSpec> tables(1);
    tables[0].Ext = Ext4(" pls");
    for (int i = 0; i < 100000; ++i)
        tables[0].Entries.push_back({i, QByteArray()});
    auto form = env.MakeForm();
    form->DoLoadFile(env.Write("big.drs", Build(dftAOE, tables)));
    ASSERT_EQ(form->EntryModel->rowCount(), 100000);
    form->edit_gotoID->setText("99999");
    form->DoGo();
    EXPECT_EQ(form->SelectedRows(), QList<int>({99999}));
    EXPECT_EQ(form->EntryModel->index(99999, 0).data().toString(), "99999");
}
