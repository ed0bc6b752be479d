#include "formats/frame_bitmap.h"

#include <algorithm>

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
    if (w < bmp.width() || h < bmp.height())
        bmp.fill(bg);
    // The bits are taken once: scanLine() would check the sharing of the
    // picture on every row.
    uchar* const bits = h > 0 ? bmp.bits() : nullptr;
    const qsizetype stride = bmp.bytesPerLine();
    for (int r = 0; r < h; ++r) {
        const int16_t* src = values[r];
        auto* dst = reinterpret_cast<QRgb*>(bits + r * stride);
        for (int c = 0; c < w; ++c) {
            // One unsigned test, no jump: negative values wrap above 255.
            const unsigned v = unsigned(int(src[c]));
            const QRgb colour = lut[v & 255];
            dst[c] = v < 256 ? colour : bg;
        }
    }
}

bool IsSlpExtension(const QString& realExt)
{
    static const char16_t kSlp[] = u"slp";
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
