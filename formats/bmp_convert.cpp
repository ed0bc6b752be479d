#include "formats/bmp_convert.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <exception>
#include <climits>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "formats/bmp_file.h"
#include "formats/errors.h"
#include "formats/read_file.h"
#include "formats/parallel_work.h"

namespace {

// The nearest-colour search's cells: 8 colours along each channel, 32 cells
// along each; and its blocks of 4 x 4 x 4 cells.
constexpr int kCellSide = 8;
constexpr int kCellColors = kCellSide * kCellSide * kCellSide;
constexpr int kCellCount = 32 * 32 * 32;
constexpr int kBlockSide = 32;
constexpr int kBlockCount = 8 * 8 * 8;

[[noreturn]] void NotValid(const QString& why) { RaiseError(BmpNotValidText(why)); }

// Qt's reader refuses pictures above an allocation limit of its own, lower
// than the pictures the header check lets through; it is raised for one
// read and put back.
class TAllocationLimit
{
public:
    explicit TAllocationLimit(int megabytes) : FOld(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~TAllocationLimit() { QImageReader::setAllocationLimit(FOld); }

private:
    int FOld;
};

QImage NewIndexedPicture(int w, int h, const TAok_Palette& pal)
{
    QImage out(w, h, QImage::Format_Indexed8);
    if (out.isNull())
        RaiseError(PictureMemoryText(w, h));
    out.setColorTable(PaletteToColorTable(pal));
    return out;
}

// The picture's pixels as 32-bit colours, for the pictures that have no
// colour table.
QImage AsRgb32(const QImage& src)
{
    if (src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32)
        return src;
    // Straight alpha keeps the colour channels as they are stored.
    QImage out = src.convertToFormat(src.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        RaiseError(PictureMemoryText(src.width(), src.height()));
    return out;
}

template <class FindIndex, class FindRow>
QImage Convert(const QImage& src, const TAok_Palette& pal, FindIndex&& find, FindRow&& findRow)
{
    if (src.isNull())
        RaiseError(QStringLiteral("invalid bitmap file"));
    const int w = src.width();
    const int h = src.height();
    QImage out = NewIndexedPicture(w, h, pal);
    if (src.format() == QImage::Format_Indexed8) {
        // Indices beyond the colour table read as black, as they draw.
        const QList<QRgb> table = src.colorTable();
        uint8_t lut[256];
        for (int i = 0; i < 256; ++i)
            lut[i] = find(i < table.size() ? table[i] : qRgb(0, 0, 0));
        for (int y = 0; y < h; ++y) {
            const uchar* s = src.constScanLine(y);
            uchar* d = out.scanLine(y);
            for (int x = 0; x < w; ++x)
                d[x] = lut[s[x]];
        }
        return out;
    }
    const QImage rgb = AsRgb32(src);
    for (int y = 0; y < h; ++y)
        findRow(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)), out.scanLine(y), w);
    return out;
}

} // namespace

QImage LoadBmpAnyDepth(const QString& fileName, const TFreeMemoryProbe& freeMemory)
{
    const TBmpInfo info = ReadBmpInfoFromFile(fileName);
    if (info.BitCount == 8)
        return LoadBmp8(fileName, freeMemory);
    // Read as 32-bit colours, whatever the depth.
    CheckBmpFitsInMemory(info, 4, freeMemory);
    // An uncompressed picture holds all of its rows: a short file that
    // claims a large picture is refused before its picture is allocated.
    // Qt's reader reads whole padded rows, so a file that ends inside the
    // last row's padding would leave that row unset: such a file is read
    // from memory with the padding added.
    QByteArray paddedBytes;
    QBuffer padded(&paddedBytes);
    if (info.Compression == kBmpRgb || info.Compression == kBmpBitfields) {
        const qint64 rowBits = qint64(info.Width) * std::max(info.BitCount, 1);
        const qint64 stride = (rowBits + 31) / 32 * 4;
        const qint64 needed = stride * (info.Height - 1) + (rowBits + 7) / 8;
        const qint64 have = QFileInfo(fileName).size() - qint64(info.PixelOffset);
        if (have < needed)
            NotValid(BmpPixelsEndEarlyText());
        if (have < stride * info.Height) {
            QFile f(fileName);
            OpenFileToRead(f);
            paddedBytes = f.readAll();
            if (paddedBytes.size() != qint64(info.PixelOffset) + have)
                NotValid(GetLangText(367, QString::fromUtf8("文件在读取时被改变了")));
            paddedBytes.append(QByteArray(stride * info.Height - have, '\0'));
            padded.open(QIODevice::ReadOnly);
        }
    }
    // Other depths go to Qt's bitmap reader, and only to that one: a file
    // of another format named .bmp is no bitmap. The header check above
    // bounds the picture to kMaxBmpPixels, which the limit lets through.
    QImage img;
    {
        const TAllocationLimit limit(int(kMaxBmpPixels * 4 / (1024 * 1024)) + 1);
        QFile file(fileName);
        QImageReader reader;
        if (padded.isOpen()) {
            reader.setDevice(&padded);
        } else {
            OpenFileToRead(file);
            reader.setDevice(&file);
        }
        reader.setFormat("bmp");
        reader.setAutoDetectImageFormat(false);
        img = reader.read();
        if (img.isNull())
            NotValid(reader.errorString());
    }
    if (img.format() == QImage::Format_Indexed8)
        return img;
    if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB) {
        QImage indexed = img.convertToFormat(QImage::Format_Indexed8);
        if (indexed.isNull())
            NotValid(OutOfMemoryText());
        return indexed;
    }
    if (img.format() == QImage::Format_RGB32)
        return img;
    // Qt keeps the colour channels of straight alpha as they are stored.
    QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        NotValid(OutOfMemoryText());
    return rgb;
}

QImage LoadBmpOnPalette(const QString& fileName, TNearestColorSearch& search, const TFreeMemoryProbe& freeMemory)
{
    QFile file(fileName);
    // The file is opened once for its headers and its rows. Unbuffered:
    // the rows go straight from the file into their buffer.
    OpenFileToRead(file, QIODevice::Unbuffered);
    const qint64 fileSize = file.size();
    const TBmpInfo info = ReadBmpInfo(file.read(kBmpHeadersMaxSize), fileSize);
    // Uncompressed 24-bit rows of the usual headers are matched as they are
    // read; every other kind of file goes through the picture Qt's reader
    // makes of it (or its refusal).
    const bool usualHeader =
        info.HeaderSize == 12 || info.HeaderSize == 40 || info.HeaderSize == 108 || info.HeaderSize == 124;
    if (info.BitCount != 24 || info.Compression != kBmpRgb || info.Planes != 1 || !usualHeader ||
        info.PixelOffset < 14 + info.HeaderSize)
        return ConvertToPalette(LoadBmpAnyDepth(fileName, freeMemory), search);
    const int w = info.Width;
    const int h = info.Height;
    const qint64 rowBytes = qint64(w) * 3;
    const qint64 stride = (rowBytes + 3) & ~qint64(3);
    if (fileSize - qint64(info.PixelOffset) < stride * (h - 1) + rowBytes)
        NotValid(BmpPixelsEndEarlyText());
    CheckBmpFitsInMemory(info, 1, freeMemory);
    QImage out = NewIndexedPicture(w, h, search.Palette());
    if (!file.seek(info.PixelOffset))
        NotValid(file.errorString());
    // A few rows at a time, about 256 KB, which stay in the cache.
    const int rowsPerRead = int(std::clamp<qint64>((qint64(1) << 18) / stride, 1, h));
    const auto rows = std::make_unique_for_overwrite<uint8_t[]>(size_t(rowsPerRead) * size_t(stride));
    for (int y = 0; y < h;) {
        const int n = std::min(rowsPerRead, h - y);
        // The last row needs no padding after it.
        const qint64 want = stride * (n - 1) + rowBytes;
        if (file.read(reinterpret_cast<char*>(rows.get()), want) != want)
            NotValid(BmpPixelsEndEarlyText());
        if (y + n < h && stride > rowBytes && !file.seek(file.pos() + stride - rowBytes))
            NotValid(file.errorString());
        for (int i = 0; i < n; ++i, ++y)
            search.FindRowBgr(rows.get() + size_t(i) * size_t(stride), out.scanLine(info.TopDown ? y : h - 1 - y), w);
    }
    return out;
}

int NearestPaletteIndex(const TAok_Palette& pal, QRgb color)
{
    const int r = qRed(color);
    const int g = qGreen(color);
    const int b = qBlue(color);
    int best = 0;
    int bestDistance = 3 * 255 * 255 + 1;
    for (int i = 0; i < 256; ++i) {
        const int dr = int(pal[size_t(i)].R) - r;
        const int dg = int(pal[size_t(i)].G) - g;
        const int db = int(pal[size_t(i)].B) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void TNearestColorSearch::TFree::operator()(uint8_t* p) const { std::free(p); }

TNearestColorSearch::TNearestColorSearch(const TAok_Palette& pal)
    : FPalette(pal), FCellAt(kCellCount, 0), FBlockCandidates(kBlockCount), FBlockMade(kBlockCount, false)
{
    for (uint32_t v = 0; v < 256; ++v) {
        FKeyParts[0][v] = (v >> 3) << 19 | (v & 7) << 6;
        FKeyParts[1][v] = (v >> 3) << 14 | (v & 7) << 3;
        FKeyParts[2][v] = (v >> 3) << 9 | (v & 7);
    }
}

TNearestColorSearch::~TNearestColorSearch() = default;

void TNearestColorSearch::TEntries::Assign(const TAok_Palette& pal, const uint8_t* const index, const int n)
{
    Index.assign(index, index + n);
    const size_t padded = (size_t(n) + 7) & ~size_t(7);
    R.assign(padded, 0), G.assign(padded, 0), B.assign(padded, 0);
    for (int j = 0; j < n; ++j) {
        const _tagRGB& e = pal[index[j]];
        R[size_t(j)] = e.R, G[size_t(j)] = e.G, B[size_t(j)] = e.B;
    }
}

int TNearestColorSearch::Candidates(const int lo[3], const int side, const TEntries& from, uint8_t* const out)
{
    // Squared distances from an entry to the nearest and to the farthest
    // colour of the cube, channel by channel. Every colour of the cube has
    // an entry within `bound`; an entry farther than that from the whole
    // cube is never nearest, nor tied. The entry that gives the bound of a
    // cube inside a larger one is a candidate of the larger one, so picking
    // from its candidates alone gives the same bound and the same list.
    const int n = int(from.Index.size());
    alignas(16) int32_t nearOf[256], farOf[256];
    const int16_t* const channel[3] = {from.R.data(), from.G.data(), from.B.data()};
#if defined(__SSE2__)
    // Eight entries at a time in 16-bit lanes: every distance along a
    // channel is at most 255, so its square fits 16 bits unsigned.
    const __m128i zero = _mm_setzero_si128();
    for (int j = 0; j < n; j += 8) {
        __m128i nearLo = zero, nearHi = zero, farLo = zero, farHi = zero;
        for (int k = 0; k < 3; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(channel[k] + j));
            const __m128i a = _mm_set1_epi16(int16_t(lo[k]));
            const __m128i b = _mm_set1_epi16(int16_t(lo[k] + side - 1));
            const __m128i below = _mm_sub_epi16(a, v), above = _mm_sub_epi16(v, b);
            const __m128i near = _mm_max_epi16(_mm_max_epi16(below, above), zero);
            const __m128i far = _mm_max_epi16(_mm_sub_epi16(v, a), _mm_sub_epi16(b, v));
            const __m128i near2 = _mm_mullo_epi16(near, near), far2 = _mm_mullo_epi16(far, far);
            nearLo = _mm_add_epi32(nearLo, _mm_unpacklo_epi16(near2, zero));
            nearHi = _mm_add_epi32(nearHi, _mm_unpackhi_epi16(near2, zero));
            farLo = _mm_add_epi32(farLo, _mm_unpacklo_epi16(far2, zero));
            farHi = _mm_add_epi32(farHi, _mm_unpackhi_epi16(far2, zero));
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(nearOf + j), nearLo);
        _mm_store_si128(reinterpret_cast<__m128i*>(nearOf + j + 4), nearHi);
        _mm_store_si128(reinterpret_cast<__m128i*>(farOf + j), farLo);
        _mm_store_si128(reinterpret_cast<__m128i*>(farOf + j + 4), farHi);
    }
#else
    for (int j = 0; j < n; ++j) {
        int nearD = 0, farD = 0;
        for (int k = 0; k < 3; ++k) {
            const int v = channel[k][j];
            const int below = lo[k] - v;
            const int above = v - (lo[k] + side - 1);
            const int near = std::max({below, above, 0});
            const int far = std::max(-below, -above);
            nearD += near * near;
            farD += far * far;
        }
        nearOf[j] = nearD;
        farOf[j] = farD;
    }
#endif
    int32_t bound = INT32_MAX;
    for (int j = 0; j < n; ++j)
        bound = std::min(bound, farOf[j]);
    int count = 0;
    for (int j = 0; j < n; ++j) {
        out[count] = from.Index[size_t(j)];
        count += nearOf[j] <= bound ? 1 : 0;
    }
    return count;
}

namespace {

// What filling a cell needs of each candidate: the value of |p|^2 - 2 c.p
// at the cell's first colour, and twice the entry's channels, by which it
// falls per step along each channel.
struct TCellTerms
{
    int32_t Base[256], StepR[256], StepG[256], StepB[256];
};

TCellTerms CellTerms(const TAok_Palette& pal, const uint8_t* const cand, const int k, const int lo[3])
{
    TCellTerms t;
    for (int i = 0; i < k; ++i) {
        const _tagRGB& e = pal[cand[i]];
        const int pr = e.R, pg = e.G, pb = e.B;
        t.Base[i] = pr * pr + pg * pg + pb * pb - 2 * (lo[0] * pr + lo[1] * pg + lo[2] * pb);
        t.StepR[i] = 2 * pr;
        t.StepG[i] = 2 * pg;
        t.StepB[i] = 2 * pb;
    }
    return t;
}

#if defined(__SSE2__)
// Eight int32 answers (0..255) as eight bytes.
inline void StoreAnswers8(uint8_t* const out, const __m128i lo, const __m128i hi)
{
    const __m128i words = _mm_packs_epi32(lo, hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ZP_AVX2_FILL 1
// FillCell's loop eight colours to a vector, for processors that have AVX2.
// Candidate by candidate over the cell's 64 rows of 8 colours, each row's
// best value and answer kept in memory, so that a row costs a few
// operations per candidate.
__attribute__((target("avx2"))) void FillCellAvx2(const TCellTerms& t, const uint8_t* const cand, const int k,
                                                  uint8_t* const out)
{
    __m256i best[kCellSide * kCellSide], at[kCellSide * kCellSide];
    for (int i = 0; i < k; ++i) {
        const int32_t s = t.StepB[i];
        const __m256i along = _mm256_setr_epi32(0, -s, -2 * s, -3 * s, -4 * s, -5 * s, -6 * s, -7 * s);
        const __m256i index = _mm256_set1_epi32(cand[i]);
        const __m256i stepG = _mm256_set1_epi32(t.StepG[i]);
        for (int r = 0; r < kCellSide; ++r) {
            __m256i v = _mm256_add_epi32(_mm256_set1_epi32(t.Base[i] - r * t.StepR[i]), along);
            __m256i* const rowBest = best + r * kCellSide;
            __m256i* const rowAt = at + r * kCellSide;
            for (int g = 0; g < kCellSide; ++g) {
                if (i == 0) {
                    rowBest[g] = v;
                    rowAt[g] = index;
                } else {
                    const __m256i less = _mm256_cmpgt_epi32(rowBest[g], v);
                    rowBest[g] = _mm256_min_epi32(rowBest[g], v);
                    rowAt[g] = _mm256_blendv_epi8(rowAt[g], index, less);
                }
                v = _mm256_sub_epi32(v, stepG);
            }
        }
    }
    for (int row = 0; row < kCellSide * kCellSide; ++row)
        StoreAnswers8(out + row * 8, _mm256_castsi256_si128(at[row]), _mm256_extracti128_si256(at[row], 1));
}
#endif

// The answers of the 512 colours of the cell from `lo`, at out[r * 64 + g *
// 8 + b] for the colour lo + (r, g, b), from its k candidates in index
// order. The nearest entry p of a colour c is the one of the least
// |p|^2 - 2 c.p (the squared distance less |c|^2), which changes by a
// constant step along each channel; of equal values the first candidate is
// kept, the lowest index, as the plain search keeps it.
void FillCell(const TAok_Palette& pal, const uint8_t* const cand, const int k, const int lo[3], uint8_t* const out)
{
    if (k == 1) {
        std::memset(out, cand[0], kCellColors);
        return;
    }
    const TCellTerms t = CellTerms(pal, cand, k, lo);
#if defined(ZP_AVX2_FILL)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        FillCellAvx2(t, cand, k, out);
        return;
    }
#endif
#if defined(__SSE2__)
    alignas(16) __m128i alongLo[256], alongHi[256], index[256];
    for (int i = 0; i < k; ++i) {
        // -2 pb b for the lanes b = 0..7.
        const int32_t s = t.StepB[i];
        alongLo[i] = _mm_setr_epi32(0, -s, -2 * s, -3 * s);
        alongHi[i] = _mm_setr_epi32(-4 * s, -5 * s, -6 * s, -7 * s);
        index[i] = _mm_set1_epi32(cand[i]);
    }
    for (int r = 0; r < kCellSide; ++r) {
        for (int g = 0; g < kCellSide; ++g) {
            __m128i bestLo = _mm_set1_epi32(INT_MAX), bestHi = bestLo;
            __m128i atLo = _mm_setzero_si128(), atHi = atLo;
            for (int i = 0; i < k; ++i) {
                const __m128i row = _mm_set1_epi32(t.Base[i] - r * t.StepR[i] - g * t.StepG[i]);
                const __m128i vLo = _mm_add_epi32(row, alongLo[i]);
                const __m128i vHi = _mm_add_epi32(row, alongHi[i]);
                const __m128i mLo = _mm_cmplt_epi32(vLo, bestLo);
                const __m128i mHi = _mm_cmplt_epi32(vHi, bestHi);
                bestLo = _mm_or_si128(_mm_and_si128(mLo, vLo), _mm_andnot_si128(mLo, bestLo));
                bestHi = _mm_or_si128(_mm_and_si128(mHi, vHi), _mm_andnot_si128(mHi, bestHi));
                atLo = _mm_or_si128(_mm_and_si128(mLo, index[i]), _mm_andnot_si128(mLo, atLo));
                atHi = _mm_or_si128(_mm_and_si128(mHi, index[i]), _mm_andnot_si128(mHi, atHi));
            }
            StoreAnswers8(out + r * 64 + g * 8, atLo, atHi);
        }
    }
#else
    for (int r = 0; r < kCellSide; ++r)
        for (int g = 0; g < kCellSide; ++g)
            for (int b = 0; b < kCellSide; ++b) {
                int32_t best = INT_MAX;
                uint8_t at = 0;
                for (int i = 0; i < k; ++i) {
                    const int32_t v = t.Base[i] - r * t.StepR[i] - g * t.StepG[i] - b * t.StepB[i];
                    if (v < best) {
                        best = v;
                        at = cand[i];
                    }
                }
                out[r * 64 + g * 8 + b] = at;
            }
#endif
}

} // namespace

uint32_t TNearestColorSearch::MakeCell(const uint32_t cell)
{
    if (!FAnswers) {
        // Room for every cell after an unused first one, so that 0 can mark
        // a cell not made; malloc of this size maps pages only as they are
        // written.
        FAnswers.reset(static_cast<uint8_t*>(std::malloc(size_t(kCellCount + 1) * kCellColors)));
        if (!FAnswers)
            RaiseError(OutOfMemoryText());
        FNextAt = kCellColors;
    }
    const int cr = int(cell >> 10), cg = int(cell >> 5 & 31), cb = int(cell & 31);
    const int block = (cr >> 2) * 64 + (cg >> 2) * 8 + (cb >> 2);
    TEntries& blockList = FBlockCandidates[size_t(block)];
    if (!FBlockMade[size_t(block)]) {
        if (FAllEntries.Index.empty()) {
            uint8_t all[256];
            for (int i = 0; i < 256; ++i)
                all[i] = uint8_t(i);
            FAllEntries.Assign(FPalette, all, 256);
        }
        const int lo[3] = {(cr >> 2) * kBlockSide, (cg >> 2) * kBlockSide, (cb >> 2) * kBlockSide};
        uint8_t list[256];
        blockList.Assign(FPalette, list, Candidates(lo, kBlockSide, FAllEntries, list));
        FBlockMade[size_t(block)] = true;
    }
    const int lo[3] = {cr * kCellSide, cg * kCellSide, cb * kCellSide};
    uint8_t cand[256];
    const int k = Candidates(lo, kCellSide, blockList, cand);
    const uint32_t at = FNextAt;
    FillCell(FPalette, cand, k, lo, FAnswers.get() + at);
    FNextAt += kCellColors;
    FCellAt[cell] = at;
    return at;
}

// The tables are held in locals, since every byte stored could otherwise
// alias them and make the loop reload them.
template <class KeyOf>
void TNearestColorSearch::FindKeys(const int n, uint8_t* const dst, KeyOf&& key)
{
    const uint32_t* const cellAt = FCellAt.data();
    const uint8_t* answers = FAnswers.get();
    for (int x = 0; x < n; ++x) {
        const uint32_t k = key(x);
        uint32_t at = cellAt[k >> 9];
        if (at == 0) {
            at = MakeCell(k >> 9);
            answers = FAnswers.get();
        }
        dst[x] = answers[at + (k & 511)];
    }
}

void TNearestColorSearch::FindRow(const QRgb* const src, uint8_t* const dst, const int n)
{
    const uint32_t* const r = FKeyParts[0];
    const uint32_t* const g = FKeyParts[1];
    const uint32_t* const b = FKeyParts[2];
    FindKeys(n, dst, [&](int x) {
        const QRgb c = src[x];
        return r[uint8_t(c >> 16)] + g[uint8_t(c >> 8)] + b[uint8_t(c)];
    });
}

void TNearestColorSearch::FindRowBgr(const uint8_t* const src, uint8_t* const dst, const int n)
{
    const uint32_t* const r = FKeyParts[0];
    const uint32_t* const g = FKeyParts[1];
    const uint32_t* const b = FKeyParts[2];
    FindKeys(n, dst, [&](int x) {
        const uint8_t* const p = src + 3 * size_t(x);
        return r[p[2]] + g[p[1]] + b[p[0]];
    });
}

QImage ConvertToPalette(const QImage& src, TNearestColorSearch& search)
{
    return Convert(
        src, search.Palette(), [&](QRgb c) { return search.Find(c); },
        [&](const QRgb* s, uint8_t* d, int n) { search.FindRow(s, d, n); });
}

QImage ConvertToPalettePlain(const QImage& src, const TAok_Palette& pal)
{
    const auto find = [&](QRgb c) { return uint8_t(NearestPaletteIndex(pal, c)); };
    return Convert(src, pal, find, [&](const QRgb* s, uint8_t* d, int n) {
        for (int x = 0; x < n; ++x)
            d[x] = find(s[x]);
    });
}

QString NumberedFileName(const QString& name, const std::function<bool(const QString&)>& taken)
{
    if (!taken(name))
        return name;
    const int sep = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = name;
    QString ext;
    if (dot > sep) {
        base = name.left(dot);
        ext = name.mid(dot);
    }
    // Every name is free long before the counter could wrap: each try is
    // one file that exists.
    for (long long n = 1;; ++n) {
        const QString candidate = base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + ext;
        if (!taken(candidate))
            return candidate;
    }
}

QString NumberedFileName(const QString& name)
{
    return NumberedFileName(name, [](const QString& f) { return QFileInfo::exists(f); });
}

QString ConvertTargetName(const QString& file, const QString& outputFolder)
{
    QString dir = outputFolder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir + QFileInfo(file).fileName();
}

namespace {

// One spelling per file: the resolved path where the file exists, the
// cleaned absolute path where it does not (yet).
QString FileKey(const QString& f)
{
    const QFileInfo info(f);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// FileKey for many files of a few folders: a folder is resolved once, and
// a file that is no link is its resolved folder and its name, as resolving
// the whole path gives.
class TFileKeys
{
public:
    QString Key(const QString& f)
    {
        const QFileInfo info(f);
        // What does not exist has no resolved path.
        if (!info.exists())
            return QDir::cleanPath(info.absoluteFilePath());
        if (info.isSymLink())
            return FileKey(f);
        const QString folder = info.absolutePath();
        auto it = FFolders.find(folder);
        if (it == FFolders.end())
            it = FFolders.insert(folder, QFileInfo(folder).canonicalFilePath());
        if (it->isEmpty())
            return FileKey(f);
        return *it == QLatin1String("/") ? *it + info.fileName() : *it + QLatin1Char('/') + info.fileName();
    }

private:
    QHash<QString, QString> FFolders;
};

} // namespace

bool SameFile(const QString& a, const QString& b) { return FileKey(a) == FileKey(b); }

int CountSourceReplacements(const QStringList& files, const QString& outputFolder)
{
    int n = 0;
    for (const QString& f : files)
        if (QFileInfo(f).isFile() && SameFile(f, ConvertTargetName(f, outputFolder)))
            ++n;
    return n;
}

namespace {

// Files are read and matched a few at a time on several threads, ahead of
// writing them out in list order; a few means at most this many pixels of
// converted pictures held at once, as their headers give them, or one
// picture of any size. Each thread has its own search.
constexpr int64_t kConvertAheadPixels = int64_t(16) << 20;
constexpr int kConvertAheadFiles = 64;
// Pixels per thread: below this a thread costs more than it saves.
constexpr int64_t kConvertPixelsPerThread = int64_t(64) << 10;

struct TConverted
{
    QImage Picture;
    std::exception_ptr Failure; // a file's refusal, counted when its turn comes
    std::exception_ptr Other; // anything but a std::exception, raised again in order
};

// The entries from `first` that are converted together, and their pixels.
qsizetype ConvertWindow(const QStringList& files, const qsizetype first, int64_t& pixels)
{
    pixels = 0;
    qsizetype end = first;
    while (end < files.size() && end - first < kConvertAheadFiles) {
        int64_t p = 1;
        try {
            const TBmpInfo info = ReadBmpInfoFromFile(files[end]);
            p = int64_t(info.Width) * info.Height;
        } catch (const std::exception&) {
            // Refused again, and counted, when it is converted.
        }
        if (end > first && pixels + p > kConvertAheadPixels)
            break;
        pixels += p;
        ++end;
    }
    return end;
}

} // namespace

TBmpConvertResult RunBmpConvert(const TBmpConvertRun& run, const TAok_Palette& pal)
{
    TBmpConvertResult result;
    TFileKeys keys;
    QSet<QString> sources;
    QStringList sourceKeys;
    for (const QString& f : run.Files) {
        sourceKeys << keys.Key(f);
        sources.insert(sourceKeys.back());
    }
    // Reading a file ahead of writing the outputs before it is safe: no
    // output is written over another listed file, and a source replaced by
    // its own output was read before.
    std::vector<TConverted> converted;
    qsizetype convertedFrom = 0, convertedTo = 0;
    // With one processor the files are read one at a time, without
    // reading their headers ahead.
    const bool ahead = ThreadsFor(INT64_MAX, 1) > 1;
    // A search per thread, kept from window to window: each thread's
    // cells are made once.
    std::vector<std::unique_ptr<TNearestColorSearch>> searches(static_cast<size_t>(kMostWorkThreads));
    const auto convertFrom = [&](const qsizetype first) {
        int64_t pixels = 0;
        convertedTo = ahead ? ConvertWindow(run.Files, first, pixels) : first + 1;
        convertedFrom = first;
        converted.assign(size_t(convertedTo - first), {});
        std::atomic<qsizetype> next{first};
        std::atomic<int> nextSlot{0};
        RunOnThreads(ahead ? ThreadsFor(pixels, kConvertPixelsPerThread) : 1, [&] {
            std::unique_ptr<TNearestColorSearch>& search = searches[static_cast<size_t>(nextSlot++)];
            for (qsizetype i = next++; i < convertedTo; i = next++) {
                TConverted& c = converted[size_t(i - first)];
                try {
                    if (!search)
                        search = std::make_unique<TNearestColorSearch>(pal);
                    c.Picture = LoadBmpOnPalette(run.Files[i], *search, run.FreeMemory);
                } catch (const std::exception&) {
                    c.Failure = std::current_exception();
                } catch (...) {
                    c.Other = std::current_exception();
                }
            }
        });
    };
    QSet<QString> written;
    for (qsizetype entry = 0; entry < run.Files.size(); ++entry) {
        const QString& f = run.Files[entry];
        QString target;
        if (entry >= convertedTo)
            convertFrom(entry);
        TConverted& c = converted[size_t(entry - convertedFrom)];
        if (c.Other)
            std::rethrow_exception(c.Other);
        try {
            if (c.Failure)
                std::rethrow_exception(c.Failure);
            const QImage out = std::move(c.Picture);
            const QString& own = sourceKeys[entry];
            const QString plain = ConvertTargetName(f, run.OutputFolder);
            // A name is free to overwrite when it is no output of this run,
            // no other listed file, and its own source only when allowed;
            // the numbered names must also be free of existing files.
            auto reserved = [&](const QString& name) {
                const QString key = keys.Key(name);
                if (written.contains(key))
                    return true;
                if (key == own)
                    return !run.ReplaceSources;
                return sources.contains(key);
            };
            if (run.Numbered)
                target = NumberedFileName(plain, [&](const QString& name) {
                    return reserved(name) || QFileInfo::exists(name);
                });
            else if (reserved(plain))
                target = NumberedFileName(plain, [&](const QString& name) {
                    return name == plain || reserved(name) || QFileInfo::exists(name);
                });
            else
                target = plain;
            // Files written many in a row: no forced write to disk per file, as
            // the export writes its bitmaps.
            SaveBmp8(out, target, TSaveMode::Batch);
            written.insert(keys.Key(target));
        } catch (const std::exception&) {
            // A file that fails is counted and the run goes on.
            ++result.Failures;
            target.clear();
        }
        result.Targets << target;
    }
    return result;
}
