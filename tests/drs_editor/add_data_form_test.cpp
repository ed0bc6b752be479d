/*
 * Checks the window that adds files to a DRS archive, both as an object the test fills and reads
 * directly and through DialogAddData, the modal call that hands a table index, a path list and the
 * picker's last name back to its caller. Most tests share an archive of three tables, fill a form
 * with Preset and then press its buttons or send it events. Message boxes and the file picker are
 * answered by recorders that must live as long as the form is being driven. For the modal tests
 * the steps to perform are armed with WhenModal before the blocking call starts.
 */
#include "drs_editor/add_data_form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "formats/drs_file.h"
#include "tests/formats/drs_test_util.h"
#include "tests/key_press.h"
#include "tests/slp_editor/dialog_test_util.h"

using namespace drs_test;

namespace {

class AddDataFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Extensions are stored back to front in the table header, so " pls" is listed as "slp".
        // The order fixes the indexes used below: "anib" is 0, slp is 1 and wav is 2.
        for (const char* ext : {"anib", " pls", " vaw"})
            drs.AddTable(TableHeaderOf(ext));
    }
    TDrsFile drs{MemoryStoreEnvironment()};
};

// Plays a drag from outside: the enter event has to be accepted before the drop is sent, as in a
// real drag. A failed ASSERT leaves this helper only, and the calling test goes on.
void Drop(QWidget* target, const QStringList& paths)
{
    // Both events keep a pointer to this object, so it must outlive them; sendEvent returns after
    // delivery, which makes a local enough.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

TEST_F(AddDataFormTest, TheTableOfTheFirstPathsExtensionIsChosen)
{
    // Case is ignored (".SLP" gives 1), the last dot counts ("x.tar.Wav" gives 2), an extension
    // without a table falls back to 0, and an empty list chooses nothing (-1).
    const struct
    {
        QStringList Names;
        int Chosen;
    } cases[] = {
        {{"/d/a.SLP", "/d/b.wav"}, 1},
        {{"/d/x.tar.Wav"}, 2},
        {{"/d/noext"}, 0},
        {{"/d.slp/noext"}, 0}, // the folder's dot does not count
        {{"/d/a.bmp"}, 0},
        {{}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Names.join(",").toStdString());
        TAddDataForm form;
        form.Preset(drs, c.Names);
        EXPECT_EQ(form.TableCombo->count(), 3);
        EXPECT_EQ(form.TableCombo->itemText(1), "slp");
        EXPECT_EQ(form.TableCombo->currentIndex(), c.Chosen);
    }
    // A name without an extension goes to a table whose extension is empty.
    drs.AddTable(TableHeaderOf("    "));
    TAddDataForm form;
    // The blank extension now has a table at index 3, so the name without an extension matches it
    // and no longer falls back to 0.
    form.Preset(drs, {"/d/noext"});
    EXPECT_EQ(form.TableCombo->currentIndex(), 3);
}

TEST_F(AddDataFormTest, BlankLinesAreSkippedAndPathsKeptAsTheyAre)
{
    TAddDataForm form;
    form.Preset(drs, {" /d/a b.slp ", "  ", "", "/d/c.slp"});
    // A line of blanks alone is dropped, but the blanks around " /d/a b.slp " stay, since they may
    // belong to the file's name.
    EXPECT_EQ(form.FileNames(), (QStringList{" /d/a b.slp ", "/d/c.slp"}));
}

TEST_F(AddDataFormTest, DroppedFilesAreAllAppendedWhole)
{
    TAddDataForm form;
    form.Preset(drs, {"/d/first.slp"});
    form.show();
    const QString longPath = "/d/" + QString(300, u'n') + ".slp";
    Drop(&form, {longPath, "/d/with blank .wav", "/d/first.slp"});
    // Dropped paths go after the preset one in the order given, and a path already listed is added
    // again. The long one has 3 + 300 + 4 = 307 characters and must not be cut.
    EXPECT_EQ(form.FileNames(), (QStringList{"/d/first.slp", longPath, "/d/with blank .wav", "/d/first.slp"}));
    // A drop on the list itself reaches the window too.
    Drop(form.FileListBox->viewport(), {"/d/x.bin"});
    EXPECT_EQ(form.FileNames().size(), 5);
}

TEST_F(AddDataFormTest, DeleteRemovesExactlyTheSelectedPaths)
{
    TBoxRecorder boxes;
    TAddDataForm form;
    form.Preset(drs, {"0", "1", "2", "3", "4"});
    form.show();
    form.ButtonDelete->click();
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("请首先在列表中选中要删除的文件."));
    EXPECT_EQ(form.FileNames().size(), 5);
    // The rows are not adjacent: once row 0 is gone, "2" sits at row 1, so deleting upwards by the
    // old row numbers would remove the wrong paths.
    for (int row : {0, 2, 4})
        form.FileListBox->item(row)->setSelected(true);
    form.ButtonDelete->click();
    EXPECT_EQ(form.FileNames(), (QStringList{"1", "3"}));
    form.ButtonClear->click();
    EXPECT_TRUE(form.FileNames().isEmpty());
}

TEST_F(AddDataFormTest, OkNeedsATableAndAFile)
{
    TBoxRecorder boxes;
    TAddDataForm form;
    form.Preset(drs, {}); // no path, so no table chosen
    form.show();
    form.activateWindow();
    // Adding a path later does not choose a table, although the extension would match slp; the
    // first OK is therefore refused for the missing table.
    form.AddFiles({"/d/a.slp"});
    form.ButtonOK->click();
    EXPECT_EQ(form.focusWidget(), form.TableCombo);
    form.TableCombo->setCurrentIndex(2);
    form.ButtonClear->click();
    form.ButtonOK->click();
    ASSERT_EQ(boxes.Seen.size(), 2u);
    EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("请先选择\"目标表格\"然后继续."));
    EXPECT_EQ(boxes.Seen[1].Text, QString::fromUtf8("请先添加文件然后继续."));
    // Rejected is also the result a QDialog starts with, so this shows that neither refused OK has
    // accepted the dialog.
    EXPECT_EQ(form.result(), QDialog::Rejected);
    form.AddFiles({"/d/a.slp"});
    form.ButtonOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.TableIndex, 2);
}

TEST_F(AddDataFormTest, ConfirmingHandsBackTableAndEveryPath)
{
    TFileAnswer picker;
    picker.Files = {"/p/new1.wav", "/p/new2.wav"};
    // -5 is no table's index, so the 2 read afterwards must have been written by the dialog.
    int table = -5;
    QStringList names{"/d/a.slp", " ", "/d/b.slp"};
    QString last = "/p/start.wav";
    WhenModal<TAddDataForm>([](TAddDataForm* form) {
        // The choice comes from the extension of "/d/a.slp", not from the -5 passed in.
        EXPECT_EQ(form->TableCombo->currentIndex(), 1);
        form->ButtonAddFile->click();
        form->TableCombo->setCurrentIndex(2);
        form->ButtonOK->click();
    });
    EXPECT_TRUE(DialogAddData(table, names, drs, last));
    EXPECT_EQ(table, 2);
    EXPECT_EQ(names, (QStringList{"/d/a.slp", "/d/b.slp", "/p/new1.wav", "/p/new2.wav"}));
    ASSERT_EQ(picker.Seen.size(), 1u);
    EXPECT_EQ(picker.Seen[0].Kind, TFileDialogKind::OpenMany);
    EXPECT_EQ(picker.Seen[0].Dir, "/p/start.wav");
    // The name handed back is the first of the files picked, while the picker itself was opened at
    // the name passed in.
    EXPECT_EQ(last, "/p/new1.wav");
}

TEST_F(AddDataFormTest, CancellingKeepsTableAndPathsButNotThePickersName)
{
    TFileAnswer picker;
    picker.Files = {"/p/picked.slp"};
    // 7 lies outside the three tables, so any write to it on cancel would show.
    int table = 7;
    QStringList names{"/d/a.slp"};
    QString last = "/p/start.slp";
    WhenModal<TAddDataForm>([](TAddDataForm* form) {
        form->ButtonAddFile->click();
        form->ButtonExit->click();
    });
    EXPECT_FALSE(DialogAddData(table, names, drs, last));
    EXPECT_EQ(table, 7);
    EXPECT_EQ(names, QStringList{"/d/a.slp"});
    EXPECT_EQ(last, "/p/picked.slp");

    // A picker cancelled in turn leaves the name passed in.
    picker.Files.clear();
    WhenModal<TAddDataForm>([](TAddDataForm* form) {
        form->ButtonAddFile->click();
        form->reject();
    });
    EXPECT_FALSE(DialogAddData(table, names, drs, last));
    EXPECT_EQ(last, "/p/picked.slp");
}

// Uses no fixture, because the fixture's archive already has tables.
TEST(AddDataForm, AnArchiveWithoutTablesIsRefusedBeforeAWindowIsMade)
{
    TDrsFile empty{MemoryStoreEnvironment()};
    int table = 0;
    QStringList names;
    QString last;
    EXPECT_EQ(MessageOf([&] { DialogAddData(table, names, empty, last); }), "Error On DialogAddData: Drs table = 0");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AddDataFormTest, TheTableListDropsDownOnceAfterTheFirstActivation)
{
    TAddDataForm form;
    form.Preset(drs, {"/d/a.slp"});
    EXPECT_EQ(form.Timer1->interval(), 400);
    EXPECT_FALSE(form.Timer1->isActive());
    // The activation is sent by hand to a form that is not shown, so the result does not depend on
    // the window system.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    EXPECT_TRUE(form.Timer1->isActive());
    // Stopped by hand, so that a second activation starting it again would be seen.
    form.Timer1->stop();
    QApplication::sendEvent(&form, &activate);
    EXPECT_FALSE(form.Timer1->isActive()) << "only the first activation";

    TDrsFile one{MemoryStoreEnvironment()};
    one.AddTable(TableHeaderOf(" pls"));
    TAddDataForm single;
    single.Preset(one, {"/d/a.slp"});
    QApplication::sendEvent(&single, &activate);
    EXPECT_FALSE(single.Timer1->isActive()) << "one table leaves nothing to choose";
}

TEST_F(AddDataFormTest, Captions)
{
    TAddDataForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("添加文件"));
    EXPECT_EQ(form.Label3->text(), QString::fromUtf8("添加到目标列表"));
    EXPECT_EQ(form.ButtonAddFile->text(), QString::fromUtf8("添加(&A)"));
    EXPECT_EQ(form.ButtonExit->text(), QString::fromUtf8("取消"));
    EXPECT_EQ(form.TableCombo->maxVisibleItems(), 20);
    EXPECT_EQ(form.FileListBox->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(AddDataFormTest, Picture)
{
    TAddDataForm form;
    form.Preset(drs, {"/home/modder/aoe/graphics/1001.slp", "/home/modder/aoe/graphics/1002.slp",
                      "/home/modder/aoe/sounds/5034.wav"});
    GrabDialog(&form, "add_data_form");
}

TEST_F(AddDataFormTest, EscClosesTheTableListThatDroppedByItselfNotTheDialog)
{
    int table = -1;
    QStringList names{"/d/a.slp", "/d/b.wav"};
    QString last;
    bool listDropped = false, stayed = false;
    // The list should drop after the timer's 400 ms; 3000 ms is the limit for a slow machine.
    WhenModal<TAddDataForm>([&](TAddDataForm* form) {
        // The list drops down by itself after the dialog's first activation.
        listDropped = QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 3000);
        PressKey(Qt::Key_Escape);
        QTest::qWait(20);
        // Esc has to close the popup and leave the dialog visible. Had it reached the dialog, the
        // call below would return false and the paths would be lost to the caller.
        stayed = form->isVisible() && QApplication::activePopupWidget() == nullptr;
        form->ButtonOK->click();
    });
    EXPECT_TRUE(DialogAddData(table, names, drs, last)) << "the files chosen are kept";
    EXPECT_TRUE(listDropped);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(table, 1);
    EXPECT_EQ(names, (QStringList{"/d/a.slp", "/d/b.wav"}));
}
