#include "formats/slp_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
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
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi16(_mm_unpacklo_epi8(v, zero), a));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_add_epi16(_mm_unpackhi_epi8(v, zero), a));
        }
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

// The part of the run [x, x + n) that lies inside the row; columns outside
// the frame are passed over, never written.
struct TRun
{
    int64_t lo, hi;
};
inline TRun Clip(int64_t x, int64_t n, int64_t width)
{
    return {x < 0 ? 0 : x, x + n > width ? width : x + n};
}

inline void FillRun(int16_t* row, int64_t width, int64_t x, int64_t n, int16_t v)
{
    const TRun r = Clip(x, n, width);
    if (r.lo < r.hi)
        Fill16(row + r.lo, r.hi - r.lo, v);
}

inline void CopyRun(int16_t* row, int64_t width, int64_t x, const uint8_t* src, int64_t n, int16_t add)
{
    const TRun r = Clip(x, n, width);
    if (r.lo < r.hi)
        Widen16(row + r.lo, src + (r.lo - x), r.hi - r.lo, add);
}

// Decodes with the draw mode as a template argument; kScan walks the
// commands without writing, to check a row when a file is loaded.
constexpr int kScan = -1;

// Decodes one row's commands from p up to the end-of-row command. Returns
// false when the commands run past `end` before the row ends. Reads stay
// inside [p, end) and writes inside row[0, width).
template <int kMode>
bool DecodeRow(const uint8_t* p, const uint8_t* const end, int16_t* const row, const int64_t width, int64_t x,
               const int16_t playerBase, const int16_t rim, bool& outline)
{
    constexpr bool kPrimary = kMode == dmOnlyPrimary || kMode == dmAll;
    constexpr bool kRim = kMode == dmOnlyRim || kMode == dmAll;
    constexpr bool kShadow = kMode != kScan;
    while (p < end) {
        const unsigned b = *p++;
        switch (b & 15) {
        case 0:
        case 4:
        case 8:
        case 12: {
            const int64_t n = b >> 2;
            if (end - p < n)
                return false;
            if constexpr (kPrimary)
                CopyRun(row, width, x, p, n, 0);
            p += n;
            x += n;
            break;
        }
        case 1:
        case 5:
        case 9:
        case 13:
            x += b >> 2;
            break;
        case 2: {
            if (p == end)
                return false;
            const int64_t n = int64_t(b & 0xF0) * 16 + *p++;
            if (end - p < n)
                return false;
            if constexpr (kPrimary)
                CopyRun(row, width, x, p, n, 0);
            p += n;
            x += n;
            break;
        }
        case 3:
            if (p == end)
                return false;
            x += int64_t(b & 0xF0) * 16 + *p++;
            break;
        case 6: {
            int64_t n = b >> 4;
            if (n == 0) {
                if (p == end)
                    return false;
                n = *p++;
            }
            if (end - p < n)
                return false;
            if constexpr (kPrimary)
                CopyRun(row, width, x, p, n, playerBase);
            p += n;
            x += n;
            break;
        }
        case 7:
        case 10: {
            int64_t n = b >> 4;
            if (n == 0) {
                if (p == end)
                    return false;
                n = *p++;
            }
            // The colour byte follows even a count of 0.
            if (p == end)
                return false;
            const int16_t v = int16_t((b & 15) == 7 ? *p : playerBase + *p);
            ++p;
            if constexpr (kPrimary)
                FillRun(row, width, x, n, v);
            x += n;
            break;
        }
        case 11: {
            int64_t n = b >> 4;
            if (n == 0) {
                if (p == end)
                    return false;
                n = *p++;
            }
            if constexpr (kShadow)
                FillRun(row, width, x, n, int16_t(kShadowIndex));
            x += n;
            break;
        }
        case 14:
            switch (b) {
            case 0x0E:
            case 0x1E:
                x += 1;
                break;
            case 0x4E:
            case 0x6E:
                outline = true;
                if constexpr (kRim)
                    FillRun(row, width, x, 1, rim);
                x += 1;
                break;
            case 0x5E:
            case 0x7E: {
                if (p == end)
                    return false;
                const int64_t n = *p++;
                if (n > 0) {
                    outline = true;
                    if constexpr (kRim)
                        FillRun(row, width, x, n, rim);
                }
                x += n;
                break;
            }
            default: // 0x2E, 0x3E and 0x8E..0xFE do nothing
                break;
            }
            break;
        default: // 15: end of row
            return true;
        }
    }
    return false;
}

// Where row r's commands start inside the block, or -1 when that lies outside.
int64_t RowStart(const TCharArray& data, uint32_t cmdTableOffset, int row)
{
    const int64_t pos = int64_t(GetLE32(data.data() + size_t(row) * 4)) - int64_t(cmdTableOffset);
    return pos >= 0 && pos < int64_t(data.size()) ? pos : -1;
}

// Rejects what the decoder cannot draw, so that drawing a loaded frame never
// fails on its data. Only rows that drawing reads are looked at: rows marked
// empty, and all rows of a frame without width, are kept as they are.
void CheckFrameRows(const TfFrameInfo& fi, const TfRowEdgeArray& edges, const TCharArray& data, int index)
{
    if (fi.Width < 1 || fi.Height < 1)
        return;
    const uint8_t* const end = data.data() + data.size();
    bool outline = false;
    for (int r = 0; r < fi.Height; ++r) {
        if (edges[size_t(r)].Left == kEmptyRowEdge)
            continue;
        const int64_t start = RowStart(data, fi.cmd_Table_Offset, r);
        if (start < 0)
            RaiseDamaged(QStringLiteral("%1, row %2: the row starts outside the frame's command data.")
                             .arg(FramePrefix(index))
                             .arg(r));
        if (!DecodeRow<kScan>(data.data() + start, end, nullptr, 0, 0, 0, 0, outline))
            RaiseDamaged(QStringLiteral("%1, row %2: the row's commands run past the end of the frame's command data.")
                             .arg(FramePrefix(index))
                             .arg(r));
    }
}

} // namespace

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
    TListColorArray result(height, width, int16_t(bgColor));
    if (width < 1 || height < 1)
        return result;
    // Loaded frames passed these checks at load; frames made in memory are
    // held to them here, so a faulty one gives an error, never a stray read.
    if (FRowEdgeList.size() < size_t(height) || FCmdDatas.size() < size_t(height) * 4)
        RaiseError("Error In TSlpFrame.Draw: the frame's data is damaged");

    const int16_t playerBase = int16_t((player + 1) * 16);
    const int16_t rim = int16_t(rimColor);
    const uint8_t* const data = FCmdDatas.data();
    const uint8_t* const end = data + FCmdDatas.size();
    bool outline = false;
    for (int r = 0; r < height; ++r) {
        const int16_t left = FRowEdgeList[size_t(r)].Left;
        if (left == kEmptyRowEdge)
            continue;
        const int64_t start = RowStart(FCmdDatas, FFrameInfo.cmd_Table_Offset, r);
        bool ok = start >= 0;
        if (ok) {
            int16_t* row = result[r];
            switch (mode) {
            case dmOnlyPrimary:
                ok = DecodeRow<dmOnlyPrimary>(data + start, end, row, width, left, playerBase, rim, outline);
                break;
            case dmOnlyRim:
                ok = DecodeRow<dmOnlyRim>(data + start, end, row, width, left, playerBase, rim, outline);
                break;
            default:
                ok = DecodeRow<dmAll>(data + start, end, row, width, left, playerBase, rim, outline);
                break;
            }
        }
        if (!ok)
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
