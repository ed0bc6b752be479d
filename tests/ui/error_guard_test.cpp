/*
 * Checks how errors thrown in user actions become message boxes. ErrorDisplayText finishes the
 * wording, Guard runs a callable and shows what it throws, and Guarded wraps a member function so
 * that a signal can call it. TBoxRecorder collects the boxes in Seen for the tests to read.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <stdexcept>

#include "tests/dialog_answers.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"

namespace {

// The last character is compared with '.' (0x2E): '?' (0x3F) gets a dot, '-' (0x2D) and ')' (0x29)
// do not.
TEST(ErrorGuard, AddsFullStopOnlyAfterCharactersAboveTheDot)
{
    EXPECT_EQ(ErrorDisplayText("file is invalid"), "file is invalid.");
    EXPECT_EQ(ErrorDisplayText("done."), "done.");
    EXPECT_EQ(ErrorDisplayText("what?"), "what?.");
    EXPECT_EQ(ErrorDisplayText("a-"), "a-");
    EXPECT_EQ(ErrorDisplayText("(x)"), "(x)");
    EXPECT_EQ(ErrorDisplayText(QString::fromUtf8("出错!")), QString::fromUtf8("出错!"));
    EXPECT_EQ(ErrorDisplayText(QString::fromUtf8("出错")), QString::fromUtf8("出错."));
    EXPECT_EQ(ErrorDisplayText(""), "");
}

TEST(ErrorGuard, ShowsErrorsWithTitleAndStopIconAndSwallowsAbort)
{
    SetAppTitle("SLP Editor 1.0");
    TBoxRecorder boxes;
    Guard([] { RaiseError(QString::fromUtf8("不正确的文件类型")); });
    Guard([] { throw std::runtime_error("Stream read error"); });
    Guard([] { Abort(); });
    Guard([] {});
    // Four calls give two boxes: Abort stays silent and the empty body throws nothing.
    ASSERT_EQ(boxes.Seen.size(), 2u);
    EXPECT_EQ(boxes.Seen[0].Caption, "SLP Editor 1.0");
    EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("不正确的文件类型."));
    EXPECT_EQ(boxes.Seen[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.Seen[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(boxes.Seen[1].Text, "Stream read error.");
}

class TThrower : public QObject
{
public:
    int Calls = 0;
    void actFailExecute()
    {
        ++Calls;
        RaiseError("broken");
    }
};

TEST(ErrorGuard, GuardedActionShowsTheError)
{
    TBoxRecorder boxes;
    TThrower t;
    QAction action;
    QObject::connect(&action, &QAction::triggered, &t, Guarded(&t, &TThrower::actFailExecute));
    action.trigger();
    // The slot ran once, up to its throw. The wrapper has to catch the error, since exceptions
    // must not travel through Qt's signal delivery.
    EXPECT_EQ(t.Calls, 1);
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, "broken.");
}

} // namespace
