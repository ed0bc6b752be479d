/*
 * Checks the bitmap export dialog. Preset fills it, SelectFolder or the tree's current item
 * chooses a folder, btnokClick validates, and GetResults or QueryExportBmp hands the values back.
 * Tests hold the form and call its handlers directly, except the query test, which acts inside the
 * modal loop through WhenModal. A TBoxRecorder collects the refusals where OK is expected to fail.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include "dialog_test_util.h"
#include "slp_editor/export_bmp_form.h"

namespace {

// The three channels follow different formulas, so a swapped channel or a shifted index shows up:
// entry 10 is (10, 245, 5).
TAok_Palette TestPalette()
{
    TAok_Palette p{};
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = _tagRGB{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
    return p;
}

// Whatever the style's habit for combo box lists, the open colour list shows
// 20 entries, not as many as the screen holds.
TEST(ExportBmpForm, OpenColourListShowsTwentyEntries)
{
    TExportBmpForm form;
    form.Preset(false, 0, 131, TestPalette());
    form.show();
    QApplication::processEvents();
    form.Combo_ColorSelect->showPopup();
    QApplication::processEvents();
    const QAbstractItemView* view = form.Combo_ColorSelect->view();
    const int rowHeight = view->sizeHintForRow(0);
    // Guards the division below. That division drops any remainder, so only complete rows count
    // towards the 20.
    ASSERT_GT(rowHeight, 0);
    EXPECT_EQ(view->viewport()->height() / rowHeight, 20);
    form.Combo_ColorSelect->hidePopup();
}

TEST(ExportBmpForm, ColourComboHoldsEveryPaletteEntry)
{
    TExportBmpForm form;
    form.Preset(false, 0, 17, TestPalette());
    ASSERT_EQ(form.Combo_ColorSelect->count(), 256);
    EXPECT_EQ(form.Combo_ColorSelect->itemText(255), "255");
    // Item data packs the colour with the first channel in the lowest byte: 10 + 62720 + 327680 =
    // 390410 for entry 10.
    EXPECT_EQ(form.Combo_ColorSelect->itemData(10).toInt(), 10 + 245 * 256 + 5 * 65536);
    EXPECT_EQ(form.Combo_ColorSelect->currentIndex(), 17);
    EXPECT_EQ(form.Combo_ColorSelect->maxVisibleItems(), 20);
    EXPECT_FALSE(form.LabeledEdit1->isEnabled());
    form.CheckBox1->click();
    EXPECT_TRUE(form.LabeledEdit1->isEnabled());
    // An index outside the palette selects nothing and comes back as 0.
    form.Preset(true, 0, 300, TestPalette());
    EXPECT_EQ(form.Combo_ColorSelect->currentIndex(), -1);
    QString dir;
    bool space;
    // bg starts at 9 so that the 0 checked below must have been written by GetResults.
    int added, bg = 9;
    form.GetResults(dir, space, added, bg);
    EXPECT_EQ(bg, 0);
    EXPECT_EQ(dir, QString());
}

TEST(ExportBmpForm, RefusesNegativeOrNonNumericExtraPixels)
{
    QTemporaryDir tmp;
    TBoxRecorder boxes;
    TExportBmpForm form;
    form.Preset(true, 0, 0, TestPalette());
    // A valid folder is chosen first, so the number is the only thing left to refuse.
    form.SelectFolder(tmp.path());
    form.show();
    form.activateWindow();
    for (const char* bad : {"-1", "x", ""}) {
        form.LabeledEdit1->setText(QString::fromLatin1(bad));
        // The focus is moved away before each try; finding it on the edit afterwards proves that
        // the refusal put it there.
        form.btnok->setFocus();
        form.btnokClick();
        // A QDialog's result is Rejected from the start, so this shows that the dialog was not
        // accepted, not that it was closed.
        EXPECT_EQ(form.result(), QDialog::Rejected) << bad;
        EXPECT_EQ(form.focusWidget(), form.LabeledEdit1) << bad;
    }
    ASSERT_EQ(boxes.Seen.size(), 3u);
    EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("请重新输入一个正确的数值."));
    // Refused also while the edit is disabled; the box that enables it gets the focus.
    form.CheckBox1->click();
    // The edit still holds the empty text of the last round. A disabled widget cannot take the
    // focus, so it goes to the check box.
    form.btnokClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(form.focusWidget(), form.CheckBox1);
    // Blanks around a number are accepted and removed, even while the edit is disabled.
    form.LabeledEdit1->setText(" 3 ");
    form.btnokClick();
    EXPECT_EQ(form.LabeledEdit1->text(), "3");
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(ExportBmpForm, OkWithoutAnExistingFolderIsRefused)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkdir("gone"));
    TBoxRecorder boxes;
    TExportBmpForm form;
    form.Preset(false, 0, 0, TestPalette());
    form.show();
    form.activateWindow();
    // Nothing chosen yet: the button is enabled, but OK is refused.
    ASSERT_TRUE(form.btnok->isEnabled());
    form.btnokClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(form.focusWidget(), form.ShellTreeView1);
    // A folder removed after it was chosen.
    form.SelectFolder(tmp.path() + "/gone");
    // Removing the folder after the choice shows that OK looks at the disk again and does not rely
    // on the earlier selection.
    ASSERT_TRUE(QDir(tmp.path()).rmdir("gone"));
    form.btnokClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    ASSERT_EQ(boxes.Seen.size(), 2u);
    for (const TMessageBoxRequest& r : boxes.Seen) {
        EXPECT_EQ(r.Text, QString::fromUtf8("无效的文件路径."));
        EXPECT_EQ(r.Icon, QMessageBox::Critical);
    }
    form.SelectFolder(tmp.path());
    form.btnokClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Still the two boxes of the refusals: accepting shows none.
    EXPECT_EQ(boxes.Seen.size(), 2u);
}

TEST(ExportBmpForm, FolderTreeShowsFoldersOnlyAndGatesOk)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir("out");
    TExportBmpForm form;
    form.Preset(false, 0, 0, TestPalette());
    EXPECT_TRUE(form.btnok->isEnabled());
    EXPECT_FALSE(form.ShellModel->filter() & QDir::Files);
    form.SelectFolder(tmp.path() + "/out");
    EXPECT_EQ(form.SelectedPath(), tmp.path() + "/out");
    EXPECT_TRUE(form.btnok->isEnabled());
    // A persistent index follows its item while the model changes; a plain QModelIndex must not be
    // kept across the removal below.
    const QPersistentModelIndex listed = form.ShellTreeView1->currentIndex();
    ASSERT_TRUE(listed.isValid());
    QDir(tmp.path()).rmdir("out");
    // Moves the current item away, so that setting the old index again is a real change; the view
    // reports no change for an item that is already current.
    form.SelectFolder(tmp.path());
    EXPECT_TRUE(form.btnok->isEnabled());
    // The folder vanished after it was listed: selecting its item again
    // cannot choose it.
    form.ShellTreeView1->setCurrentIndex(listed);
    // The path of the vanished folder is still reported, so a caller has to go by the button's
    // state and not by the path alone.
    EXPECT_EQ(form.SelectedPath(), tmp.path() + "/out");
    EXPECT_FALSE(form.btnok->isEnabled());
    // Nor can nothing selected.
    form.SelectFolder(tmp.path());
    form.ShellTreeView1->setCurrentIndex(QModelIndex());
    EXPECT_FALSE(form.btnok->isEnabled());
    form.SelectFolder("/");
    QString dir;
    bool space;
    int added, bg;
    form.GetResults(dir, space, added, bg);
    // The root already ends in a slash and must not get a second one, whereas other folders come
    // back with one appended.
    EXPECT_EQ(dir, "/");
}

// The tree taking the focus makes a row its current one; that is no
// choice of the user's, so OK still asks for a folder and nothing is given
// back.
TEST(ExportBmpForm, FocusOnTheTreeChoosesNoFolder)
{
    TBoxRecorder boxes;
    TExportBmpForm form;
    form.Preset(false, 0, 0, TestPalette());
    form.show();
    form.activateWindow();
    QApplication::processEvents();
    form.ShellTreeView1->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(form.SelectedPath(), QString());
    // click() does nothing on a disabled button, so the recorded box also proves that OK was
    // enabled.
    form.btnok->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("无效的文件路径."));
}

// The tree opens on the user's home folder: listed, expanded and scrolled
// into view, but not chosen.
TEST(ExportBmpForm, TreeOpensWithTheHomeFolderExpandedAndNotSelected)
{
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkdir("pictures"));
    const QByteArray oldHome = qgetenv("HOME");
    // Set before the form exists, because the home folder is looked up from this variable when the
    // tree is prepared.
    qputenv("HOME", home.path().toLocal8Bit());
    {
        TExportBmpForm form;
        form.Preset(false, 0, 0, TestPalette());
        form.show();
        // The folders' listings arrive from the model's own thread.
        QElapsedTimer clock;
        clock.start();
        // Results from another thread are delivered as events, so the loop has to keep processing
        // them; a plain sleep would leave the tree unfilled.
        while (clock.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        const QModelIndex at = form.ShellModel->index(home.path());
        ASSERT_TRUE(at.isValid());
        // The folders leading to it are open, and so is the folder itself.
        for (QModelIndex up = at; up.isValid(); up = up.parent())
            EXPECT_TRUE(form.ShellTreeView1->isExpanded(up)) << form.ShellModel->filePath(up).toStdString();
        const QRect shown = form.ShellTreeView1->visualRect(at);
        // Part of the row being visible is enough; an item scrolled out of view gives a rectangle
        // outside the viewport.
        EXPECT_TRUE(form.ShellTreeView1->viewport()->rect().intersects(shown))
            << shown.y() << " " << form.ShellTreeView1->verticalScrollBar()->value() << " "
            << form.ShellTreeView1->verticalScrollBar()->maximum();
        EXPECT_TRUE(form.ShellTreeView1->selectionModel()->selectedIndexes().isEmpty());
        EXPECT_EQ(form.SelectedPath(), QString());
        // Its own folders are listed under it.
        EXPECT_TRUE(form.ShellModel->index(home.path() + "/pictures").isValid());
        GrabDialog(&form, "export_bmp_form_opened");
    }
    // Put back after the inner block has destroyed the form, so that later tests see the real home
    // folder.
    qputenv("HOME", oldHome);
}

TEST(ExportBmpForm, QueryWritesBackOnOkOnly)
{
    QTemporaryDir tmp;
    QString dir = "unused";
    bool space = false;
    int added = 2, bg = 255;
    // Queued before the call below, which blocks in the dialog's event loop. The dialog is changed
    // before it is rejected, so unchanged variables prove that cancelling discards the edits.
    WhenModal<TExportBmpForm>([&](TExportBmpForm* form) {
        form->SelectFolder(tmp.path());
        form->CheckBox1->click();
        form->reject();
    });
    EXPECT_FALSE(QueryExportBmp(dir, space, added, bg, TestPalette()));
    EXPECT_EQ(dir, "unused");
    EXPECT_FALSE(space);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(bg, 255);

    WhenModal<TExportBmpForm>([&](TExportBmpForm* form) {
        // The variables are input as well as output: 2 and 255 survived the cancelled run and fill
        // the dialog again.
        EXPECT_EQ(form->LabeledEdit1->text(), "2");
        EXPECT_EQ(form->Combo_ColorSelect->currentIndex(), 255);
        form->SelectFolder(tmp.path());
        form->CheckBox1->click();
        form->LabeledEdit1->setText("5");
        form->Combo_ColorSelect->setCurrentIndex(7);
        // Goes through the real button, so validation runs before the dialog closes and the four
        // values are written back.
        form->btnok->click();
    });
    EXPECT_TRUE(QueryExportBmp(dir, space, added, bg, TestPalette()));
    // The chosen folder is returned with a trailing slash, ready for a file name to be appended.
    EXPECT_EQ(dir, tmp.path() + "/");
    EXPECT_TRUE(space);
    EXPECT_EQ(added, 5);
    EXPECT_EQ(bg, 7);
}

TEST(ExportBmpForm, Picture)
{
    TExportBmpForm form;
    form.Preset(true, 4, 255, TestPalette());
    // The home folder gives the picture a selected row in the tree; GrabDialog also checks that
    // the controls have room for their text.
    form.SelectFolder(QDir::homePath());
    GrabDialog(&form, "export_bmp_form");
}

} // namespace
