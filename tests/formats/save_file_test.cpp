#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/errors.h"
#include "formats/save_file.h"

namespace {

QByteArray ReadAll(const QString& f)
{
    QFile file(f);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs `body` as a user who may write `file` but may not create files in
// its folder. Root may create files anywhere, so as root the body runs in
// a child process that has given up root for the "nobody" account.
bool RunWhereOnlyTheFileIsWritable(const QString& folder, const QString& file, const std::function<bool()>& body)
{
    ::chmod(QFile::encodeName(file).constData(), 0666);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    bool ok = false;
    if (::geteuid() != 0) {
        ok = body();
    } else {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            ::_exit(body() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    return ok;
}

// Every behaviour below holds for a document's save and for one file of a batch.
class SaveFile : public ::testing::TestWithParam<TSaveMode> {};
INSTANTIATE_TEST_SUITE_P(Modes, SaveFile, ::testing::Values(TSaveMode::Durable, TSaveMode::Batch),
                         [](const auto& info) { return info.param == TSaveMode::Durable ? "Durable" : "Batch"; });

TEST_P(SaveFile, ReplacesTheWholeFile)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("a.bin");
    SaveFileBytes(f, "first, longer contents", GetParam());
    SaveFileBytes(f, "second", GetParam());
    EXPECT_EQ(ReadAll(f), "second");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.bin"}); // no temporary file left
}

TEST_P(SaveFile, FailedWriteKeepsTheOldFileAndLeavesNoNewOne)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("a.bin");
    SaveFileBytes(f, "old", GetParam());
    const auto halfWrite = [](QIODevice& d) {
        d.write("half");
        RaiseError("write failed");
    };
    EXPECT_THROW(SaveFileWith(f, halfWrite, GetParam()), TException);
    EXPECT_EQ(ReadAll(f), "old");
    EXPECT_THROW(SaveFileWith(dir.filePath("new.bin"), halfWrite, GetParam()), TException);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.bin"});
}

TEST_P(SaveFile, ReplacedFileKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("a.bin");
    SaveFileBytes(f, "old", GetParam());
    ASSERT_TRUE(QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    SaveFileBytes(f, "new", GetParam());
    EXPECT_EQ(QFile::permissions(f) & 0x7077, // owner, group and others, not the user bits
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(ReadAll(f), "new");
}

TEST_P(SaveFile, WritesInPlaceWhereTheFolderIsReadOnly)
{
    QTemporaryDir parent;
    // The temporary folder is private to its owner; the one the file lies
    // in must be reachable by the unprivileged user.
    ::chmod(QFile::encodeName(parent.path()).constData(), 0755);
    const QString folder = parent.filePath("ro");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString f = folder + "/unit.slp";
    SaveFileBytes(f, "old contents");
    const bool saved = RunWhereOnlyTheFileIsWritable(folder, f, [&] {
        try {
            SaveFileBytes(f, "new", GetParam());
            return true;
        } catch (const TException&) {
            return false;
        }
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadAll(f), "new");
}

// Where the file must be written in place, a disk without room for the new
// file refuses the save before a byte is written, and says that the file
// was not changed. The disk is a small file system of a child process of
// its own (which needs root to mount it).
TEST_P(SaveFile, InPlaceOnAFullDiskRefusesAndKeepsTheOldFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    QTemporaryDir parent;
    ::chmod(QFile::encodeName(parent.path()).constData(), 0755);
    const QString disk = parent.filePath("disk");
    ASSERT_TRUE(QDir().mkdir(disk));
    const TSaveMode mode = GetParam();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const QByteArray d = QFile::encodeName(disk);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", d.constData(), "tmpfs", 0, "size=256k,mode=0755") != 0)
            ::_exit(77);
        const QString folder = disk + "/ro";
        const QString f = folder + "/unit.slp";
        if (!QDir().mkdir(folder))
            ::_exit(10);
        SaveFileBytes(f, "old contents");
        {
            QFile filler(disk + "/filler");
            if (!filler.open(QIODevice::WriteOnly) || filler.write(QByteArray(160 * 1024, 'f')) != 160 * 1024)
                ::_exit(11);
        }
        ::chmod(QFile::encodeName(f).constData(), 0666);
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(12);
        try {
            SaveFileBytes(f, QByteArray(1 << 20, 'n'), mode);
            ::_exit(1);
        } catch (const TException& e) {
            if (!e.Message().contains(QString::fromUtf8("文件没有被改变")) || !e.Message().contains(f))
                ::_exit(2);
        }
        if (ReadAll(f) != "old contents")
            ::_exit(3);
        // With room, the same save writes in place.
        try {
            SaveFileBytes(f, QByteArray(32 * 1024, 'n'), mode);
        } catch (const TException&) {
            ::_exit(4);
        }
        ::_exit(ReadAll(f) == QByteArray(32 * 1024, 'n') ? 0 : 5);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no file system could be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_P(SaveFile, UnwritablePlaceIsReported)
{
    try {
        SaveFileBytes("/nonexistent-folder/x.bin", "x", GetParam());
        FAIL();
    } catch (const TException& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot create file \"/nonexistent-folder/x.bin\"")) << e.Message().toStdString();
    }
}

} // namespace
