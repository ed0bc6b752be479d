#pragma once
// Hostile inputs for the file readers, shared by the tests and the
// benchmark: a FIFO whose writer never writes, a device, sparse files of a
// few GB, long runs of line breaks, and the layouts that once cost a
// reader far more than their size. RunBounded runs one reader on one of
// them in a child process under a ceiling on its address space and a time
// limit, so that a reader that blocks or reads without end shows as such
// instead of stopping the test program.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "formats/errors.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZP_HOSTILE_NO_CEILING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZP_HOSTILE_NO_CEILING 1
#endif
#endif

namespace hostile {

constexpr qint64 MiB = qint64(1) << 20;
constexpr qint64 GiB = qint64(1) << 30;

inline void PutLE32(QByteArray& b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

// A file of `size` bytes, zero wherever no piece is written; the zeros take
// no room on the disk.
inline bool MakeSparse(const QString& path, qint64 size, const std::vector<std::pair<qint64, QByteArray>>& pieces)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !f.resize(size))
        return false;
    for (const auto& [at, bytes] : pieces)
        if (!f.seek(at) || f.write(bytes) != bytes.size())
            return false;
    return true;
}

// A file of n copies of one byte, e.g. a long run of line breaks.
inline bool MakeRun(const QString& path, char c, qint64 n)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray piece(qsizetype(std::min<qint64>(n, 4 * MiB)), c);
    for (qint64 done = 0; done < n;) {
        const qint64 k = std::min<qint64>(n - done, piece.size());
        if (f.write(piece.constData(), k) != k)
            return false;
        done += k;
    }
    return true;
}

// A FIFO with a writer that never writes: this process holds its writing
// end, so a reader's blocking open returns at once and its first read
// waits for ever. Without the held end the open itself would wait.
class TSilentFifo
{
public:
    explicit TSilentFifo(const QString& path) : FPath(path)
    {
        const QByteArray p = QFile::encodeName(path);
        ::unlink(p.constData());
        if (::mkfifo(p.constData(), 0600) == 0)
            FFd = ::open(p.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~TSilentFifo()
    {
        if (FFd >= 0)
            ::close(FFd);
        ::unlink(QFile::encodeName(FPath).constData());
    }
    TSilentFifo(const TSilentFifo&) = delete;
    TSilentFifo& operator=(const TSilentFifo&) = delete;
    bool Ok() const { return FFd >= 0; }
    const QString& Path() const { return FPath; }

private:
    QString FPath;
    int FFd = -1;
};

// What a bounded run of a reader came to.
struct TOutcome
{
    enum TKind
    {
        Accepted, // the reader returned
        Refused,  // it raised a TException: Message holds its text
        OutOfMemory,
        Crashed,
        TimedOut,
    } Kind = Crashed;
    QString Message;
    double Seconds = 0;
};

inline const char* KindName(TOutcome::TKind k)
{
    switch (k) {
    case TOutcome::Accepted: return "accepted";
    case TOutcome::Refused: return "refused";
    case TOutcome::OutOfMemory: return "out of memory";
    case TOutcome::Crashed: return "crashed";
    case TOutcome::TimedOut: return "timed out";
    }
    return "?";
}

// The address space this process takes now, in bytes.
inline qint64 AddressSpaceInUse()
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return qint64(pages) * qint64(::sysconf(_SC_PAGESIZE));
}

// Runs `read` in a child process whose address space may grow by at most
// `ceiling` bytes beyond what it holds at the fork (no ceiling under the
// address sanitizer, which reserves far more), and kills it after
// `timeoutSeconds`. The child reports back through a pipe.
inline TOutcome RunBounded(const std::function<void()>& read, qint64 ceiling, int timeoutSeconds = 30)
{
    int fds[2];
    TOutcome out;
    if (::pipe(fds) != 0)
        return out;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
#if !defined(ZP_HOSTILE_NO_CEILING)
        const rlim_t limit = rlim_t(AddressSpaceInUse() + ceiling);
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_AS, &rl) != 0)
            std::_Exit(90);
#else
        (void)ceiling;
#endif
        std::string report;
        try {
            read();
            report = "A";
        } catch (const TException& e) {
            report = "R" + e.Message().toStdString();
        } catch (const std::bad_alloc&) {
            report = "M";
        } catch (...) {
            report = "C";
        }
        const ssize_t w = ::write(fds[1], report.data(), report.size());
        std::_Exit(w == ssize_t(report.size()) ? 0 : 91);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return out;
    }
    std::string report;
    bool timedOut = false;
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    for (;;) {
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) {
            report.append(buf, size_t(n));
            continue;
        }
        int status = 0;
        if (n == 0 && ::waitpid(pid, &status, 0) == pid)
            break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(timeoutSeconds)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(fds[0]);
    out.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (timedOut)
        out.Kind = TOutcome::TimedOut;
    else if (report.empty())
        out.Kind = TOutcome::Crashed; // killed by a signal, or ran out of memory outside an allocation we catch
    else if (report[0] == 'A')
        out.Kind = TOutcome::Accepted;
    else if (report[0] == 'R')
        out.Kind = TOutcome::Refused;
    else if (report[0] == 'M')
        out.Kind = TOutcome::OutOfMemory;
    out.Message = QString::fromStdString(report.empty() ? std::string() : report.substr(1));
    return out;
}

// ---- layouts ----

// The 32-byte header of an SLP file of `frames` frames.
inline QByteArray SlpHeader(int32_t frames)
{
    QByteArray h(32, '\0');
    std::memcpy(h.data(), "2.0N", 4);
    PutLE32(h, 4, uint32_t(frames));
    std::memcpy(h.data() + 8, "ArtDesk 1.00 SLP Writer", 23);
    return h;
}

// One frame record: command table and row edges at the given offsets,
// `height` rows of width 1.
inline QByteArray SlpRecord(uint32_t cmdTable, uint32_t outline, int32_t height)
{
    QByteArray r(32, '\0');
    PutLE32(r, 0, cmdTable);
    PutLE32(r, 4, outline);
    PutLE32(r, 16, 1);
    PutLE32(r, 20, uint32_t(height));
    return r;
}

// The row edge, row offset and one command of a one-row frame whose row
// draws one pixel: 4 bytes of edges at `outline`, then at `cmdTable` the
// row's offset followed by the commands "one pixel of index 7" and "end of
// row".
inline std::vector<std::pair<qint64, QByteArray>> SlpOneRowFrame(uint32_t outline, uint32_t cmdTable)
{
    QByteArray edges(4, '\0');
    QByteArray cmds(4, '\0');
    PutLE32(cmds, 0, cmdTable + 4);
    cmds.append(char(0x04)); // a block of one pixel (count 1 << 2)
    cmds.append(char(7));
    cmds.append(char(0x0F));
    return {{qint64(outline), edges}, {qint64(cmdTable), cmds}};
}

// Two frames of one pixel; frame 1's command table lies at 0xFFFFFF00, far
// past the end of a file of `size` bytes, so frame 1 is refused.
inline bool MakeSlpRefusedSecondFrame(const QString& path, qint64 size)
{
    const uint32_t o0 = 96, c0 = 100, o1 = 120;
    QByteArray head = SlpHeader(2) + SlpRecord(c0, o0, 1) + SlpRecord(0xFFFFFF00u, o1, 1);
    auto pieces = SlpOneRowFrame(o0, c0);
    pieces.insert(pieces.begin(), {0, head});
    return MakeSparse(path, size, pieces);
}

// A sound sprite of two frames of one pixel: frame 1's row edges follow
// frame 0, and its command table and data end the file, so that neither
// frame's command block takes in the gap between.
inline bool MakeSlpSecondFrameAtEnd(const QString& path, qint64 size)
{
    const uint32_t o0 = 96, c0 = 100, o1 = 120;
    const uint32_t c1 = uint32_t(size - 7);
    QByteArray head = SlpHeader(2) + SlpRecord(c0, o0, 1) + SlpRecord(c1, o1, 1);
    auto pieces = SlpOneRowFrame(o0, c0);
    pieces.push_back({o1, QByteArray(4, '\0')});
    for (auto& p : SlpOneRowFrame(o1, c1))
        if (p.first == c1)
            pieces.push_back(p);
    pieces.insert(pieces.begin(), {0, head});
    return MakeSparse(path, size, pieces);
}

// A sound sprite of `frames` frames of one pixel at the start of a file of
// `size` bytes: the last frame's command block runs to the end of the file.
inline bool MakeSlpTrailing(const QString& path, qint64 size, int frames = 1)
{
    QByteArray head = SlpHeader(frames);
    std::vector<std::pair<qint64, QByteArray>> pieces;
    uint32_t at = uint32_t(32 + 32 * frames);
    for (int i = 0; i < frames; ++i) {
        head += SlpRecord(at + 4, at, 1);
        for (auto& p : SlpOneRowFrame(at, at + 4))
            pieces.push_back(p);
        at += 4 + 7;
    }
    pieces.insert(pieces.begin(), {0, head});
    return MakeSparse(path, size, pieces);
}

// An uncompressed 8-bit bitmap of 4 x 4 pixels at the start of a file of
// `size` bytes.
inline QByteArray SmallBmp()
{
    QByteArray b(14 + 40 + 256 * 4 + 16, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLE32(b, 2, uint32_t(b.size()));
    PutLE32(b, 10, 14 + 40 + 256 * 4);
    PutLE32(b, 14, 40);
    PutLE32(b, 18, 4);
    PutLE32(b, 22, 4);
    b[26] = 1;
    b[28] = 8;
    PutLE32(b, 46, 256);
    for (int i = 0; i < 16; ++i)
        b[14 + 40 + 256 * 4 + i] = char(i);
    return b;
}

inline bool MakeBmpInHugeFile(const QString& path, qint64 size) { return MakeSparse(path, size, {{0, SmallBmp()}}); }

// An AOE archive with one table listing as many empty entries as a file of
// `size` bytes holds; the zeros of the sparse file are the entries.
inline bool MakeDrsEmptyEntries(const QString& path, qint64 size)
{
    QByteArray h(64 + 12, '\0');
    const char copyright[] = "Copyright (c) 1997 Ensemble Studios.\x1A";
    std::memcpy(h.data(), copyright, sizeof copyright - 1);
    std::memcpy(h.data() + 40, "1.00", 4);
    std::memcpy(h.data() + 44, "tribe", 5);
    PutLE32(h, 56, 1);
    std::memcpy(h.data() + 64, " pls", 4);
    PutLE32(h, 68, 76);
    PutLE32(h, 72, uint32_t((size - 76) / 12));
    return MakeSparse(path, size, {{0, h}});
}

// The header of an AOE archive followed by zeros up to `size` bytes: a
// file that is read as an archive of no tables.
inline bool MakeDrsHeaderOnly(const QString& path, qint64 size)
{
    QByteArray h(64, '\0');
    const char copyright[] = "Copyright (c) 1997 Ensemble Studios.\x1A";
    std::memcpy(h.data(), copyright, sizeof copyright - 1);
    std::memcpy(h.data() + 40, "1.00", 4);
    std::memcpy(h.data() + 44, "tribe", 5);
    return MakeSparse(path, size, {{0, h}});
}

// An anchor file of n points "0,0".
inline bool MakeAnchorPoints(const QString& path, qint64 n)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray piece;
    for (int i = 0; i < 65536; ++i)
        piece += "0,0\n";
    for (qint64 done = 0; done < n;) {
        const qint64 k = std::min<qint64>(n - done, 65536);
        if (f.write(piece.constData(), 4 * k) != 4 * k)
            return false;
        done += k;
    }
    return true;
}

} // namespace hostile
