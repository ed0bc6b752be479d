/*
 * Exercises the byte store behind a DRS archive, which appends blocks and reads them back from
 * memory or from a numbered temporary file. The fixture hands the store a folder and a free-memory
 * probe, and the probe's answer alone decides which kind is built. Parameterised tests run the
 * same steps in both modes, directly on a store and through a whole archive. The file-only tests
 * cover what happens on disk: choosing a number, flock ownership, removal of leftovers, and
 * errors. Many of those first create and drop a store, because the folder must exist before a test
 * can plant files in it.
 */
#include "formats/drs_store.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/drs_file.h"
#include "formats/errors.h"
#include "tests/formats/drs_test_util.h"
#include "tests/formats/sequential_device.h"

using namespace drs_test;

namespace {

constexpr uint64_t MiB = 1048576;

// Appends through a QBuffer that is first moved to startAt, so a test can show that AddData
// ignores the device's current position. QBuffer needs a mutable array, hence the local copy,
// which must outlive the buffer.
_TOffset Append(TDrsStore& store, const QByteArray& data, qint64 startAt = 0)
{
    QByteArray copy = data;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    buf.seek(startAt);
    return store.AddData(buf);
}

// A source that claims more bytes than it holds.
class TShort : public QBuffer
{
public:
    explicit TShort(QByteArray* data) : QBuffer(data) { open(QIODevice::ReadOnly); }
    // Adds 100 to the real length, so a source of 50 bytes announces 150 and runs dry partway
    // through a copy.
    qint64 size() const override { return QBuffer::size() + 100; }
};

// The bool parameter is true for a file store and false for a memory store.
class DrsStoreTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The parameter chooses the mode: the probe reports no free memory for
    // file stores and unlimited memory for memory stores.
    TStoreEnvironment Env(bool toFile) const
    {
        // Zero free bytes is below the margin even for an empty store, while UINT64_MAX leaves
        // room for the small sizes used here. The lambda captures toFile by value because it is
        // called after Env has returned.
        return TStoreEnvironment{folder, [toFile] { return toFile ? uint64_t(0) : UINT64_MAX; }};
    }
    bool Exists(int n) const { return QFileInfo::exists(TempFileName(folder, n)); }
    // ASSERT macros need a void function and leave only this helper, so the calling test goes on
    // after a failure here.
    void WriteFile(int n, const QByteArray& bytes) const
    {
        QFile f(TempFileName(folder, n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray ReadFile(int n) const
    {
        QFile f(TempFileName(folder, n));
        // The marker text keeps a file that cannot be opened distinct from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    // Must be declared before folder, whose initialiser calls dir.filePath. Its destructor removes
    // the whole tree, including files a test left there.
    QTemporaryDir dir;
    // A data folder two levels below the temporary folder, so neither exists yet.
    QString folder = dir.filePath(QStringLiteral("cache/Zorvel Pack"));
};

} // namespace

TEST(DrsStoreRule, MemoryIsUsedWhileTheMarginStaysFree)
{
    struct TCase
    {
        uint64_t avail, size;
        bool inMemory;
    };
    // Memory is chosen when at least 256 MiB stay free after the store is placed: 300 - 44 = 256
    // passes and 300 - 45 = 255 does not. With 100 MiB free and 200 wanted, a plain unsigned
    // subtraction would wrap to a huge number and wrongly pass. The last case leaves exactly the
    // margin at the top of the 64-bit range.
    for (const TCase& c : {TCase{300 * MiB, 44 * MiB, true}, TCase{300 * MiB, 45 * MiB, false},
                           TCase{256 * MiB, 0, true}, TCase{256 * MiB - 1, 0, false}, TCase{0, 0, false},
                           TCase{100 * MiB, 200 * MiB, false}, TCase{UINT64_MAX, UINT64_MAX - 256 * MiB, true}})
        EXPECT_EQ(StoreFitsInMemory(c.avail, c.size), c.inMemory) << c.avail << " " << c.size;
}

TEST(DrsStoreRule, TempFileNames)
{
    EXPECT_EQ(TempFileName(QStringLiteral("/a/b"), 1), QStringLiteral("/a/b/1drs.temp"));
    // A trailing slash on the folder must not be doubled.
    EXPECT_EQ(TempFileName(QStringLiteral("/a/b/"), 12), QStringLiteral("/a/b/12drs.temp"));
}

TEST_P(DrsStoreTest, AppendsAdjacentBlocksReadFromTheirStart)
{
    auto store = TDrsStore::Create(Env(GetParam()), 0);
    EXPECT_EQ(store->IsFileBacked(), GetParam());
    const QByteArray a = Bytes(1000, 1), b = Bytes(5 << 20, 2); // b spans several copy steps
    const _TOffset ra = Append(*store, a, 600); // positioned elsewhere: still read from 0
    EXPECT_EQ(ra.Offset, 0u);
    EXPECT_EQ(ra.Size, 1000u);
    // An empty block gets the current end as its offset and takes no room, so the next block
    // starts at the same 1000.
    const _TOffset empty = Append(*store, QByteArray());
    EXPECT_EQ(empty.Offset, 1000u);
    EXPECT_EQ(empty.Size, 0u);
    const _TOffset rb = Append(*store, b);
    EXPECT_EQ(rb.Offset, ra.Offset + ra.Size);
    const QByteArray seq = Bytes(70000, 3);
    // A sequential device cannot seek or report its full length, so AddData has to read until the
    // data ends and count the bytes itself.
    TSequentialDevice source(seq, 1000);
    const _TOffset rc = store->AddData(source);
    EXPECT_EQ(rc.Offset, rb.Offset + rb.Size);
    EXPECT_EQ(rc.Size, 70000u);

    // With b at 5242880 bytes the blocks start at 0, 1000 and 5243880, and the total is 5313880.
    EXPECT_EQ(store->Size(), 1000u + b.size() + 70000u);
    EXPECT_EQ(store->ReadData(0, 1000), a);
    EXPECT_EQ(store->ReadData(rb.Offset, rb.Size), b);
    EXPECT_EQ(store->ReadData(rc.Offset, rc.Size), seq);
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    store->CopyTo(rb.Offset, rb.Size, sink);
    EXPECT_EQ(out, b);
    if (GetParam()) {
        // The length on disk equals the logical size, so the file carries no spare space and no
        // unwritten tail.
        EXPECT_EQ(QFileInfo(store->FileName()).size(), qint64(store->Size()));
    }
}

TEST_P(DrsStoreTest, ReadsOutsideTheStoreAndShortSourcesFail)
{
    auto store = TDrsStore::Create(Env(GetParam()), 0);
    Append(*store, Bytes(100, 1));
    char buf[16];
    // 90 + 11 = 101, one byte past the 100 stored.
    EXPECT_EQ(MessageOf([&] { store->ReadAt(90, buf, 11); }), SStreamReadError);
    // The end of this range wraps round to 3, so a check on offset plus length alone would accept
    // it.
    EXPECT_EQ(MessageOf([&] { store->ReadAt(UINT64_MAX - 4, buf, 8); }), SStreamReadError);
    // An offset beyond the end fails even for zero bytes, whereas offset 100, the end itself, is a
    // valid place for an empty read.
    EXPECT_EQ(MessageOf([&] { store->ReadData(101, 0); }), SStreamReadError);
    EXPECT_NO_THROW(store->ReadAt(100, buf, 0));

    QByteArray data = Bytes(50, 2);
    TShort source(&data);
    EXPECT_EQ(MessageOf([&] { store->AddData(source); }), SStreamReadError);
    EXPECT_EQ(store->Size(), 100u); // nothing of it was kept
    if (GetParam()) {
        // Bytes copied before the source ran dry must be gone from the file too, not just left out
        // of Size.
        EXPECT_EQ(QFileInfo(store->FileName()).size(), 100);
    }
    EXPECT_EQ(Append(*store, Bytes(3, 3)).Offset, 100u);
}

TEST_P(DrsStoreTest, ArchiveRoundTripsThroughEitherStore)
{
    const std::vector<TTableSpec> tables = {{Ext4(" pls"), {{1, Bytes(3000, 1)}, {2, Bytes(1, 2)}}},
                                            {Ext4(" vaw"), {{3, Bytes(20000, 3)}}}};
    // Build lays the archive out without using the writer, so equality checks reader and writer
    // against an outside model. This test uses the 84-byte header and the next one the 64-byte
    // header.
    const QByteArray file = Build(dftSWBG, tables);
    TDrsFile drs(Env(GetParam()));
    Load(drs, file);
    EXPECT_EQ(drs.Handle()->IsFileBacked(), GetParam());
    EXPECT_EQ(Save(drs), file);
}

TEST_P(DrsStoreTest, ArchiveFileRoundTripsThroughEitherStore)
{
    // Large enough that copying the file into the store takes many steps.
    const std::vector<TTableSpec> tables = {{Ext4(" pls"), {{1, Bytes(9 << 20, 1)}, {2, Bytes(3, 2)}}},
                                            {Ext4("anib"), {{3, Bytes(20000, 3)}}}};
    const QByteArray file = Build(dftAOE, tables);
    const QString source = dir.filePath(QStringLiteral("in.drs")), target = dir.filePath(QStringLiteral("out.drs"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(file), file.size());
    }
    TDrsFile drs(Env(GetParam()));
    drs.LoadFromFile(source);
    EXPECT_EQ(drs.Handle()->IsFileBacked(), GetParam());
    // The store holds the complete archive file, headers and lists included, not just the entry
    // data.
    EXPECT_EQ(drs.Handle()->Size(), uint64_t(file.size()));
    EXPECT_EQ(drs.ReadEntryData(*drs.EntriesPByID(1)), Bytes(9 << 20, 1));
    drs.SaveToFile(target);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), file);
}

// Bool() yields false and then true, and the lambda turns these into the suffixes Memory and File.
INSTANTIATE_TEST_SUITE_P(BothModes, DrsStoreTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

// A suite of its own for tests that run once. They pass the mode to Env explicitly and must not
// call GetParam, which has no value under TEST_F.
class DrsFileStoreTest : public DrsStoreTest
{
};

TEST_F(DrsFileStoreTest, FolderIsCreatedPrivateAndTheFileGoesWithTheStore)
{
    auto store = TDrsStore::Create(Env(true), 0);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner may enter the folder, since the temporary files hold archive contents.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(store->FileName(), TempFileName(folder, 1));
    EXPECT_TRUE(IsFileInUse(store->FileName()));
    store.reset();
    EXPECT_FALSE(Exists(1));
}

TEST_F(DrsFileStoreTest, TwoStoresInOneProcessTakeTwoFiles)
{
    auto first = TDrsStore::Create(Env(true), 0);
    // The first store's lock has to count within the same process as well. flock belongs to the
    // open file description, so a second open of file 1 conflicts, while a lock owned by the
    // process would let both stores share it.
    auto second = TDrsStore::Create(Env(true), 0);
    EXPECT_EQ(first->FileName(), TempFileName(folder, 1));
    EXPECT_EQ(second->FileName(), TempFileName(folder, 2));
    Append(*first, "first");
    Append(*second, "second!");
    EXPECT_EQ(first->ReadData(0, 5), QByteArray("first"));
    EXPECT_EQ(second->ReadData(0, 7), QByteArray("second!"));
    first.reset();
    auto third = TDrsStore::Create(Env(true), 0); // number 1 is free again
    EXPECT_EQ(third->FileName(), TempFileName(folder, 1));
    // Creating the third store also clears out leftovers, and file 2 must survive that because its
    // store still holds it.
    EXPECT_EQ(second->ReadData(0, 7), QByteArray("second!"));
}

TEST_F(DrsFileStoreTest, StaleFileIsReusedAndTruncated)
{
    auto probe = TDrsStore::Create(Env(true), 0); // makes the folder
    probe.reset();
    WriteFile(1, "left behind by a crashed run");
    auto store = TDrsStore::Create(Env(true), 0);
    EXPECT_EQ(store->FileName(), TempFileName(folder, 1));
    EXPECT_EQ(store->Size(), 0u);
    EXPECT_EQ(QFileInfo(store->FileName()).size(), 0);
}

// A killed process leaves its store's file behind; the next file store
// removes every such file that no running store holds, and leaves the
// held ones and other names alone.
TEST_F(DrsFileStoreTest, FilesLeftByKilledRunsAreRemovedByTheNextStore)
{
    auto probe = TDrsStore::Create(Env(true), 0);
    probe.reset();
    WriteFile(1, "taken again");
    // The numbers have gaps at 2, 5 and 6 and a held file at 4, so a clean-up that stopped at the
    // first missing or locked number would miss 3 or 7.
    WriteFile(3, "left behind");
    WriteFile(7, "left behind too");
    WriteFile(4, "held by a running copy");
    const int fd = ::open(QFile::encodeName(TempFileName(folder, 4)).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The lock lasts as long as fd stays open, which is what marks file 4 as belonging to a
    // running store.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    {
        QFile other(folder + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    }
    auto store = TDrsStore::Create(Env(true), 0);
    EXPECT_EQ(store->FileName(), TempFileName(folder, 1));
    EXPECT_TRUE(Exists(1));
    EXPECT_FALSE(Exists(3));
    EXPECT_FALSE(Exists(7));
    EXPECT_TRUE(Exists(4));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/notes.txt")));
    ::close(fd);
}

// A load that fails, at once or after its bytes are in the store, leaves
// no temporary file.
TEST_F(DrsFileStoreTest, AFailedLoadLeavesNoFile)
{
    QByteArray damaged = drs_test::Build(dftAOE, {{" pls", {{1, "abc"}}}});
    // The first table header starts at 64 and its entry count lies 8 bytes in. A count of 1000
    // needs 12000 bytes of list, but the file has 91 bytes in all.
    drs_test::PutI32(damaged, 64 + 8, 1000); // the table lists more entries than the file holds
    // The second input is cut to 40 of the 64 header bytes.
    for (const QByteArray& bytes : {damaged, drs_test::Header(dftAOE).left(40)}) {
        TDrsFile drs(Env(true));
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        EXPECT_THROW(drs.LoadFromStream(in), TException);
        // Checked while drs is still alive, so the failed load itself must release the store
        // rather than leave it to the destructor.
        EXPECT_FALSE(Exists(1));
    }
}

TEST_F(DrsFileStoreTest, FileLockedByAnotherStoreIsLeftAlone)
{
    auto probe = TDrsStore::Create(Env(true), 0);
    probe.reset();
    WriteFile(1, "live data of another running copy");
    // Another process's store: an exclusive lock on its own descriptor.
    const int fd = ::open(QFile::encodeName(TempFileName(folder, 1)).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(IsFileInUse(TempFileName(folder, 1)));
    {
        auto store = TDrsStore::Create(Env(true), 0);
        EXPECT_EQ(store->FileName(), TempFileName(folder, 2));
    }
    // Unchanged contents show that a candidate file is not truncated before its lock has been won.
    EXPECT_EQ(ReadFile(1), QByteArray("live data of another running copy"));
    ::close(fd);
    // Closing the only descriptor for that open drops the flock, so the file counts as free
    // although it still exists.
    EXPECT_FALSE(IsFileInUse(TempFileName(folder, 1)));
}

TEST_F(DrsFileStoreTest, SymbolicLinkUnderAStoreNameIsNotFollowed)
{
    auto probe = TDrsStore::Create(Env(true), 0);
    probe.reset();
    const QString victim = dir.filePath(QStringLiteral("victim"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    ASSERT_TRUE(QFile::link(victim, TempFileName(folder, 1)));
    {
        auto store = TDrsStore::Create(Env(true), 0);
        EXPECT_EQ(store->FileName(), TempFileName(folder, 2));
        // Writes something so that a followed link would show up as changed contents in the victim
        // file.
        Append(*store, "x");
    }
    // The link itself must also stay, neither replaced by a store file nor cleared away as a
    // leftover.
    EXPECT_TRUE(QFileInfo(TempFileName(folder, 1)).isSymLink());
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious"));
}

TEST_F(DrsFileStoreTest, FolderThatCannotBeMadeIsReported)
{
    {
        QFile f(dir.filePath(QStringLiteral("cache")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // a file where the parent folder belongs
    }
    EXPECT_EQ(MessageOf([&] { TDrsStore::Create(Env(true), 0); }), "Can not create temp directory");
    EXPECT_EQ(MessageOf([&] { TDrsStore::Create(TStoreEnvironment{QString(), [] { return uint64_t(0); }}, 0); }),
              "Can not create temp directory");
    // A memory store never needs the folder.
    EXPECT_NO_THROW(TDrsStore::Create(Env(false), 0));
}

TEST_F(DrsFileStoreTest, IsFileInUse)
{
    const QString name = dir.filePath(QStringLiteral("f"));
    EXPECT_FALSE(IsFileInUse(name)); // missing
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(IsFileInUse(QStringLiteral(" \t") + name + QStringLiteral("\n")));
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The lock is found only if the leading blank is trimmed, because the untrimmed name would
    // count as missing and give false.
    EXPECT_TRUE(IsFileInUse(QStringLiteral(" ") + name));
    ::close(fd);
}

TEST_F(DrsFileStoreTest, AnArchiveWithLittleFreeMemoryUsesAFileEvenWhenEmpty)
{
    // 200 MiB free: less than the margin even for an empty store.
    TDrsFile drs(TStoreEnvironment{folder, [] { return 200 * MiB; }});
    drs.AddTable(TableHeaderOf(" pls"));
    // No archive was loaded, so the store that receives these bytes is created through editing
    // alone.
    AddEntry(drs, 0, 1, "abc");
    ASSERT_TRUE(drs.Handle()->IsFileBacked());
    EXPECT_TRUE(Exists(1));
    // The file must go as soon as the handle is freed, while the archive object lives on.
    drs.FreeHandle();
    EXPECT_FALSE(drs.IsHandleAlloc());
    EXPECT_FALSE(Exists(1));
}

// A file store is what the archive falls back to when memory is short, so
// copying a file into it must not claim memory of the file's size. The
// child process runs with its address space held to what it uses now plus
// 48 MiB and copies in a file of 96 MiB. (The sanitizers reserve far more
// address space than this, so the check runs in ordinary builds only.)
TEST_F(DrsFileStoreTest, CopyingAFileInTakesNoMemoryOfItsSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space is not limited under the sanitizers";
#else
    constexpr qint64 kFileSize = 96 * qint64(MiB);
    auto probe = TDrsStore::Create(Env(true), 0); // makes the folder
    probe.reset();
    // Beside the store, so that the kernel's copy between the two files applies.
    const QString source = folder + QStringLiteral("/source.bin");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing sets the length without writing 96 MiB of data.
        ASSERT_TRUE(f.resize(kFileSize));
    }
    // Runs in the child process and reports through its exit code: 0 for success, 1 when AddData
    // throws, 2 when the source cannot be opened, 3 when the memory use cannot be read, 4 when the
    // limit cannot be set, 5 for a wrong final size. std::_Exit runs no destructors, so the
    // temporary folder is left for the parent to remove.
    const auto copyUnderLimit = [&] {
        auto store = TDrsStore::Create(Env(true), 0);
        QFile f(source);
        if (!f.open(QIODevice::ReadOnly))
            std::_Exit(2);
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            // The first number in statm is the total size of the address space in pages, the same
            // quantity RLIMIT_AS restricts.
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        if (pages <= 0)
            std::_Exit(3);
        // Taken after the store and the source are open, so their own use is already counted. With
        // 25600 pages of 4096 bytes, 100 MiB are in use and the limit is 148 MiB, too little to
        // map or buffer the 96 MiB source whole.
        const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + 48 * MiB;
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_AS, &rl) != 0)
            std::_Exit(4);
        try {
            store->AddData(f);
            // The second copy starts with f already used once and appends at a non-zero offset,
            // yet must again take the whole file, giving 192 MiB.
            store->AddData(f);
        } catch (const TException&) {
            std::_Exit(1);
        }
        std::_Exit(store->Size() == 2 * uint64_t(kFileSize) ? 0 : 5);
    };
    // EXPECT_EXIT evaluates the call in a child process, so the lowered limit does not reach the
    // tests that follow.
    EXPECT_EXIT(copyUnderLimit(), ::testing::ExitedWithCode(0), "");
#endif
}
