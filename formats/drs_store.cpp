#include "formats/drs_store.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/errors.h"
#include "formats/stream_io.h"

namespace {

// Bytes moved per step between a stream and the store: large enough that a
// copy runs at the speed of the disk, small enough to stay out of the way.
constexpr uint64_t kChunk = uint64_t(4) << 20;

// Stop looking for a free temporary file after this many numbers; no real
// folder holds that many stores, so reaching it means something is wrong.
constexpr int kMaxTempNumber = 100000;

const char* const SCannotCreateTempDir = "Can not create temp directory";
const char* const SOutOfMemory = "Out of memory while expanding memory stream";

QString CannotCreateFile(const QString& path, int err)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
}

QString TrimLowChars(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

// Creates the folder and any missing parent with mode 0700: on a fresh
// account even the user's cache folder may not exist yet.
bool MakeFolder(const QByteArray& path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && !MakeFolder(path.left(slash)))
        return false;
    if (::mkdir(path.constData(), 0700) == 0)
        return true;
    return errno == EEXIST && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Filling a large fresh block page by page costs as much as reading the
// archive itself; with huge pages the kernel faults it in 2 MiB at a time.
// Only the aligned interior of the block can take them, and a kernel that
// says no loses nothing.
void AdviseHugePages(char* p, uint64_t size)
{
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (size < 2 * kHuge)
        return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + size) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Reads up to n bytes, continuing after short reads; the count read.
qint64 ReadFully(QIODevice& s, char* buf, qint64 n)
{
    qint64 done = 0;
    while (done < n) {
        const qint64 got = s.read(buf + done, n - done);
        if (got < 0)
            RaiseError(SStreamReadError);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

} // namespace

TStoreEnvironment MemoryStoreEnvironment()
{
    return TStoreEnvironment{QString(), [] { return UINT64_MAX; }};
}

bool StoreFitsInMemory(uint64_t availPhysMem, uint64_t firstSize)
{
    return availPhysMem > firstSize && availPhysMem - firstSize >= kStoreMemoryMargin;
}

QString TempFileName(const QString& folder, int n)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QString::number(n) + QStringLiteral("drs.temp");
}

bool IsFileInUse(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(TrimLowChars(fileName));
    struct stat st;
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0)
        return false;
    const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd); // also drops the lock just taken
    return inUse;
}

namespace {

// Removes the file a descriptor holds, while the name still leads to it.
void UnlinkHeld(int fd, const QByteArray& path)
{
    struct stat mine, named;
    if (::fstat(fd, &mine) == 0 && ::lstat(path.constData(), &named) == 0 && mine.st_dev == named.st_dev &&
        mine.st_ino == named.st_ino)
        ::unlink(path.constData());
}

// The temporary files that no running store holds are what a store of a
// process that was killed left behind; they are removed whenever a new file
// store is made, so that they cannot pile up.
void RemoveStaleTempFiles(const QString& folder, const QString& taken)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*drs.temp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        bool number = false;
        name.left(name.size() - 8).toInt(&number);
        const QString path = dir.filePath(name);
        if (!number || path == taken)
            continue;
        const QByteArray p = QFile::encodeName(path);
        const int fd = ::open(p.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            UnlinkHeld(fd, p); // while locked, so no store takes it meanwhile
        ::close(fd);
    }
}

} // namespace

std::unique_ptr<TDrsStore> TDrsStore::Create(const TStoreEnvironment& env, uint64_t firstSize)
{
    std::unique_ptr<TDrsStore> store(new TDrsStore);
    const uint64_t avail = env.AvailPhysMem ? env.AvailPhysMem() : UINT64_MAX;
    if (StoreFitsInMemory(avail, firstSize))
        return store;

    if (!MakeFolder(QFile::encodeName(env.DataFolder)))
        RaiseError(SCannotCreateTempDir);
    for (int n = 1; n <= kMaxTempNumber; ++n) {
        const QString name = TempFileName(env.DataFolder, n);
        const QByteArray path = QFile::encodeName(name);
        // A symbolic link planted under a store's name is never followed,
        // and the descriptor does not leak into programs we start. A file
        // this store made is removed again when it cannot be taken.
        bool created = true;
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            created = false;
            fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        }
        if (fd < 0) {
            const int err = errno;
            struct stat st;
            if (::lstat(path.constData(), &st) == 0)
                continue; // exists but is not ours to open: try the next number
            RaiseError(CannotCreateFile(name, err));
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            continue;
        }
        // Lock first, truncate second: a file another running store holds
        // keeps its content.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (created)
                UnlinkHeld(fd, path);
            ::close(fd);
            if (err == EWOULDBLOCK || err == EINTR)
                continue;
            RaiseError(CannotCreateFile(name, err));
        }
        if (::ftruncate(fd, 0) != 0) {
            const int err = errno;
            UnlinkHeld(fd, path);
            ::close(fd);
            RaiseError(CannotCreateFile(name, err));
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        store->FFd = fd;
        store->FFileName = name;
        RemoveStaleTempFiles(env.DataFolder, name);
        return store;
    }
    RaiseError(CannotCreateFile(TempFileName(env.DataFolder, kMaxTempNumber + 1), EEXIST));
}

TDrsStore::~TDrsStore()
{
    if (FFd >= 0) {
        // Delete the file only while the name still leads to the file this
        // store holds, and before the lock goes, so no other store can have
        // taken the name in between.
        UnlinkHeld(FFd, QFile::encodeName(FFileName));
        ::close(FFd);
    }
    std::free(FData);
}

void TDrsStore::CheckRange(uint64_t offset, uint64_t n) const
{
    if (offset > FSize || n > FSize - offset)
        RaiseError(SStreamReadError);
}

void TDrsStore::Reserve(uint64_t needed, uint64_t cap)
{
    if (needed <= FCapacity)
        return;
    // Grow by half again at least, so many small appends stay cheap, but
    // not past what the block may come to; fall back to the exact size
    // when the generous block cannot be had.
    uint64_t wanted = std::max(needed, std::min(cap, FCapacity + FCapacity / 2));
    char* p = static_cast<char*>(std::realloc(FData, size_t(wanted)));
    if (!p) {
        wanted = needed;
        p = static_cast<char*>(std::realloc(FData, size_t(wanted)));
    }
    if (!p)
        RaiseError(SOutOfMemory);
    FData = p;
    FCapacity = wanted;
    AdviseHugePages(p, wanted);
}

void TDrsStore::WriteAt(uint64_t offset, const char* data, uint64_t n)
{
    while (n > 0) {
        const ssize_t w = ::pwrite(FFd, data, size_t(n), off_t(offset));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            RaiseError(SStreamWriteError);
        data += w;
        offset += uint64_t(w);
        n -= uint64_t(w);
    }
}

_TOffset TDrsStore::AddData(QIODevice& S, uint64_t maxSize, const QString& tooLargeMessage)
{
    const uint64_t start = FSize;
    qint64 known = -1;
    if (!S.isSequential()) {
        if (!S.seek(0))
            RaiseError(SStreamReadError);
        known = S.size();
        if (known < 0)
            RaiseError(SStreamReadError);
        if (uint64_t(known) > maxSize)
            RaiseError(tooLargeMessage);
    }

    uint64_t done = 0;
    try {
        if (IsFileBacked() && known > 0)
            done = CopyFileRange(S, start, uint64_t(known));
        std::unique_ptr<char[]> buffer;
        if (IsFileBacked() && (known < 0 || done < uint64_t(known)))
            buffer.reset(new char[known >= 0 ? std::min<uint64_t>(uint64_t(known) - done, kChunk) : kChunk]);
        else if (known >= 0 && !IsFileBacked())
            Reserve(start + uint64_t(known));
        for (;;) {
            uint64_t want = kChunk;
            if (known >= 0) {
                if (done == uint64_t(known))
                    break;
                want = std::min<uint64_t>(kChunk, uint64_t(known) - done);
            } else if (!IsFileBacked()) {
                // A source of unknown size grows the block no further than
                // the most it may deliver and one chunk more, at which it is
                // refused.
                const uint64_t most = maxSize > UINT64_MAX - start - kChunk ? UINT64_MAX : start + maxSize + kChunk;
                Reserve(start + done + want, most);
            }
            char* target = IsFileBacked() ? buffer.get() : FData + start + done;
            const qint64 got = ReadFully(S, target, qint64(want));
            if (known >= 0 && uint64_t(got) != want)
                RaiseError(SStreamReadError); // the source ended before its size
            if (got == 0)
                break;
            if (known < 0 && done + uint64_t(got) > maxSize)
                RaiseError(tooLargeMessage);
            if (IsFileBacked())
                WriteAt(start + done, target, uint64_t(got));
            done += uint64_t(got);
        }
    } catch (...) {
        // Leave the store as it was: a half-appended block is dropped.
        if (IsFileBacked()) {
            // The size is tracked apart from the file, so stray bytes left by
            // a failed trim are never read.
            [[maybe_unused]] const int trimmed = ::ftruncate(FFd, off_t(start));
        }
        throw;
    }
    FSize = start + done;
    return _TOffset{start, done};
}

uint64_t TDrsStore::CopyFileRange(QIODevice& S, uint64_t at, uint64_t n)
{
    // A file copied into a file-backed store is copied by the kernel, which
    // skips the trip through a buffer of ours. Whatever the kernel cannot do
    // (another file system, a special file) is left to the ordinary loop.
    auto* file = dynamic_cast<QFileDevice*>(&S);
    if (!file || file->handle() < 0 || (file->isWritable() && !file->flush()))
        return 0;
    loff_t from = 0;
    loff_t to = loff_t(at);
    uint64_t done = 0;
    while (done < n) {
        const ssize_t got = ::copy_file_range(file->handle(), &from, FFd, &to, size_t(std::min(n - done, kChunk * 16)), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += uint64_t(got);
    }
    // Continue with the ordinary loop where the kernel stopped.
    if (done > 0 && !S.seek(qint64(done)))
        RaiseError(SStreamReadError);
    return done;
}

void TDrsStore::ReadAt(uint64_t offset, void* buf, uint64_t n) const
{
    CheckRange(offset, n);
    if (!IsFileBacked()) {
        if (n > 0)
            std::memcpy(buf, FData + offset, size_t(n));
        return;
    }
    char* out = static_cast<char*>(buf);
    while (n > 0) {
        const ssize_t r = ::pread(FFd, out, size_t(n), off_t(offset));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            RaiseError(SStreamReadError);
        out += r;
        offset += uint64_t(r);
        n -= uint64_t(r);
    }
}

QByteArray TDrsStore::ReadData(uint64_t offset, uint64_t size) const
{
    CheckRange(offset, size);
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    ReadAt(offset, out.data(), size);
    return out;
}

void TDrsStore::CopyTo(uint64_t offset, uint64_t size, QIODevice& out) const
{
    CheckRange(offset, size);
    if (!IsFileBacked()) {
        for (uint64_t done = 0; done < size;) {
            const uint64_t n = std::min(size - done, kChunk * 4);
            WriteExact(out, FData + offset + done, qint64(n));
            done += n;
        }
        return;
    }
    std::unique_ptr<char[]> buffer(new char[std::min(std::max<uint64_t>(size, 1), kChunk)]);
    for (uint64_t done = 0; done < size;) {
        const uint64_t n = std::min(size - done, kChunk);
        ReadAt(offset + done, buffer.get(), n);
        WriteExact(out, buffer.get(), qint64(n));
        done += n;
    }
}
