#pragma once
// What the SLP row commands mean, shared by the row checks and the decoder:
// one table entry per command byte and draw mode, the careful one-command
// step, the row start lookup and the fills used by both. Internal to the
// sprite model.

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/slp_file.h"
#include "formats/stream_io.h"

namespace slp_rows {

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

inline constexpr TCmdTable kCmdTables[3] = {MakeCmdTable(dmOnlyPrimary), MakeCmdTable(dmOnlyRim), MakeCmdTable(dmAll)};

// Walks one row's commands without drawing; false when they run past the
// block's end before the end-of-row command. Sets `outline` when a command
// draws outline pixels.
inline bool ScanRow(const uint8_t* const data, const int64_t size, int64_t i, bool& outline)
{
    const TCmdTable& table = kCmdTables[dmAll];
    // While two bytes are left the count byte can be read whether the
    // command has one or not, so the walk takes no branch on the command.
    while (size - i >= 2) {
        const TCmd& e = table[data[i]];
        if (e.End)
            return true;
        const unsigned b1 = data[i + 1];
        outline |= e.Outline && e.N0 + (b1 & e.NMask) != 0;
        i += e.Len0 + (b1 & e.LenMask);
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
inline TCareful CarefulStep(const TRowContext& c, const uint8_t* const p, const int64_t x, int16_t* const d)
{
    const uint8_t* const end = c.End;
    if (p >= end)
        return {p, x, kDamaged};
    const TCmd& e = (*c.Table)[*p];
    if (e.End) {
        const int64_t tail = std::clamp<int64_t>(x, 0, c.Width);
        Fill16(d + tail, c.Width - tail, c.Bg);
        return {p, x, kRowDone};
    }
    int64_t n = e.N0;
    int64_t bytes = e.Len0;
    if (e.NMask) {
        if (end - p < 2)
            return {p, x, kDamaged};
        n += p[1];
        bytes += p[1] & e.LenMask;
    }
    if (end - p < bytes)
        return {p, x, kDamaged};
    const int64_t lo = x < 0 ? 0 : x;
    const int64_t hi = x + n > c.Width ? c.Width : x + n;
    if (lo < hi) {
        const int16_t add = int16_t(c.Adds[e.AddSel]);
        if (e.Copy)
            Widen16(d + lo, p + e.Hdr + (lo - x), hi - lo, add);
        else
            Fill16(d + lo, hi - lo, int16_t(add + (e.VMask ? p[e.Hdr] : 0)));
    }
    return {p + bytes, x + n, kMore};
}

// Where row r's commands start inside the block, or -1 when that lies
// outside the command data. A row may not start inside the row offset table:
// saving rewrites the table, which would change such a row's commands.
inline int64_t RowStart(const uint8_t* const data, const int64_t size, uint32_t cmdTableOffset, int height, int row)
{
    const int64_t pos = int64_t(GetLE32(data + size_t(row) * 4)) - int64_t(cmdTableOffset);
    return pos >= int64_t(height) * 4 && pos < size ? pos : -1;
}

inline int64_t RowStart(const TCharArray& data, uint32_t cmdTableOffset, int height, int row)
{
    return RowStart(data.data(), int64_t(data.size()), cmdTableOffset, height, row);
}

} // namespace slp_rows
