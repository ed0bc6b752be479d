#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

TEST(SaveFile, ReplacesTheWholeFile)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("a.bin");
    SaveFileBytes(f, "first, longer contents");
    SaveFileBytes(f, "second");
    EXPECT_EQ(ReadAll(f), "second");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.bin"}); // no temporary file left
}

TEST(SaveFile, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("a.bin");
    SaveFileBytes(f, "old");
    EXPECT_THROW(SaveFileWith(f,
                              [](QIODevice& d) {
                                  d.write("half");
                                  RaiseError("write failed");
                              }),
                 TException);
    EXPECT_EQ(ReadAll(f), "old");
}

TEST(SaveFile, WritesInPlaceWhereTheFolderIsReadOnly)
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
            SaveFileBytes(f, "new");
            return true;
        } catch (const TException&) {
            return false;
        }
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadAll(f), "new");
}

TEST(SaveFile, UnwritablePlaceIsReported)
{
    try {
        SaveFileBytes("/nonexistent-folder/x.bin", "x");
        FAIL();
    } catch (const TException& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot create file \"/nonexistent-folder/x.bin\"")) << e.Message().toStdString();
    }
}

} // namespace
