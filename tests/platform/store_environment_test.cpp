/*
 * Checks that free memory decides where a TDrsFile keeps its data: in a temporary file in the
 * cache folder when little is left, in memory when there is plenty. The fixture points
 * XDG_CACHE_HOME at a folder not yet made, and each test fixes the reported memory before it
 * creates the TDrsFile and adds an entry.
 */
#include "platform/store_environment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "formats/drs_file.h"
#include "platform/memory_status.h"

namespace {

// Takes the bytes by value because QBuffer needs an array it may change; the buffer lives only for
// this call.
void AddBytes(TDrsFile& drs, QByteArray bytes)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    drs.AddData(buf);
}

class StoreEnvironment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        oldCache = qgetenv("XDG_CACHE_HOME");
        // Kept apart from the value, so that a variable set to nothing is not confused with one
        // that was not set.
        hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
        // A cache folder that does not exist yet, as on a fresh account.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
    }
    void TearDown() override
    {
        SetAvailPhysMemOverride({});
        if (hadCache)
            qputenv("XDG_CACHE_HOME", oldCache);
        else
            qunsetenv("XDG_CACHE_HOME");
    }
    QTemporaryDir dir;
    QByteArray oldCache;
    bool hadCache = false;
};

} // namespace

TEST_F(StoreEnvironment, ShortMemoryPutsTheStoreInTheDataFolder)
{
    // 100 << 20 is 100 MiB, which must count as short; the other test reports 8 << 30, or 8 GiB.
    SetAvailPhysMemOverride([] { return uint64_t(100) << 20; });
    TDrsFile drs(SystemStoreEnvironment());
    AddBytes(drs, "entry");
    ASSERT_TRUE(drs.Handle()->IsFileBacked());
    const QString folder = dir.filePath("cache/Zorvel Pack");
    EXPECT_EQ(drs.Handle()->FileName(), folder + "/1drs.temp");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // Only the owner may enter the folder that holds the temporary data.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Giving up the handle must also delete the file behind it, while drs itself still exists.
    drs.FreeHandle();
    EXPECT_FALSE(QFileInfo::exists(folder + "/1drs.temp"));
}

TEST_F(StoreEnvironment, PlentyOfMemoryKeepsTheStoreInMemory)
{
    SetAvailPhysMemOverride([] { return uint64_t(8) << 30; });
    TDrsFile drs(SystemStoreEnvironment());
    AddBytes(drs, "entry");
    EXPECT_FALSE(drs.Handle()->IsFileBacked());
    // With enough memory not even the cache folder is made.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cache")));
}
