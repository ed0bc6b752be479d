/*
 * Fills in a point dialog, presses its OK handler and checks what is refused, what comes back and
 * where the focus goes. The form is driven directly where focus and message boxes matter. The
 * blocking QueryInputPoint call is driven by a WhenModal callback, which has to be registered
 * before the call. TBoxRecorder collects the message boxes that refused input raises.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "dialog_test_util.h"
#include "slp_editor/input_point_form.h"

namespace {

TEST(InputPointForm, RefusesAFaultyXFirstThenY)
{
    TBoxRecorder boxes;
    TInputPointForm form;
    form.Preset(4, 5);
    EXPECT_EQ(form.LabeledEdit1->text(), "4");
    EXPECT_EQ(form.LabeledEdit2->text(), "5");
    form.show();
    form.activateWindow();
    form.LabeledEdit1->setText("1.5");
    form.LabeledEdit2->setText("zz");
    form.btnokClick();
    // Both texts are bad, yet the focus lands on the first edit: checking stops at X, so two
    // refused presses give two boxes, not three.
    EXPECT_EQ(form.focusWidget(), form.LabeledEdit1);
    form.LabeledEdit1->setText(" -12 ");
    form.btnokClick();
    EXPECT_EQ(form.focusWidget(), form.LabeledEdit2);
    ASSERT_EQ(boxes.Seen.size(), 2u);
    EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("请重新输入一个正确的数值."));
    EXPECT_EQ(boxes.Seen[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    form.LabeledEdit2->setText("7");
    form.btnokClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.x, -12);
    EXPECT_EQ(form.y, 7);
}

TEST(InputPointForm, QueryLeavesThePointWhenCancelledAfterAFailedTry)
{
    TBoxRecorder boxes;
    int x = 3, y = 4;
    WhenModal<TInputPointForm>([](TInputPointForm* form) {
        // 100 is a valid X, so a query that stored X before checking Y would show up as x == 100
        // after the cancel.
        form->LabeledEdit1->setText("100");
        form->LabeledEdit2->setText("oops");
        form->btnokClick();
        form->reject();
    });
    EXPECT_FALSE(QueryInputPoint(x, y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(boxes.Seen.size(), 1u);

    WhenModal<TInputPointForm>([](TInputPointForm* form) {
        EXPECT_EQ(form->LabeledEdit1->text(), "3");
        form->LabeledEdit1->setText(" -12 ");
        // 2147483647 is the largest 32-bit int and has to convert without overflow.
        form->LabeledEdit2->setText("2147483647");
        form->btnok->click();
    });
    EXPECT_TRUE(QueryInputPoint(x, y));
    EXPECT_EQ(x, -12);
    EXPECT_EQ(y, 2147483647);
}

TEST(InputPointForm, Picture)
{
    TInputPointForm form;
    form.Preset(41, 56);
    GrabDialog(&form, "input_point_form");
}

} // namespace
