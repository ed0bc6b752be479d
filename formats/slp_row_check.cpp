#include "formats/slp_row_check.h"

#include <vector>

#include "formats/slp_commands.h"

namespace slp_rows {

namespace {

// What walking a row needs of each command byte, packed in 32 bits so the
// table takes little of the cache: the bytes the command takes apart from
// its count byte (up to 3842, for copies with a count byte), above them
// 0xFF when the count byte adds to them, and in the top bits whether the
// command draws outline pixels: always (kOutlineAlways) or when its count
// byte is not 0 (kOutlineCounted). 0 marks the end of a row (every other
// command takes at least a byte).
using TScanTable = std::array<uint32_t, 256>;
constexpr int kOutlineAlways = 24;
constexpr int kOutlineCounted = 25;

constexpr TScanTable MakeScanTable()
{
    TScanTable t{};
    for (unsigned b = 0; b < 256; ++b) {
        const TCmd& e = kCmdTables[dmAll][b];
        if (e.End)
            continue;
        t[b] = uint32_t(e.Len0) | uint32_t(e.LenMask) << 16;
        if (e.Outline && e.N0 != 0)
            t[b] |= 1u << kOutlineAlways;
        else if (e.Outline && e.NMask)
            t[b] |= 1u << kOutlineCounted;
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
// Sets `outline` when a walked command draws outline pixels.
bool RowsSound(const TfFrameInfo& fi, const TfRowEdgeArray& edges, const TCharArray& data, int64_t& budget,
               bool& outline)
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
    unsigned found = 0;
    const auto step = [&](int64_t& i) {
        if (i >= last)
            return false;
        const unsigned t = kScanTable[base[i]];
        if (t == 0)
            return false;
        const unsigned b1 = base[i + 1];
        found |= (t >> kOutlineAlways) & (1u | unsigned(b1 != 0) << 1);
        i += (t & 0xFFFF) + (b1 & (t >> 16) & 0xFF);
        return true;
    };
    bool scanned = false; // what the walks of whole rows found
    const auto scanRow = [&](int64_t i) { return ScanRow(base, size, i, scanned); };
    // A lane stopped: checks the end of its row and gives it the next row.
    // 0 when it goes on, 1 for damage, 2 when no row is left (the lane is
    // then marked done).
    constexpr int64_t kDone = -3;
    const auto refill = [&](int64_t& i, int64_t& start) {
        if (!scanRow(i))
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
    const auto rest = [&](int64_t i) { return i == kDone || scanRow(i); };
    const auto sound = [&](bool ok) {
        outline = found != 0 || scanned;
        return ok;
    };
    int64_t lanes[4];
    int live = 0;
    for (; live < 4; ++live) {
        lanes[live] = take();
        if (lanes[live] == -1)
            return sound(false);
        if (lanes[live] == kNoRow)
            break;
    }
    if (live < 4) {
        for (int m = 0; m < live; ++m)
            if (!scanRow(lanes[m]))
                return sound(false);
        return sound(true);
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
            return sound(false);
        if (st == 2)
            return sound(rest(a) && rest(b) && rest(c) && rest(d));
    }
}

} // namespace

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
    TRowsFound found;
    if (RowsSound(fi, edges, data, budget, found.Outline))
        return found;
    found.Outline = false;
    fault = WalkRowsOnce(fi, edges, data, found.Outline);
    found.Shared = true;
    return found;
}

} // namespace slp_rows
