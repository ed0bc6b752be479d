// The SLP frame encoder, its rim mask and shadow test, and the two sprite
// operations that put encoded frames into a file.

#include "formats/slp_encoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/stream_io.h"

namespace {

const char* const SInvalidBitmap = "invalid bitmap file";
const char* const SOnly8Bit = "8 bit Bitmap are supported only";

// Command bytes of the row decoder.
constexpr uint8_t kEndOfRow = 0x0F;
constexpr uint8_t kOutlineOne = 0x4E;
constexpr uint8_t kOutlineMany = 0x5E;

// The largest count each command form holds; longer runs are split.
constexpr int kMaxLongCount = 4095;
constexpr int kMaxByteCount = 255;

// The rows and columns of background the outline border adds on each side.
struct TBorderGrowth
{
    int Top = 0;
    int Bottom = 0;
    int Left = 0;
    int Right = 0;
};

bool RowDiffers(const uchar* row, int width, int bg)
{
    for (int x = 0; x < width; ++x)
        if (row[x] != bg)
            return true;
    return false;
}

bool ColumnDiffers(const QImage& bmp, int column, int bg)
{
    const int h = bmp.height();
    for (int y = 0; y < h; ++y)
        if (bmp.constScanLine(y)[column] != bg)
            return true;
    return false;
}

// Which edges need a border row or column so that every edge pixel holds
// the background. Rows added at the top or bottom are pure background, so
// the column tests give the same answer on the original picture as on the
// one grown by rows, and the growth can be known before anything changes.
TBorderGrowth BorderGrowth(const QImage& bmp, int bg)
{
    const int w = bmp.width();
    const int h = bmp.height();
    TBorderGrowth g;
    g.Top = RowDiffers(bmp.constScanLine(0), w, bg) ? 1 : 0;
    g.Bottom = RowDiffers(bmp.constScanLine(h - 1), w, bg) ? 1 : 0;
    g.Left = ColumnDiffers(bmp, 0, bg) ? 1 : 0;
    g.Right = ColumnDiffers(bmp, w - 1, bg) ? 1 : 0;
    return g;
}

// Makes the grown picture, keeping colour table and resolution, and puts it
// in place of the caller's.
void GrowBitmap(QImage& bmp, const TBorderGrowth& g, int bg)
{
    const int w = bmp.width();
    const int h = bmp.height();
    QImage grown(w + g.Left + g.Right, h + g.Top + g.Bottom, QImage::Format_Indexed8);
    if (grown.isNull())
        throw std::bad_alloc();
    grown.setColorTable(bmp.colorTable());
    grown.setDotsPerMeterX(bmp.dotsPerMeterX());
    grown.setDotsPerMeterY(bmp.dotsPerMeterY());
    grown.fill(uint(bg));
    for (int y = 0; y < h; ++y)
        std::memcpy(grown.scanLine(y + g.Top) + g.Left, bmp.constScanLine(y), size_t(w));
    bmp = grown;
}

void CheckEncodableSize(long long w, long long h)
{
    if (w > kMaxFrameWidth)
        RaiseError(GetLangText(304, QString::fromUtf8("位图太宽,无法编码为帧: %1 像素 (最多 %2 像素,含轮廓边框)"))
                       .arg(w)
                       .arg(kMaxFrameWidth));
    if (h > kMaxEncodeHeight || w * h > kMaxEncodePixels)
        RaiseError(GetLangText(305, QString::fromUtf8("位图太大,无法编码为帧: %1 x %2 像素")).arg(w).arg(h));
}

// Collects one frame's row offsets, row edges and command bytes in the
// command forms of the row decoder.
class TFrameWriter
{
public:
    explicit TFrameWriter(int height) : FOffsets(size_t(height), 0), FEdges(size_t(height), TfRowEdge{0, 0})
    {
    }

    void StartRow(int row) { FOffsets[size_t(row)] = uint32_t(FCmd.size()); }
    TfRowEdge& Edge(int row) { return FEdges[size_t(row)]; }
    void Byte(uint8_t b) { FCmd.push_back(b); }
    void Bytes(const uint8_t* p, int n) { FCmd.insert(FCmd.end(), p, p + n); }
    void Reserve(size_t n) { FCmd.reserve(n); }

    void Skip(int n)
    {
        while (n > 0) {
            const int piece = std::min(n, kMaxLongCount);
            if (piece <= 63) {
                Byte(uint8_t(piece * 4 + 1));
            } else {
                Byte(uint8_t((piece / 256) * 16 + 3));
                Byte(uint8_t(piece % 256));
            }
            n -= piece;
        }
    }

    void Copy(const uint8_t* p, int n)
    {
        while (n > 0) {
            const int piece = std::min(n, kMaxLongCount);
            if (piece <= 63) {
                Byte(uint8_t(piece * 4));
            } else {
                Byte(uint8_t((piece / 256) * 16 + 2));
                Byte(uint8_t(piece % 256));
            }
            Bytes(p, piece);
            p += piece;
            n -= piece;
        }
    }

    // The forms that carry a count of up to 15 in the upper four bits or up
    // to 255 in the next byte: fill (7), player copy (6), player fill (10)
    // and shadow (11).
    void NibbleCount(uint8_t command, int n)
    {
        if (n <= 15) {
            Byte(uint8_t(n * 16 + command));
        } else {
            Byte(command);
            Byte(uint8_t(n));
        }
    }

    void PlayerCopy(const uint8_t* p, int n)
    {
        while (n > 0) {
            const int piece = std::min(n, kMaxByteCount);
            NibbleCount(6, piece);
            Bytes(p, piece);
            p += piece;
            n -= piece;
        }
    }

    // Fills never exceed 255 pixels: the fill-run search cuts them.
    void Fill(uint8_t value, int n, bool player)
    {
        NibbleCount(player ? 10 : 7, n);
        Byte(value);
    }

    void Shadow(int n)
    {
        while (n > 0) {
            const int piece = std::min(n, kMaxByteCount);
            NibbleCount(11, piece);
            n -= piece;
        }
    }

    void Outline(int n)
    {
        while (n > 0) {
            const int piece = std::min(n, kMaxByteCount);
            if (piece == 1) {
                Byte(kOutlineOne);
            } else {
                Byte(kOutlineMany);
                Byte(uint8_t(piece));
            }
            n -= piece;
        }
    }

    // The command block: the row offsets, which count from the start of the
    // block and so lie behind the 4-byte offset of every row, then the
    // command bytes.
    TCharArray Block() const
    {
        const size_t table = FOffsets.size() * 4;
        TCharArray out(table + FCmd.size());
        for (size_t r = 0; r < FOffsets.size(); ++r)
            PutLE32(out.data() + r * 4, uint32_t(FOffsets[r] + table));
        if (!FCmd.empty())
            std::memcpy(out.data() + table, FCmd.data(), FCmd.size());
        return out;
    }

    TfRowEdgeArray TakeEdges() { return std::move(FEdges); }

private:
    std::vector<uint32_t> FOffsets;
    TfRowEdgeArray FEdges;
    std::vector<uint8_t> FCmd;
};

enum TRunKind
{
    rkOutline,
    rkTransparent,
    rkPlayer,
    rkNormal
};

// One encoding of the normal path: the picture (grown already when a rim is
// in use), its rim mask, and the choices that classify pixels.
class TNormalEncoder
{
public:
    TNormalEncoder(const QImage& bmp, const TListColorArray* mask, int bg, int player, bool highLevel)
        : FBmp(bmp), FMask(mask), FBg(bg), FHighLevel(highLevel), FWidth(bmp.width())
    {
        // A player owns 16 palette entries; only the first eight are shades
        // that the decoder can recolour.
        if (player >= 0) {
            FPlayerLow = (player + 1) * 16;
            FPlayerHigh = FPlayerLow + 7;
        }
        FPending.reserve(size_t(FWidth));
    }

    void EncodeRow(int r, TFrameWriter& out)
    {
        const uchar* row = FBmp.constScanLine(r);
        const int16_t* mask = FMask ? (*FMask)[r] : nullptr;
        int x = 0;
        while (x < FWidth) {
            const TRunKind kind = Classify(row, mask, x);
            const int end = ScanPixelRun(row, mask, x, kind);
            const int count = end - x;
            if (x == 0) {
                out.StartRow(r);
                if (kind == rkTransparent && end == FWidth) {
                    out.Edge(r) = TfRowEdge{kEmptyRowEdge, 0};
                    out.Byte(kEndOfRow);
                    return;
                }
                out.Edge(r).Left = int16_t(kind == rkTransparent ? count : 0);
            }
            switch (kind) {
            case rkTransparent:
                // A leading run is carried by Left and a trailing one by
                // Right; only gaps inside the row are skipped.
                if (x > 0 && end < FWidth)
                    out.Skip(count);
                break;
            case rkOutline:
                out.Outline(count);
                break;
            case rkPlayer:
            case rkNormal:
                WriteOpaqueRun(out, kind == rkPlayer);
                break;
            }
            if (end == FWidth) {
                out.Byte(kEndOfRow);
                out.Edge(r).Right = int16_t(kind == rkTransparent ? count : 0);
            }
            x = end;
        }
    }

private:
    bool IsOutline(const int16_t* mask, int x) const { return mask && mask[x] == 1; }
    bool IsPlayerColor(int v) const { return v >= FPlayerLow && v <= FPlayerHigh; }

    TRunKind Classify(const uchar* row, const int16_t* mask, int x) const
    {
        if (IsOutline(mask, x))
            return rkOutline;
        if (row[x] == FBg)
            return rkTransparent;
        if (IsPlayerColor(row[x]))
            return rkPlayer;
        return rkNormal;
    }

    // The end of the longest run of `kind` from x; for the opaque kinds the
    // run's bytes (indices, or shades for a player run) become the pending
    // run.
    int ScanPixelRun(const uchar* row, const int16_t* mask, int x, TRunKind kind)
    {
        int end = x + 1;
        switch (kind) {
        case rkTransparent:
            while (end < FWidth && row[end] == FBg && !IsOutline(mask, end))
                ++end;
            break;
        case rkOutline:
            while (end < FWidth && mask[end] == 1)
                ++end;
            break;
        case rkPlayer:
            // Outline pixels hold the background index, so the test against
            // the background also ends an opaque run at an outline.
            FPending.assign(1, uint8_t(row[x] & 15));
            while (end < FWidth && row[end] != FBg && IsPlayerColor(row[end]))
                FPending.push_back(uint8_t(row[end++] & 15));
            break;
        case rkNormal:
            while (end < FWidth && row[end] != FBg && !IsPlayerColor(row[end]))
                ++end;
            FPending.assign(row + x, row + end);
            break;
        }
        return end;
    }

    // The first group of three or more equal bytes in p[0..n), cut to 255,
    // as (start, length); length 0 when there is none or fills are off.
    std::pair<int, int> FindFillRun(const uint8_t* p, int n) const
    {
        if (!FHighLevel || n <= 2)
            return {0, 0};
        int groupStart = 0;
        int start = -1;
        int last = -1;
        for (int i = 1; i < n; ++i) {
            if (p[i] != p[groupStart]) {
                if (i - groupStart >= 3) {
                    start = groupStart;
                    last = i - 1;
                    break;
                }
                groupStart = i;
            }
        }
        if (start < 0) {
            if (n - groupStart < 3)
                return {0, 0};
            start = groupStart;
            last = n - 1;
        }
        return {start, std::min(last - start + 1, kMaxByteCount)};
    }

    void WriteCopy(TFrameWriter& out, const uint8_t* p, int n, bool player)
    {
        if (player)
            out.PlayerCopy(p, n);
        else
            out.Copy(p, n);
    }

    void WriteOpaqueRun(TFrameWriter& out, bool player)
    {
        const uint8_t* p = FPending.data();
        int n = int(FPending.size());
        while (n > 0) {
            const auto [start, length] = FindFillRun(p, n);
            if (length == 0) {
                WriteCopy(out, p, n, player);
                return;
            }
            if (start > 0)
                WriteCopy(out, p, start, player);
            out.Fill(p[start], length, player);
            p += start + length;
            n -= start + length;
        }
    }

    const QImage& FBmp;
    const TListColorArray* FMask;
    int FBg;
    bool FHighLevel;
    int FWidth;
    // An empty range (low above high) when no player colour is stored.
    int FPlayerLow = 1;
    int FPlayerHigh = 0;
    std::vector<uint8_t> FPending;
};

// A shadow picture: index 131 is shadow, everything else transparent.
void EncodeShadowRow(const QImage& bmp, int r, TFrameWriter& out)
{
    const int w = bmp.width();
    const uchar* row = bmp.constScanLine(r);
    int x = 0;
    while (x < w) {
        const bool shadow = row[x] == kShadowIndex;
        int end = x + 1;
        while (end < w && (row[end] == kShadowIndex) == shadow)
            ++end;
        const int count = end - x;
        if (x == 0) {
            out.StartRow(r);
            if (!shadow && end == w) {
                out.Edge(r) = TfRowEdge{kEmptyRowEdge, 0};
                out.Byte(kEndOfRow);
                return;
            }
            out.Edge(r).Left = int16_t(shadow ? 0 : count);
        }
        if (shadow)
            out.Shadow(count);
        else if (x > 0 && end < w)
            out.Skip(count);
        if (end == w) {
            out.Byte(kEndOfRow);
            out.Edge(r).Right = int16_t(shadow ? 0 : count);
        }
        x = end;
    }
}

} // namespace

int TSlpFrameBuilder::DetectBackgroundIndex(const QImage& bmp)
{
    if (bmp.width() < 1 || bmp.height() < 1 || bmp.format() != QImage::Format_Indexed8)
        return -1;
    const int w = bmp.width();
    int counts[256] = {};
    int order[256] = {};
    int seen = 0;
    auto addRow = [&](const uchar* row) {
        for (int x = 0; x < w; ++x) {
            if (counts[row[x]]++ == 0)
                order[seen++] = row[x];
        }
    };
    addRow(bmp.constScanLine(0));
    addRow(bmp.constScanLine(bmp.height() - 1));
    int best = order[0];
    for (int i = 1; i < seen; ++i)
        if (counts[order[i]] > counts[best])
            best = order[i];
    return best;
}

std::unique_ptr<TSlpFrame> TSlpFrameBuilder::EncodeFrame(QImage& bmp, bool NeedRim, int Player, int bgColorIndex,
                                                         bool HighLevel, bool& IsShadow)
{
    if (bmp.width() == 0 || bmp.height() == 0)
        RaiseError(SInvalidBitmap);
    if (bmp.format() != QImage::Format_Indexed8)
        RaiseError(SOnly8Bit);
    CheckEncodableSize(bmp.width(), bmp.height());

    const bool shadow = IsShadowBitmap(bmp);
    bool haveMask = false;
    std::unique_ptr<TFrameWriter> out;
    if (shadow) {
        out = std::make_unique<TFrameWriter>(bmp.height());
        out->Reserve(size_t(bmp.height()) * 8);
        for (int r = 0; r < bmp.height(); ++r)
            EncodeShadowRow(bmp, r, *out);
    } else {
        const int player = std::clamp(Player, -1, 7);
        int bg = bgColorIndex == -1 ? DetectBackgroundIndex(bmp) : bgColorIndex;
        if (bg < 0 || bg > 255)
            bg = -1; // no pixel value equals it
        const bool rim = NeedRim && bg >= 0;
        TListColorArray mask;
        if (rim) {
            // Refuse before the caller's picture changes.
            const TBorderGrowth g = BorderGrowth(bmp, bg);
            CheckEncodableSize(bmp.width() + g.Left + g.Right, bmp.height() + g.Top + g.Bottom);
            if (g.Top || g.Bottom || g.Left || g.Right)
                GrowBitmap(bmp, g, bg);
            mask = BuildRimMask(bmp, 0, 0);
        }
        haveMask = rim;
        out = std::make_unique<TFrameWriter>(bmp.height());
        out->Reserve(size_t(bmp.height()) * size_t(bmp.width() / 2 + 8));
        TNormalEncoder encoder(bmp, rim ? &mask : nullptr, bg, player, HighLevel);
        for (int r = 0; r < bmp.height(); ++r)
            encoder.EncodeRow(r, *out);
    }

    auto frame = std::make_unique<TSlpFrame>();
    TfFrameInfo& info = frame->FFrameInfo;
    info = TfFrameInfo{};
    info.properties = HighLevel ? (haveMask ? 24u : 16u) : 0u;
    info.Width = bmp.width();
    info.Height = bmp.height();
    info.HotspotX = info.Width / 2;
    info.HotspotY = (3 * info.Height) / 4;
    frame->FHaveMask = haveMask;
    frame->FCmdDatas = out->Block();
    frame->FRowEdgeList = out->TakeEdges();
    // Each encoded row has commands of its own, each ending the row.
    frame->FRowsChecked = true;
    IsShadow = shadow;
    return frame;
}

TListColorArray BuildRimMask(const QImage& bmp, int seedX, int seedY)
{
    const int w = bmp.width();
    const int h = bmp.height();
    if (seedX < 0 || seedY < 0 || seedX >= w || seedY >= h || bmp.format() != QImage::Format_Indexed8)
        return TListColorArray();
    TListColorArray mask(h, w, 0);
    const uchar* bits = bmp.constBits();
    const qsizetype stride = bmp.bytesPerLine();
    auto line = [&](int y) { return bits + stride * y; };
    const uchar seed = line(seedY)[seedX];

    // Fill the seed's connected area span by span: the stack holds one entry
    // per span still to look at, far fewer than one per pixel.
    std::vector<std::pair<int, int>> stack;
    stack.emplace_back(seedX, seedY);
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        int16_t* m = mask[y];
        const uchar* row = line(y);
        if (m[x] != 0 || row[x] != seed)
            continue;
        int left = x;
        while (left > 0 && m[left - 1] == 0 && row[left - 1] == seed)
            --left;
        int right = x;
        while (right < w - 1 && m[right + 1] == 0 && row[right + 1] == seed)
            ++right;
        std::fill(m + left, m + right + 1, int16_t(-1));
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const int16_t* nm = mask[ny];
            const uchar* nrow = line(ny);
            // Queue the first pixel of every open span next to this one.
            auto open = [&](int i) { return (nm[i] == 0) & (nrow[i] == seed); };
            int i = left;
            while (i <= right) {
                while (i <= right && !open(i))
                    ++i;
                if (i > right)
                    break;
                stack.emplace_back(i, ny);
                while (i <= right && open(i))
                    ++i;
            }
        }
    }

    // A reached pixel is a rim pixel when a neighbour inside the picture has
    // another index; the picture's edge itself makes no rim. A neighbour
    // outside the picture is stood in for by the pixel itself, which holds
    // the seed index wherever the question is asked.
    for (int y = 0; y < h; ++y) {
        int16_t* m = mask[y];
        const uchar* row = line(y);
        const uchar* above = y > 0 ? line(y - 1) : row;
        const uchar* below = y < h - 1 ? line(y + 1) : row;
        auto mark = [&](int x, int left, int right) {
            const bool differs = (above[x] != seed) | (below[x] != seed) | (row[left] != seed) | (row[right] != seed);
            if (m[x] == -1 && differs)
                m[x] = 1;
        };
        mark(0, 0, std::min(1, w - 1));
        for (int x = 1; x < w - 1; ++x)
            mark(x, x - 1, x + 1);
        if (w > 1)
            mark(w - 1, w - 2, w - 1);
    }
    return mask;
}

bool IsShadowBitmap(const QImage& bmp)
{
    if (bmp.format() != QImage::Format_Indexed8)
        return false;
    const int w = bmp.width();
    const int h = bmp.height();
    int first = -1;
    int second = -1;
    for (int y = 0; y < h; ++y) {
        const uchar* row = bmp.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const int v = row[x];
            if (v == first || v == second)
                continue;
            if (first < 0)
                first = v;
            else if (second < 0)
                second = v;
            else
                return false;
        }
    }
    return first == kShadowIndex || second == kShadowIndex;
}

void TSlpFile::FrameAdd(bool& IsShadow, QImage& bmp, bool NeedRim, int Player, int bgColorIndex, bool HighLevel)
{
    bool shadow = false;
    std::unique_ptr<TSlpFrame> frame =
        TSlpFrameBuilder::EncodeFrame(bmp, NeedRim, Player, bgColorIndex, HighLevel, shadow);
    FList.push_back(std::move(frame));
    IsShadow = shadow;
}

void TSlpFile::FrameReplace(int Index, QImage& bmp, bool NeedRim, int Player, int bgColorIndex, bool HighLevel)
{
    // Checked before encoding, so a bad index leaves the caller's picture
    // ungrown as well.
    CheckIndex(Index);
    bool shadow = false;
    std::unique_ptr<TSlpFrame> frame =
        TSlpFrameBuilder::EncodeFrame(bmp, NeedRim, Player, bgColorIndex, HighLevel, shadow);
    const TfFrameInfo& old = FList[size_t(Index)]->FFrameInfo;
    frame->FFrameInfo.HotspotX = old.HotspotX;
    frame->FFrameInfo.HotspotY = old.HotspotY;
    FList[size_t(Index)] = std::move(frame);
}
