#include "formats/slp_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/errors.h"
#include "formats/save_file.h"
#include "formats/stream_io.h"

namespace {

constexpr char kVersion[4] = {'2', '.', '0', 'N'};
// Both comments are exactly 24 bytes with their zero padding.
constexpr char kCommentAoe2[24] = "ArtDesk 1.00 SLP Writer";
constexpr char kCommentAoe1[24] = "RGE RLE shape file\0\0\0\0\0";
constexpr int64_t kHeaderSize = 32;
constexpr int64_t kFrameInfoSize = 32;
// Offsets in the file are 32-bit, so no sprite may grow past this.
constexpr int64_t kMaxFileSize = 0xFFFFFFFFLL;

QString FormatErrorText()
{
    return QString::fromUtf8("不正确的文件类型.或文件已损坏.") + QStringLiteral("\r\n\r\n(Incorrect file type or file is corrupted.)");
}

// Damage found in the structure of a file: the user sees the file-type
// message first, then what exactly is wrong.
[[noreturn]] void RaiseDamaged(const QString& detail)
{
    RaiseError(FormatErrorText() + QStringLiteral("\r\n\r\n") + detail);
}

QString FramePrefix(int index) { return QStringLiteral("Frame %1").arg(index); }

TFileVersion DetectFlavour(const char* comment)
{
    if (std::memcmp(comment, kCommentAoe2, 23) == 0)
        return fvAoe2;
    if (std::memcmp(comment, kCommentAoe1, 24) == 0)
        return fvAoe1;
    return fvUnknow;
}

TfFrameInfo ParseFrameInfo(const uint8_t* p)
{
    TfFrameInfo fi;
    fi.cmd_Table_Offset = GetLE32(p);
    fi.OutLine_Table_Offset = GetLE32(p + 4);
    fi.Palette_Offset = GetLE32(p + 8);
    fi.properties = GetLE32(p + 12);
    fi.Width = int32_t(GetLE32(p + 16));
    fi.Height = int32_t(GetLE32(p + 20));
    fi.HotspotX = int32_t(GetLE32(p + 24));
    fi.HotspotY = int32_t(GetLE32(p + 28));
    return fi;
}

void PutFrameInfo(uint8_t* p, const TfFrameInfo& fi)
{
    PutLE32(p, fi.cmd_Table_Offset);
    PutLE32(p + 4, fi.OutLine_Table_Offset);
    PutLE32(p + 8, fi.Palette_Offset);
    PutLE32(p + 12, fi.properties);
    PutLE32(p + 16, uint32_t(fi.Width));
    PutLE32(p + 20, uint32_t(fi.Height));
    PutLE32(p + 24, uint32_t(fi.HotspotX));
    PutLE32(p + 28, uint32_t(fi.HotspotY));
}

void Seek(QIODevice& s, qint64 pos)
{
    if (!s.seek(pos))
        RaiseError(SStreamReadError);
}

// --- Row decoding -------------------------------------------------------

// Runs of one value; short runs stay scalar, longer ones go eight at a time
// with a last store that may overlap the one before (same values, so harmless).
inline void Fill16(int16_t* d, int64_t n, int16_t v)
{
#if defined(__SSE2__)
    if (n >= 8) {
        const __m128i vv = _mm_set1_epi16(v);
        for (int64_t i = 0; i + 8 <= n; i += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), vv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 8), vv);
        return;
    }
#endif
    for (int64_t i = 0; i < n; ++i)
        d[i] = v;
}

// Widens bytes to 16-bit values plus `add` (0 for colours, the player base
// for player colours). The overlapping tail recomputes the same values.
inline void Widen16(int16_t* d, const uint8_t* s, int64_t n, int16_t add)
{
#if defined(__SSE2__)
    if (n >= 8) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i a = _mm_set1_epi16(add);
        int64_t i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi16(_mm_unpacklo_epi8(v, zero), a));
        }
        if (i < n) {
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + n - 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 8), _mm_add_epi16(_mm_unpacklo_epi8(v, zero), a));
        }
        return;
    }
#endif
    for (int64_t i = 0; i < n; ++i)
        d[i] = int16_t(s[i] + add);
}

// What one command byte means, looked up instead of branched on: random
// command kinds would otherwise cost a mispredicted jump per command. Every
// command becomes a run of n pixels of the value (source byte + add), where
// the source steps through the payload for copies and stays on zeros
// otherwise; add comes from the drawing's constants plus, for fills, the
// value byte.
enum : uint8_t
{
    kAddZero,
    kAddPlayer,
    kAddBg,
    kAddShadow,
    kAddRim
};

struct TCmd
{
    uint16_t N0 = 0;      // the count held in the command byte itself
    uint16_t Len0 = 1;    // the bytes the command takes, apart from what its count byte adds
    uint8_t NMask = 0;    // 0xFF when the next byte adds to the count
    uint8_t LenMask = 0;  // 0xFF when it also adds to the bytes taken (copies with a count byte)
    uint8_t Hdr = 1;      // bytes before the payload: the command and its count byte
    uint8_t VMask = 0;    // 0xFF when the value byte at Hdr adds to the value (fills)
    uint8_t AddSel = kAddBg;
    uint8_t Copy = 0;     // 1 when the payload bytes are the values
    uint8_t Outline = 0;
    uint8_t End = 0;
};

using TCmdTable = std::array<TCmd, 256>;

constexpr TCmd MakeCmd(unsigned b, int mode)
{
    const bool primary = mode != dmOnlyRim;
    const bool rim = mode != dmOnlyPrimary;
    TCmd c;
    // Player copy, fill, player fill and shadow: count b shr 4, or the next
    // byte when that is 0.
    const auto shortCount = [&c, b] {
        if (b >> 4)
            c.N0 = uint16_t(b >> 4);
        else {
            c.NMask = 0xFF;
            c.Hdr = 2;
        }
    };
    // A copy takes a byte per pixel whether it is drawn or not.
    const auto copy = [&c, primary](uint8_t addSel) {
        c.Len0 = uint16_t(c.Hdr + c.N0);
        c.LenMask = c.NMask;
        c.Copy = primary;
        c.AddSel = primary ? addSel : uint8_t(kAddBg);
    };
    switch (b & 15) {
    case 0:
    case 4:
    case 8:
    case 12:
        c.N0 = uint16_t(b >> 2);
        copy(kAddZero);
        break;
    case 1:
    case 5:
    case 9:
    case 13:
        c.N0 = uint16_t(b >> 2);
        break;
    case 2:
    case 3:
        c.N0 = uint16_t((b & 0xF0) * 16);
        c.NMask = 0xFF;
        c.Hdr = 2;
        c.Len0 = 2;
        if ((b & 15) == 2)
            copy(kAddZero);
        break;
    case 6:
        shortCount();
        copy(kAddPlayer);
        break;
    case 7:
    case 10:
        shortCount();
        c.Len0 = uint16_t(c.Hdr + 1);
        c.VMask = primary ? 0xFF : 0;
        c.AddSel = !primary ? kAddBg : (b & 15) == 7 ? kAddZero : kAddPlayer;
        break;
    case 11:
        shortCount();
        c.Len0 = c.Hdr;
        c.AddSel = kAddShadow;
        break;
    case 14:
        switch (b) {
        case 0x0E:
        case 0x1E:
            c.N0 = 1;
            break;
        case 0x4E:
        case 0x6E:
            c.N0 = 1;
            c.Outline = 1;
            c.AddSel = rim ? kAddRim : kAddBg;
            break;
        case 0x5E:
        case 0x7E:
            c.NMask = 0xFF;
            c.Hdr = 2;
            c.Len0 = 2;
            c.Outline = 1;
            c.AddSel = rim ? kAddRim : kAddBg;
            break;
        default: // 0x2E, 0x3E and 0x8E..0xFE do nothing
            break;
        }
        break;
    default: // 15: end of row
        c.End = 1;
        // Out of reach of any row, so that the fast step's run check alone
        // sends the end of a row to the careful step.
        c.N0 = 0x4000;
        break;
    }
    return c;
}

constexpr TCmdTable MakeCmdTable(int mode)
{
    TCmdTable t{};
    for (unsigned b = 0; b < 256; ++b)
        t[b] = MakeCmd(b, mode);
    return t;
}

constexpr TCmdTable kCmdTables[3] = {MakeCmdTable(dmOnlyPrimary), MakeCmdTable(dmOnlyRim), MakeCmdTable(dmAll)};

// Walks one row's commands without drawing; false when they run past the
// block's end before the end-of-row command.
bool ScanRow(const uint8_t* const data, const int64_t size, int64_t i)
{
    const TCmdTable& table = kCmdTables[dmAll];
    // While two bytes are left the count byte can be read whether the
    // command has one or not, so the walk takes no branch on the command.
    while (size - i >= 2) {
        const TCmd& e = table[data[i]];
        if (e.End)
            return true;
        i += e.Len0 + (data[i + 1] & e.LenMask);
    }
    // One byte left: the row is sound only when it is the end of the row.
    return i == size - 1 && table[data[i]].End;
}

struct TRowContext
{
    const TCmdTable* Table;
    const uint8_t* End; // the end of the frame's command block
    int64_t Width;
    int16_t Bg;
    int32_t Adds[5]; // by kAdd..., 32 bits wide to spare the processor partial-register adds
};

// What a careful step leaves: where the row goes on, and how it went.
struct TCareful
{
    const uint8_t* P;
    int64_t X;
    uint8_t Status; // kMore, kRowDone or kDamaged
    uint8_t Outline;
};
enum : uint8_t
{
    kMore,
    kRowDone,
    kDamaged
};

// Decodes one command with every read checked and the run cut to the row;
// at the end of the row fills the rest of it with the background. Takes and
// returns values so that the callers' cursors can stay in registers.
TCareful CarefulStep(const TRowContext& c, const uint8_t* const p, const int64_t x, int16_t* const d)
{
    const uint8_t* const end = c.End;
    if (p >= end)
        return {p, x, kDamaged, 0};
    const TCmd& e = (*c.Table)[*p];
    if (e.End) {
        const int64_t tail = std::clamp<int64_t>(x, 0, c.Width);
        Fill16(d + tail, c.Width - tail, c.Bg);
        return {p, x, kRowDone, 0};
    }
    int64_t n = e.N0;
    int64_t bytes = e.Len0;
    if (e.NMask) {
        if (end - p < 2)
            return {p, x, kDamaged, 0};
        n += p[1];
        bytes += p[1] & e.LenMask;
    }
    if (end - p < bytes)
        return {p, x, kDamaged, 0};
    const int64_t lo = x < 0 ? 0 : x;
    const int64_t hi = x + n > c.Width ? c.Width : x + n;
    if (lo < hi) {
        const int16_t add = int16_t(c.Adds[e.AddSel]);
        if (e.Copy)
            Widen16(d + lo, p + e.Hdr + (lo - x), hi - lo, add);
        else
            Fill16(d + lo, hi - lo, int16_t(add + (e.VMask ? p[e.Hdr] : 0)));
    }
    return {p + bytes, x + n, kMore, uint8_t(e.Outline && n != 0)};
}

// Where row r's commands start inside the block, or -1 when that lies
// outside the command data. A row may not start inside the row offset table:
// saving rewrites the table, which would change such a row's commands.
int64_t RowStart(const uint8_t* const data, const int64_t size, uint32_t cmdTableOffset, int height, int row)
{
    const int64_t pos = int64_t(GetLE32(data + size_t(row) * 4)) - int64_t(cmdTableOffset);
    return pos >= int64_t(height) * 4 && pos < size ? pos : -1;
}

int64_t RowStart(const TCharArray& data, uint32_t cmdTableOffset, int height, int row)
{
    return RowStart(data.data(), int64_t(data.size()), cmdTableOffset, height, row);
}

// What walking a row needs of each command byte, packed in 32 bits so the
// table takes little of the cache: the bytes the command takes apart from
// its count byte (up to 3842, for copies with a count byte), and above them
// 0xFF when the count byte adds to them. 0 marks the end of a row (every
// other command takes at least a byte).
using TScanTable = std::array<uint32_t, 256>;

constexpr TScanTable MakeScanTable()
{
    TScanTable t{};
    for (unsigned b = 0; b < 256; ++b) {
        const TCmd& e = kCmdTables[dmAll][b];
        t[b] = e.End ? 0 : uint32_t(e.Len0) | uint32_t(e.LenMask) << 16;
    }
    return t;
}

constexpr TScanTable kScanTable = MakeScanTable();

// Walks the rows that drawing reads, four at a time: each command depends
// on the one before it, so four independent rows keep the processor busy
// while each waits for its bytes. A lane whose row ends takes the next row.
// True when every row starts inside the command data and reaches its
// end-of-row command inside it; which row is at fault is left to the caller.
// Each row walked takes its length from `budget`; the walk gives up (false,
// budget below 0) once rows that share command data add up to more than it.
bool RowsSound(const TfFrameInfo& fi, const TfRowEdgeArray& edges, const TCharArray& data, int64_t& budget)
{
    constexpr int64_t kNoRow = -2;
    const uint8_t* const base = data.data();
    const int64_t size = int64_t(data.size());
    // Below this a command's count byte can be read without a check.
    const int64_t last = size - 1;
    int next = 0;
    // The start of the next row with commands, -1 when it lies outside the
    // data, kNoRow when no row is left.
    const auto take = [&]() -> int64_t {
        while (next < fi.Height) {
            const int r = next++;
            if (edges[size_t(r)].Left != kEmptyRowEdge)
                return RowStart(data, fi.cmd_Table_Offset, fi.Height, r);
        }
        return kNoRow;
    };
    // One command of a lane; false, without moving, at the end of the row
    // or near the end of the data.
    const auto step = [&](int64_t& i) {
        if (i >= last)
            return false;
        const unsigned t = kScanTable[base[i]];
        if (t == 0)
            return false;
        i += (t & 0xFFFF) + (base[i + 1] & (t >> 16));
        return true;
    };
    // A lane stopped: checks the end of its row and gives it the next row.
    // 0 when it goes on, 1 for damage, 2 when no row is left (the lane is
    // then marked done).
    constexpr int64_t kDone = -3;
    const auto refill = [&](int64_t& i, int64_t& start) {
        if (!ScanRow(base, size, i))
            return 1;
        budget -= i - start + 1;
        if (budget < 0)
            return 1;
        i = take();
        start = i;
        if (i == -1)
            return 1;
        if (i == kNoRow) {
            i = kDone;
            return 2;
        }
        return 0;
    };
    const auto rest = [&](int64_t i) { return i == kDone || ScanRow(base, size, i); };
    int64_t lanes[4];
    int live = 0;
    for (; live < 4; ++live) {
        lanes[live] = take();
        if (lanes[live] == -1)
            return false;
        if (lanes[live] == kNoRow)
            break;
    }
    if (live < 4) {
        for (int m = 0; m < live; ++m)
            if (!ScanRow(base, size, lanes[m]))
                return false;
        return true;
    }
    // The lanes as plain locals, so that they stay in registers.
    int64_t a = lanes[0], b = lanes[1], c = lanes[2], d = lanes[3];
    int64_t sa = a, sb = b, sc = c, sd = d;
    for (;;) {
        const bool ma = step(a), mb = step(b), mc = step(c), md = step(d);
        if (ma & mb & mc & md)
            continue;
        int st = ma ? 0 : refill(a, sa);
        if (st == 0 && !mb)
            st = refill(b, sb);
        if (st == 0 && !mc)
            st = refill(c, sc);
        if (st == 0 && !md)
            st = refill(d, sd);
        if (st == 1)
            return false;
        if (st == 2)
            return rest(a) && rest(b) && rest(c) && rest(d);
    }
}

// Where the rows that drawing reads go wrong: the first such row, and how.
struct TRowFault
{
    int Row = -1; // -1 when every row is sound
    bool StartsOutside = false;
};

// Walks every row that drawing reads, in order, over the whole block at
// most once: a position already shown to lead to the end of a row is not
// walked again, so rows that share one list, or start at staggered points
// of it, cost the list's bytes once. Each command has one successor further
// on, so two walks that meet go on together to the same end. Sets
// `outline` when a walked command draws outline pixels.
TRowFault WalkRowsOnce(const TfFrameInfo& fi, const TfRowEdgeArray& edges, const TCharArray& data, bool& outline)
{
    const TCmdTable& table = kCmdTables[dmAll];
    const uint8_t* const base = data.data();
    const int64_t size = int64_t(data.size());
    std::vector<uint8_t> walked(size_t(size), 0);
    for (int r = 0; r < fi.Height; ++r) {
        if (edges[size_t(r)].Left == kEmptyRowEdge)
            continue;
        int64_t i = RowStart(data, fi.cmd_Table_Offset, fi.Height, r);
        if (i < 0)
            return {r, true};
        // Rows before this one were sound, so marks met here lead to an
        // end; a row found damaged stops the walk, marks and all.
        while (!walked[size_t(i)]) {
            walked[size_t(i)] = 1;
            const TCmd& e = table[base[i]];
            if (e.End)
                break;
            if (size - i < 2)
                return {r, false};
            const unsigned b1 = base[i + 1];
            if (e.Outline && e.N0 + (b1 & e.NMask) != 0)
                outline = true;
            i += e.Len0 + (b1 & e.LenMask);
            if (i >= size)
                return {r, false};
        }
    }
    return {};
}

// What the row check found out about a frame whose rows are sound.
struct TRowsFound
{
    bool Shared = false;
    bool Outline = false;
};

// Tells whether drawing can read the frame's rows, in time linear in the
// size of its block whatever the layout. Rows whose walks add up to no
// more than the block (every sound file the encoder writes) are walked
// four at a time; past that, or on damage, each position is walked once.
TRowsFound FindRowFault(const TfFrameInfo& fi, const TfRowEdgeArray& edges, const TCharArray& data, TRowFault& fault)
{
    fault = {};
    if (fi.Width < 1 || fi.Height < 1)
        return {};
    int64_t budget = int64_t(data.size());
    if (RowsSound(fi, edges, data, budget))
        return {};
    TRowsFound found;
    fault = WalkRowsOnce(fi, edges, data, found.Outline);
    found.Shared = true;
    return found;
}

// Rejects what the decoder cannot draw, so that drawing a loaded frame never
// fails on its data. Only rows that drawing reads are looked at: rows marked
// empty, and all rows of a frame without width, are kept as they are.
TRowsFound CheckFrameRows(const TfFrameInfo& fi, const TfRowEdgeArray& edges, const TCharArray& data, int index)
{
    TRowFault fault;
    const TRowsFound found = FindRowFault(fi, edges, data, fault);
    if (fault.Row >= 0 && fault.StartsOutside)
        RaiseDamaged(QStringLiteral("%1, row %2: the row starts outside the frame's command data.")
                         .arg(FramePrefix(index))
                         .arg(fault.Row));
    if (fault.Row >= 0)
        RaiseDamaged(QStringLiteral("%1, row %2: the row's commands run past the end of the frame's command data.")
                         .arg(FramePrefix(index))
                         .arg(fault.Row));
    return found;
}

// --- Drawing rows that share command data -------------------------------
//
// Rows that share commands would cost their shared part once per row if
// decoded one command at a time: each row would pass again over commands
// that write nothing (counts of 0), that lie left of the frame (rows that
// start left of it) or past its right edge. Here the block is first read
// once, backwards, into a tree of the commands that write: each points at
// the next command of its row that writes, past those with a count of 0,
// and knows how many columns lie between it and its row's end. A row then
// jumps over the part left of the frame in a few steps (skew-binary jump
// pointers), decodes only commands that write, and stops at the frame's
// right edge; each row costs its pixels plus a few steps.

constexpr uint32_t kNoNode = UINT32_MAX;

struct TCmdTree
{
    std::vector<uint32_t> Node;   // the first writing command or end of row from a position; kNoNode when none
    std::vector<uint32_t> Parent; // the next node of the row; an end of row is its own
    std::vector<uint32_t> Jump;   // a node further on, for the jumps over the part left of the frame
    std::vector<uint32_t> Depth;  // nodes from here to the row's end
    std::vector<int64_t> Columns; // columns from here to the row's end
};

TCmdTree BuildCmdTree(const uint8_t* const data, const int64_t size)
{
    const TCmdTable& table = kCmdTables[dmAll];
    TCmdTree t;
    const size_t n = size_t(size);
    t.Node.assign(n, kNoNode);
    t.Parent.resize(n);
    t.Jump.resize(n);
    t.Depth.resize(n);
    t.Columns.resize(n);
    for (int64_t q = size - 1; q >= 0; --q) {
        const size_t i = size_t(q);
        const TCmd& e = table[data[q]];
        if (e.End) {
            t.Node[i] = uint32_t(q);
            t.Parent[i] = t.Jump[i] = uint32_t(q);
            t.Depth[i] = 0;
            t.Columns[i] = 0;
            continue;
        }
        if (size - q < 2)
            continue;
        const unsigned b1 = data[q + 1];
        const int64_t next = q + e.Len0 + (b1 & e.LenMask);
        if (next >= size || t.Node[size_t(next)] == kNoNode)
            continue;
        const uint32_t p = t.Node[size_t(next)];
        const int64_t count = e.N0 + (b1 & e.NMask);
        if (count == 0) {
            t.Node[i] = p;
            continue;
        }
        t.Node[i] = uint32_t(q);
        t.Parent[i] = p;
        t.Depth[i] = t.Depth[p] + 1;
        t.Columns[i] = t.Columns[p] + count;
        const uint32_t j = t.Jump[p];
        t.Jump[i] = t.Depth[p] - t.Depth[j] == t.Depth[j] - t.Depth[t.Jump[j]] ? t.Jump[j] : p;
    }
    return t;
}

// Decodes the rows of a frame whose rows were found sound and sharing
// data, with the same values as decoding them command by command.
void DrawSharedRows(const TRowContext& c, const TCharArray& cmds, const TfRowEdge* const edges, const uint32_t cmdOffset,
                    const int height, int16_t* const out)
{
    const uint8_t* const data = cmds.data();
    const TCmdTree t = BuildCmdTree(data, int64_t(cmds.size()));
    const TCmd* const table = c.Table->data();
    const int64_t width = c.Width;
    for (int r = 0; r < height; ++r) {
        int16_t* const row = out + int64_t(r) * width;
        const int16_t left = edges[r].Left;
        const int64_t pos = left == kEmptyRowEdge ? -1 : RowStart(cmds, cmdOffset, height, r);
        if (pos < 0 || t.Node[size_t(pos)] == kNoNode) {
            Fill16(row, width, c.Bg);
            continue;
        }
        Fill16(row, std::clamp<int64_t>(left, 0, width), c.Bg);
        uint32_t q = t.Node[size_t(pos)];
        int64_t x = left;
        if (x < 0) {
            // The commands that end at or left of column 0 write nothing:
            // go to the last node with at least `keep` columns to the end.
            const int64_t start = t.Columns[q];
            const int64_t keep = start + x;
            while (t.Parent[q] != q) {
                if (t.Columns[t.Jump[q]] >= keep)
                    q = t.Jump[q];
                else if (t.Columns[t.Parent[q]] >= keep)
                    q = t.Parent[q];
                else
                    break;
            }
            x += start - t.Columns[q];
        }
        // Every node but an end of row has its count byte and its payload
        // inside the block (the tree was built so).
        while (x < width && t.Parent[q] != q) {
            const uint8_t* const p = data + q;
            const TCmd& e = table[p[0]];
            const int64_t n = e.N0 + (p[1] & e.NMask);
            const int64_t lo = x < 0 ? 0 : x;
            const int64_t hi = x + n > width ? width : x + n;
            if (lo < hi) {
                const int16_t add = int16_t(c.Adds[e.AddSel]);
                if (e.Copy)
                    Widen16(row + lo, p + e.Hdr + (lo - x), hi - lo, add);
                else
                    Fill16(row + lo, hi - lo, int16_t(add + (e.VMask ? p[e.Hdr] : 0)));
            }
            x += n;
            q = t.Parent[q];
        }
        const int64_t tail = std::clamp<int64_t>(x, 0, width);
        Fill16(row + tail, width - tail, c.Bg);
    }
}

// --- Decoding into the frame ---------------------------------------------
//
// Rows are decoded straight into the frame. The frame's rows are split into
// two lanes, the top and the bottom half, decoded a command of each in turn:
// each command depends on the one before it, so two independent rows keep
// the processor busy while one of them waits. Within a lane rows go top to
// bottom, so a fast store may run up to a vector past a run's end, even past
// the row's end, as long as it stays below the lane's limit (the lane's last
// value): whatever it hits is written again later, by a later command of the
// row, the row's end or a later row of the same lane.

constexpr int64_t kVector = 16; // values one fast store writes (two SSE stores)
// Blocks up to this size are decoded from a copy with kBlockPadding bytes of
// room after it.
constexpr int64_t kPaddedBlock = 4096;
constexpr int64_t kBlockPadding = 64;
// Frames of fewer pixels are decoded in one lane.
constexpr int64_t kOneLanePixels = 4096;
// A RowMax that no run fits under, so that every step is careful.
constexpr int64_t kNoFastStep = INT64_MIN / 2;

struct TLane
{
    const uint8_t* P;
    int64_t X;
    int16_t* Row;
    // Fast steps keep x + n at or below this: the width while a vector of
    // the lane's room is left past the row, less near the lane's limit.
    int64_t RowMax;
    int R;
    int REnd;              // one past the lane's last row
    const int16_t* Limit;  // one past the lane's last value
};

// The part of a lane that every command moves, held apart from the lane so
// that it can live in registers.
struct THot
{
    const uint8_t* P;
    int64_t X;
    int16_t* Row;
    int64_t RowMax;
};

// What decoding a frame shares between its lanes.
struct TFrameDecode
{
    TRowContext C;
    const TCharArray* Cmds; // the frame's block, for naming a damaged row
    const uint8_t* Data;    // the block decoded from: the frame's own or a padded copy
    int64_t Size;
    const TfRowEdge* Edges;
    uint32_t CmdOffset;
    int Height;
    int16_t* Out;
};

inline int64_t RowMaxFor(const TLane& l, int64_t width)
{
    return l.X < 0 ? kNoFastStep : std::min<int64_t>(width, (l.Limit - l.Row) - kVector);
}

// The first row whose commands start outside the block or run past its end,
// so that a damaged frame names the same row whatever order lanes met it.
[[noreturn]] void RaiseDrawDamaged(const TFrameDecode& d)
{
    TfFrameInfo fi{};
    fi.cmd_Table_Offset = d.CmdOffset;
    fi.Width = int32_t(d.C.Width);
    fi.Height = d.Height;
    const TfRowEdgeArray edges(d.Edges, d.Edges + d.Height);
    bool outline = false;
    const TRowFault fault = WalkRowsOnce(fi, edges, *d.Cmds, outline);
    RaiseError(QStringLiteral("Error In TSlpFrame.Draw: row %1 of the frame's data is damaged").arg(std::max(0, fault.Row)));
}

// Moves the lane to row r, or to the first row after it that has commands,
// filling rows marked empty on the way; false when the lane has no row left.
bool StartRow(const TFrameDecode& d, TLane& l, int r)
{
    const int64_t width = d.C.Width;
    for (; r < l.REnd; ++r) {
        int16_t* const row = d.Out + int64_t(r) * width;
        const int16_t left = d.Edges[r].Left;
        if (left == kEmptyRowEdge) {
            Fill16(row, width, d.C.Bg);
            continue;
        }
        const int64_t pos = RowStart(d.Data, d.Size, d.CmdOffset, d.Height, r);
        if (pos < 0)
            RaiseDrawDamaged(d);
        Fill16(row, std::clamp<int64_t>(left, 0, width), d.C.Bg);
        l.P = d.Data + pos;
        l.X = left;
        l.Row = row;
        l.R = r;
        l.RowMax = RowMaxFor(l, width);
        return true;
    }
    return false;
}

struct TSlow
{
    bool Live;
    unsigned Outline;
};

// One careful step, and at the end of a row the start of the next. Out of
// line, on a lane in memory: the hot loop keeps its own copy of where the
// lanes stand in registers and writes it back only around this call.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
TSlow SlowStep(const TFrameDecode& d, TLane& l)
{
    const TCareful st = CarefulStep(d.C, l.P, l.X, l.Row);
    if (st.Status == kDamaged)
        RaiseDrawDamaged(d);
    if (st.Status == kMore) {
        l.P = st.P;
        l.X = st.X;
        l.RowMax = RowMaxFor(l, d.C.Width);
        return {true, st.Outline};
    }
    return {StartRow(d, l, l.R + 1), 0};
}

#if defined(__GNUC__)
#define ZP_ALWAYS_INLINE inline __attribute__((always_inline))
#define ZP_ALWAYS_INLINE_LAMBDA __attribute__((always_inline))
#else
#define ZP_ALWAYS_INLINE inline
#define ZP_ALWAYS_INLINE_LAMBDA
#endif

#if defined(__SSE2__)
alignas(16) constexpr uint8_t kCopyMasks[2][16] = {{}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// 16 values: bytes (masked by keep) widened plus add.
ZP_ALWAYS_INLINE void Put16(int16_t* d, const uint8_t* s, __m128i keep, __m128i add)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), keep);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_add_epi16(_mm_unpacklo_epi8(v, zero), add));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_add_epi16(_mm_unpackhi_epi8(v, zero), add));
}

ZP_ALWAYS_INLINE void Set16(int16_t* d, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), v);
}
#endif

// Decodes one command with no check on the command's kind: far enough from
// the block's end that the count and value bytes and a vector of payload
// past the run can be read, and the run plus a vector inside the lane's
// room (RowMax also sends the end of the row, whose count is out of reach,
// and rows that start left of the frame to the careful step). Copies read
// their payload, other runs a vector of zeros; the value added makes the
// rest, so no branch depends on the kind of command.
ZP_ALWAYS_INLINE bool FastStep(const TCmd* const table, const uint8_t* const end, const uint8_t* const fastEnd,
                               const int32_t* const adds, THot& h, unsigned& outline)
{
#if defined(__SSE2__)
    const uint8_t* const p = h.P;
    if (p >= fastEnd)
        return false;
    const TCmd& e = table[p[0]];
    const unsigned b1 = p[1];
    const int64_t n = e.N0 + (b1 & e.NMask);
    const int64_t bytes = e.Len0 + (b1 & e.LenMask);
    const int64_t x = h.X;
    if ((x + n > h.RowMax) | (end - p < bytes + kVector))
        return false;
    // Every command reads the vector after its header, masked to zeros when
    // the command is no copy: a select by a branch would be mispredicted on
    // every change of kind.
    const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(kCopyMasks[e.Copy]));
    const __m128i add = _mm_set1_epi16(int16_t(adds[e.AddSel] + int32_t(p[e.Hdr] & e.VMask)));
    const uint8_t* s = p + e.Hdr;
    int16_t* const d = h.Row + x;
    // Runs of up to a vector, nearly all of them, take one store.
    Put16(d, s, keep, add);
    if (n > kVector) {
        // Only copies step through their payload; the rest stay on their header.
        const int64_t step = int64_t(e.Copy) * kVector;
        for (int64_t i = kVector; i < n; i += kVector) {
            s += step;
            Put16(d + i, s, keep, add);
        }
    }
    outline |= unsigned(n) & (0u - e.Outline);
    h.P = p + bytes;
    h.X = x + n;
    return true;
#else
    (void)table, (void)end, (void)fastEnd, (void)adds, (void)h, (void)outline;
    return false;
#endif
}

// The end of a row and the start of the next in the common case: the row
// ends inside the frame, the next row has commands and starts inside the
// frame, and both have a vector of room past them, so the fills may
// overrun. Changes nothing when it returns false.
ZP_ALWAYS_INLINE bool FastRowEnd(const TFrameDecode& d, THot& h, TLane& l)
{
#if defined(__SSE2__)
    const uint8_t* const p = h.P;
    const int64_t width = d.C.Width;
    const int64_t x = h.X;
    const int r = l.R + 1;
    if (p >= d.C.End || !(*d.C.Table)[*p].End || h.RowMax != width || x < 0 || x > width || r >= l.REnd)
        return false;
    const int16_t left = d.Edges[r].Left;
    int16_t* const next = h.Row + width;
    if (left < 0 || left > width || l.Limit - next < width + kVector)
        return false;
    const int64_t pos = RowStart(d.Data, d.Size, d.CmdOffset, d.Height, r);
    if (pos < 0)
        return false;
    const __m128i bg = _mm_set1_epi16(d.C.Bg);
    for (int64_t i = x; i < width; i += kVector)
        Set16(h.Row + i, bg);
    for (int64_t i = 0; i < left; i += kVector)
        Set16(next + i, bg);
    h.P = d.Data + pos;
    h.X = left;
    h.Row = next;
    l.R = r;
    return true;
#else
    (void)d, (void)h, (void)l;
    return false;
#endif
}

} // namespace

void FillInt16(int16_t* d, size_t n, int16_t v) { Fill16(d, int64_t(n), v); }

// --- TSlpFrame ----------------------------------------------------------

TfRowEdge TSlpFrame::GetRowEdge(int index) const
{
    if (index < 0 || size_t(index) >= FRowEdgeList.size())
        RaiseError(SRangeError);
    return FRowEdgeList[size_t(index)];
}

void TSlpFrame::ReSetHotspot(int x, int y)
{
    FFrameInfo.HotspotX = x;
    FFrameInfo.HotspotY = y;
}

TListColorArray TSlpFrame::Draw(int player, int rimColor, int bgColor, TDrawMode mode)
{
    if (player < 0 || player > 7)
        RaiseError("Error In TSlpFrame.Draw: Param of Player");
    const int width = FFrameInfo.Width;
    const int height = FFrameInfo.Height;
    // Loaded frames were refused at load when too wide; this also bounds
    // frames made in memory.
    if (width > kMaxFrameWidth)
        RaiseError(QStringLiteral("Frame is %1 pixels wide; frames wider than %2 pixels cannot be drawn.")
                       .arg(width)
                       .arg(kMaxFrameWidth));
    const int16_t bg = int16_t(bgColor);
    if (width < 1 || height < 1)
        return TListColorArray(height, width, bg);
    // Loaded frames passed these checks at load; frames made in memory are
    // held to them here, so a faulty one gives an error, never a stray read.
    if (FRowEdgeList.size() < size_t(height) || FCmdDatas.size() < size_t(height) * 4)
        RaiseError("Error In TSlpFrame.Draw: the frame's data is damaged");

    // Frames made in memory are checked once, at their first drawing.
    if (!FRowsChecked) {
        TRowFault fault;
        const TRowsFound found = FindRowFault(FFrameInfo, FRowEdgeList, FCmdDatas, fault);
        if (fault.Row >= 0)
            RaiseError(QStringLiteral("Error In TSlpFrame.Draw: row %1 of the frame's data is damaged").arg(fault.Row));
        FRowsChecked = true;
        FRowsShared = found.Shared;
        FRowsOutline = found.Outline;
    }

    TListColorArray result(height, width);
    const uint8_t* data = FCmdDatas.data();
    const int64_t size = int64_t(FCmdDatas.size());
    if (FRowsShared) {
        const TRowContext c{&kCmdTables[mode == dmOnlyPrimary ? 0 : mode == dmOnlyRim ? 1 : 2],
                            data + size,
                            width,
                            bg,
                            {0, int16_t((player + 1) * 16), bg, int16_t(kShadowIndex), int16_t(rimColor)}};
        DrawSharedRows(c, FCmdDatas, FRowEdgeList.data(), FFrameInfo.cmd_Table_Offset, height, result[0]);
        if (FRowsOutline)
            FHaveMask = true;
        return result;
    }
    // The fast steps read a few vectors past a command. A small block is
    // decoded from a copy with room after it, so that its last commands
    // take the fast steps too; in a large one they are few.
    alignas(16) uint8_t padded[kPaddedBlock + kBlockPadding];
    int64_t readable = size;
    if (size <= kPaddedBlock) {
        std::memcpy(padded, data, size_t(size));
        std::memset(padded + size, 0, kBlockPadding);
        data = padded;
        readable = size + kBlockPadding;
    }
    const TFrameDecode d{{&kCmdTables[mode == dmOnlyPrimary ? 0 : mode == dmOnlyRim ? 1 : 2],
                          data + size,
                          width,
                          bg,
                          {0, int16_t((player + 1) * 16), bg, int16_t(kShadowIndex), int16_t(rimColor)}},
                         &FCmdDatas,
                         data,
                         size,
                         FRowEdgeList.data(),
                         FFrameInfo.cmd_Table_Offset,
                         height,
                         result[0]};
    // The hot loop's constants as plain locals: the vector stores may alias
    // anything, and would make it reload them from d after every store.
    const TCmd* const table = d.C.Table->data();
    // Rows are sound (checked above), so the fast steps' reads only need
    // to stay inside what may be read.
    const uint8_t* const end = data + readable;
    // Fast steps read up to three bytes of a command without a check.
    const uint8_t* const fastEnd = data + std::max<int64_t>(0, readable - 2 * kVector);
    const int32_t adds[5] = {d.C.Adds[0], d.C.Adds[1], d.C.Adds[2], d.C.Adds[3], d.C.Adds[4]};

    // Small frames go in one lane, which may run into the result's spare
    // values at its end; larger ones in two.
    const int half = int64_t(width) * height < kOneLanePixels ? height : (height + 1) / 2;
    int16_t* const out = result[0];
    TLane a{nullptr, 0, nullptr, kNoFastStep, -1, half,
            out + int64_t(half) * width + (half == height ? TListColorArray::kSpare : 0)};
    TLane b{nullptr, 0, nullptr, kNoFastStep, -1, height, out + int64_t(height) * width + TListColorArray::kSpare};
    unsigned outline = 0;
    const auto advance = [&](THot& h, TLane& l) ZP_ALWAYS_INLINE_LAMBDA {
        if (FastStep(table, end, fastEnd, adds, h, outline) || FastRowEnd(d, h, l))
            return true;
        l.P = h.P, l.X = h.X, l.Row = h.Row, l.RowMax = h.RowMax;
        const TSlow s = SlowStep(d, l);
        h = {l.P, l.X, l.Row, l.RowMax};
        outline |= s.Outline;
        return s.Live;
    };
    bool liveA = StartRow(d, a, 0);
    bool liveB = StartRow(d, b, half);
    THot ha{a.P, a.X, a.Row, a.RowMax};
    THot hb{b.P, b.X, b.Row, b.RowMax};
    while (liveA && liveB) {
        liveA = advance(ha, a);
        liveB = advance(hb, b);
    }
    while (liveA)
        liveA = advance(ha, a);
    while (liveB)
        liveB = advance(hb, b);
    if (outline)
        FHaveMask = true;
    return result;
}


// --- TSlpFile -----------------------------------------------------------

TSlpFile::TSlpFile() : FPalette(DefaultPalette) {}

TSlpFile::~TSlpFile() { Clear(); }

void TSlpFile::Clear() { FList.clear(); }

void TSlpFile::LoadFromFile(const QString& f)
{
    QFile file(f);
    if (!file.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("Cannot open file \"%1\". %2")
                       .arg(QDir::toNativeSeparators(QFileInfo(f).absoluteFilePath()), file.errorString()));
    LoadFromStream(file);
}

void TSlpFile::LoadFromStream(QIODevice& s)
{
    Clear();
    // The whole stream is read at once and parsed in memory, where every
    // offset is checked against the data; a buffer is parsed in place.
    QByteArray owned;
    const QByteArray* bytes = nullptr;
    if (auto* buffer = qobject_cast<QBuffer*>(&s); buffer && buffer->isReadable()) {
        bytes = &buffer->buffer();
    } else {
        if (!s.isSequential())
            Seek(s, 0);
        // What is no sprite is refused on its header, before a file of
        // any size is read whole.
        const QByteArray head = s.peek(kHeaderSize);
        if (head.size() == kHeaderSize)
            ReadHeader(reinterpret_cast<const uint8_t*>(head.constData()));
        owned = s.readAll();
        if (!s.isSequential() && owned.size() != s.size())
            RaiseError(SStreamReadError);
        bytes = &owned;
    }
    LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes->constData()), bytes->size());
}

std::optional<std::vector<TfFrameInfo>> TSlpFile::PeekFrameInfos(QIODevice& s)
{
    if (s.isSequential())
        return std::nullopt;
    const qint64 keep = s.pos();
    const int64_t size = s.size();
    Seek(s, 0);
    const QByteArray head = s.read(kHeaderSize);
    if (head.size() != kHeaderSize) {
        Seek(s, keep);
        RaiseDamaged(QString::fromLatin1(SStreamReadError));
    }
    TSlpFile probe;
    probe.ReadHeader(reinterpret_cast<const uint8_t*>(head.constData()));
    std::vector<TfFrameInfo> infos;
    const int64_t count = probe.FHD.NumFrames;
    if (count > 0) {
        if (kHeaderSize + kFrameInfoSize * count > size) {
            Seek(s, keep);
            RaiseDamaged(QStringLiteral("The frame table of %1 frames runs past the end of the data.").arg(count));
        }
        const QByteArray table = s.read(kFrameInfoSize * count);
        Seek(s, keep);
        if (table.size() != kFrameInfoSize * count)
            RaiseDamaged(QString::fromLatin1(SStreamReadError));
        infos.reserve(size_t(count));
        for (int64_t i = 0; i < count; ++i)
            infos.push_back(ParseFrameInfo(reinterpret_cast<const uint8_t*>(table.constData()) + i * kFrameInfoSize));
    } else {
        Seek(s, keep);
    }
    return infos;
}

void TSlpFile::ReadHeader(const uint8_t* const data)
{
    std::memcpy(FHD.Version, data, 4);
    FHD.NumFrames = int32_t(GetLE32(data + 4));
    std::memcpy(FHD.Comment, data + 8, 24);
    FFileVersion = DetectFlavour(FHD.Comment);
    if (std::memcmp(FHD.Version, kVersion, 4) != 0 || FFileVersion == fvUnknow)
        RaiseError(FormatErrorText());
}

void TSlpFile::LoadFromBytes(const uint8_t* const data, const int64_t size)
{
    // Too short to hold a header is damage like any other.
    if (size < kHeaderSize)
        RaiseDamaged(QString::fromLatin1(SStreamReadError));
    ReadHeader(data);
    if (FHD.NumFrames < 1)
        return;

    const int64_t count = FHD.NumFrames;
    if (kHeaderSize + kFrameInfoSize * count > size)
        RaiseDamaged(QStringLiteral("The frame table of %1 frames runs past the end of the data.").arg(count));
    const auto info = [&](int64_t i) { return ParseFrameInfo(data + kHeaderSize + i * kFrameInfoSize); };

    FList.reserve(size_t(count));
    // Blocks of sound files lie one after another, or overlap at most by a
    // frame's tables. Blocks that span the same data over and over would
    // each fit, but together need memory growing with the square of the
    // file's size.
    int64_t blockBytes = 0;
    for (int64_t i = 0; i < count; ++i) {
        const TfFrameInfo fi = info(i);
        const int index = int(i);
        if (fi.Height < 0)
            RaiseDamaged(QStringLiteral("%1 has a negative height (%2).").arg(FramePrefix(index)).arg(fi.Height));
        if (fi.Width > kMaxFrameWidth)
            RaiseDamaged(QStringLiteral("%1 is %2 pixels wide; frames wider than %3 pixels cannot be drawn.")
                             .arg(FramePrefix(index))
                             .arg(fi.Width)
                             .arg(kMaxFrameWidth));
        // The command block runs up to the next frame's row-edge table, or
        // for the last frame to the end of the data, so that whatever lies
        // between is kept and written back.
        const int64_t start = fi.cmd_Table_Offset;
        const int64_t stop = i + 1 < count ? int64_t(info(i + 1).OutLine_Table_Offset) : size;
        if (start > size || stop > size)
            RaiseDamaged(QStringLiteral("%1: its command data lies outside the data.").arg(FramePrefix(index)));
        if (stop < start)
            RaiseDamaged(QStringLiteral("%1: its command data ends before it starts.").arg(FramePrefix(index)));
        const int64_t edgeBytes = int64_t(fi.Height) * 4;
        if (int64_t(fi.OutLine_Table_Offset) + edgeBytes > size)
            RaiseDamaged(QStringLiteral("%1: its row-edge table runs past the end of the data.").arg(FramePrefix(index)));
        if (stop - start < edgeBytes)
            RaiseDamaged(QStringLiteral("%1: its row offset table does not fit in its command data.").arg(FramePrefix(index)));
        blockBytes += stop - start;
        if (blockBytes > 2 * size)
            RaiseDamaged(QStringLiteral("%1: the frames' command data would take more than twice the size of the data.")
                             .arg(FramePrefix(index)));

        auto frame = std::make_unique<TSlpFrame>();
        frame->FFrameInfo = fi;
        frame->FCmdDatas.assign(data + start, data + stop);
        frame->FRowEdgeList.resize(size_t(fi.Height));
        const uint8_t* e = data + fi.OutLine_Table_Offset;
        for (size_t r = 0; r < frame->FRowEdgeList.size(); ++r)
            frame->FRowEdgeList[r] = {int16_t(GetLE16(e + r * 4)), int16_t(GetLE16(e + r * 4 + 2))};

        const TRowsFound found = CheckFrameRows(fi, frame->FRowEdgeList, frame->FCmdDatas, index);
        frame->FRowsChecked = true;
        frame->FRowsShared = found.Shared;
        frame->FRowsOutline = found.Outline;
        frame->FHaveMask = fi.properties == 24;
        FList.push_back(std::move(frame));
    }
}

void TSlpFile::SaveToFile(const QString& f)
{
    SaveFileWith(f, [this](QIODevice& file) { SaveToStream(file); });
}

void TSlpFile::UpdateOffsets()
{
    if (FList.empty())
        return;
    // Check everything before changing anything, so that a refused save
    // leaves the frames as they were.
    int64_t position = kHeaderSize + kFrameInfoSize * int64_t(FList.size());
    for (size_t i = 0; i < FList.size(); ++i) {
        const TSlpFrame& fr = *FList[i];
        const int64_t height = fr.FFrameInfo.Height;
        if (height < 0 || fr.FRowEdgeList.size() < size_t(height) || fr.FCmdDatas.size() < size_t(height) * 4)
            RaiseError(QStringLiteral("%1 cannot be saved: its data is inconsistent.").arg(FramePrefix(int(i))));
        position += height * 4 + int64_t(fr.FCmdDatas.size());
        if (position > kMaxFileSize)
            RaiseError("The sprite cannot be saved: it would be larger than 4 GB.");
    }
    position = kHeaderSize + kFrameInfoSize * int64_t(FList.size());
    for (auto& fr : FList) {
        TfFrameInfo& fi = fr->FFrameInfo;
        const uint32_t oldOffset = fi.cmd_Table_Offset;
        fi.OutLine_Table_Offset = uint32_t(position);
        fi.cmd_Table_Offset = uint32_t(position + int64_t(fi.Height) * 4);
        position = int64_t(fi.cmd_Table_Offset) + int64_t(fr->FCmdDatas.size());
        // Rows marked empty may hold any value; the 32-bit wrap keeps them
        // as they were relative to the block, like every other row.
        uint8_t* table = fr->FCmdDatas.data();
        for (int r = 0; r < fi.Height; ++r)
            PutLE32(table + size_t(r) * 4, GetLE32(table + size_t(r) * 4) - oldOffset + fi.cmd_Table_Offset);
    }
}

void TSlpFile::SaveToStream(QIODevice& s)
{
    UpdateOffsets();
    std::memcpy(FHD.Version, kVersion, 4);
    FHD.NumFrames = int32_t(FList.size());
    std::memcpy(FHD.Comment, FFileVersion == fvAoe1 ? kCommentAoe1 : kCommentAoe2, 24);

    // Gathered into chunks so that the device sees few large writes.
    constexpr size_t kChunk = 1 << 20;
    std::vector<uint8_t> out;
    out.reserve(kChunk);
    const auto put = [&](const uint8_t* p, size_t n) {
        if (out.size() + n > kChunk && !out.empty()) {
            WriteExact(s, out.data(), qint64(out.size()));
            out.clear();
        }
        if (n >= kChunk)
            WriteExact(s, p, qint64(n));
        else
            out.insert(out.end(), p, p + n);
    };

    uint8_t h[kHeaderSize];
    std::memcpy(h, FHD.Version, 4);
    PutLE32(h + 4, uint32_t(FHD.NumFrames));
    std::memcpy(h + 8, FHD.Comment, 24);
    put(h, sizeof h);
    for (const auto& fr : FList) {
        uint8_t rec[kFrameInfoSize];
        PutFrameInfo(rec, fr->FFrameInfo);
        put(rec, sizeof rec);
    }
    std::vector<uint8_t> edges;
    for (const auto& fr : FList) {
        const size_t height = size_t(fr->FFrameInfo.Height);
        edges.resize(height * 4);
        for (size_t r = 0; r < height; ++r) {
            PutLE16(edges.data() + r * 4, uint16_t(fr->FRowEdgeList[r].Left));
            PutLE16(edges.data() + r * 4 + 2, uint16_t(fr->FRowEdgeList[r].Right));
        }
        put(edges.data(), edges.size());
        put(fr->FCmdDatas.data(), fr->FCmdDatas.size());
    }
    WriteExact(s, out.data(), qint64(out.size()));
}

void TSlpFile::LoadPaletteFormFile(const QString& f) { LoadPaletteFromFile(FPalette, f); }

void TSlpFile::LoadPaletteFormSL(const QStringList& SL) { LoadPaletteFromLines(FPalette, SL); }

QList<QRgb> TSlpFile::CreatePaletteHandle() const { return PaletteToColorTable(FPalette); }

TListColorArray TSlpFile::Draw(int FrameIndex)
{
    CheckIndex(FrameIndex);
    return FList[size_t(FrameIndex)]->Draw(FPlayerNumber, FRimColor, FBgColor, FDrawMode);
}

void TSlpFile::FrameDelete(int Index)
{
    CheckIndex(Index);
    FList.erase(FList.begin() + Index);
}

void TSlpFile::FrameMove(int CurIndex, int NewIndex)
{
    if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count())
        RaiseError("FrameError: Index Error");
    const auto cur = FList.begin() + CurIndex;
    const auto dst = FList.begin() + NewIndex;
    if (CurIndex < NewIndex)
        std::rotate(cur, cur + 1, dst + 1);
    else
        std::rotate(dst, cur, cur + 1);
}

TSlpFrame* TSlpFile::GetItem(int index) const
{
    CheckIndex(index);
    return FList[size_t(index)].get();
}

void TSlpFile::SetBgColor(int v) { FBgColor = std::clamp(v, -1, 255); }

void TSlpFile::SetRimColor(int v) { FRimColor = std::clamp(v, 0, 255); }

void TSlpFile::SetPlayerNumber(int v) { FPlayerNumber = std::clamp(v, -1, 7); }

void TSlpFile::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        RaiseError(ListIndexError(index));
}
