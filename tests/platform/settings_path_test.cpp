/*
 * Checks where a settings file goes: beside the executable if that folder can be written,
 * otherwise into a per-user folder under XDG_CONFIG_HOME or ~/.config. The tests steer this
 * through the executable folder override and the environment variable, both process-wide, so the
 * fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/app_paths.h"
#include "platform/settings_path.h"

namespace {

class SettingsPath : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    QByteArray OldConfig = qgetenv("XDG_CONFIG_HOME");
    void TearDown() override
    {
        SetExeDirOverride(QString());
        // Null means the variable was not set at all, so it is removed again rather than set to an
        // empty text.
        if (OldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", OldConfig);
    }
};

TEST_F(SettingsPath, BesideTheExecutableWhenItsFolderIsWritable)
{
    SetExeDirOverride(Dir.path());
    EXPECT_EQ(SettingsFilePath("SLP Editor.ini"), Dir.path() + "/SLP Editor.ini");
}

TEST_F(SettingsPath, PerUserFolderWhenTheExecutableFolderCannotBeWritten)
{
    // A folder that does not exist cannot be written, also for root.
    SetExeDirOverride(Dir.filePath("not-there"));
    qputenv("XDG_CONFIG_HOME", Dir.filePath("config").toUtf8());
    EXPECT_EQ(SettingsFilePath("Drs Editor.ini"), Dir.path() + "/config/zorvel-pack/Drs Editor.ini");
    EXPECT_TRUE(QDir(Dir.filePath("config/zorvel-pack")).exists()) << "the folder is made for the first save";

    // A relative XDG_CONFIG_HOME is ignored and gives the same folder as an unset one.
    qputenv("XDG_CONFIG_HOME", "relative/path");
    EXPECT_EQ(UserSettingsDir(), QDir::homePath() + "/.config/zorvel-pack/");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserSettingsDir(), QDir::homePath() + "/.config/zorvel-pack/");
}

} // namespace
