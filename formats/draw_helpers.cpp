/*
 * Fills an 8-bit image with one palette index and strips forbidden characters from file names.
 */
#include "formats/draw_helpers.h"

#include <cstring>

#include "formats/text_utils.h"

void FillBitmapWithIndex(QImage& bmp, uint8_t index)
{
    if (bmp.width() <= 1 || bmp.height() <= 1 || bmp.format() != QImage::Format_Indexed8)
        return;
    // Row by row, since scan lines may be padded beyond the width.
    for (int y = 0; y < bmp.height(); ++y)
        memset(bmp.scanLine(y), index, size_t(bmp.width()));
}

QString MakeValidFileName(const QString& s)
{
    QString out = s;
    for (const char c : {'\\', '/', ':', '*', '?', '"', '<', '>', '|'})
        out.remove(QLatin1Char(c));
    return TrimBlanks(out);
}
