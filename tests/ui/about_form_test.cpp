/*
 * Checks the about window's text, size and ways of closing. The application title and the language
 * table are program-wide state that the constructor reads once, through AboutLines, when it fills
 * Memo1. A test that cares about either therefore sets it before building the form, and may free
 * the table as soon as the form exists.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "tests/grab_path.h"
#include "formats/language.h"
#include "ui/about_form.h"
#include "ui/dialogs.h"

namespace {

TEST(AboutForm, TextNamesTheRunningToolAndEndsWithLanguageText9)
{
    SetAppTitle("SLP Editor 1.0");
    TAboutForm form;
    const QStringList lines = form.Memo1->toPlainText().split('\n');
    // Six fixed lines plus language text 9. An empty text 9 still counts, because the join leaves
    // a trailing '\n' and split keeps empty parts.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], "SLP Editor 1.0");
    EXPECT_EQ(lines[1], "Zorvel Pack developers");
    EXPECT_TRUE(lines[2].startsWith("date: "));
    EXPECT_TRUE(lines[3].startsWith("update: "));
    EXPECT_EQ(lines[4], "https://zorvel-pack.example.org");
    EXPECT_EQ(lines[5], "zorvel-pack@example.org");
    EXPECT_EQ(lines[6], "") << "text 9 is empty when built in";
    EXPECT_EQ(form.windowTitle(), "About...");
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.SpeedButton1->text(), "&OK");
    // Only a lower bound: the constructor takes 475 x 314 or its layout's minimum, whichever is
    // larger in each direction.
    EXPECT_GE(form.width(), 475);
    EXPECT_GE(form.height(), 314);
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed in size";
}

TEST(AboutForm, LanguageLine9IsAdded)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("Language.lg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Nine filler lines take indexes 0 to 8, so the line written next is text 9.
    for (int i = 0; i < 9; ++i)
        f.write("x\r\n");
    f.write("\xE6\xAC\xA2\xE8\xBF\x8E\xE4\xBD\xBF\xE7\x94\xA8\r\n"); // "欢迎使用"
    f.close();
    InitLanguage(dir.path());
    SetAppTitle("DRS Editor 1.0");
    TAboutForm form;
    const QStringList lines = form.Memo1->toPlainText().split('\n');
    // Memo1 holds its own copy by now. Freeing before the first ASSERT keeps the table from
    // leaking into later tests when that check returns early.
    FreeLanguage();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], "DRS Editor 1.0");
    EXPECT_EQ(lines[6], QString::fromUtf8("欢迎使用"));

    form.show();
    const QString out = GrabPath("grab-about.png");
    ASSERT_TRUE(form.grab().save(out));
    std::printf("about window grabbed to %s\n", qPrintable(out));
}

// The window keeps its design size while the text fits, and the text box
// shows every line without scrolling, also when language text 9 is long.
TEST(AboutForm, KeepsItsDesignSizeAndShowsTheWholeText)
{
    SetAppTitle("Animation Preview 1.0");
    struct
    {
        const char* Name;
        QString Line9; // empty: no language file
    } cases[] = {
        {"built-in texts", QString()},
        {"long language text 9", QString::fromUtf8("本工具集用于编辑游戏的精灵文件和资源包, 欢迎使用并提出意见和建议, 谢谢大家的支持")},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        if (!c.Line9.isEmpty()) {
            QFile f(dir.filePath("Language.lg"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            for (int i = 0; i < 9; ++i)
                f.write("x\r\n");
            f.write(c.Line9.toUtf8());
            f.close();
            InitLanguage(dir.path());
        }
        TAboutForm form;
        form.show();
        // Lets the pending show and layout events run, so the scroll bar ranges below belong to
        // the final size.
        QApplication::processEvents();
        FreeLanguage();
        EXPECT_EQ(form.size(), QSize(475, 314)) << c.Name;
        // A maximum of 0 means there is nothing to scroll.
        EXPECT_EQ(form.Memo1->verticalScrollBar()->maximum(), 0) << c.Name;
        EXPECT_EQ(form.Memo1->horizontalScrollBar()->maximum(), 0) << c.Name;
    }
}

TEST(AboutForm, ShowAboutFormIsModalAndClosesWithTheButton)
{
    bool seen = false;
    // Queued before ShowAboutForm blocks in exec(), so it fires inside the modal loop. The click
    // is what ends that loop and lets the test go on.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
        seen = form != nullptr;
        if (form)
            form->SpeedButton1->click();
    });
    ShowAboutForm();
    EXPECT_TRUE(seen);
}

TEST(AboutForm, EscapeClosesTheWindow)
{
    TAboutForm form;
    form.show();
    ASSERT_TRUE(form.isVisible());
    // Triggering the action directly tests its link to close() without depending on keyboard
    // focus.
    form.Action1->trigger();
    EXPECT_FALSE(form.isVisible());
}

} // namespace
