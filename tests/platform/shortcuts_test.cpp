/*
 * Creates desktop and menu shortcuts in a sandboxed home folder and reads the written .desktop
 * files back. CreateShortcut takes a location number, which ShortcutFolder turns into a folder and
 * ShortcutFileName into a full path; the tests compare these with the files found on disk. The
 * Exec line is split again into arguments to prove that its quoting loses nothing, and one test
 * lets a real launcher start the result. The sandbox must exist before any path is asked for,
 * since the folders come from the environment.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "platform/app_icons.h"
#include "platform/app_paths.h"
#include "platform/desktop_entry.h"
#include "platform/shortcuts.h"
#include "platform/xdg_folders.h"
#include "tests/platform/xdg_sandbox.h"

namespace {

// A file that cannot be opened reads as empty, so a missing shortcut shows up as empty values in
// the comparisons.
QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sandbox is a member, so each test gets fresh folders and the old environment returns with
// its destruction. The executable folder override is not part of it and is reset separately.
class Shortcuts : public ::testing::Test
{
protected:
    TXdgSandbox Sandbox;
    void TearDown() override { SetExeDirOverride(QString()); }
};

TEST_F(Shortcuts, FoldersByLocation)
{
    EXPECT_EQ(ShortcutFolder(0), Sandbox.Home() + "/Desktop");
    EXPECT_EQ(ShortcutFolder(3), Sandbox.DataHome() + "/applications");
    // Location numbers other than 0 and 3 have no folder and give an empty path, up to the largest
    // value of the type.
    for (uint8_t none : {1, 2, 4, 7, 255})
        EXPECT_EQ(ShortcutFolder(none), QString()) << int(none);

    // The desktop folder the user's folder settings name, in their language.
    QFile dirs(Sandbox.ConfigHome() + "/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // The escaped bytes are the UTF-8 form of the folder name expected below, and $HOME has to be
    // expanded. The same call answered /Desktop before this file existed, so the folder must be
    // looked up afresh and not remembered.
    dirs.write("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/\xe6\xa1\x8c\xe9\x9d\xa2\"\n");
    dirs.close();
    EXPECT_EQ(ShortcutFolder(0), Sandbox.Home() + QString::fromUtf8("/桌面"));
}

TEST_F(Shortcuts, DesktopShortcutStartsTheToolWithItsSwitch)
{
    // The blank and the "$1" need quoting in the Exec line, while Path takes the folder as it is;
    // both are compared below.
    const QString target = "/opt/Zorvel Pack $1/zorvel-pack";
    SetExeDirOverride("/opt/Zorvel Pack $1");
    QString error;
    ASSERT_TRUE(CreateShortcut(target, "SLP Editor 1.0", "-app:SlpEditor", 1, 0, &error))
        << error.toStdString();
    const QString file = Sandbox.Home() + "/Desktop/SLP Editor 1.0.desktop";
    ASSERT_EQ(ShortcutFileName("SLP Editor 1.0", 0), file);
    const QByteArray text = ReadAll(file);
    EXPECT_EQ(DesktopEntryValue(text, "Name"), "SLP Editor 1.0");
    EXPECT_EQ(DesktopExecArguments(DesktopEntryValue(text, "Exec")), (QStringList{target, "-app:SlpEditor"}));
    EXPECT_EQ(DesktopEntryValue(text, "Path"), "/opt/Zorvel Pack $1");
    EXPECT_EQ(DesktopEntryValue(text, "Icon"), AppIconName(1));
    EXPECT_FALSE(DesktopEntryValue(text, "Comment").isEmpty());
    // Desktops start only launchers that the user may execute.
    EXPECT_TRUE(QFileInfo(file).permissions() & QFile::ExeOwner);
    EXPECT_TRUE(DesktopFileValid(file));
    // The icon is where the theme finds it by name.
    EXPECT_TRUE(QFile::exists(Sandbox.DataHome() + "/icons/hicolor/64x64/apps/zorvel-pack-slp-editor.png"));
}

TEST_F(Shortcuts, MenuShortcutAndTheOtherTools)
{
    struct
    {
        const char* Name;
        const char* Switch;
        int Icon;
    } tools[] = {{"SLP Editor 1.0", "-app:SlpEditor", 1},
                 {"DRS Editor 1.0", "-app:DrsEditor", 2},
                 {"Animation Preview 1.0", "-app:Overview", 3}};
    // The same checks for the three tools at location 3: icon number, switch and file name must
    // stay matched.
    for (const auto& t : tools) {
        ASSERT_TRUE(CreateShortcut("/usr/lib/zorvel-pack/zorvel-pack", t.Name, t.Switch, t.Icon, 3));
        const QString file = Sandbox.DataHome() + "/applications/" + t.Name + ".desktop";
        const QByteArray text = ReadAll(file);
        EXPECT_EQ(DesktopEntryValue(text, "Icon"), AppIconName(t.Icon));
        EXPECT_EQ(DesktopExecArguments(DesktopEntryValue(text, "Exec")),
                  (QStringList{"/usr/lib/zorvel-pack/zorvel-pack", t.Switch}));
        EXPECT_FALSE(DesktopEntryValue(text, "Categories").isEmpty()) << "menu entries need a category";
        EXPECT_TRUE(DesktopFileValid(file));
    }
}

TEST_F(Shortcuts, LocationsWithoutAFolderWriteNothing)
{
    // A location without a folder counts as success although nothing is written, and its file name
    // is empty. The listing afterwards includes hidden entries, so that a folder made by mistake
    // would be seen.
    for (uint8_t none : {1, 2, 7}) {
        EXPECT_TRUE(CreateShortcut("/usr/bin/zp", "SLP Editor 1.0", "-app:SlpEditor", 1, none)) << int(none);
        EXPECT_EQ(ShortcutFileName("SLP Editor 1.0", none), QString());
    }
    EXPECT_TRUE(QDir(Sandbox.Home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .filter("Desktop")
                    .isEmpty());
}

TEST_F(Shortcuts, ASecondShortcutOfTheSameNameReplacesTheFirst)
{
    ASSERT_TRUE(CreateShortcut("/old/zp", "DRS Editor 1.0", "-app:DrsEditor", 2, 0));
    ASSERT_TRUE(CreateShortcut("/new/zp", "DRS Editor 1.0", "-app:DrsEditor", 2, 0));
    // Exactly one file remains, and its Exec line names the second target, so the first was
    // overwritten and not kept under a numbered name.
    EXPECT_EQ(QDir(Sandbox.Home() + "/Desktop").entryList(QDir::Files), QStringList{"DRS Editor 1.0.desktop"});
    EXPECT_EQ(DesktopExecArguments(DesktopEntryValue(ReadAll(ShortcutFileName("DRS Editor 1.0", 0)), "Exec")),
              (QStringList{"/new/zp", "-app:DrsEditor"}));
}

// Shortcuts that cannot be written say so, with the reason.
TEST_F(Shortcuts, FailuresAreReported)
{
    // A plain file of that name stops the folder from being made even for root, whom permissions
    // would not stop.
    QFile blocker(Sandbox.Home() + "/Desktop");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    QString error;
    EXPECT_FALSE(CreateShortcut("/usr/bin/zp", "SLP Editor 1.0", "-app:SlpEditor", 1, 0, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // Location 3 can be written here, so only the name can be at fault: an empty one, and one
    // whose slash would lead into another folder.
    for (const char* bad : {"", "a/b"}) {
        EXPECT_FALSE(CreateShortcut("/usr/bin/zp", bad, "-app:SlpEditor", 1, 3, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}

// A desktop starts the shortcut's program with exactly its arguments in
// its working folder, however odd the path: checked with GLib's launcher.
// (Not with a "%" in the path: GLib looks for the program before it reads
// the "%%" that stands for it, and ignores the entry.)
TEST_F(Shortcuts, ADesktopLaunchesExactlyTheTarget)
{
    if (!HaveTool("gio"))
        GTEST_SKIP() << "gio is not installed";
    // Quotes, a dollar sign, backticks, a backslash and other shell characters in one path, to try
    // the escaping of the Exec line all at once.
    const QString folder = Sandbox.Dir.filePath("it's a \"dir\" $HOME `x` \\ ~ ; (1) #2");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/record args";
    QFile script(target);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its working folder and then one argument per line beside itself, and
    // renames the result when done, so that the wait below never sees half a file.
    script.write("#!/bin/sh\nout=\"$(dirname \"$0\")/out\"\npwd > \"$out.tmp\"\n"
                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\nmv \"$out.tmp\" \"$out\"\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFile::ExeOwner));
    SetExeDirOverride(folder);
    ASSERT_TRUE(CreateShortcut(target, "Animation Preview 1.0", "-app:Overview", 3, 0));
    const TToolResult r = RunTool("gio", {"launch", ShortcutFileName("Animation Preview 1.0", 0)});
    ASSERT_EQ(r.ExitCode, 0) << r.Output.toStdString();
    // The launcher may return before the script has finished, so the test waits up to ten seconds
    // for the result file.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(folder + "/out") && t.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(QString::fromUtf8(ReadAll(folder + "/out")), folder + "\n-app:Overview\n");
}

} // namespace
