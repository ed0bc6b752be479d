/*
 * Converts the signed 16-bit values of a decoded frame to 32-bit RGB pixels through a 256-entry
 * colour table. DrawColorArrayToBitmap builds the table, clips to the smaller of frame and
 * picture, and hands each row to a converter: the AVX2 one where the processor supports it, else
 * the scalar loop. Both converters must give identical pixels, since either may run.
 * IsSlpExtension is a separate name test.
 */
#include "formats/frame_bitmap.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// One row: palette entry v for 0 <= v < 256, else bg. One unsigned test,
// no jump: negative values wrap above 255.
void ConvertRow(const int16_t* src, QRgb* dst, int w, const QRgb* lut, QRgb bg)
{
    for (int c = 0; c < w; ++c) {
        const unsigned v = unsigned(int(src[c]));
        // The mask keeps the lookup inside the table before the range is known: -1 reads entry
        // 255, and the next line discards it for bg.
        const QRgb colour = lut[v & 255];
        dst[c] = v < 256 ? colour : bg;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with eight gathers at a time, on processors that have them.
__attribute__((target("avx2"))) void ConvertRowAvx2(const int16_t* src, QRgb* dst, int w, const QRgb* lut, QRgb bg)
{
    const __m256i bgv = _mm256_set1_epi32(int(bg));
    const __m256i low = _mm256_set1_epi32(-1);
    const __m256i high = _mm256_set1_epi32(256);
    const __m256i byte = _mm256_set1_epi32(255);
    const int* const table = reinterpret_cast<const int*>(lut);
    int c = 0;
    for (; c + 8 <= w; c += 8) {
        const __m256i v = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + c)));
        const __m256i in = _mm256_and_si256(_mm256_cmpgt_epi32(v, low), _mm256_cmpgt_epi32(high, v));
        // A gather loads all eight lanes, also those about to become bg, so the index is masked
        // here as well.
        const __m256i colour = _mm256_i32gather_epi32(table, _mm256_and_si256(v, byte), 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + c), _mm256_blendv_epi8(bgv, colour, in));
    }
    // The scalar loop finishes the last 0 to 7 pixels: a width of 20 leaves 4 after two rounds.
    ConvertRow(src + c, dst + c, w - c, lut, bg);
}

using TConvertRow = void (*)(const int16_t*, QRgb*, int, const QRgb*, QRgb);

TConvertRow ChooseConvertRow()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? ConvertRowAvx2 : ConvertRow;
}
#endif

} // namespace

void DrawColorArrayToBitmap(const TListColorArray& values, QImage& bmp, const TAok_Palette& pal, QRgb bg)
{
    if (bmp.isNull())
        return;
    if (bmp.format() != QImage::Format_RGB32)
        bmp = bmp.convertToFormat(QImage::Format_RGB32);
    QRgb lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = qRgb(pal[size_t(i)].R, pal[size_t(i)].G, pal[size_t(i)].B);
    const int w = std::min(bmp.width(), values.Width());
    const int h = std::min(bmp.height(), values.Count());
    // A frame that covers the whole picture overwrites every pixel, so the fill is needed only
    // when a side falls short.
    if (w < bmp.width() || h < bmp.height())
        bmp.fill(bg);
#if defined(__x86_64__) && defined(__GNUC__)
    static const TConvertRow convert = ChooseConvertRow();
#else
    const auto convert = ConvertRow;
#endif
    // The bits are taken once: scanLine() would check the sharing of the
    // picture on every row.
    uchar* const bits = h > 0 ? bmp.bits() : nullptr;
    const qsizetype stride = bmp.bytesPerLine();
    for (int r = 0; r < h; ++r)
        convert(values[r], reinterpret_cast<QRgb*>(bits + r * stride), w, lut, bg);
}

bool IsSlpExtension(const QString& realExt)
{
    static const char16_t kSlp[] = u"slp";
    // The length test comes first so that at(i) stays in range.
    if (realExt.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        char16_t c = realExt.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        if (c != kSlp[i])
            return false;
    }
    return true;
}
