#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMessageBox>

#include "tests/grab_path.h"
#include "ui/dialogs.h"

namespace {

// A box with a short text is still wide enough for its whole caption.
TEST(Dialogs, MessageBoxesAreWideEnoughForTheirTitle)
{
    for (const QString& text : {QStringLiteral("OK"), QString::fromUtf8("文件已不存在")}) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("SLP Editor 1.0"), text, QMessageBox::Ok);
        FitMessageBoxToTitle(box);
        box.show();
        box.adjustSize();
        EXPECT_GE(box.width(), TitleBarWidth(QStringLiteral("SLP Editor 1.0"))) << text.toStdString();
        EXPECT_GT(TitleBarWidth(QStringLiteral("SLP Editor 1.0")),
                  TitleBarWidth(QStringLiteral("S")) + QFontMetrics(box.font()).horizontalAdvance("LP Editor"));
    }
}

// Window grabs go to a temporary folder, never where the tests run.
TEST(Dialogs, GrabsGoToATemporaryFolder)
{
    const QString path = GrabPath(QStringLiteral("grab-test.png"));
    EXPECT_TRUE(path.startsWith(QDir::tempPath()) || !qEnvironmentVariable("ZP_GRAB_DIR").isEmpty());
    EXPECT_NE(QFileInfo(path).absolutePath(), QDir::currentPath());
    EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath()).isDir());
}

} // namespace
