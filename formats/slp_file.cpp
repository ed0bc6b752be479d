#include "formats/slp_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/errors.h"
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

// Walks one row's commands without drawing; false when they run past `end`
// before the end-of-row command.
bool ScanRow(const uint8_t* p, const uint8_t* const end)
{
    const TCmdTable& table = kCmdTables[dmAll];
    while (p < end) {
        const TCmd& e = table[*p];
        if (e.End)
            return true;
        int64_t bytes = e.Len0;
        if (e.NMask) {
            if (end - p < 2)
                return false;
            bytes += p[1] & e.LenMask;
        }
        if (end - p < bytes)
            return false;
        p += bytes;
    }
    return false;
}

struct TRowContext
{
    const TCmdTable* Table;
    int64_t Width;
    int16_t Bg;
    int16_t Adds[5]; // by kAdd...
};

// The source of non-copy runs in the fast path: their values are all `add`.
alignas(16) constexpr uint8_t kZeros[32] = {};

// Decodes one row's commands from p up to the end-of-row command, writing
// every value of the row: the background before the first column, over
// passed-over pixels and after the row's end. Returns false when the
// commands run past `end`. Reads stay inside [p, end) (or kZeros). Writes
// stay inside the row, except that the fast path's whole-vector stores may
// run up to 32 values past the run they write (into the following rows,
// which are decoded afterwards, or the array's slack); the values run over
// are always rewritten later.
bool DecodeRow(const TRowContext& c, const uint8_t* p, const uint8_t* const end, int16_t* const row, int64_t x,
               bool& outline)
{
    const TCmdTable& table = *c.Table;
    const int64_t width = c.Width;
    Fill16(row, std::clamp<int64_t>(x, 0, width), c.Bg);
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
#endif
    for (;;) {
#if defined(__SSE2__)
        // Fast path: far enough from the block's end that the count and
        // value bytes and two vectors of payload can be read, and the run
        // lies inside the row. No branch depends on the kind of command.
        if (end - p >= 64) {
            const TCmd& e = table[p[0]];
            if (e.End)
                break;
            const unsigned b1 = p[1];
            const int64_t n = e.N0 + (b1 & e.NMask);
            const int64_t bytes = e.Len0 + (b1 & e.LenMask);
            if (x >= 0 && x + n <= width && end - p >= bytes + 32) {
                const uint8_t* s = e.Copy ? p + e.Hdr : kZeros;
                const int64_t step = int64_t(e.Copy) * 16;
                const __m128i add = _mm_set1_epi16(int16_t(c.Adds[e.AddSel] + (p[e.Hdr] & e.VMask)));
                int16_t* d = row + x;
                int64_t i = 0;
                // Two vectors always, so runs up to 32 take no branch.
                do {
                    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
                    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + step));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi16(_mm_unpacklo_epi8(v0, zero), add));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_add_epi16(_mm_unpackhi_epi8(v0, zero), add));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 16), _mm_add_epi16(_mm_unpacklo_epi8(v1, zero), add));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 24), _mm_add_epi16(_mm_unpackhi_epi8(v1, zero), add));
                    i += 32;
                    s += 2 * step;
                } while (i < n);
                outline |= bool(e.Outline & (n != 0));
                p += bytes;
                x += n;
                continue;
            }
        }
#endif
        // Careful path: every read checked, runs cut to the row.
        if (p >= end)
            return false;
        const TCmd& e = table[*p];
        if (e.End)
            break;
        int64_t n = e.N0;
        int64_t bytes = e.Len0;
        if (e.NMask) {
            if (end - p < 2)
                return false;
            n += p[1];
            bytes += p[1] & e.LenMask;
        }
        if (end - p < bytes)
            return false;
        const int64_t lo = x < 0 ? 0 : x;
        const int64_t hi = x + n > width ? width : x + n;
        if (lo < hi) {
            const int16_t add = c.Adds[e.AddSel];
            if (e.Copy)
                Widen16(row + lo, p + e.Hdr + (lo - x), hi - lo, add);
            else
                Fill16(row + lo, hi - lo, int16_t(add + (e.VMask ? p[e.Hdr] : 0)));
        }
        outline |= e.Outline && n != 0;
        p += bytes;
        x += n;
    }
    const int64_t tail = std::clamp<int64_t>(x, 0, width);
    Fill16(row + tail, width - tail, c.Bg);
    return true;
}

// Where row r's commands start inside the block, or -1 when that lies
// outside the command data. A row may not start inside the row offset table:
// saving rewrites the table, which would change such a row's commands.
int64_t RowStart(const TCharArray& data, uint32_t cmdTableOffset, int height, int row)
{
    const int64_t pos = int64_t(GetLE32(data.data() + size_t(row) * 4)) - int64_t(cmdTableOffset);
    return pos >= int64_t(height) * 4 && pos < int64_t(data.size()) ? pos : -1;
}

// Rejects what the decoder cannot draw, so that drawing a loaded frame never
// fails on its data. Only rows that drawing reads are looked at: rows marked
// empty, and all rows of a frame without width, are kept as they are.
void CheckFrameRows(const TfFrameInfo& fi, const TfRowEdgeArray& edges, const TCharArray& data, int index)
{
    if (fi.Width < 1 || fi.Height < 1)
        return;
    const uint8_t* const end = data.data() + data.size();
    for (int r = 0; r < fi.Height; ++r) {
        if (edges[size_t(r)].Left == kEmptyRowEdge)
            continue;
        const int64_t start = RowStart(data, fi.cmd_Table_Offset, fi.Height, r);
        if (start < 0)
            RaiseDamaged(QStringLiteral("%1, row %2: the row starts outside the frame's command data.")
                             .arg(FramePrefix(index))
                             .arg(r));
        if (!ScanRow(data.data() + start, end))
            RaiseDamaged(QStringLiteral("%1, row %2: the row's commands run past the end of the frame's command data.")
                             .arg(FramePrefix(index))
                             .arg(r));
    }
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

    TListColorArray result(height, width);
    const TRowContext c{&kCmdTables[mode == dmOnlyPrimary ? 0 : mode == dmOnlyRim ? 1 : 2],
                        width,
                        bg,
                        {0, int16_t((player + 1) * 16), bg, int16_t(kShadowIndex), int16_t(rimColor)}};
    const uint8_t* const data = FCmdDatas.data();
    const uint8_t* const end = data + FCmdDatas.size();
    bool outline = false;
    // Top to bottom: a row's vector stores may run into the rows below it,
    // which are then written in full.
    for (int r = 0; r < height; ++r) {
        int16_t* row = result[r];
        const int16_t left = FRowEdgeList[size_t(r)].Left;
        if (left == kEmptyRowEdge) {
            Fill16(row, width, bg);
            continue;
        }
        const int64_t start = RowStart(FCmdDatas, FFrameInfo.cmd_Table_Offset, height, r);
        if (start < 0 || !DecodeRow(c, data + start, end, row, left, outline))
            RaiseError(QStringLiteral("Error In TSlpFrame.Draw: row %1 of the frame's data is damaged").arg(r));
    }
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
    // The loader seeks; a pipe or socket is read into memory first.
    if (s.isSequential()) {
        QByteArray all = s.readAll();
        QBuffer buffer(&all);
        buffer.open(QIODevice::ReadOnly);
        LoadFromStream(buffer);
        return;
    }
    Seek(s, 0);
    const int64_t size = s.size();

    uint8_t head[kHeaderSize];
    ReadExact(s, head, kHeaderSize);
    std::memcpy(FHD.Version, head, 4);
    FHD.NumFrames = int32_t(GetLE32(head + 4));
    std::memcpy(FHD.Comment, head + 8, 24);
    FFileVersion = DetectFlavour(FHD.Comment);
    if (std::memcmp(FHD.Version, kVersion, 4) != 0 || FFileVersion == fvUnknow)
        RaiseError(FormatErrorText());
    if (FHD.NumFrames < 1)
        return;

    const int64_t count = FHD.NumFrames;
    if (kHeaderSize + kFrameInfoSize * count > size)
        RaiseDamaged(QStringLiteral("The frame table of %1 frames runs past the end of the data.").arg(count));
    const QByteArray table = ReadBytes(s, kFrameInfoSize * count);
    std::vector<TfFrameInfo> infos(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        infos[size_t(i)] = ParseFrameInfo(reinterpret_cast<const uint8_t*>(table.constData()) + i * kFrameInfoSize);

    FList.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        const TfFrameInfo& fi = infos[size_t(i)];
        const int index = int(i);
        if (fi.Height < 0)
            RaiseDamaged(QStringLiteral("%1 has a negative height (%2).").arg(FramePrefix(index)).arg(fi.Height));
        if (fi.Width < 0)
            RaiseDamaged(QStringLiteral("%1 has a negative width (%2).").arg(FramePrefix(index)).arg(fi.Width));
        if (fi.Width > kMaxFrameWidth)
            RaiseDamaged(QStringLiteral("%1 is %2 pixels wide; frames wider than %3 pixels cannot be drawn.")
                             .arg(FramePrefix(index))
                             .arg(fi.Width)
                             .arg(kMaxFrameWidth));
        // The command block runs up to the next frame's row-edge table, or
        // for the last frame to the end of the data, so that whatever lies
        // between is kept and written back.
        const int64_t start = fi.cmd_Table_Offset;
        const int64_t stop = i + 1 < count ? int64_t(infos[size_t(i) + 1].OutLine_Table_Offset) : size;
        if (start > size || stop > size)
            RaiseDamaged(QStringLiteral("%1: its command data lies outside the data.").arg(FramePrefix(index)));
        if (stop < start)
            RaiseDamaged(QStringLiteral("%1: its command data ends before it starts.").arg(FramePrefix(index)));
        const int64_t edgeBytes = int64_t(fi.Height) * 4;
        if (int64_t(fi.OutLine_Table_Offset) + edgeBytes > size)
            RaiseDamaged(QStringLiteral("%1: its row-edge table runs past the end of the data.").arg(FramePrefix(index)));
        if (stop - start < edgeBytes)
            RaiseDamaged(QStringLiteral("%1: its row offset table does not fit in its command data.").arg(FramePrefix(index)));

        auto frame = std::make_unique<TSlpFrame>();
        frame->FFrameInfo = fi;
        frame->FCmdDatas.resize(size_t(stop - start));
        Seek(s, start);
        ReadExact(s, frame->FCmdDatas.data(), stop - start);

        const QByteArray edges = [&] {
            Seek(s, fi.OutLine_Table_Offset);
            return ReadBytes(s, edgeBytes);
        }();
        frame->FRowEdgeList.resize(size_t(fi.Height));
        const auto* e = reinterpret_cast<const uint8_t*>(edges.constData());
        for (size_t r = 0; r < frame->FRowEdgeList.size(); ++r)
            frame->FRowEdgeList[r] = {int16_t(GetLE16(e + r * 4)), int16_t(GetLE16(e + r * 4 + 2))};

        CheckFrameRows(fi, frame->FRowEdgeList, frame->FCmdDatas, index);
        frame->FHaveMask = fi.properties == 24;
        FList.push_back(std::move(frame));
    }
}

void TSlpFile::SaveToFile(const QString& f)
{
    QSaveFile file(f);
    const auto failed = [&] {
        return QStringLiteral("Cannot create file \"%1\". %2")
            .arg(QDir::toNativeSeparators(QFileInfo(f).absoluteFilePath()), file.errorString());
    };
    if (!file.open(QIODevice::WriteOnly))
        RaiseError(failed());
    // A failed write throws here and the temporary file is discarded.
    SaveToStream(file);
    if (!file.commit())
        RaiseError(failed());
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

    QByteArray head(qsizetype(kHeaderSize + kFrameInfoSize * int64_t(FList.size())), '\0');
    auto* h = reinterpret_cast<uint8_t*>(head.data());
    std::memcpy(h, FHD.Version, 4);
    PutLE32(h + 4, uint32_t(FHD.NumFrames));
    std::memcpy(h + 8, FHD.Comment, 24);
    for (size_t i = 0; i < FList.size(); ++i)
        PutFrameInfo(h + kHeaderSize + int64_t(i) * kFrameInfoSize, FList[i]->FFrameInfo);
    WriteExact(s, head);

    std::vector<uint8_t> edges;
    for (const auto& fr : FList) {
        const size_t height = size_t(fr->FFrameInfo.Height);
        edges.resize(height * 4);
        for (size_t r = 0; r < height; ++r) {
            PutLE16(edges.data() + r * 4, uint16_t(fr->FRowEdgeList[r].Left));
            PutLE16(edges.data() + r * 4 + 2, uint16_t(fr->FRowEdgeList[r].Right));
        }
        WriteExact(s, edges.data(), qint64(edges.size()));
        WriteExact(s, fr->FCmdDatas.data(), qint64(fr->FCmdDatas.size()));
    }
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
