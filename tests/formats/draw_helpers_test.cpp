#include <gtest/gtest.h>

#include "formats/draw_helpers.h"

namespace {

TEST(DrawHelpers, RgbToColorPutsRedInTheLowByte)
{
    EXPECT_EQ(RGBToColor(_tagRGB{0x11, 0x22, 0x33}), 0x332211);
    EXPECT_EQ(RGBToColor(_tagRGB{255, 255, 255}), 0xFFFFFF);
    EXPECT_EQ(ColorToRgb(0x332211), qRgb(0x11, 0x22, 0x33));
}

TEST(DrawHelpers, MakeValidFileName)
{
    struct
    {
        const char* In;
        const char* Out;
    } cases[] = {
        {"  a:b?c  ", "abc"},
        {"\\/:*?\"<>|", ""},
        {"unit 01.slp", "unit 01.slp"},
        {" : x", "x"}, // trimmed after removing
        {"\t\xE5\x85\xB5:\r\n", "\xE5\x85\xB5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeValidFileName(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
}

TEST(DrawHelpers, FillBitmapWithIndex)
{
    QImage bmp(3, 2, QImage::Format_Indexed8);
    bmp.setColorCount(256);
    bmp.fill(7);
    FillBitmapWithIndex(bmp, 200);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bmp.pixelIndex(x, y), 200);

    for (QSize s : {QSize(1, 5), QSize(5, 1)}) {
        QImage thin(s, QImage::Format_Indexed8);
        thin.setColorCount(256);
        thin.fill(7);
        FillBitmapWithIndex(thin, 200);
        EXPECT_EQ(thin.pixelIndex(0, 0), 7) << s.width() << "x" << s.height();
    }
}

} // namespace
