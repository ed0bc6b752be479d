/*
 * Checks DrawColorArrayToBitmap pixel by pixel against a colour worked out in the test itself. A
 * value from 0 to 255 must come out as that palette entry; a value outside that range, or a pixel
 * the array does not reach, must come out as the background.
 */
#include "formats/frame_bitmap.h"

#include <gtest/gtest.h>

namespace {

// Every value kind at every column of rows of 1 to 40 values, so that the
// wide steps and the values left after them are both met.
TEST(DrawColorArrayToBitmap, MapsEveryValueAtEveryWidth)
{
    TAok_Palette pal{};
    for (int i = 0; i < 256; ++i)
        pal[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    const QRgb bg = qRgb(1, 2, 3);
    // The values sit around the limits of a byte: cut to eight bits, 256 would become 0 and 300
    // would become 44, so a missing range check shows up as a palette colour instead of the
    // background.
    const int16_t kinds[] = {0, 1, 127, 128, 255, 256, 300, -1, -2, -256, 32767, -32768, 16, 143};
    for (int w = 1; w <= 40; ++w) {
        TListColorArray values(3, w, 0);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < w; ++c)
                values[r][c] = kinds[size_t(r * 5 + c) % std::size(kinds)];
        QImage bmp(w, 3, QImage::Format_RGB32);
        DrawColorArrayToBitmap(values, bmp, pal, bg);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < w; ++c) {
                const int v = values[r][c];
                const QRgb want = v >= 0 && v < 256 ? qRgb(pal[size_t(v)].R, pal[size_t(v)].G, pal[size_t(v)].B) : bg;
                ASSERT_EQ(bmp.pixel(c, r), want) << "width " << w << " row " << r << " column " << c;
            }
    }
}

TEST(DrawColorArrayToBitmap, FillsWhatTheFrameDoesNotCover)
{
    TAok_Palette pal{};
    pal[5] = {10, 20, 30};
    const QRgb bg = qRgb(9, 9, 9);
    TListColorArray values(2, 2, 5);
    QImage bmp(3, 3, QImage::Format_RGB32);
    DrawColorArrayToBitmap(values, bmp, pal, bg);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(bmp.pixel(c, r), r < 2 && c < 2 ? qRgb(10, 20, 30) : bg);
}

} // namespace
