// Kept apart from the other helpers so that code using only those does not
// pull in the sprite model.
#include <algorithm>
#include <exception>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/draw_helpers.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/slp_file.h"

namespace {

// One row: every value above -1 is stored as its low eight bits; the
// bytes under the other values stay.
void StoreDrawnValues(const int16_t* src, uchar* dst, int64_t n)
{
    int64_t i = 0;
#if defined(__SSE2__)
    const __m128i lowByte = _mm_set1_epi16(0xFF);
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
        // 0xFF in every byte whose value is negative (nothing drawn).
        const __m128i none = _mm_packs_epi16(_mm_srai_epi16(a, 15), _mm_srai_epi16(b, 15));
        const __m128i bytes = _mm_packus_epi16(_mm_and_si128(a, lowByte), _mm_and_si128(b, lowByte));
        __m128i* const out = reinterpret_cast<__m128i*>(dst + i);
        const int kept = _mm_movemask_epi8(none);
        if (kept == 0) {
            _mm_storeu_si128(out, bytes);
        } else if (kept != 0xFFFF) {
            const __m128i old = _mm_loadu_si128(out);
            _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(none, old), _mm_andnot_si128(none, bytes)));
        }
    }
#endif
    for (; i < n; ++i)
        if (src[i] >= 0)
            dst[i] = uchar(src[i]);
}

} // namespace

void DrawDecodedFrame(const TListColorArray& rows, uchar* bits, qsizetype stride, int width, int height, int X,
                      int Y)
{
    // Rows and columns that fall outside the picture are dropped, so a
    // frame larger than the picture it is drawn into never writes past its
    // end.
    const int64_t left = std::max<int64_t>(X, 0);
    const int64_t right = std::min<int64_t>(int64_t(X) + rows.Width(), width);
    const int64_t top = std::max<int64_t>(Y, 0);
    const int64_t bottom = std::min<int64_t>(int64_t(Y) + rows.Count(), height);
    if (left >= right || top >= bottom)
        return;
    for (int64_t y = top; y < bottom; ++y)
        StoreDrawnValues(rows[int(y - Y)] + (left - X), bits + y * stride + left, right - left);
}

void DrawSlpFrameToBitmap(QImage& bmp, TSlpFile& slp, int FrameIndex, int X, int Y)
{
    TListColorArray rows;
    try {
        rows = slp.Draw(FrameIndex);
    } catch (const std::exception&) {
        RaiseError(GetLangText(6, QString::fromUtf8("解码 SLP 图像出错!")));
    }
    if (bmp.format() != QImage::Format_Indexed8 || bmp.isNull())
        return;
    // The bits are taken once: scanLine() would check the sharing of the
    // picture on every row.
    DrawDecodedFrame(rows, bmp.bits(), bmp.bytesPerLine(), bmp.width(), bmp.height(), X, Y);
}
