/*
 * Tests the dialog that collects bitmap files for new frames together with an outline choice, a
 * player and a transparency setting. Values go in through Preset and come back through GetResults,
 * while the file list is filled by DropFiles or by the add button with prepared file dialog
 * answers. The last part runs QueryNewFrames as a whole, with user actions queued for its modal
 * loop, and checks both the caller's variables and the file name kept in the global
 * SLPWindowOptions.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "dialog_test_util.h"
#include "slp_editor/frame_new_form.h"
#include "slp_editor/slp_window_options.h"

namespace {

// Creates an empty file, which is enough here because the drop test accepts such files by name and
// existence. A failed open ends only this function, not the calling test.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

QStringList Entries(const TFrameNewForm& form)
{
    QStringList out;
    for (int i = 0; i < form.ListBox1->count(); ++i)
        out << form.ListBox1->item(i)->text();
    return out;
}

TEST(FrameNewForm, TransparencyPresetsMapToTheThreeChoices)
{
    struct TCase
    {
        // Preset is the value handed in, Item the row of ComboBox2 it selects, and Returned what
        // GetResults gives back. For 37 that is row 1 and then -1, so the odd value is not
        // preserved.
        int Preset;
        int Item;
        int Returned;
    };
    // Anything other than "none" and 255, such as a hand-edited 37, means detection.
    const TCase cases[] = {{-2, 0, -2}, {-1, 1, -1}, {255, 2, 255}, {37, 1, -1}, {0, 1, -1}};
    for (const TCase& c : cases) {
        TFrameNewForm form;
        form.Preset(true, 0, c.Preset);
        EXPECT_EQ(form.ComboBox2->currentIndex(), c.Item) << c.Preset;
        QStringList files;
        // The start values differ from the expected ones, so a result that GetResults failed to
        // write would be noticed.
        bool rim = false;
        int player = 5, bg = 0;
        form.GetResults(files, rim, player, bg);
        EXPECT_EQ(bg, c.Returned) << c.Preset;
        EXPECT_TRUE(rim);
        EXPECT_EQ(player, 0);
    }
}

TEST(FrameNewForm, PlayerComboHoldsNoPlayerAndEightPlayers)
{
    TFrameNewForm form;
    ASSERT_EQ(form.ComboBox1->count(), 9);
    EXPECT_EQ(form.ComboBox1->itemText(8), "Player 8");
    // The row is the player number plus one: -1 selects row 0 and 7 selects row 8.
    form.Preset(false, -1, -1);
    EXPECT_EQ(form.ComboBox1->currentIndex(), 0);
    form.Preset(false, 7, -1);
    EXPECT_EQ(form.ComboBox1->currentText(), "Player 8");
    QStringList files;
    bool rim = true;
    int player = 0, bg = 0;
    // A second Preset has to replace the earlier choice of player 7.
    form.Preset(false, -1, -1);
    form.GetResults(files, rim, player, bg);
    EXPECT_EQ(player, -1);
    EXPECT_FALSE(rim);
}

TEST(FrameNewForm, DropTakesExistingBmpFilesOnly)
{
    QTemporaryDir tmp;
    const QString d = tmp.path() + QLatin1Char('/');
    Touch(d + "a.bmp");
    // The extension is matched without regard to case.
    Touch(d + "B.BMP");
    Touch(d + "c.bmp.txt");
    // A folder whose name ends in .bmp passes a test of the name alone, so it has to be told apart
    // from a file.
    QDir(d).mkdir("folder.bmp");
    TFrameNewForm form;
    form.DropFiles({d + "a.bmp", d + "a.bmp", d + "B.BMP", d + "c.bmp.txt", d + "folder.bmp", d + "gone.bmp"});
    // Three of the six paths are left. The repeated a.bmp stays twice, since the list does not
    // remove duplicates, and the order of the drop is kept.
    EXPECT_EQ(Entries(form), QStringList({d + "a.bmp", d + "a.bmp", d + "B.BMP"}));
}

TEST(FrameNewForm, AddAppendsChosenFilesAndDeleteRemovesTheSelectedOne)
{
    TFileAnswer dialogs;
    dialogs.Files = {"/x/one.bmp", "/x/two.bmp"};
    TFrameNewForm form;
    form.btnAddClick();
    form.btnAddClick();
    ASSERT_EQ(dialogs.Seen.size(), 2u);
    EXPECT_EQ(dialogs.Seen[0].Kind, TFileDialogKind::OpenMany);
    EXPECT_EQ(dialogs.Seen[0].Filter, "bmp file(*.bmp)");
    // The second dialog starts from the first file of the previous pick.
    EXPECT_EQ(dialogs.Seen[1].Dir, "/x/one.bmp");
    EXPECT_EQ(form.ListBox1->count(), 4);
    form.btnDeleteClick(); // nothing selected
    EXPECT_EQ(form.ListBox1->count(), 4);
    // Row 1 of one, two, one, two is the first "two.bmp", so one, one, two remain.
    form.ListBox1->setCurrentRow(1);
    form.btnDeleteClick();
    EXPECT_EQ(Entries(form), QStringList({"/x/one.bmp", "/x/one.bmp", "/x/two.bmp"}));
}

TEST(FrameNewForm, EmptyListIsRefusedAndTheDialogStaysOpen)
{
    TBoxRecorder boxes;
    TFrameNewForm form;
    form.show();
    form.btnOKClick();
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("空白的列表,请先添加文件."));
    EXPECT_EQ(boxes.Seen[0].Icon, QMessageBox::Information);
    EXPECT_EQ(boxes.Seen[0].Caption, AppTitle());
    // Rejected is also the initial result, so visibility is what tells a dialog left open from one
    // that was closed.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(FrameNewForm, QueryWritesBackOnOkOnly)
{
    QTemporaryDir tmp;
    const QString f = tmp.path() + "/frame.bmp";
    Touch(f);
    QStringList files{"kept"};
    bool rim = true;
    int player = 2, bg = 255;

    // The global options object must exist before the stored name is set and before the dialog
    // reads it.
    CreateSLPWindowOptions();
    SLPWindowOptions->SetOptionsAddFrameFileName("/old/name.bmp");
    WhenModal<TFrameNewForm>([&](TFrameNewForm* form) {
        EXPECT_EQ(form->OpenDialog1FileName, "/old/name.bmp");
        form->DropFiles({f});
        // Set by hand in place of a real file pick, so the name to be stored differs from the one
        // loaded.
        form->OpenDialog1FileName = "/last/used.bmp";
        form->reject();
    });
    EXPECT_FALSE(QueryNewFrames(files, rim, player, bg, TAok_Palette{}));
    EXPECT_EQ(files, QStringList{"kept"});
    EXPECT_TRUE(rim);
    EXPECT_EQ(player, 2);
    EXPECT_EQ(bg, 255);
    // The open dialog's name is stored even when the user cancelled.
    EXPECT_EQ(SLPWindowOptions->OptionsAddFrameFileName(), "/last/used.bmp");

    WhenModal<TFrameNewForm>([&](TFrameNewForm* form) {
        // Player 2 shows as row 3 and transparency 255 as row 2, both still unchanged after the
        // cancelled round.
        EXPECT_EQ(form->ComboBox1->currentIndex(), 3);
        EXPECT_EQ(form->ComboBox2->currentIndex(), 2);
        form->DropFiles({f});
        form->CheckBox1->setChecked(false);
        form->ComboBox1->setCurrentIndex(0);
        form->ComboBox2->setCurrentIndex(1);
        form->btnOK->click();
    });
    EXPECT_TRUE(QueryNewFrames(files, rim, player, bg, TAok_Palette{}));
    // The result replaces the caller's list; "kept" is not carried over.
    EXPECT_EQ(files, QStringList{f});
    EXPECT_FALSE(rim);
    EXPECT_EQ(player, -1);
    EXPECT_EQ(bg, -1);
}

TEST(FrameNewForm, Picture)
{
    TFrameNewForm form;
    form.DropFiles({});
    // Added straight to the list box, because DropFiles would leave out a path that does not
    // exist.
    form.ListBox1->addItem("/home/user/sprites/archer_attack_001.bmp");
    form.Preset(true, 0, -1);
    GrabDialog(&form, "frame_new_form");
}

} // namespace
