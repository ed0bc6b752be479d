/*
 * Checks the writing and reading of desktop entries, from a single quoted argument up to whole
 * files. A command passes through two layers: DesktopExecLine quotes the arguments, then
 * DesktopEntryEscape escapes the result as a file string, and DesktopExecArguments must undo both
 * in reverse order. The last test writes complete entries into a sandbox folder and hands them to
 * the external validator.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/desktop_entry.h"
#include "tests/platform/xdg_sandbox.h"

namespace {

// Exec arguments as the desktop-entry rules want them: bare when they hold
// no reserved character, else in double quotes with ", `, $ and \ escaped;
// a percent sign doubled either way.
TEST(DesktopEntry, ExecArgumentQuoting)
{
    // An empty argument becomes a pair of quotes, as it would otherwise vanish from the line. A
    // percent sign alone calls for no quotes: 100% becomes 100%%, while 50% off needs both
    // doubling and quotes because of its space.
    const std::vector<std::pair<QString, QString>> cases = {
        {"-app:SlpEditor", "-app:SlpEditor"},
        {"/usr/bin/zorvel-pack", "/usr/bin/zorvel-pack"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"it's", "\"it's\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"$HOME", "\"\\$HOME\""},
        {"`id`", "\"\\`id\\`\""},
        {"a\\b", "\"a\\\\b\""},
        {"100%", "100%%"},
        {"50% off", "\"50%% off\""},
        {"a;b|c&d", "\"a;b|c&d\""},
        {"~/x", "\"~/x\""},
        {"游戏", "游戏"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(DesktopExecArgument(in), out) << in.toStdString();
}

TEST(DesktopEntry, StringEscapes)
{
    EXPECT_EQ(DesktopEntryEscape(QStringLiteral("a\\b\nc\td\re")), QStringLiteral("a\\\\b\\nc\\td\\re"));
    EXPECT_EQ(DesktopEntryEscape(QStringLiteral("plain text")), QStringLiteral("plain text"));
}

// Whatever the path and arguments hold, reading the written Exec value the
// way a desktop does gives back exactly the program and its arguments.
TEST(DesktopEntry, ExecLineRoundTrip)
{
    const QStringList programs = {"/opt/zorvel-pack/zorvel-pack", "/home/u/My Games/zorvel pack",
                                  "/tmp/a\"b`c$d\\e'f/zp", "/tmp/100% sure/;rm -rf ~;/zp", "/tmp/游戏/zp"};
    // The literal %f must come back as text: its percent sign is doubled on writing, so it is not
    // taken for the file placeholder.
    const QStringList arguments = {"-app:SlpEditor", "", "two words", "%f", "\\", "$(id)"};
    for (const QString& program : programs) {
        const QString fileValue = DesktopEntryEscape(DesktopExecLine(program, arguments));
        EXPECT_EQ(DesktopExecArguments(fileValue), QStringList{program} + arguments) << fileValue.toStdString();
        // Here %f is a real placeholder: it becomes the given file as one argument, even with a
        // space in its name, and disappears when no file is given.
        const QString open = DesktopEntryEscape(DesktopExecLine(program, {}, QStringLiteral("%f")));
        EXPECT_EQ(DesktopExecArguments(open, {"/data/a b.slp"}), (QStringList{program, "/data/a b.slp"}));
        EXPECT_EQ(DesktopExecArguments(open), QStringList{program}) << "no file, no argument";
    }
    // The program is quoted even when it needs no quotes.
    EXPECT_EQ(DesktopExecLine(QStringLiteral("/usr/bin/zp"), {QStringLiteral("-app:Overview")}),
              QStringLiteral("\"/usr/bin/zp\" -app:Overview"));
}

TEST(DesktopEntry, MalformedExecLinesGiveNothing)
{
    // In order: a quote never closed around the program, one never closed around an argument, a
    // backslash before a letter that needs no escape, and a bare backslash outside quotes. The
    // doubled backslashes in the last two are single ones once the file's string escapes are
    // undone.
    for (const char* bad : {"\"/usr/bin/zp", "/usr/bin/zp \"open", "\"a\\\\qb\"", "a\\\\b"})
        EXPECT_TRUE(DesktopExecArguments(QString::fromUtf8(bad)).isEmpty()) << bad;
}

TEST(DesktopEntry, ValueLookupReadsOnlyTheMainGroup)
{
    // The spaces around the equals sign and at the line's end are not part of the value, and the
    // second Exec belongs to an action, so it must not replace the first.
    const QByteArray text = "# comment\n[Desktop Entry]\nName=SLP Editor\nExec = \"/x\" %f \n"
                            "[Desktop Action a]\nExec=/other\n";
    EXPECT_EQ(DesktopEntryValue(text, QStringLiteral("Exec")), QStringLiteral("\"/x\" %f"));
    EXPECT_EQ(DesktopEntryValue(text, QStringLiteral("Name")), QStringLiteral("SLP Editor"));
    EXPECT_EQ(DesktopEntryValue(text, QStringLiteral("Icon")), QString());
    EXPECT_EQ(DesktopEntryValue("[Other]\nExec=/x\n", QStringLiteral("Exec")), QString());
}

// The validator of the desktop-entry rules accepts every kind of entry the
// suite writes, also with awkward paths in it.
TEST(DesktopEntry, WrittenEntriesPassTheValidator)
{
    TXdgSandbox sandbox;
    TDesktopEntry full;
    full.Name = QStringLiteral("Zorvel Pack 1.0");
    full.Comment = QStringLiteral("Start a tool");
    full.LocalizedComments = {{QStringLiteral("zh_CN"), QStringLiteral("启动")}};
    // The space, dollar sign and backslash make the validator see quoting and string escapes
    // together; Path below holds the same folder without Exec quoting.
    full.Exec = DesktopExecLine(QStringLiteral("/tmp/a b/$x\\y/zp"), {QStringLiteral("-app:SlpEditor")});
    full.Path = QStringLiteral("/tmp/a b/$x\\y");
    full.Icon = QStringLiteral("zorvel-pack");
    full.Categories = QStringLiteral("Graphics;2DGraphics;");
    full.Actions = {{QStringLiteral("slp-editor"), QStringLiteral("SLP Editor"),
                     DesktopExecLine(QStringLiteral("/tmp/zp"), {QStringLiteral("-app:SlpEditor")})}};
    TDesktopEntry handler;
    handler.Name = QStringLiteral("SLP Editor");
    // The percent sign in the path is doubled, while the one in %f must stay single to remain a
    // placeholder.
    handler.Exec = DesktopExecLine(QStringLiteral("/tmp/100%/zp"), {}, QStringLiteral("%f"));
    handler.MimeTypes = {QStringLiteral("application/x-slp-sprite")};
    handler.NoDisplay = true;
    int n = 0;
    for (const TDesktopEntry* e : {&full, &handler}) {
        const QString file = sandbox.Dir.filePath(QStringLiteral("entry%1.desktop").arg(n++));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(DesktopEntryText(*e));
        // Closing flushes the buffered text, so the validator reads a complete file.
        f.close();
        EXPECT_TRUE(DesktopFileValid(file));
    }
}

} // namespace
