/*
 * Checks where the data folder lies: how a parent folder and the folder name are joined, how the
 * parent is chosen from XDG_CACHE_HOME and HOME, and that asking for the path creates nothing.
 * Tests that depend on the environment change it through TEnvGuard, since those variables belong
 * to the whole process.
 */
#include "platform/data_folder.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

namespace {

// Sets or clears an environment variable for one test and puts it back.
class TEnvGuard
{
public:
    TEnvGuard(const char* name, std::optional<QByteArray> value) : FName(name)
    {
        // Saved before the change; an empty FOld means the variable was unset, which differs from
        // set but empty.
        if (qEnvironmentVariableIsSet(name))
            FOld = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~TEnvGuard()
    {
        if (FOld)
            qputenv(FName, *FOld);
        else
            qunsetenv(FName);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* FName;
    std::optional<QByteArray> FOld;
};

} // namespace

TEST(DataFolder, JoiningRule)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann/.cache", "/home/ann/.cache/Zorvel Pack"},
        {"/home/ann/.cache/", "/home/ann/.cache/Zorvel Pack"},
        {"/", "/Zorvel Pack"},
        {"", "/Zorvel Pack"},
        {"/srv/cache dir", "/srv/cache dir/Zorvel Pack"},
    };
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(DataFolderIn(QString::fromUtf8(folder)), QString::fromUtf8(expected)) << folder;
}

TEST(DataFolder, LiesInTheUsersCacheFolder)
{
    struct TCase
    {
        std::optional<QByteArray> xdg, home;
        const char* expected;
    };
    // An unset, empty or relative XDG_CACHE_HOME falls back to .cache under HOME, and a HOME of
    // "/" must not give "//.cache".
    const TCase cases[] = {
        {QByteArray("/x/cache"), QByteArray("/home/ann"), "/x/cache"},
        {std::nullopt, QByteArray("/home/ann"), "/home/ann/.cache"},
        {QByteArray(""), QByteArray("/home/ann"), "/home/ann/.cache"},
        {QByteArray("relative/cache"), QByteArray("/home/ann"), "/home/ann/.cache"}, // ignored
        {std::nullopt, QByteArray("/"), "/.cache"},
    };
    for (const TCase& c : cases) {
        // Both guards end with each pass, so no case sees the values of the one before.
        TEnvGuard xdg("XDG_CACHE_HOME", c.xdg);
        TEnvGuard home("HOME", c.home);
        EXPECT_EQ(GetCommonAppDataFolder(), QString::fromUtf8(c.expected)) << c.expected;
        EXPECT_EQ(GetDataFolder(), DataFolderIn(QString::fromUtf8(c.expected)));
    }
}

TEST(DataFolder, IsNotCreatedByAskingForIt)
{
    QTemporaryDir dir;
    TEnvGuard xdg("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
    EXPECT_EQ(GetDataFolder(), dir.filePath("cache") + "/Zorvel Pack");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cache")));
}
