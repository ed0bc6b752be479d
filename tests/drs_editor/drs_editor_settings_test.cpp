// The DRS Editor's settings file, annotation files and palette list.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTableView>

#include "drs_editor/drs_entry_list_model.h"
#include "formats/csv_file.h"
#include "formats/ini_file.h"
#include "formats/slp_file.h"
#include "tests/drs_editor/drs_editor_test_util.h"

using namespace drs_test;

namespace {

// Builds a JASC palette text of 256 colours, all black except for the red part of colour 0. A test
// can tell by that one value whether the file was loaded.
QByteArray PaletteFile(int red0)
{
    QByteArray b = "JASC-PAL\r\n0100\r\n256\r\n";
    for (int i = 0; i < 256; ++i)
        b += QByteArray::number(i == 0 ? red0 : 0) + " 0 0\r\n";
    return b;
}

} // namespace

// Sets values in one form, saves them and reads them back in a second form made in the same
// environment. The first form is destroyed before the second is made, so only the settings file
// links the two.
TEST(DrsEditorSettings, RoundTrip)
{
    TDrsEditorEnv env;
    env.Write("csvs/a.csv", "1, one\r\n");
    env.Write("csvs/B.CSV", "2, two\r\n");
    env.Write("Palettes/warm.PAL", PaletteFile(200));
    {
        auto form = env.MakeForm();
        ASSERT_EQ(form->csvCombo->count(), 3);
        EXPECT_EQ(form->csvCombo->itemText(0), QStringLiteral("无"));
        // Names are listed without their extension, which may be in either case, and in an order
        // that puts capitals first: "B" comes before "a". Item 0 is the choice of no file.
        EXPECT_EQ(form->csvCombo->itemText(1), "B");
        EXPECT_EQ(form->csvCombo->itemText(2), "a");
        ASSERT_EQ(form->comboPalette->count(), 2);
        EXPECT_EQ(form->comboPalette->itemText(1), "warm");
        // Choosing an item loads its file at once; B.CSV holds one line, hence a count of 1.
        form->csvCombo->setCurrentIndex(1);
        EXPECT_EQ(form->CsvFile->Count(), 1);
        form->comboPalette->setCurrentIndex(1);
        EXPECT_EQ(form->SlpFile->Palette()[0].R, 200);
        form->Edit_Search->setText(" find me ");
        form->edit_gotoID->setText("12");
        form->Edit_ChangeID->setText("13");
        form->OpenDialog1.FileName = "/x/Open.drs";
        form->OpenDialog_AddReplaceData.FileName = "/x/Any.bin";
        form->SaveDialog1.FileName = "/x/Save.drs";
        form->atCustomPlay->trigger();
        form->SlpRenderTag = 1;
        // A width of 50 is below the smallest one kept for this column, so 120 is what the file
        // and the second form show.
        form->ListView->setColumnWidth(3, 50);
        form->AddRecentFile("/x/Old.drs");
        form->AddRecentFile("/x/new .drs");
        form->setGeometry(40, 50, 700, 460);
        form->SaveSettings();
    }
    const TIniFile ini(env.Path("Drs Editor.ini"));
    EXPECT_EQ(ini.ReadInteger("Options", "ListViewNoteWidth", 0), 120);
    EXPECT_EQ(ini.ReadString("RecentFile", "0", ""), "/x/new .drs");
    // The value is empty and not "none", so the key is present in the file even though only two
    // names were in the list.
    EXPECT_EQ(ini.ReadString("RecentFile", "9", "none"), "");
    EXPECT_EQ(ini.ReadInteger("Windows", "width", 0), 700);
    // The default is the opposite of the expected value here, so a key that was not written would
    // fail the check.
    EXPECT_FALSE(ini.ReadBool("Windows", "WinMax", true));

    auto form = env.MakeForm();
    EXPECT_EQ(form->csvCombo->currentIndex(), 1);
    EXPECT_EQ(form->CsvFile->Count(), 1);
    EXPECT_EQ(form->comboPalette->currentIndex(), 1);
    EXPECT_EQ(form->SlpFile->Palette()[0].R, 200);
    EXPECT_EQ(form->Edit_Search->text(), " find me ");
    EXPECT_EQ(form->edit_gotoID->text(), "12");
    EXPECT_EQ(form->Edit_ChangeID->text(), "13");
    EXPECT_EQ(form->OpenDialog1.FileName, "/x/Open.drs");
    EXPECT_EQ(form->OpenDialog_AddReplaceData.FileName, "/x/Any.bin");
    EXPECT_EQ(form->SaveDialog1.FileName, "/x/Save.drs");
    EXPECT_TRUE(form->atCustomPlay->isChecked());
    EXPECT_EQ(form->SlpRenderTag, 1);
    // The slider must follow the restored value, or it would show another speed than the one in
    // use.
    EXPECT_EQ(form->TrackBar2->value(), 1);
    EXPECT_EQ(form->ListView->columnWidth(3), 120);
    EXPECT_EQ(form->HotMenuItemSL, QStringList({"/x/new .drs", "/x/Old.drs"}));
    EXPECT_EQ(form->width(), 700);
    EXPECT_EQ(form->height(), 460);
}

TEST(DrsEditorSettings, MissingFileGivesTheDefaults)
{
    TDrsEditorEnv env;
    auto form = env.MakeForm();
    EXPECT_TRUE(form->atAutoPlay->isChecked());
    EXPECT_EQ(form->SlpRenderTag, 2);
    EXPECT_EQ(form->ListView->columnWidth(3), 225);
    EXPECT_EQ(form->csvCombo->currentIndex(), 0);
    EXPECT_EQ(form->comboPalette->currentIndex(), 0);
    EXPECT_TRUE(form->HotMenuItemSL.isEmpty());
    // A settings file that does not exist is a normal start and brings up no message.
    EXPECT_TRUE(env.Boxes.Seen.empty());
}

TEST(DrsEditorSettings, ABadPaletteOrAnnotationFileDoesNotStopTheSettings)
{
    TDrsEditorEnv env;
    env.Write("csvs/gone.csv", "1, one\r\n");
    env.Write("Palettes/bad.pal", "not a palette\r\n");
    env.Write("Drs Editor.ini",
              "[Windows]\nwidth=690\nheight=455\n[Options]\ncsvComboItemIndex=1\nPaletteComboItemIndex=1\n"
              "SearchEditText=abc\nSlpRenderSpeed=9\n[RecentFile]\n0=/x/A.drs\n1=  \n2=/x/b.drs\n");
    // The form is made without being shown, because the stored settings are applied on showing.
    // That leaves a gap in which the notes file can vanish after it was listed, so index 1 is
    // valid but its file cannot be read.
    auto form = env.MakeForm(false);
    QFile::remove(env.Path("csvs/gone.csv"));
    form->show();
    // Both failures are reported, and everything else still applied.
    EXPECT_EQ(env.Boxes.Seen.size(), 2u);
    // The blank entry 1 is skipped, and the names after it move up.
    EXPECT_EQ(form->HotMenuItemSL, QStringList({"/x/A.drs", "/x/b.drs"}));
    EXPECT_EQ(form->width(), 690);
    EXPECT_EQ(form->Edit_Search->text(), "abc");
    // The stored 9 is out of range, so the default of 2 stays.
    EXPECT_EQ(form->SlpRenderTag, 2);
    // The preview keeps the built-in palette, and the chooser with it.
    EXPECT_EQ(form->comboPalette->currentIndex(), 0);
    EXPECT_EQ(form->SlpFile->Palette()[1].R, TSlpFile().Palette()[1].R);
}

// With no files present each chooser has just its first item, so the indexes 4 and 3 point at
// nothing and are dropped without a message. The panel width of 5000 is held within the window.
TEST(DrsEditorSettings, AStoredIndexPastTheListKeepsTheFirstItem)
{
    TDrsEditorEnv env;
    env.Write("Drs Editor.ini", "[Options]\ncsvComboItemIndex=4\nPaletteComboItemIndex=3\nRightPanelWidth=5000\n");
    auto form = env.MakeForm();
    EXPECT_EQ(form->csvCombo->currentIndex(), 0);
    EXPECT_EQ(form->comboPalette->currentIndex(), 0);
    EXPECT_TRUE(env.Boxes.Seen.empty());
    EXPECT_LE(form->Panel1->width(), form->width());
}

TEST(DrsEditorSettings, RightPanelWidthIsKept)
{
    TDrsEditorEnv env;
    env.Write("Drs Editor.ini", "[Windows]\nwidth=700\nheight=450\n[Options]\nRightPanelWidth=333\n");
    auto form = env.MakeForm();
    EXPECT_EQ(form->Panel1->width(), 333);
    form->SaveSettings();
    EXPECT_EQ(TIniFile(env.Path("Drs Editor.ini")).ReadInteger("Options", "RightPanelWidth", 0), 333);
}

// A maximized window stores that state apart from its bounds. Width 600 and left 10 must survive,
// so that leaving the maximized state later returns to the old place and size.
TEST(DrsEditorSettings, MaximizedKeepsTheStoredBounds)
{
    TDrsEditorEnv env;
    env.Write("Drs Editor.ini", "[Windows]\nleft=10\ntop=20\nwidth=600\nheight=400\n");
    auto form = env.MakeForm();
    form->showMaximized();
    form->SaveSettings();
    const TIniFile ini(env.Path("Drs Editor.ini"));
    EXPECT_TRUE(ini.ReadBool("Windows", "WinMax", false));
    EXPECT_EQ(ini.ReadInteger("Windows", "width", 0), 600);
    EXPECT_EQ(ini.ReadInteger("Windows", "left", 0), 10);
}

TEST(DrsEditorSettings, ChoosingNoneEmptiesEveryNote)
{
    TDrsEditorEnv env;
    env.Write("csvs/n.csv", "1, one\r\n1, again\r\n10, ten\r\n");
    auto form = env.MakeForm();
    form->DoLoadFile(env.Write("t.drs", Build(dftAOE, ThreeTables(), true)));
    form->csvCombo->setCurrentIndex(1);
    EXPECT_EQ(form->EntryModel->index(0, 3).data().toString(), "one");
    EXPECT_EQ(form->EntryModel->index(3, 3).data().toString(), "ten");
    // Going back to item 0 must empty the list and also the notes already copied into the rows,
    // such as "one" in row 0 and "ten" in row 3.
    form->csvCombo->setCurrentIndex(0);
    EXPECT_EQ(form->CsvFile->Count(), 0);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(form->EntryModel->index(r, 3).data().toString(), "");
}
