// Frames joined into one grid picture and cut back out of it.

#include <gtest/gtest.h>

#include <climits>

#include "formats/draw_helpers.h"
#include "formats/errors.h"
#include "formats/frame_grid.h"
#include "formats/slp_file.h"
#include "formats/xy_list.h"
#include "tests/formats/image_test_util.h"
#include "tests/error_text.h"

namespace {

// Frame i of the sprite: w x h with a pattern of indices 10 + i and 20 + i
// on transparent 255, so that every frame has pixels of its own.
QImage FramePicture(int i, int w, int h)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorTable(PaletteToColorTable(DefaultPalette));
    img.fill(255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + y) % 3 != 0)
                img.scanLine(y)[x] = uchar((x + y) % 2 ? 10 + i : 20 + i);
    return img;
}

struct TSprite
{
    TSlpFile slp;
    TxyList anchors;
    void Add(int w, int h, QPoint anchor)
    {
        QImage img = FramePicture(slp.Count(), w, h);
        bool shadow = false;
        slp.FrameAdd(shadow, img, false, -1, 255, false);
        anchors.Add(anchor);
    }
};

QImage Indexed(int w, int h, int fill)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorTable(PaletteToColorTable(DefaultPalette));
    img.fill(uint(fill));
    return img;
}

} // namespace

TEST(FrameGrid, CellSizeFollowsAnchorsAndMargins)
{
    TSprite s;
    s.Add(10, 20, QPoint(4, 15));
    TJoinLayout l = ComputeJoinLayout(s.slp, s.anchors, 1, QPoint(0, 0));
    EXPECT_EQ(l.CellWidth, 11);
    EXPECT_EQ(l.CellHeight, 21);
    l = ComputeJoinLayout(s.slp, s.anchors, 1, QPoint(2, 3));
    EXPECT_EQ(l.CellWidth, 15);
    EXPECT_EQ(l.CellHeight, 27);
    // Anchors outside the frame never shrink the cell.
    s.anchors.SetItems(0, QPoint(-5, 40));
    l = ComputeJoinLayout(s.slp, s.anchors, 1, QPoint(0, 0));
    EXPECT_EQ(l.CellWidth, 0 + 15 + 1);
    EXPECT_EQ(l.CellHeight, 40 + 0 + 1);
}

TEST(FrameGrid, RowsAndPerRowAreClamped)
{
    TSprite s;
    for (int i = 0; i < 5; ++i)
        s.Add(4, 3, QPoint(0, 0));
    struct TCase
    {
        int perRow, wantPerRow, wantRows;
    } cases[] = {{3, 3, 2}, {0, 1, 5}, {-4, 1, 5}, {9, 5, 1}, {5, 5, 1}};
    for (const TCase& c : cases) {
        const TJoinLayout l = ComputeJoinLayout(s.slp, s.anchors, c.perRow, QPoint(0, 0));
        EXPECT_EQ(l.PerRow, c.wantPerRow) << c.perRow;
        EXPECT_EQ(l.Rows, c.wantRows) << c.perRow;
    }
    // The last cell of the second row keeps the background.
    const QImage img = JoinFrames(s.slp, s.anchors, 3, QPoint(0, 0), 252, -1);
    EXPECT_EQ(img.width(), 3 * 5);
    EXPECT_EQ(img.height(), 2 * 4);
    for (int y = 4; y < 8; ++y)
        for (int x = 10; x < 15; ++x)
            EXPECT_EQ(img.constScanLine(y)[x], 252);
}

TEST(FrameGrid, AbsurdSizesAreRefusedWithoutWrapping)
{
    TSprite s;
    s.Add(4, 3, QPoint(INT_MAX, INT_MIN));
    s.Add(4, 3, QPoint(INT_MIN, INT_MAX));
    const TJoinLayout l = ComputeJoinLayout(s.slp, s.anchors, 2, QPoint(200, 200));
    EXPECT_GT(l.Width, int64_t(INT_MAX));
    EXPECT_FALSE(JoinSizeAcceptable(l));
    EXPECT_EQ(ErrorOf([&] { JoinFrames(s.slp, s.anchors, 2, QPoint(200, 200), 0, -1); }),
              QString::fromUtf8("位图高宽不符合标准,操作失败."));
    TSprite ok;
    ok.Add(4, 3, QPoint(0, 0));
    EXPECT_TRUE(JoinSizeAcceptable(ComputeJoinLayout(ok.slp, ok.anchors, 1, QPoint(0, 0))));
}

TEST(FrameGrid, JoinThenCutGivesBackEveryFramesPixels)
{
    TSprite s;
    s.Add(6, 5, QPoint(2, 4));
    s.Add(9, 3, QPoint(8, 0));
    s.Add(4, 7, QPoint(-1, 3));
    s.Add(5, 5, QPoint(2, 2));
    s.Add(3, 2, QPoint(1, 1));
    const QPoint margins(1, 2);
    const TJoinLayout l = ComputeJoinLayout(s.slp, s.anchors, 2, margins);
    QImage img = JoinFrames(s.slp, s.anchors, 2, margins, 252, 251);
    ASSERT_EQ(img.width(), l.Width);
    ASSERT_EQ(img.height(), l.Height);
    EXPECT_EQ(GuessBackgroundIndex(img), 252);
    EXPECT_TRUE(EraseDividingLines(img, l.PerRow, l.Rows));
    const int cw = img.width() / l.PerRow;
    const int ch = img.height() / l.Rows;
    ASSERT_EQ(cw, l.CellWidth);
    ASSERT_EQ(ch, l.CellHeight);
    for (int i = 0; i < 6; ++i) {
        const QImage cell = GridCell(img, i / 2, i % 2, cw, ch);
        ASSERT_EQ(cell.size(), QSize(cw, ch));
        // What the cell should hold: the frame at its anchor, else background.
        QImage want = Indexed(cw, ch, 252);
        if (i < 5) {
            const TListColorArray v = s.slp.Draw(i);
            const QPoint a = s.anchors.Items(i);
            for (int y = 0; y < v.Count(); ++y)
                for (int x = 0; x < v.Width(); ++x)
                    if (v[y][x] > -1)
                        want.scanLine(int(l.OffY) - a.y() + y)[int(l.OffX) - a.x() + x] = uchar(v[y][x]);
        }
        EXPECT_EQ(Pixels(cell), Pixels(want)) << "cell " << i;
    }
}

// A join large enough to be drawn on several threads gives exactly the
// picture of the plain way: the picture filled, then every frame drawn at
// its place one after another.
TEST(FrameGrid, ALargeJoinIsThePlainJoinPixelForPixel)
{
    TSprite s;
    // 600 frames of varied sizes and anchors, some anchors outside their
    // frames: cells of 73 x 81, some 5.7 M pixels in all.
    for (int i = 0; i < 600; ++i)
        s.Add(30 + i % 37, 40 + i % 23, QPoint(i % 29 - 5, i % 31 - 3));
    for (const QPoint margins : {QPoint(0, 0), QPoint(3, 2)}) {
        const int perRow = 27;
        const TJoinLayout l = ComputeJoinLayout(s.slp, s.anchors, perRow, margins);
        ASSERT_GT(l.Width * l.Height, 4 << 20);
        QImage plain = Indexed(int(l.Width), int(l.Height), 252);
        for (int i = 0; i < s.slp.Count(); ++i) {
            const QPoint a = s.anchors.Items(i);
            DrawSlpFrameToBitmap(plain, s.slp, i, int(i % perRow * l.CellWidth + l.OffX - a.x()),
                                 int(i / perRow * l.CellHeight + l.OffY - a.y()));
        }
        const QImage joined = JoinFrames(s.slp, s.anchors, perRow, margins, 252, -1);
        ASSERT_EQ(joined.size(), plain.size());
        EXPECT_EQ(Pixels(joined), Pixels(plain));
    }
}

TEST(FrameGrid, LinesNeedBothMargins)
{
    // The joiner's lines lie on each cell's first column and row.
    TSprite s;
    s.Add(3, 3, QPoint(0, 0));
    s.Add(3, 3, QPoint(0, 0));
    const QImage img = JoinFrames(s.slp, s.anchors, 2, QPoint(1, 1), 0, 9);
    EXPECT_EQ(img.constScanLine(2)[6], 9); // cell 1 starts at column 6
    EXPECT_EQ(img.constScanLine(0)[0], 0); // no line on the outer border
}

TEST(FrameGrid, BackgroundGuessBreaksTiesInCornerOrder)
{
    struct TCase
    {
        int tl, tr, bl, br, want;
    } cases[] = {
        {5, 7, 7, 5, 5}, {1, 2, 3, 4, 1}, {1, 2, 3, 3, 3}, {1, 2, 2, 9, 2},
        {4, 4, 4, 4, 4}, {6, 1, 6, 1, 6}, {1, 8, 2, 8, 8},
    };
    for (const TCase& c : cases) {
        QImage img = Indexed(3, 2, 0);
        img.scanLine(0)[0] = uchar(c.tl);
        img.scanLine(0)[2] = uchar(c.tr);
        img.scanLine(1)[0] = uchar(c.bl);
        img.scanLine(1)[2] = uchar(c.br);
        EXPECT_EQ(GuessBackgroundIndex(img), c.want) << c.tl << c.tr << c.bl << c.br;
    }
    EXPECT_EQ(GuessBackgroundIndex(QImage()), 0);
    EXPECT_EQ(GuessBackgroundIndex(Indexed(1, 1, 77)), 77);
}

TEST(FrameGrid, LinesAreFoundAndRemovedWithoutTouchingFigures)
{
    // 3 x 2 cells of 10 x 8 on 252 with lines of 251.
    QImage img = Indexed(30, 16, 252);
    DrawDividingLines(img, 251, 3, 2);
    EXPECT_EQ(img.constScanLine(8)[3], 251);
    EXPECT_EQ(img.constScanLine(3)[10], 251);
    EXPECT_EQ(img.constScanLine(3)[20], 251);
    // A figure pixel of another index on a horizontal and a vertical line.
    img.scanLine(8)[4] = 40;
    img.scanLine(2)[20] = 41;
    EXPECT_TRUE(EraseDividingLines(img, 3, 2));
    QImage want = Indexed(30, 16, 252);
    want.scanLine(8)[4] = 40;
    want.scanLine(2)[20] = 41;
    EXPECT_EQ(Pixels(img), Pixels(want));
}

TEST(FrameGrid, AGridWithoutLinesIsLeftAlone)
{
    // The lines show the background once in eleven: no lines.
    QImage img = Indexed(11, 4, 252);
    for (int x = 0; x < 10; ++x)
        img.scanLine(2)[x] = 251;
    const std::vector<int> before = Pixels(img);
    EXPECT_FALSE(EraseDividingLines(img, 1, 2));
    EXPECT_EQ(Pixels(img), before);

    // A figure crossing a cell's middle column is no vertical line, even
    // when the horizontal lines are there to be removed.
    QImage grid = Indexed(20, 20, 0);
    DrawDividingLines(grid, 251, 1, 2);
    for (int y = 0; y < 20; ++y)
        if (y != 10)
            grid.scanLine(y)[10] = uchar(y < 5 ? 60 : 61);
    EXPECT_TRUE(EraseDividingLines(grid, 2, 2));
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(grid.constScanLine(y)[10], y == 10 ? 0 : (y < 5 ? 60 : 61)) << y;

    // One row and one column is never changed.
    QImage one = Indexed(5, 5, 3);
    one.scanLine(2)[2] = 9;
    EXPECT_FALSE(EraseDividingLines(one, 1, 1));
}

TEST(FrameGrid, OneRowIsJudgedOnItsColumns)
{
    QImage img = Indexed(30, 8, 252);
    DrawDividingLines(img, 251, 3, 1);
    EXPECT_TRUE(EraseDividingLines(img, 3, 1));
    EXPECT_EQ(Pixels(img), Pixels(Indexed(30, 8, 252)));
}

TEST(FrameGrid, CellsAreExactlyTheirSize)
{
    QImage img = Indexed(100, 50, 1);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            img.scanLine(y)[x] = uchar((x / 33) + 3 * (y / 25));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const QImage cell = GridCell(img, r, c, 33, 25);
            EXPECT_EQ(cell.size(), QSize(33, 25));
            EXPECT_EQ(cell.colorTable(), img.colorTable());
            EXPECT_EQ(Pixels(cell), Pixels(Indexed(33, 25, c + 3 * r)));
        }
}
