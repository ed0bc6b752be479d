#include "formats/slp_decoder.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/slp_commands.h"
#include "formats/slp_row_check.h"

namespace slp_rows {

namespace {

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
constexpr int64_t kPaddedBlock = 16384;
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
    RaiseError(DrawDamagedText(std::max(0, fault.Row)));
}

// Where row r's commands start; nullptr for a row marked empty, which is
// then filled with the background.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline const uint8_t* RowCommands(const TFrameDecode& d, int r, int16_t* const row)
{
    if (d.Edges[r].Left == kEmptyRowEdge) {
        Fill16(row, d.C.Width, d.C.Bg);
        return nullptr;
    }
    const int64_t pos = RowStart(d.Data, d.Size, d.CmdOffset, d.Height, r);
    if (pos < 0)
        RaiseDrawDamaged(d);
    return d.Data + pos;
}

// Moves the lane to row r, or to the first row after it that has commands,
// filling rows marked empty on the way; false when the lane has no row left.
bool StartRow(const TFrameDecode& d, TLane& l, int r)
{
    const int64_t width = d.C.Width;
    for (; r < l.REnd; ++r) {
        int16_t* const row = d.Out + int64_t(r) * width;
        const uint8_t* const p = RowCommands(d, r, row);
        if (!p)
            continue;
        const int16_t left = d.Edges[r].Left;
        Fill16(row, std::clamp<int64_t>(left, 0, width), d.C.Bg);
        l.P = p;
        l.X = left;
        l.Row = row;
        l.R = r;
        l.RowMax = RowMaxFor(l, width);
        return true;
    }
    return false;
}

// One careful step, and at the end of a row the start of the next. Out of
// line, on a lane in memory: the hot loop keeps its own copy of where the
// lanes stand in registers and writes it back only around this call.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
bool SlowStep(const TFrameDecode& d, TLane& l)
{
    const TCareful st = CarefulStep(d.C, l.P, l.X, l.Row);
    if (st.Status == kDamaged)
        RaiseDrawDamaged(d);
    if (st.Status == kMore) {
        l.P = st.P;
        l.X = st.X;
        l.RowMax = RowMaxFor(l, d.C.Width);
        return true;
    }
    return StartRow(d, l, l.R + 1);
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

// Stores a vector of 8 values; kAligned when d lies on a 16-byte boundary.
template <bool kAligned>
ZP_ALWAYS_INLINE void Store8(int16_t* d, __m128i v)
{
    if constexpr (kAligned)
        _mm_store_si128(reinterpret_cast<__m128i*>(d), v);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
}

// 16 values: bytes (masked by keep) widened plus add.
template <bool kAligned = false>
ZP_ALWAYS_INLINE void Put16(int16_t* d, const uint8_t* s, __m128i keep, __m128i add)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), keep);
    Store8<kAligned>(d, _mm_add_epi16(_mm_unpacklo_epi8(v, zero), add));
    Store8<kAligned>(d + 8, _mm_add_epi16(_mm_unpackhi_epi8(v, zero), add));
}

template <bool kAligned = false>
ZP_ALWAYS_INLINE void Set16(int16_t* d, __m128i v)
{
    Store8<kAligned>(d, v);
    Store8<kAligned>(d + 8, v);
}
#endif

// Decodes one command with no check on the command's kind: far enough from
// the block's end that the count and value bytes and a vector of payload
// past the run can be read, and the run plus a vector inside the lane's
// room (RowMax also sends the end of the row, whose count is out of reach,
// and rows that start left of the frame to the careful step). Copies read
// their payload, other runs a vector of zeros; the value added makes the
// rest, so no branch depends on the kind of command.
//
// kPadded: the block is a padded copy, whose room after the block holds
// every read of a command of a sound row (its header, a vector after it,
// and a long copy's payload plus a vector), so that no read needs a check.
template <bool kPadded>
ZP_ALWAYS_INLINE bool FastStep(const TCmd* const table, const uint8_t* const end, const uint8_t* const fastEnd,
                               const int32_t* const adds, THot& h)
{
#if defined(__SSE2__)
    const uint8_t* const p = h.P;
    if (!kPadded && p >= fastEnd)
        return false;
    const TCmd& e = table[p[0]];
    const unsigned b1 = p[1];
    const int64_t n = e.N0 + (b1 & e.NMask);
    const int64_t bytes = e.Len0 + (b1 & e.LenMask);
    const int64_t x = h.X;
    if (kPadded ? x + n > h.RowMax : (x + n > h.RowMax) | (end - p < bytes + kVector))
        return false;
    // Every command reads the vector after its header, masked to zeros when
    // the command is no copy: a select by a branch would be mispredicted on
    // every change of kind.
    const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(kCopyMasks[e.Copy]));
    const __m128i add = _mm_set1_epi16(int16_t(adds[e.AddSel] + int32_t(p[e.Hdr] & e.VMask)));
    const uint8_t* const s = p + e.Hdr;
    int16_t* const d = h.Row + x;
    // Runs of up to a vector, nearly all of them, take one store.
    Put16(d, s, keep, add);
    if (n > kVector) {
        // Long runs are few enough to branch on their kind: a copy steps
        // through its payload, any other run repeats the value it added.
        // They go on from the first 16-byte boundary in the part written,
        // so that their stores never straddle a cache line.
        const int64_t i0 = 8 - int64_t((reinterpret_cast<uintptr_t>(d) >> 1) & 7);
        if (e.Copy) {
            for (int64_t i = i0; i < n; i += kVector)
                Put16<true>(d + i, s + i, keep, add);
        } else {
            for (int64_t i = i0; i < n; i += kVector)
                Set16<true>(d + i, add);
        }
    }
    h.P = p + bytes;
    h.X = x + n;
    return true;
#else
    (void)table, (void)end, (void)fastEnd, (void)adds, (void)h;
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
    // The first vector of each fill is stored whether needed or not: most
    // margins are shorter, and a loop that runs once or not at all would
    // be mispredicted row after row.
    const __m128i bg = _mm_set1_epi16(d.C.Bg);
    Set16(h.Row + x, bg);
    for (int64_t i = x + kVector; i < width; i += kVector)
        Set16(h.Row + i, bg);
    Set16(next, bg);
    for (int64_t i = kVector; i < left; i += kVector)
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

#if defined(__SSE2__)
// Frames at most kW values wide (8 or 16), decoded row after row from their
// padded block with one store of kW values per command. No run of such a
// row that fits in it is longer than a store, so the loop needs no lanes
// and no long-run branch; a store may run up to kW values past the row,
// into the next row (written over when that row is decoded, rows going top
// to bottom) or, past the last row, into the result's spare values. A run
// that does not fit, the end of the row aside, and rows starting outside
// the frame take the careful steps.
template <int kW>
void DecodeNarrowRows(const TFrameDecode& d, const TCmd* const table, const int32_t* const adds)
{
    static_assert(kW == 8 || kW == 16);
    const int64_t width = d.C.Width;
    const __m128i bg = _mm_set1_epi16(d.C.Bg);
    const __m128i zero = _mm_setzero_si128();
    for (int r = 0; r < d.Height; ++r) {
        int16_t* const row = d.Out + int64_t(r) * width;
        const uint8_t* p = RowCommands(d, r, row);
        if (!p)
            continue;
        const int16_t left = d.Edges[r].Left;
        int64_t x = left;
        if (x >= 0 && x <= width) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row), bg);
            if (kW == 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 8), bg);
            for (;;) {
                const TCmd& e = table[p[0]];
                const unsigned b1 = p[1];
                const int64_t n = e.N0 + (b1 & e.NMask);
                if (x + n > width)
                    break;
                const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(kCopyMasks[e.Copy]));
                const __m128i add = _mm_set1_epi16(int16_t(adds[e.AddSel] + int32_t(p[e.Hdr] & e.VMask)));
                const uint8_t* const src = p + e.Hdr;
                int16_t* const dst = row + x;
                if (kW == 8) {
                    const __m128i v = _mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src)), keep);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_add_epi16(_mm_unpacklo_epi8(v, zero), add));
                } else {
                    Put16(dst, src, keep, add);
                }
                p += e.Len0 + (b1 & e.LenMask);
                x += n;
            }
            if (table[p[0]].End) {
                // The rest of the row, in one store.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), bg);
                if (kW == 16)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x + 8), bg);
                continue;
            }
        } else {
            Fill16(row, std::clamp<int64_t>(left, 0, width), d.C.Bg);
        }
        for (;;) {
            const TCareful st = CarefulStep(d.C, p, x, row);
            if (st.Status == kDamaged)
                RaiseDrawDamaged(d);
            if (st.Status == kRowDone)
                break;
            p = st.P;
            x = st.X;
        }
    }
}
#endif

} // namespace

void DecodeRows(const TCharArray& cmds, const TfRowEdge* const edges, const uint32_t cmdOffset, const int width,
                const int height, const TDrawSettings& s, const bool shared, int16_t* const out)
{
    const uint8_t* data = cmds.data();
    const int64_t size = int64_t(cmds.size());
    const TCmdTable* const cmdTable = &kCmdTables[s.Mode == dmOnlyPrimary ? 0 : s.Mode == dmOnlyRim ? 1 : 2];
    const int16_t bg = s.Bg;
    if (shared) {
        const TRowContext c{cmdTable,
                            data + size,
                            width,
                            bg,
                            {0, int16_t((s.Player + 1) * 16), bg, int16_t(kShadowIndex), int16_t(s.RimColor)}};
        DrawSharedRows(c, cmds, edges, cmdOffset, height, out);
        return;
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
    const TFrameDecode d{{cmdTable,
                          data + size,
                          width,
                          bg,
                          {0, int16_t((s.Player + 1) * 16), bg, int16_t(kShadowIndex), int16_t(s.RimColor)}},
                         &cmds,
                         data,
                         size,
                         edges,
                         cmdOffset,
                         height,
                         out};
    // The hot loop's constants as plain locals: the vector stores may alias
    // anything, and would make it reload them from d after every store.
    const TCmd* const table = d.C.Table->data();
    // Rows are sound (checked above), so the fast steps' reads only need
    // to stay inside what may be read.
    const uint8_t* const end = data + readable;
    // Fast steps read up to three bytes of a command without a check.
    const uint8_t* const fastEnd = data + std::max<int64_t>(0, readable - 2 * kVector);
    const int32_t adds[5] = {d.C.Adds[0], d.C.Adds[1], d.C.Adds[2], d.C.Adds[3], d.C.Adds[4]};
#if defined(__SSE2__)
    if (data == padded && width <= 16) {
        if (width <= 8)
            DecodeNarrowRows<8>(d, table, adds);
        else
            DecodeNarrowRows<16>(d, table, adds);
        return;
    }
#endif

    // Small frames go in one lane, which may run into the result's spare
    // values at its end; larger ones in two.
    const int half = int64_t(width) * height < kOneLanePixels ? height : (height + 1) / 2;
    TLane a{nullptr, 0, nullptr, kNoFastStep, -1, half,
            out + int64_t(half) * width + (half == height ? TListColorArray::kSpare : 0)};
    TLane b{nullptr, 0, nullptr, kNoFastStep, -1, height, out + int64_t(height) * width + TListColorArray::kSpare};
    const auto run = [&](auto padded) ZP_ALWAYS_INLINE_LAMBDA {
        constexpr bool kPadded = decltype(padded)::value;
        const auto advance = [&](THot& h, TLane& l) ZP_ALWAYS_INLINE_LAMBDA {
            if (FastStep<kPadded>(table, end, fastEnd, adds, h) || FastRowEnd(d, h, l))
                return true;
            l.P = h.P, l.X = h.X, l.Row = h.Row, l.RowMax = h.RowMax;
            const bool live = SlowStep(d, l);
            h = {l.P, l.X, l.Row, l.RowMax};
            return live;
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
    };
    if (data == padded)
        run(std::true_type{});
    else
        run(std::false_type{});
}

QString DrawDamagedText(int row)
{
    return GetLangText(295, QString::fromUtf8("TSlpFrame.Draw 出错: 帧数据的行 %1 已损坏")).arg(row);
}

} // namespace slp_rows
