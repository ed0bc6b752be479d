#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <functional>

#include "slp_editor/frame_trim.h"

namespace {

// A picture of `w` x `h` filled with `bg`, then painted by `paint`.
QImage Picture(int w, int h, int bg, const std::function<void(QImage&)>& paint = {})
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(uint(bg));
    if (paint)
        paint(img);
    return img;
}

void Rect(QImage& img, int left, int top, int right, int bottom, int index)
{
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            img.scanLine(y)[x] = uchar(index);
}

// Adds a frame encoded from `img` without outline, 255 transparent.
void AddFrame(TSlpFile& slp, QImage img, int player = -1, bool rim = false)
{
    bool shadow = false;
    slp.FrameAdd(shadow, img, rim, player, 255, true);
}

void PrepareForTrim(TSlpFile& slp)
{
    slp.SetDrawMode(dmOnlyPrimary);
    slp.SetPlayerNumber(0);
    slp.SetBgColor(-1);
}

// The drawn values of frame `index`, shifted by (dx, dy) into a canvas of
// w x h, as rows of ints for comparison.
std::vector<std::vector<int>> Canvas(const TListColorArray& v, int srcW, int srcH, int dx, int dy, int w, int h)
{
    std::vector<std::vector<int>> out(size_t(h), std::vector<int>(size_t(w), -1));
    for (int r = 0; r < srcH; ++r)
        for (int c = 0; c < srcW; ++c) {
            const int x = c + dx, y = r + dy;
            if (x >= 0 && x < w && y >= 0 && y < h)
                out[size_t(y)][size_t(x)] = v[r][c];
        }
    return out;
}

struct TTrimCase
{
    bool NeedRim;
    int NewW, NewH;
    int AnchorX, AnchorY; // anchor (50, 60) after the KeepPos shift
};

TEST(FrameTrim, WorkedExampleWithAndWithoutOutline)
{
    for (const TTrimCase& c : {TTrimCase{true, 52, 72, 41, 56}, TTrimCase{false, 50, 70, 40, 55}}) {
        TSlpFile slp;
        AddFrame(slp, Picture(100, 80, 255, [](QImage& i) { Rect(i, 10, 5, 59, 74, 5); }));
        slp.GetItem(0)->ReSetHotspot(50, 60);
        PrepareForTrim(slp);
        const TListColorArray before = slp.Draw(0);
        const TTrimResult r = TrimFrame(slp, 0, c.NeedRim, 0);
        ASSERT_TRUE(r.Trimmed);
        const TfFrameInfo& info = slp.GetItem(0)->FrameInfo();
        EXPECT_EQ(info.Width, c.NewW);
        EXPECT_EQ(info.Height, c.NewH);
        EXPECT_EQ(info.HotspotX, 50); // the stored anchor stays
        EXPECT_EQ(50 + r.ShiftX, c.AnchorX);
        EXPECT_EQ(60 + r.ShiftY, c.AnchorY);
        EXPECT_EQ(slp.GetItem(0)->HaveMask(), c.NeedRim);
        // Drawn at the shifted anchor, the frame covers the same screen pixels.
        EXPECT_EQ(Canvas(slp.Draw(0), info.Width, info.Height, -r.ShiftX, -r.ShiftY, 100, 80),
                  Canvas(before, 100, 80, 0, 0, 100, 80));
    }
}

TEST(FrameTrim, LeavesFramesWithNothingToTrimExactlyAsTheyWere)
{
    struct TCase
    {
        const char* Name;
        QImage Img;
    };
    const TCase cases[] = {
        {"touches all edges", Picture(6, 5, 255, [](QImage& i) { Rect(i, 0, 0, 5, 4, 7); })},
        {"one column", Picture(6, 5, 255, [](QImage& i) { Rect(i, 2, 0, 2, 3, 7); })},
        {"one row", Picture(6, 5, 255, [](QImage& i) { Rect(i, 1, 2, 4, 2, 7); })},
        {"empty", Picture(6, 5, 255)},
    };
    for (const TCase& c : cases) {
        TSlpFile slp;
        AddFrame(slp, c.Img);
        PrepareForTrim(slp);
        const TCharArray data = slp.GetItem(0)->Datas();
        EXPECT_FALSE(TrimFrame(slp, 0, true, 0).Trimmed) << c.Name;
        EXPECT_EQ(slp.GetItem(0)->Datas(), data) << c.Name;
        EXPECT_EQ(slp.GetItem(0)->FrameInfo().Width, 6) << c.Name;
    }
}

// Figures whose colours a careless background choice would eat: a real
// index-255 pixel, and a colour that fills the top and bottom rows of the
// trimmed picture, which background detection would pick.
TEST(FrameTrim, NeverDropsOrChangesADrawnPixel)
{
    const QImage pictures[] = {
        Picture(12, 10, 0,
                [](QImage& i) {
                    Rect(i, 2, 2, 8, 7, 5);
                    i.scanLine(4)[4] = 255;
                    i.scanLine(5)[6] = 0; // the original background index, drawn nowhere
                }),
        Picture(12, 10, 0,
                [](QImage& i) {
                    Rect(i, 3, 1, 9, 8, 40);
                    Rect(i, 5, 3, 6, 5, 255);
                    i.scanLine(8)[3] = 131;
                }),
    };
    for (bool rim : {false, true}) {
        for (const QImage& pic : pictures) {
            TSlpFile slp;
            bool shadow = false;
            QImage img = pic;
            // Index 0 is transparent in the original, so 255 is a drawn colour.
            slp.FrameAdd(shadow, img, false, -1, 0, true);
            PrepareForTrim(slp);
            const TListColorArray before = slp.Draw(0);
            const TTrimResult r = TrimFrame(slp, 0, rim, 0);
            ASSERT_TRUE(r.Trimmed);
            const TfFrameInfo& info = slp.GetItem(0)->FrameInfo();
            EXPECT_EQ(Canvas(slp.Draw(0), info.Width, info.Height, -r.ShiftX, -r.ShiftY, 12, 10),
                      Canvas(before, 12, 10, 0, 0, 12, 10))
                << "rim " << rim;
        }
    }
}

TEST(FrameTrim, OutlineDoesNotCountButShadowDoes)
{
    TSlpFile slp;
    // Encoded with an outline: the outline pixels lie around the figure.
    AddFrame(slp, Picture(20, 20, 255, [](QImage& i) { Rect(i, 5, 5, 9, 9, 3); }), -1, true);
    AddFrame(slp, Picture(20, 20, 255, [](QImage& i) {
                 Rect(i, 5, 5, 9, 9, 3);
                 Rect(i, 10, 12, 14, 13, kShadowIndex);
             }));
    PrepareForTrim(slp);
    const TTrimResult outlined = TrimFrame(slp, 0, false, 0);
    ASSERT_TRUE(outlined.Trimmed);
    EXPECT_EQ(slp.GetItem(0)->FrameInfo().Width, 5);
    EXPECT_EQ(outlined.ShiftX, -5);
    const TTrimResult shadowed = TrimFrame(slp, 1, false, 0);
    ASSERT_TRUE(shadowed.Trimmed);
    EXPECT_EQ(slp.GetItem(1)->FrameInfo().Width, 10);
    EXPECT_EQ(slp.GetItem(1)->FrameInfo().Height, 9);
}

TEST(FrameTrim, PlayerColoursStayPlayerColours)
{
    TSlpFile slp;
    AddFrame(slp, Picture(10, 10, 255, [](QImage& i) {
                 Rect(i, 2, 2, 6, 6, 20);
                 i.scanLine(3)[3] = 60;
             }), 0);
    slp.SetPlayerNumber(3);
    slp.SetDrawMode(dmOnlyPrimary);
    const TListColorArray before = slp.Draw(0);
    PrepareForTrim(slp);
    const TTrimResult r = TrimFrame(slp, 0, true, 0);
    ASSERT_TRUE(r.Trimmed);
    slp.SetPlayerNumber(3);
    const TfFrameInfo& info = slp.GetItem(0)->FrameInfo();
    EXPECT_EQ(Canvas(slp.Draw(0), info.Width, info.Height, -r.ShiftX, -r.ShiftY, 10, 10),
              Canvas(before, 10, 10, 0, 0, 10, 10));
}

// A frame drawn in the colours of player 1's range without being player
// colour: with the default choice of player 0 those pixels would become player
// colour, so under any other player the trimmed frame would look different.
TEST(FrameTrim, PlainColoursInThePlayerRangeStayPlain)
{
    TSlpFile slp;
    AddFrame(slp, Picture(10, 10, 255, [](QImage& i) { Rect(i, 2, 2, 6, 6, 20); }), -1);
    slp.SetDrawMode(dmOnlyPrimary);
    slp.SetBgColor(-1);
    slp.SetPlayerNumber(3);
    const TListColorArray before = slp.Draw(0);
    const TCharArray data = slp.GetItem(0)->Datas();
    slp.SetPlayerNumber(0);
    const TTrimResult r = TrimFrame(slp, 0, false, 0);
    EXPECT_EQ(slp.PlayerNumber(), 0);
    slp.SetPlayerNumber(3);
    if (!r.Trimmed) {
        EXPECT_EQ(slp.GetItem(0)->Datas(), data);
        return;
    }
    const TfFrameInfo& info = slp.GetItem(0)->FrameInfo();
    EXPECT_EQ(Canvas(slp.Draw(0), info.Width, info.Height, -r.ShiftX, -r.ShiftY, 10, 10),
              Canvas(before, 10, 10, 0, 0, 10, 10));
}

// A trimmed picture of only shadow and one other colour would be taken for a
// shadow picture and lose that colour: such a frame is left alone.
TEST(FrameTrim, RefusesARecodingThatWouldLoseAColour)
{
    TSlpFile slp;
    AddFrame(slp, Picture(10, 10, 255, [](QImage& i) {
                 Rect(i, 2, 2, 5, 5, 9);
                 Rect(i, 2, 2, 3, 3, kShadowIndex);
             }));
    PrepareForTrim(slp);
    const TCharArray data = slp.GetItem(0)->Datas();
    EXPECT_FALSE(TrimFrame(slp, 0, false, 0).Trimmed);
    EXPECT_EQ(slp.GetItem(0)->Datas(), data);
}

void PutLE(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// Frame 0 drawn with its shadow only (outline and figure as other values).
TListColorArray ShadowPixels(TSlpFile& slp)
{
    slp.SetDrawMode(dmOnlyRim);
    slp.SetRimColor(0);
    TListColorArray v = slp.Draw(0);
    PrepareForTrim(slp);
    return v;
}

// A sprite of one 8 x 4 frame whose rows 1 and 2 hold `row` (command bytes
// after a left edge of 2 and up to a right edge of 2); rows 0 and 3 are empty.
void LoadMarginFrame(TSlpFile& slp, const QByteArray& row)
{
    const int w = 8, h = 4;
    const QByteArray empty = QByteArray::fromHex("0F");
    const QByteArray rows[] = {empty, row, row, empty};
    QByteArray b("2.0N", 4);
    PutLE(b, 1, 4);
    b.append("ArtDesk 1.00 SLP Writer", 23);
    b.append('\0');
    const uint32_t edges = 64, offsets = edges + 4 * h;
    for (uint32_t v : {offsets, edges, 0u, 16u, uint32_t(w), uint32_t(h), 0u, 0u})
        PutLE(b, v, 4);
    for (const QByteArray& r : rows) {
        const bool blank = r == empty;
        PutLE(b, blank ? 0x8000 : 2, 2);
        PutLE(b, blank ? 0 : 2, 2);
    }
    uint32_t at = offsets + 4 * h;
    for (const QByteArray& r : rows) {
        PutLE(b, at, 4);
        at += uint32_t(r.size());
    }
    for (const QByteArray& r : rows)
        b.append(r);
    QBuffer buf(&b);
    buf.open(QIODevice::ReadOnly);
    slp.LoadFromStream(buf);
}

// Shadow decodes to the same value as a plain pixel of the shadow index, yet
// the game draws the two differently. A trim keeps shadow as shadow and plain
// pixels as plain pixels, or leaves the frame alone.
TEST(FrameTrim, ShadowStaysShadowAndPlainPixelsStayPlain)
{
    struct TCase
    {
        const char* Name;
        QByteArray Row;      // command bytes of rows 1 and 2
        bool Trimmed;
    };
    const TCase cases[] = {
        {"colours and shadow", QByteArray::fromHex("080506" "2B" "0F"), false},
        {"plain pixels of the shadow index", QByteArray::fromHex("088383" "0F"), false},
        {"shadow alone", QByteArray::fromHex("4B" "0F"), true},
    };
    for (const TCase& c : cases) {
        TSlpFile slp;
        LoadMarginFrame(slp, c.Row);
        PrepareForTrim(slp);
        const TListColorArray before = slp.Draw(0);
        const TListColorArray shadowBefore = ShadowPixels(slp);
        const TCharArray data = slp.GetItem(0)->Datas();
        for (bool rim : {false, true}) {
            const TTrimResult r = TrimFrame(slp, 0, rim, 0);
            EXPECT_EQ(r.Trimmed, c.Trimmed) << c.Name;
            if (!r.Trimmed) {
                EXPECT_EQ(slp.GetItem(0)->Datas(), data) << c.Name;
                continue;
            }
            const TfFrameInfo& info = slp.GetItem(0)->FrameInfo();
            EXPECT_EQ(info.Width, 4) << c.Name;
            EXPECT_EQ(Canvas(slp.Draw(0), info.Width, info.Height, -r.ShiftX, -r.ShiftY, 8, 4),
                      Canvas(before, 8, 4, 0, 0, 8, 4))
                << c.Name;
            EXPECT_EQ(Canvas(ShadowPixels(slp), info.Width, info.Height, -r.ShiftX,
                             -r.ShiftY, 8, 4),
                      Canvas(shadowBefore, 8, 4, 0, 0, 8, 4))
                << c.Name;
            break; // trimmed once; a second trim has nothing left to cut
        }
    }
}

TEST(FrameTrim, BoundsOfDrawnValues)
{
    TListColorArray v(4, 5, -1);
    EXPECT_EQ(FindDrawnBounds(v, 5, 4).Right, 0);
    v[1][3] = 0;
    v[2][1] = 131;
    const TTrimBounds b = FindDrawnBounds(v, 5, 4);
    EXPECT_EQ(b.Left, 1);
    EXPECT_EQ(b.Top, 1);
    EXPECT_EQ(b.Right, 3);
    EXPECT_EQ(b.Bottom, 2);
}

} // namespace
