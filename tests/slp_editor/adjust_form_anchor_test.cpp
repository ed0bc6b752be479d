/*
 * Drives the sprite editor's form to check how frame anchors are edited: by nudging, typing,
 * dragging, and saving to or loading from a text file. The tests trigger the form's actions or
 * call its mouse handlers directly, then read the anchors from xyList and the unsaved-changes
 * state from FChanged. Helpers that answer or record dialogs have to be in place before an action
 * is triggered, since a modal dialog holds up the test until it closes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <limits>

#include "adjust_form_test_util.h"
#include "dialog_test_util.h"
#include "slp_editor/input_point_form.h"

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Frames 0 and 1 with the anchors (10, 20) and (30, 5), both selected,
// frame 0 current.
std::unique_ptr<TAdjustForm> TwoSelected()
{
    auto form = MakeEditor(3);
    form->xyList->SetItems(0, QPoint(10, 20));
    form->xyList->SetItems(1, QPoint(30, 5));
    SelectRows(*form, {0, 1});
    // Clears what the setup may have marked, so that FChanged afterwards reflects only the edit
    // under test.
    form->ClearChanged();
    return form;
}

// The anchor moves against the named direction: Left adds 1 to x and Right takes it away, Top adds
// 1 to y and down takes 1 away. From y = 20, one Top and two downs end at 19. Frame 2 is not
// selected and keeps (20, 2).
TEST(AnchorEditing, NudgesMoveEverySelectedAnchorAlike)
{
    auto form = TwoSelected();
    form->actAdjustLeft->trigger();
    EXPECT_EQ(form->xyList->GetItems(0), QPoint(11, 20));
    EXPECT_EQ(form->xyList->GetItems(1), QPoint(31, 5));
    EXPECT_EQ(form->xyList->GetItems(2), QPoint(20, 2));
    EXPECT_TRUE(form->FChanged);
    form->actAdjustRight->trigger();
    form->actAdjustTop->trigger();
    form->actAdjustdown->trigger();
    form->actAdjustdown->trigger();
    EXPECT_EQ(form->xyList->GetItems(0), QPoint(10, 19));
    // At the end of the 32-bit range an anchor stops instead of wrapping.
    form->xyList->SetItems(0, QPoint(kMax, kMin));
    // Left would go past kMax and down below kMin, so both coordinates stay where they are.
    form->actAdjustLeft->trigger();
    form->actAdjustdown->trigger();
    EXPECT_EQ(form->xyList->GetItems(0), QPoint(kMax, kMin));
}

// The change flag depends on the value and not on the call, so setting an equal anchor does not
// mark the sprite as modified.
TEST(AnchorEditing, SettingTheSameAnchorIsNoChange)
{
    auto form = TwoSelected();
    form->SetAnchor(0, QPoint(10, 20));
    EXPECT_FALSE(form->FChanged);
    form->SetAnchor(0, QPoint(10, 21));
    EXPECT_TRUE(form->FChanged);
}

TEST(AnchorEditing, TypedAnchorGoesToEverySelectedFrame)
{
    auto form = TwoSelected();
    // Queued before the trigger, because the action does not return until the dialog closes. With
    // two frames selected the fields start at 0 and not at either frame's anchor.
    WhenModal<TInputPointForm>([](TInputPointForm* dlg) {
        EXPECT_EQ(dlg->LabeledEdit1->text(), "0");
        EXPECT_EQ(dlg->LabeledEdit2->text(), "0");
        dlg->LabeledEdit1->setText("-12");
        dlg->LabeledEdit2->setText("7");
        dlg->btnok->click();
    });
    form->actDoInputPoint->trigger();
    EXPECT_EQ(form->xyList->GetItems(0), QPoint(-12, 7));
    EXPECT_EQ(form->xyList->GetItems(1), QPoint(-12, 7));

    // One frame selected and current: its own anchor is the preset.
    SelectRows(*form, {2});
    // Changing the current row of a Qt list can alter the selection too, so the row is selected
    // again afterwards.
    form->listbox->setCurrentRow(2);
    SelectRows(*form, {2});
    WhenModal<TInputPointForm>([](TInputPointForm* dlg) {
        EXPECT_EQ(dlg->LabeledEdit1->text(), "20");
        EXPECT_EQ(dlg->LabeledEdit2->text(), "2");
        dlg->LabeledEdit1->setText("5");
        // Rejecting discards the typed 5, and the anchor keeps x = 20.
        dlg->reject();
    });
    form->actDoInputPoint->trigger();
    EXPECT_EQ(form->xyList->GetItems(2), QPoint(20, 2));
}

TEST(AnchorEditing, DragMovesTheSelectedFramesWithThePointer)
{
    auto form = TwoSelected();
    const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
    // Without Ctrl, or with the right button, no drag starts.
    form->Image1MouseDown(Qt::LeftButton, Qt::NoModifier, 100, 50);
    form->Image1MouseMove(ctrl, 104, 50);
    form->Image1MouseDown(Qt::RightButton, ctrl, 100, 50);
    form->Image1MouseMove(ctrl, 104, 50);
    EXPECT_EQ(form->xyList->GetItems(0), QPoint(10, 20));
    EXPECT_FALSE(form->FChanged);

    form->Image1MouseDown(Qt::LeftButton, ctrl, 100, 50);
    // The pointer goes 4 to the right and the anchor 4 to the left, 10 - 4 = 6. Frame 1 takes the
    // current frame's result (6, 20) and not its own anchor shifted to (26, 5), unlike with the
    // nudges.
    form->Image1MouseMove(ctrl, 104, 50);
    EXPECT_EQ(form->xyList->GetItems(0), QPoint(6, 20));
    EXPECT_EQ(form->xyList->GetItems(1), QPoint(6, 20));
    // Releasing Ctrl pauses the drag.
    form->Image1MouseMove(Qt::NoModifier, 90, 40);
    EXPECT_EQ(form->xyList->GetItems(0), QPoint(6, 20));
    form->Image1MouseUp(Qt::LeftButton, Qt::NoModifier, 90, 40);
    // Ctrl is held again, but the button release has ended the drag, so this move does nothing.
    form->Image1MouseMove(ctrl, 90, 40);
    EXPECT_EQ(form->xyList->GetItems(0), QPoint(6, 20));
}

// Both pointer positions are rounded down to whole picture pixels before they are subtracted. From
// 8 to 11 stays within one picture pixel and changes nothing, while 7 to 8 crosses into the next
// and moves the anchor by 1. Scaling the distance alone would give the longer move the larger
// effect.
TEST(AnchorEditing, DragAtZoomStepTwoCountsOnTheAbsolutePosition)
{
    auto form = TwoSelected();
    form->SetBlowup(2);
    const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
    form->Image1MouseDown(Qt::LeftButton, ctrl, 8, 0);
    form->Image1MouseMove(ctrl, 11, 0);
    EXPECT_EQ(form->xyList->GetItems(0), QPoint(10, 20));
    form->Image1MouseUp(Qt::LeftButton, ctrl, 11, 0);
    form->Image1MouseDown(Qt::LeftButton, ctrl, 7, 0);
    form->Image1MouseMove(ctrl, 8, 0);
    EXPECT_EQ(form->xyList->GetItems(0), QPoint(9, 20));
    EXPECT_EQ(form->xyList->GetItems(1), QPoint(9, 20));
}

TEST(AnchorEditing, DragNearTheThirtyTwoBitLimitDoesNotWrap)
{
    auto form = TwoSelected();
    form->xyList->SetItems(0, QPoint(kMax - 1, kMin + 1));
    // The display draws the current frame at the far-off anchor.
    form->SetBlowup(1);
    form->ShowFrame(0);
    const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
    form->Image1MouseDown(Qt::LeftButton, ctrl, 1000, -1000);
    // This move would carry x far above kMax and y far below kMin, so each stops at its limit.
    form->Image1MouseMove(ctrl, -1000, 1000);
    EXPECT_EQ(form->xyList->GetItems(0), QPoint(kMax, kMin));
    // The distance counts from the press and the anchor held then, not from the clamped position.
    // Two screen pixels to the right are one picture pixel at this zoom step, so x is kMax - 1 - 1
    // and y returns to kMin + 1.
    form->Image1MouseMove(ctrl, 1002, -1000);
    EXPECT_EQ(form->xyList->GetItems(0), QPoint(kMax - 2, kMin + 1));
}

TEST(AnchorEditing, AnchorFileRoundTrip)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/anchors.csv";
    auto form = MakeEditor(8);
    for (int i = 0; i < 8; ++i)
        form->xyList->SetItems(i, QPoint(i * 3 - 5, -i));
    TBoxRecorder boxes;
    TFileAnswer dialogs;
    dialogs.Files = {path};
    form->actSaveAnchor->trigger();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(boxes.Seen.empty());

    // Overwritten with zeros so that the values read back can only come from the file.
    for (int i = 0; i < 8; ++i)
        form->xyList->SetItems(i, QPoint(0, 0));
    form->ClearChanged();
    form->actLoadAnchor->trigger();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(form->xyList->GetItems(i), QPoint(i * 3 - 5, -i));
    // Saving showed no message, so the single box belongs to the load.
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, "OK");
    EXPECT_EQ(boxes.Seen[0].Icon, QMessageBox::Information);

    // A shorter file sets the first frames only.
    {
        // The enclosing block closes the file, which puts the buffered rows on disk before the
        // load reads them.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1, 1\r\n2, 2\r\n3, 3\r\n4, 4\r\n5, 5\r\n");
    }
    form->actLoadAnchor->trigger();
    EXPECT_EQ(form->xyList->GetItems(4), QPoint(5, 5));
    // Five rows reach frames 0 to 4; frame 5 keeps 5 * 3 - 5 = 10 and -5 from the earlier load.
    EXPECT_EQ(form->xyList->GetItems(5), QPoint(10, -5));
}

// An anchor file of 12 rows into a sprite of 8 frames: the first 8 rows
// set the anchors, the rest are left over, and no frame is added.
TEST(AnchorEditing, AnchorFileWithMoreRowsThanFramesSetsEveryFrame)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/twelve.csv";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 12; ++i)
            f.write(QByteArray::number(100 + i) + ", " + QByteArray::number(-i) + "\r\n");
    }
    auto form = MakeEditor(8);
    TBoxRecorder boxes;
    TFileAnswer dialogs;
    dialogs.Files = {path};
    form->actLoadAnchor->trigger();
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, "OK");
    // Both counts are checked, as the sprite and the anchor list have to stay the same length.
    ASSERT_EQ(form->SlpFile->Count(), 8);
    ASSERT_EQ(form->xyList->Count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(form->xyList->GetItems(i), QPoint(100 + i, -i)) << i;
    EXPECT_TRUE(form->FChanged);
}

TEST(AnchorEditing, AnchorFileWithABadLineChangesNothing)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/bad.csv";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1, 1\r\n3,abc\r\n5, 5\r\n");
    }
    auto form = MakeEditor(3);
    TBoxRecorder boxes;
    TFileAnswer dialogs;
    dialogs.Files = {path};
    form->actLoadAnchor->trigger();
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.Seen[0].Text.contains(QString::fromUtf8("第 2 行")));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form->xyList->GetItems(i), QPoint(10 * i, i));
    EXPECT_FALSE(form->FChanged);
}

// With no frames, saving and loading both return before a file dialog opens.
TEST(AnchorEditing, NoFramesNoAnchorDialogs)
{
    auto form = MakeEditor(0);
    TFileAnswer dialogs;
    form->actSaveAnchor->trigger();
    form->actLoadAnchor->trigger();
    EXPECT_TRUE(dialogs.Seen.empty());
}

} // namespace
