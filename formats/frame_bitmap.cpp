#include "formats/frame_bitmap.h"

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
    for (int r = 0; r < h; ++r) {
        const int16_t* src = values[r];
        auto* dst = reinterpret_cast<QRgb*>(bmp.scanLine(r));
        for (int c = 0; c < w; ++c) {
            const int v = src[c];
            dst[c] = (v > -1 && v < 256) ? lut[v] : bg;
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
