#include <gtest/gtest.h>

#include <QBuffer>

#include "formats/draw_helpers.h"
#include "formats/errors.h"
#include "formats/slp_file.h"
#include "tests/formats/slp_test_bytes.h"

namespace {

TEST(DrawHelpers, RgbToColorPutsRedInTheLowByte)
{
    // 0x11 + 0x22 * 256 + 0x33 * 65536 = 0x332211. On the way back, qRgb sets alpha to 0xFF, so
    // the result must be opaque.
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
    // An Indexed8 image starts without a colour table; 256 entries make 200 a valid index.
    bmp.setColorCount(256);
    bmp.fill(7);
    FillBitmapWithIndex(bmp, 200);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bmp.pixelIndex(x, y), 200);

    // A bitmap one pixel wide or high is left as it was, so index 7 must survive.
    for (QSize s : {QSize(1, 5), QSize(5, 1)}) {
        QImage thin(s, QImage::Format_Indexed8);
        thin.setColorCount(256);
        thin.fill(7);
        FillBitmapWithIndex(thin, 200);
        EXPECT_EQ(thin.pixelIndex(0, 0), 7) << s.width() << "x" << s.height();
    }
}

// One frame, 4 x 2: row 0 starts one pixel in and copies 10, 11; row 1 has a
// player pixel with player byte 200 (beyond the palette with player 7), then
// copies 7.
QByteArray TwoRowSprite()
{
    // The parts lie end to end: 32 bytes of file header, 32 of frame header, row edges at 64,
    // command offsets at 72, the commands of row 0 at 80 and of row 1 at 84. A change in the
    // length of one part shifts the offsets written for those behind it.
    QByteArray b;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        b.append(char(v));
        b.append(char(v >> 8));
    };
    b.append("2.0N", 4);
    put32(1);
    b.append("ArtDesk 1.00 SLP Writer", 24); // with its terminating zero
    put32(72);                               // command offset table
    put32(64);                               // row edges
    put32(0);
    put32(0);
    put32(4); // width
    put32(2); // height
    put32(0);
    put32(0);
    put16(1); // row 0: one transparent pixel first
    put16(1);
    put16(0);
    put16(2);
    put32(80);
    put32(84);
    b.append("\x08\x0A\x0B\x0F", 4);
    b.append("\x16\xC8\x04\x07\x0F", 5);
    return b;
}

QImage IndexedBitmap(int w, int h, uint8_t fill)
{
    QImage bmp(w, h, QImage::Format_Indexed8);
    bmp.setColorTable(PaletteToColorTable(DefaultPalette));
    bmp.fill(fill);
    return bmp;
}

class DrawSlpFrame : public ::testing::Test
{
protected:
    TSlpFile Slp;
    void SetUp() override
    {
        QByteArray bytes = TwoRowSprite();
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        Slp.LoadFromStream(buf);
        // A wrong count is a fatal failure in SetUp, which keeps the test body from running.
        ASSERT_EQ(Slp.Count(), 1);
        Slp.SetPlayerNumber(7);
    }
};

TEST_F(DrawSlpFrame, WritesOnlyDrawnPixelsAtTheOffset)
{
    QImage bmp = IndexedBitmap(20, 5, 99);
    DrawSlpFrameToBitmap(bmp, Slp, 0, 10, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 20; ++x) {
            int want = 99;
            if (y == 1 && x == 11)
                want = 10;
            else if (y == 1 && x == 12)
                want = 11;
            else if (y == 2 && x == 10)
                want = (200 + 8 * 16) & 0xFF; // player 7's colour of byte 200
            else if (y == 2 && x == 11)
                want = 7;
            EXPECT_EQ(bmp.pixelIndex(x, y), want) << x << "," << y;
        }
}

// A player colour is the stored byte plus (player + 1) * 16 and may pass
// 255; it is written as its low eight bits, never dropped.
TEST(DrawSlpFrameValues, AboveTheLastIndexTheLowEightBitsAreWritten)
{
    // 2 x 1: a player pixel of byte 0xFA, then a copied 7.
    TTestFrame frame;
    frame.Width = 2;
    frame.Rows = {TTestRow{{0x16, 0xFA, 0x04, 0x07, 0x0F}, 0, 0}};
    TSlpFile slp;
    LoadSlpBytes(slp, BuildSlp({frame}));
    const struct
    {
        int Player;
        int Want;
    } cases[] = {
        {0, (0xFA + 16) & 0xFF},      // 266: 10
        {3, (0xFA + 4 * 16) & 0xFF},  // 314: 58
        {7, (0xFA + 8 * 16) & 0xFF},  // 378: 122
    };
    for (const auto& c : cases) {
        slp.SetPlayerNumber(c.Player);
        QImage bmp = IndexedBitmap(2, 1, 99);
        DrawSlpFrameToBitmap(bmp, slp, 0, 0, 0);
        EXPECT_EQ(bmp.pixelIndex(0, 0), c.Want) << "player " << c.Player;
        EXPECT_EQ(bmp.pixelIndex(1, 0), 7) << "player " << c.Player;
    }
}

// Rows wider than the vector stores of the drawing: every drawn value lands
// at its column whatever its place in a block, and every other byte stays.
TEST(DrawSlpFrameValues, WideRowsKeepEveryUndrawnByte)
{
    TTestFrame frame;
    frame.Width = 53;
    // Row r: r pixels skipped, then copies of 1, 2, ... with a player run
    // and a skip in between, so drawn and undrawn pixels mix in each block.
    for (int r = 0; r < 20; ++r) {
        TTestRow row;
        row.Left = int16_t(r);
        int x = r;
        while (x + 6 < frame.Width) {
            row.Cmds.insert(row.Cmds.end(), {uint8_t(3 << 2), uint8_t(x), uint8_t(x + 1), uint8_t(x + 2)});
            row.Cmds.insert(row.Cmds.end(), {uint8_t(1 << 2 | 1)});
            row.Cmds.insert(row.Cmds.end(), {uint8_t(2 << 4 | 6), uint8_t(0xF0 + x % 16), uint8_t(x)});
            x += 6;
        }
        row.Cmds.push_back(0x0F);
        row.Right = int16_t(frame.Width - x);
        frame.Rows.push_back(row);
    }
    TSlpFile slp;
    LoadSlpBytes(slp, BuildSlp({frame}));
    slp.SetPlayerNumber(1);
    const TListColorArray values = slp.Draw(0);
    for (const QPoint at : {QPoint(0, 0), QPoint(3, 2), QPoint(-7, -1), QPoint(30, 5)}) {
        QImage bmp = IndexedBitmap(70, 24, 99);
        DrawSlpFrameToBitmap(bmp, slp, 0, at.x(), at.y());
        for (int y = 0; y < bmp.height(); ++y)
            for (int x = 0; x < bmp.width(); ++x) {
                const int fx = x - at.x(), fy = y - at.y();
                int want = 99;
                if (fx >= 0 && fx < values.Width() && fy >= 0 && fy < values.Count() && values[fy][fx] >= 0)
                    want = values[fy][fx] & 0xFF;
                ASSERT_EQ(bmp.pixelIndex(x, y), want) << x << "," << y << " at " << at.x() << "," << at.y();
            }
    }
}

TEST_F(DrawSlpFrame, BackgroundValueIsWrittenWhenItIsAnIndex)
{
    // The frame covers x 1 to 4 and y 0 to 1, so its transparent pixel at (1, 0) takes 255, while
    // (5, 0) and (1, 2) lie outside it.
    Slp.SetBgColor(255);
    QImage bmp = IndexedBitmap(6, 3, 99);
    DrawSlpFrameToBitmap(bmp, Slp, 0, 1, 0);
    EXPECT_EQ(bmp.pixelIndex(0, 0), 99);
    EXPECT_EQ(bmp.pixelIndex(1, 0), 255);
    EXPECT_EQ(bmp.pixelIndex(2, 0), 10);
    EXPECT_EQ(bmp.pixelIndex(5, 0), 99);
    EXPECT_EQ(bmp.pixelIndex(1, 2), 99);
}

TEST_F(DrawSlpFrame, FramePartlyOutsideTheBitmapIsCut)
{
    QImage bmp = IndexedBitmap(3, 2, 99);
    DrawSlpFrameToBitmap(bmp, Slp, 0, 1, 0);
    EXPECT_EQ(bmp.pixelIndex(2, 0), 10);
    // Sprite pixel 2 of row 0 lands at x = 2 - 2 = 0; the pixels before it fall off the left edge.
    DrawSlpFrameToBitmap(bmp, Slp, 0, -2, 0);
    EXPECT_EQ(bmp.pixelIndex(0, 0), 11);
    DrawSlpFrameToBitmap(bmp, Slp, 0, 1000000, 1000000);
    // Adding a row number to 2147483647 passes the 32-bit range; the call must still return
    // normally.
    DrawSlpFrameToBitmap(bmp, Slp, 0, -2147483647, 2147483647);
}

TEST_F(DrawSlpFrame, DecodingFailuresBecomeLanguageText6)
{
    QImage bmp = IndexedBitmap(4, 2, 99);
    // Frame 0 exists, so its failure comes from the player number; 1 and -1 are outside this
    // one-frame sprite.
    Slp.SetPlayerNumber(-1);
    for (int frame : {0, 1, -1}) {
        try {
            DrawSlpFrameToBitmap(bmp, Slp, frame, 0, 0);
            ADD_FAILURE() << frame;
        } catch (const TException& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8("解码 SLP 图像出错!")) << frame;
        }
    }
    EXPECT_EQ(bmp.pixelIndex(1, 0), 99);
}

} // namespace
