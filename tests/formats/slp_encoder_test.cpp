// The frame encoder against hand-worked byte lists, its refusals, the rim
// mask and the shadow test; encoded frames in a sprite, decoded, saved and
// loaded again.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "formats/errors.h"
#include "formats/slp_encoder.h"
#include "formats/slp_file.h"
#include "formats/stream_io.h"
#include "tests/formats/image_test_util.h"

namespace {

// Builds an 8-bit picture from a row-major list, which must hold at least w * h values. Pixels are
// written through scanLine row by row, because QImage pads each line to a multiple of four bytes.
QImage MakeBitmap(int w, int h, const std::vector<int>& pixels)
{
    QImage img(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    // The 256 entries all differ, so a test that compares colour tables notices a lost or
    // reordered palette.
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, 255 - i, i / 2));
    img.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.scanLine(y)[x] = uchar(pixels[size_t(y * w + x)]);
    return img;
}

// Blanks may stand anywhere, since they are dropped before the digits are paired: "2B 0F" and
// "2B0F" both give the bytes 43 and 15. A single digit left at the end is ignored.
std::vector<uint8_t> Hex(const std::string& s)
{
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : s)
        if (c != ' ')
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// The command block as the row offsets and the rows' commands.
std::vector<uint8_t> Block(const std::vector<uint32_t>& offsets, const std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> out(offsets.size() * 4);
    // Offsets count from the start of the block, so the first is four times the number of rows.
    // With five rows and a first row of three bytes, the offsets begin 20, 23. Nothing here
    // derives them from the rows, so a changed row means new offsets for the rows after it.
    for (size_t i = 0; i < offsets.size(); ++i)
        PutLE32(out.data() + i * 4, offsets[i]);
    for (const auto& r : rows)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Transparent pixels before the first and after the last stored pixel of a row. A row with nothing
// stored is expected as Left -32768 and Right 0.
struct TEdge
{
    int Left;
    int Right;
};

// One picture with the encoder's arguments, then everything expected of the result. The cases fill
// it by position, so a field that is moved or inserted shifts the meaning of every list in
// WorkedCases.
struct TWorkedCase
{
    const char* Name;
    int Width;
    int Height;
    std::vector<int> Pixels;
    bool NeedRim;
    int Player;
    // An index from 0 to 255 is transparent, -1 asks for detection, and -2 or 300 means that no
    // index is transparent.
    int Bg;
    bool HighLevel;
    std::vector<uint8_t> Datas;
    std::vector<TEdge> Edges;
    // The cases expect 16 when HighLevel is set, plus 8 when the frame has a mask: 24 for both, 0
    // for neither.
    uint32_t Properties;
    // Half the grown width, rounded down: 2 for a width of 5, and 150 for 300.
    int HotspotX;
    int HotspotY;
    int GrownWidth;
    int GrownHeight;
    bool IsShadow;
    bool HaveMask;
};

std::vector<int> Repeat(int value, int n) { return std::vector<int>(size_t(n), value); }

// In the expected bytes the low bits of a command choose its kind and the high bits carry the
// length. 04000000 is the little-endian offset of a single row, and 0F closes each row.
std::vector<TWorkedCase> WorkedCases()
{
    std::vector<TWorkedCase> cases;
    // 2B is a shadow run of two: B is the kind and 2 the length. Rim, player and background are
    // all set here, yet the frame neither grows nor gets a mask.
    cases.push_back({"ShadowFrameIgnoresOtherArguments", 4, 1, {0, 131, 131, 0}, true, 3, 0, true,
                     Hex("04000000 2B 0F"), {{1, 1}}, 16, 2, 0, 4, 1, true, false});
    cases.push_back({"ShadowFrameWithoutHighLevel", 4, 1, {0, 131, 131, 0}, false, -1, -2, false,
                     Hex("04000000 2B 0F"), {{1, 1}}, 0, 2, 0, 4, 1, true, false});
    // Twenty does not fit in the upper four bits, so they stay 0 and the length follows in a byte
    // of its own, 14 hex.
    cases.push_back({"ShadowCountInNextByte", 20, 1, Repeat(131, 20), false, 0, -1, true,
                     Hex("04000000 0B 14 0F"), {{0, 0}}, 16, 10, 0, 20, 1, true, false});
    // 05 is a skip: the low two bits are 01 and the rest, 5 >> 2, gives one pixel.
    cases.push_back({"ShadowGapIsSkip", 3, 1, {131, 0, 131}, false, 0, -1, true, Hex("04000000 1B 05 1B 0F"),
                     {{0, 0}}, 16, 1, 0, 3, 1, true, false});
    // A length byte ends at 255, so 300 becomes 255 + 45, or FF and 2D.
    cases.push_back({"ShadowRunOf300IsSplit", 300, 1, Repeat(131, 300), false, 0, -1, true,
                     Hex("04000000 0B FF 0B 2D 0F"), {{0, 0}}, 16, 150, 0, 300, 1, true, false});
    // The third index turns the picture into an ordinary one. 0C is a copy of 0C >> 2 = 3 pixels,
    // and the 0 in the middle is copied too because -2 leaves nothing transparent.
    cases.push_back({"ThreeIndicesWith131AreNoShadow", 3, 1, {131, 0, 5}, false, -1, -2, true,
                     Hex("04000000 0C 83 00 05 0F"), {{0, 0}}, 16, 1, 0, 3, 1, false, false});
    // The figure touches all four edges, so 3 x 3 becomes 5 x 5. 5E 03 is an outline run of three
    // and 4E a single outline pixel. The corners of the grown picture stay transparent, hence the
    // edges {1, 1} in the first and last row.
    cases.push_back({"RimGrowsAllFourSides", 3, 3, Repeat(5, 9), true, 0, 255, true,
                     Block({20, 23, 28, 33, 38},
                           {Hex("5E 03 0F"), Hex("4E 37 05 4E 0F"), Hex("4E 37 05 4E 0F"), Hex("4E 37 05 4E 0F"),
                            Hex("5E 03 0F")}),
                     {{1, 1}, {0, 0}, {0, 0}, {0, 0}, {1, 1}}, 24, 2, 3, 5, 5, false, true});
    // Index 9 is found as the background. Player 0 owns the colours from 16, so 16 and 17 are
    // stored as shades 0 and 1 after 26, a player copy of two. The figure touches no edge, so the
    // size stays 4 x 3.
    cases.push_back({"DetectedBackgroundWithPlayerShades", 4, 3, {9, 9, 9, 9, 9, 16, 17, 9, 9, 9, 9, 9}, true, 0, -1,
                     true, Block({12, 15, 21}, {Hex("5E 02 0F"), Hex("4E 26 00 01 4E 0F"), Hex("5E 02 0F")}),
                     {{1, 1}, {0, 0}, {1, 1}}, 24, 2, 2, 4, 3, false, true});
    // The only row is both top and bottom, so 5 counts four times and 7 twice, and 5 becomes the
    // background. The 7 then touches the top, bottom and right edges but not the left, which gives
    // 4 x 3.
    cases.push_back({"OneRowCountedTwiceForDetection", 3, 1, {5, 5, 7}, true, 0, -1, true,
                     Block({12, 14, 19}, {Hex("4E 0F"), Hex("4E 04 07 4E 0F"), Hex("4E 0F")}),
                     {{2, 1}, {1, 0}, {2, 1}}, 24, 2, 2, 4, 3, false, true});
    // Three equal pixels become the fill 37 02, while the pair of 3s stays a plain copy, 08 03 03.
    cases.push_back({"FillBetweenCopies", 6, 1, {1, 2, 2, 2, 3, 3}, false, -1, -2, true,
                     Hex("04000000 04 01 37 02 08 03 03 0F"), {{0, 0}}, 16, 3, 0, 6, 1, false, false});
    // The same pixels without fills are one copy of six: 18 hex >> 2 = 6.
    cases.push_back({"NoFillWithoutHighLevel", 6, 1, {1, 2, 2, 2, 3, 3}, false, -1, -2, false,
                     Hex("04000000 18 01 02 02 02 03 03 0F"), {{0, 0}}, 0, 3, 0, 6, 1, false, false});
    cases.push_back({"GapIsSkip", 4, 1, {7, 0, 0, 7}, false, -1, 0, true, Hex("04000000 04 07 09 04 07 0F"),
                     {{0, 0}}, 16, 2, 0, 4, 1, false, false});
    {
        // The six length bits of a short skip reach only 63, so 70 takes the long form: 03, then
        // 46 hex.
        std::vector<int> px = {7};
        px.insert(px.end(), 70, 0);
        px.push_back(7);
        cases.push_back({"GapOf70IsLongSkip", 72, 1, px, false, -1, 0, true, Hex("04000000 04 07 03 46 04 07 0F"),
                         {{0, 0}}, 16, 36, 0, 72, 1, false, false});
    }
    cases.push_back({"FillOf300IsSplit", 300, 1, Repeat(50, 300), false, -1, -2, true,
                     Hex("04000000 07 FF 32 07 2D 32 0F"), {{0, 0}}, 16, 150, 0, 300, 1, false, false});
    {
        // The second command has to carry on with the shade at position 255, so the expected list
        // is cut there too: 255 shades after FF, 45 after 2D.
        std::vector<int> px;
        std::vector<uint8_t> shades;
        for (int i = 0; i < 300; ++i) {
            px.push_back(16 + i % 2);
            shades.push_back(uint8_t(i % 2));
        }
        std::vector<uint8_t> first(shades.begin(), shades.begin() + 255);
        std::vector<uint8_t> rest(shades.begin() + 255, shades.end());
        cases.push_back({"PlayerCopyOf300IsSplit", 300, 1, px, false, 0, -2, true,
                         Concat({Hex("04000000 06 FF"), first, Hex("06 2D"), rest, Hex("0F")}), {{0, 0}}, 16, 150, 0,
                         300, 1, false, false});
    }
    {
        // Copies longer than a long copy holds are split at 4095.
        std::vector<int> px;
        // A long copy has a twelve-bit length, its upper four bits in the command byte. F2 FF is
        // 15 * 256 + 255 = 4095, and 32 89 is 3 * 256 + 137 = 905, together 5000.
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 5000; ++i) {
            px.push_back(1 + i % 2);
            bytes.push_back(uint8_t(1 + i % 2));
        }
        std::vector<uint8_t> first(bytes.begin(), bytes.begin() + 4095);
        std::vector<uint8_t> rest(bytes.begin() + 4095, bytes.end());
        cases.push_back({"CopyOf5000IsSplit", 5000, 1, px, false, -1, -2, true,
                         Concat({Hex("04000000 F2 FF"), first, Hex("32 89"), rest, Hex("0F")}), {{0, 0}}, 16, 2500, 0,
                         5000, 1, false, false});
    }
    {
        // Long skips split their length the same way as long copies: F3 FF is 4095 and 33 89 is
        // 905.
        std::vector<int> px = {7};
        px.insert(px.end(), 5000, 0);
        px.push_back(7);
        cases.push_back({"SkipOf5000IsSplit", 5002, 1, px, false, -1, 0, true,
                         Hex("04000000 04 07 F3 FF 33 89 04 07 0F"), {{0, 0}}, 16, 2501, 0, 5002, 1, false, false});
    }
    // A row of background alone holds no skip, only its end byte, and the left edge value marks it
    // as empty.
    cases.push_back({"AllBackgroundRow", 3, 1, Repeat(0, 3), false, -1, 0, true, Hex("04000000 0F"),
                     {{-32768, 0}}, 16, 1, 0, 3, 1, false, false});
    // No pixel becomes outline here, but the mask flag is still set, because a rim was asked for
    // and the background index is valid.
    cases.push_back({"MaskFlagFollowsTheRequest", 3, 1, Repeat(0, 3), true, 0, 0, true, Hex("04000000 0F"),
                     {{-32768, 0}}, 24, 1, 0, 3, 1, false, true});
    // Both indices occur twice, and the tie goes to 1, which comes first in the top row.
    cases.push_back({"DetectionPrefersFirstSeen", 2, 2, {1, 2, 2, 1}, false, -1, -1, true,
                     Block({8, 11}, {Hex("04 02 0F"), Hex("04 02 0F")}), {{1, 0}, {0, 1}}, 16, 1, 1, 2, 2, false,
                     false});
    // A rim needs a background index from 0 to 255. With 300 the frame keeps its size and has no
    // mask, although NeedRim is set.
    cases.push_back({"OutOfRangeBackgroundMakesNoRim", 2, 1, {5, 5}, true, 0, 300, true, Hex("04000000 08 05 05 0F"),
                     {{0, 0}}, 16, 1, 0, 2, 1, false, false});
    cases.push_back({"NoTransparencyMakesNoRim", 2, 1, {5, 5}, true, 0, -2, true, Hex("04000000 08 05 05 0F"),
                     {{0, 0}}, 16, 1, 0, 2, 1, false, false});
    // Player 7 owns 128 to 135, so the first two pixels become shades 0 and 7. 136 lies just past
    // that range and is copied as itself, 88 hex.
    cases.push_back({"PlayerAboveSevenIsSeven", 3, 1, {128, 135, 136}, false, 9, -2, true,
                     Hex("04000000 26 00 07 04 88 0F"), {{0, 0}}, 16, 1, 0, 3, 1, false, false});
    // Any player below -1 acts as -1: 16 and 17 are stored as plain indices 10 and 11 hex, not as
    // shades.
    cases.push_back({"PlayerBelowMinusOneStoresNoPlayer", 2, 1, {16, 17}, false, -5, -2, true,
                     Hex("04000000 08 10 11 0F"), {{0, 0}}, 16, 1, 0, 2, 1, false, false});
    // Player 1 starts at (1 + 1) * 16 = 32, so 34 is shade 2, and 4A fills four pixels with it.
    cases.push_back({"PlayerFill", 4, 1, {34, 34, 34, 34}, false, 1, -2, true, Hex("04000000 4A 02 0F"), {{0, 0}},
                     16, 2, 0, 4, 1, false, false});
    // The hole in the middle has the background index but cannot be reached from outside. Its row
    // therefore holds a skip of one, 05, between the two copies, where an outline pixel would be
    // 4E.
    cases.push_back({"EnclosedBackgroundStaysTransparent", 5, 5,
                     {0, 0, 0, 0, 0, 0, 5, 5, 5, 0, 0, 5, 0, 5, 0, 0, 5, 5, 5, 0, 0, 0, 0, 0, 0}, true, -1, 0, true,
                     Block({20, 23, 28, 36, 41}, {Hex("5E 03 0F"), Hex("4E 37 05 4E 0F"), Hex("4E 04 05 05 04 05 4E 0F"),
                                                  Hex("4E 37 05 4E 0F"), Hex("5E 03 0F")}),
                     {{1, 1}, {0, 0}, {0, 0}, {0, 0}, {1, 1}}, 24, 2, 3, 5, 5, false, true});
    // Only the top and left edges are touched, so one row and one column are added, and the figure
    // ends up in the centre of 3 x 3.
    cases.push_back({"FigureAtTopLeftMovesDownAndRight", 2, 2, {5, 0, 0, 0}, true, -1, 0, true,
                     Block({12, 14, 19}, {Hex("4E 0F"), Hex("4E 04 05 4E 0F"), Hex("4E 0F")}),
                     {{1, 1}, {0, 0}, {1, 1}}, 24, 1, 2, 3, 3, false, true});
    return cases;
}

// Test names say enough; the structs' bytes are noise in the listing.
void PrintTo(const TWorkedCase& c, std::ostream* os) { *os << c.Name; }

class WorkedExample : public ::testing::TestWithParam<TWorkedCase>
{
};

// Runs one worked case. It checks the frame as well as the two arguments that EncodeFrame changes,
// the bitmap and the shadow flag.
TEST_P(WorkedExample, EncodesToTheWorkedBytes)
{
    const TWorkedCase& c = GetParam();
    QImage bmp = MakeBitmap(c.Width, c.Height, c.Pixels);
    // Starts as the opposite of the expected answer, so an encoder that never writes the flag
    // fails the test.
    bool isShadow = !c.IsShadow;
    std::unique_ptr<TSlpFrame> frame =
        TSlpFrameBuilder::EncodeFrame(bmp, c.NeedRim, c.Player, c.Bg, c.HighLevel, isShadow);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Datas(), c.Datas);
    // The sizes must agree before the loop indexes both lists, so a mismatch ends the test here.
    ASSERT_EQ(frame->RowEdges().size(), c.Edges.size());
    for (size_t r = 0; r < c.Edges.size(); ++r) {
        EXPECT_EQ(frame->RowEdges()[r].Left, c.Edges[r].Left) << "row " << r;
        EXPECT_EQ(frame->RowEdges()[r].Right, c.Edges[r].Right) << "row " << r;
    }
    const TfFrameInfo& info = frame->FrameInfo();
    EXPECT_EQ(info.properties, c.Properties);
    EXPECT_EQ(info.HotspotX, c.HotspotX);
    EXPECT_EQ(info.HotspotY, c.HotspotY);
    EXPECT_EQ(info.Width, c.GrownWidth);
    EXPECT_EQ(info.Height, c.GrownHeight);
    EXPECT_EQ(info.cmd_Table_Offset, 0u);
    EXPECT_EQ(info.OutLine_Table_Offset, 0u);
    EXPECT_EQ(info.Palette_Offset, 0u);
    EXPECT_EQ(bmp.width(), c.GrownWidth);
    EXPECT_EQ(bmp.height(), c.GrownHeight);
    EXPECT_EQ(isShadow, c.IsShadow);
    EXPECT_EQ(frame->HaveMask(), c.HaveMask);
}

// The case names become test names, so each must be unique and made of letters, digits or
// underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Encoder, WorkedExample, ::testing::ValuesIn(WorkedCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Encoder, GrowsTheCallersBitmapAndKeepsItsPalette)
{
    QImage bmp = MakeBitmap(2, 2, {5, 0, 0, 0});
    const QList<QRgb> table = bmp.colorTable();
    bool isShadow = true;
    TSlpFrameBuilder::EncodeFrame(bmp, true, -1, 0, true, isShadow);
    EXPECT_FALSE(isShadow);
    EXPECT_EQ(bmp.format(), QImage::Format_Indexed8);
    EXPECT_EQ(bmp.colorTable(), table);
    EXPECT_EQ(Pixels(bmp), (std::vector<int>{0, 0, 0, 0, 5, 0, 0, 0, 0}));
}

// In the first picture 1 and 2 occur twice each and the first seen wins. In the second, the single
// row serves as top and bottom.
TEST(Encoder, DetectsTheBackground)
{
    EXPECT_EQ(TSlpFrameBuilder::DetectBackgroundIndex(MakeBitmap(2, 2, {1, 2, 2, 1})), 1);
    EXPECT_EQ(TSlpFrameBuilder::DetectBackgroundIndex(MakeBitmap(3, 1, {5, 5, 7})), 5);
    // The left and right columns are not counted.
    EXPECT_EQ(TSlpFrameBuilder::DetectBackgroundIndex(MakeBitmap(3, 3, {1, 2, 2, 1, 9, 1, 1, 2, 2})), 2);
}

struct TRefusal
{
    const char* Name;
    // A function and not a finished picture, so that each image, some of them large, is built only
    // when its own test runs.
    std::function<QImage()> Make;
    bool NeedRim;
    const char* Text; // empty: only that it is refused
};

void PrintTo(const TRefusal& c, std::ostream* os) { *os << c.Name; }

class EncoderRefusal : public ::testing::TestWithParam<TRefusal>
{
};

// A refused picture must leave the caller's bitmap and shadow flag as they were. The flag starts
// as true so that an early reset to false would show.
TEST_P(EncoderRefusal, RefusesBeforeAnythingChanges)
{
    const TRefusal& c = GetParam();
    QImage bmp = c.Make();
    const QImage before = bmp.copy();
    bool isShadow = true;
    try {
        TSlpFrameBuilder::EncodeFrame(bmp, c.NeedRim, 0, 0, true, isShadow);
        // FAIL leaves the test function at once, so the checks after the try block run only when
        // an exception was caught.
        FAIL() << "no error";
    } catch (const TException& e) {
        if (*c.Text) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Text));
        }
    }
    EXPECT_TRUE(isShadow);
    EXPECT_EQ(bmp.size(), before.size());
    EXPECT_TRUE(bmp == before);
}

// A picture of one index throughout. The palette is given 256 entries so that any index written
// later has one.
QImage Filled(int w, int h, int value)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(uint(value));
    return img;
}

INSTANTIATE_TEST_SUITE_P(
    Encoder, EncoderRefusal,
    ::testing::Values(
        TRefusal{"NullImage", [] { return QImage(); }, false, "invalid bitmap file"},
        TRefusal{"TrueColour", [] { return QImage(4, 4, QImage::Format_RGB32); }, false,
                 "8 bit Bitmap are supported only"},
        TRefusal{"Grey", [] { return QImage(4, 4, QImage::Format_Grayscale8); }, false,
                 "8 bit Bitmap are supported only"},
        TRefusal{"WiderThan8192", [] { return Filled(8193, 1, 0); }, false, ""},
        // 8191 pixels with a figure on both edges would grow to 8193.
        TRefusal{"BorderMakesItTooWide",
                 [] {
                     // 8191 is itself within the limit of 8192, so this is refused only if the
                     // size after growth is worked out before the bitmap is touched.
                     QImage img = Filled(8191, 2, 0);
                     img.scanLine(0)[0] = 5;
                     img.scanLine(0)[8190] = 5;
                     return img;
                 },
                 true, ""},
        TRefusal{"TooTall", [] { return Filled(1, kMaxEncodeHeight + 1, 0); }, false, ""},
        TRefusal{"TooManyPixels", [] { return Filled(4096, 16385, 0); }, false, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// The accepted side of the width limit: 8192 as it stands, and 8190 plus one column on each side.
// The matching refusals use 8193 and 8191.
TEST(Encoder, TakesTheWidestPictures)
{
    bool isShadow = false;
    QImage plain = Filled(8192, 1, 7);
    EXPECT_EQ(TSlpFrameBuilder::EncodeFrame(plain, false, 0, 0, true, isShadow)->FrameInfo().Width, 8192);
    QImage framed = Filled(8190, 1, 0);
    framed.scanLine(0)[0] = 5;
    framed.scanLine(0)[8189] = 5;
    EXPECT_EQ(TSlpFrameBuilder::EncodeFrame(framed, true, 0, 0, true, isShadow)->FrameInfo().Width, 8192);
    EXPECT_EQ(framed.width(), 8192);
}

std::vector<int> MaskValues(const TListColorArray& mask)
{
    std::vector<int> out;
    for (int y = 0; y < mask.Count(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            out.push_back(mask[y][x]);
    return out;
}

// In the mask 1 is reached background with a figure pixel above, below, left or right of it, -1 is
// reached background without one, and 0 was not reached. Diagonal contact does not count, so the
// corners are -1.
TEST(RimMask, MarksBackgroundThatTouchesTheFigure)
{
    const TListColorArray mask = BuildRimMask(MakeBitmap(3, 3, {0, 0, 0, 0, 5, 0, 0, 0, 0}), 0, 0);
    EXPECT_EQ(MaskValues(mask), (std::vector<int>{-1, 1, -1, 1, 0, 1, -1, 1, -1}));
}

// The hole at column 2, row 2 gets the same 0 as the figure round it, since the search starts at
// the corner and cannot cross the ring.
TEST(RimMask, LeavesEnclosedBackgroundUnvisited)
{
    const TListColorArray mask = BuildRimMask(
        MakeBitmap(5, 5, {0, 0, 0, 0, 0, 0, 5, 5, 5, 0, 0, 5, 0, 5, 0, 0, 5, 5, 5, 0, 0, 0, 0, 0, 0}), 0, 0);
    EXPECT_EQ(MaskValues(mask), (std::vector<int>{-1, 1, 1,  1, -1, 1, 0, 0, 0, 1, 1, 0, 0,
                                                  0,  1, 1, 0, 0, 0, 1,  -1, 1, 1, 1, -1}));
}

TEST(RimMask, FollowsOnlyTheSeedColour)
{
    // The seed is index 5 here: the 0 pixels are never visited.
    const TListColorArray mask = BuildRimMask(MakeBitmap(3, 2, {5, 5, 0, 0, 5, 5}), 1, 0);
    EXPECT_EQ(MaskValues(mask), (std::vector<int>{1, 1, 0, 0, 1, 1}));
    // A winding area is followed round every bend.
    const TListColorArray snake = BuildRimMask(
        MakeBitmap(5, 5, {0, 0, 0, 0, 0, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 0, 0, 0, 0, 0}), 0, 0);
    // The walls of 9 are open at the right in row 1 and at the left in row 3, so row 4 is reached
    // only after both turns. Pixel [3][0] lies beside a wall, while [4][0] has only 0 above and to
    // its right.
    EXPECT_EQ(snake[3][0], 1);
    EXPECT_EQ(snake[4][0], -1);
    EXPECT_EQ(snake[4][4], 1);
}

// The picture's border is no figure, so a lone pixel is -1. A seed outside the picture, including
// one exactly at the width or height, gives an empty mask.
TEST(RimMask, SmallAndOutsideSeeds)
{
    EXPECT_EQ(MaskValues(BuildRimMask(MakeBitmap(1, 1, {3}), 0, 0)), (std::vector<int>{-1}));
    EXPECT_TRUE(BuildRimMask(MakeBitmap(2, 2, {0, 0, 0, 0}), 2, 0).IsEmpty());
    EXPECT_TRUE(BuildRimMask(MakeBitmap(2, 2, {0, 0, 0, 0}), 0, 2).IsEmpty());
    EXPECT_TRUE(BuildRimMask(MakeBitmap(2, 2, {0, 0, 0, 0}), -1, 0).IsEmpty());
}

// 131 alone is enough, but it has to be there. The three-index cases put it first, last and in the
// middle, so the answer may not depend on the order of the pixels. A picture that is not 8-bit is
// no shadow.
TEST(ShadowTest, AtMostTwoIndicesOneOfThem131)
{
    EXPECT_TRUE(IsShadowBitmap(MakeBitmap(2, 1, {131, 131})));
    EXPECT_FALSE(IsShadowBitmap(MakeBitmap(2, 1, {7, 7})));
    EXPECT_TRUE(IsShadowBitmap(MakeBitmap(3, 1, {0, 131, 0})));
    EXPECT_FALSE(IsShadowBitmap(MakeBitmap(3, 1, {131, 0, 5})));
    EXPECT_FALSE(IsShadowBitmap(MakeBitmap(3, 1, {0, 5, 131})));
    EXPECT_FALSE(IsShadowBitmap(MakeBitmap(3, 1, {5, 131, 0})));
    EXPECT_FALSE(IsShadowBitmap(QImage(2, 2, QImage::Format_RGB888)));
}

class EncoderRoundTrip : public ::testing::Test
{
protected:
    // Pixels of `grown` as the decoder must give them back: transparent as
    // the background value, outline as the rim colour, shadow frames as 131
    // on background, everything else its own index.
    static std::vector<int> Expected(const QImage& grown, bool shadow, int bg, bool rim, int rimColor, int bgValue)
    {
        // Left empty without a rim, so the loop must test `rim` before it indexes this list.
        const std::vector<bool> outline = rim ? NaiveRim(grown) : std::vector<bool>();
        std::vector<int> out;
        for (int y = 0; y < grown.height(); ++y)
            for (int x = 0; x < grown.width(); ++x) {
                // The order of the tests matters: outline pixels hold the background index as
                // well, so the outline has to be asked first or they would be expected as
                // transparent.
                const int v = grown.constScanLine(y)[x];
                if (shadow)
                    out.push_back(v == kShadowIndex ? kShadowIndex : bgValue);
                else if (rim && outline[size_t(y * grown.width() + x)])
                    out.push_back(rimColor);
                else if (v == bg)
                    out.push_back(bgValue);
                else
                    out.push_back(v);
            }
        return out;
    }

    // Outline pixels found the slow, plain way: every pixel of the corner
    // pixel's index reachable from the corner that has a neighbour of
    // another index inside the picture.
    static std::vector<bool> NaiveRim(const QImage& img)
    {
        const int w = img.width();
        const int h = img.height();
        auto at = [&](int x, int y) { return img.constScanLine(y)[x]; };
        const int seed = at(0, 0);
        std::vector<bool> reached(size_t(w * h), false);
        std::vector<std::pair<int, int>> queue = {{0, 0}};
        reached[0] = true;
        // The queue grows while it is walked, so the loop goes by index and copies each entry. An
        // iterator or reference could dangle once emplace_back reallocates.
        for (size_t i = 0; i < queue.size(); ++i) {
            const auto [x, y] = queue[i];
            for (const auto& [dx, dy] : {std::pair{0, -1}, {-1, 0}, {1, 0}, {0, 1}}) {
                const int nx = x + dx;
                const int ny = y + dy;
                // The bounds are tested first because `reached` and `at` may only be read for
                // coordinates inside the picture.
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || reached[size_t(ny * w + nx)] || at(nx, ny) != seed)
                    continue;
                reached[size_t(ny * w + nx)] = true;
                queue.emplace_back(nx, ny);
            }
        }
        std::vector<bool> rim(size_t(w * h), false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!reached[size_t(y * w + x)])
                    continue;
                // Each neighbour is looked at only if it exists, so the picture's own edge does
                // not make a pixel outline.
                const bool touches = (y > 0 && at(x, y - 1) != seed) || (x > 0 && at(x - 1, y) != seed) ||
                                     (x < w - 1 && at(x + 1, y) != seed) || (y < h - 1 && at(x, y + 1) != seed);
                rim[size_t(y * w + x)] = touches;
            }
        return rim;
    }

    static std::vector<int> Decoded(const TListColorArray& rows, int w, int h)
    {
        std::vector<int> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(rows[y][x]);
        return out;
    }
};

// A picture of random runs drawn from a few kinds of value, so that long
// runs, fills, gaps and player shades all occur.
QImage RandomRuns(QRandomGenerator& rng, int w, int h, int bg, int player, bool shadowOnly)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorCount(256);
    // Drawn once for the whole picture, so separate runs share the index and can join into longer
    // ones.
    const int other = rng.bounded(256);
    // About one picture in four has runs of up to 400 pixels, past the 255 of a length byte. The
    // others stay at 12 or less, which mixes many short commands.
    const int longest = rng.bounded(4) == 0 ? 400 : 12;
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        // Roughly one row in eight takes kind 0 throughout. With a valid background index and no
        // shadow picture asked for, that makes a wholly transparent row.
        const bool blank = rng.bounded(8) == 0;
        int x = 0;
        while (x < w) {
            const int n = std::min(w - x, 1 + int(rng.bounded(longest)));
            const int kind = blank ? 0 : int(rng.bounded(6));
            for (int i = 0; i < n; ++i, ++x) {
                // Kind 1 gives shades 0 to 7 of the player, mostly in steps of three equal pixels.
                // Kind 3 alternates pairs of 131 with indices from 16 to 143, which must not be
                // taken for shadow. A shadowOnly picture has at most two indices, yet by chance
                // may lack 131.
                int v;
                if (shadowOnly)
                    v = kind < 3 ? other : kShadowIndex;
                else if (kind == 0)
                    v = bg >= 0 && bg <= 255 ? bg : other;
                else if (kind == 1 && player >= 0)
                    v = (player + 1) * 16 + (rng.bounded(3) == 0 ? int(rng.bounded(8)) : (i / 3) % 8);
                else if (kind == 2)
                    v = other; // equal runs for fills
                else if (kind == 3)
                    v = (x / 2) % 2 ? 131 : 16 + int(rng.bounded(128)); // pairs, other players' colours
                else
                    v = int(rng.bounded(256));
                row[x] = uchar(v);
            }
        }
    }
    return img;
}

// The picture with a row or column of background added on each side where a
// pixel of the figure touches the edge.
QImage Bordered(const QImage& img, int bg)
{
    const int w = img.width();
    const int h = img.height();
    auto differs = [&](int x, int y) { return img.constScanLine(y)[x] != bg; };
    // Each is 0 or 1 and doubles as the number of rows or columns to add. A corner pixel of the
    // figure sets both its row and its column.
    int top = 0, bottom = 0, left = 0, right = 0;
    for (int x = 0; x < w; ++x) {
        top |= differs(x, 0);
        bottom |= differs(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        left |= differs(0, y);
        right |= differs(w - 1, y);
    }
    QImage out(w + left + right, h + top + bottom, QImage::Format_Indexed8);
    out.setColorTable(img.colorTable());
    out.fill(uint(bg));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.scanLine(y + top)[x + left] = img.constScanLine(y)[x];
    return out;
}

// Encodes 600 random pictures into one sprite and checks each by drawing it, then saves, loads and
// draws them all again. The fixed seed repeats the same pictures, so the iteration number in a
// failure message is enough to find one again.
TEST_F(EncoderRoundTrip, DecodingGivesBackEveryPixel)
{
    QRandomGenerator rng(20240611);
    TSlpFile file;
    file.SetDrawMode(dmAll);
    // What a frame must look like after loading, with the player it has to be drawn for. The
    // loop's own expectation uses a random rim colour and cannot be reused.
    struct TKept
    {
        std::vector<int> Expected;
        int Player;
        int Width;
        int Height;
    };
    std::vector<TKept> kept;
    for (int iter = 0; iter < 600; ++iter) {
        // Every tenth picture may reach 320 x 200 and the rest 60 x 40, which keeps 600 rounds
        // affordable.
        const int w = 1 + int(rng.bounded(iter % 10 == 0 ? 320 : 60));
        const int h = 1 + int(rng.bounded(iter % 10 == 0 ? 200 : 40));
        const bool shadowOnly = rng.bounded(8) == 0;
        const int bgChoice = int(rng.bounded(5));
        // -2, -1 and 300 each come up about one time in five, and otherwise a valid index is
        // drawn.
        const int bgArg = bgChoice == 0 ? -2 : bgChoice == 1 ? -1 : bgChoice == 2 ? 300 : int(rng.bounded(256));
        const int playerArg = int(rng.bounded(12)) - 3; // -3..8: clamping included
        const bool needRim = rng.bounded(3) != 0;
        const bool highLevel = rng.bounded(2) == 0;
        const int player = std::clamp(playerArg, -1, 7);
        // When the encoder is to detect the background, the generator still gets a random index
        // for its gaps, which need not be the one detected.
        const QImage original = RandomRuns(rng, w, h, bgArg == -1 ? int(rng.bounded(256)) : bgArg, player, shadowOnly);

        QImage bmp = original;
        bool isShadow = false;
        file.FrameAdd(isShadow, bmp, needRim, playerArg, bgArg, highLevel);
        // Compared with the test on the picture itself and not with shadowOnly, since such a
        // picture may hold no 131 at all.
        ASSERT_EQ(isShadow, IsShadowBitmap(original)) << iter;
        int bg = bgArg == -1 ? TSlpFrameBuilder::DetectBackgroundIndex(original) : bgArg;
        // Folds every value without transparency into -1, which no pixel can equal, so Expected
        // finds no background.
        if (bg < 0 || bg > 255)
            bg = -1;
        const bool rim = !isShadow && needRim && bg >= 0;
        ASSERT_TRUE(bmp == (rim ? Bordered(original, bg) : original)) << iter;

        // The frame stores shades, not colours, so it must be drawn for the player it was encoded
        // with to give the old indices back. Without a player no shades are stored, and 0 will do.
        const int drawPlayer = std::max(player, 0);
        const int rimColor = int(rng.bounded(256));
        file.SetPlayerNumber(drawPlayer);
        file.SetRimColor(rimColor);
        // -1 lies outside the pixel range, so a transparent pixel cannot be mistaken for a stored
        // one.
        file.SetBgColor(-1);
        const std::vector<int> expected = Expected(bmp, isShadow, bg, rim, rimColor, -1);
        const int index = file.Count() - 1;
        ASSERT_EQ(Decoded(file.Draw(index), bmp.width(), bmp.height()), expected)
            << "iteration " << iter << ": " << w << " x " << h << " bg " << bgArg << " player " << playerArg
            << " rim " << needRim << " fills " << highLevel;
        EXPECT_EQ(file.GetItem(index)->HaveMask(), rim);
        // Kept with rim colour 68 and background -1 for the saved sprite.
        kept.push_back({Expected(bmp, isShadow, bg, rim, 68, -1), drawPlayer, bmp.width(), bmp.height()});
    }

    QBuffer saved;
    saved.open(QIODevice::ReadWrite);
    file.SaveToStream(saved);
    TSlpFile loaded;
    // Saving leaves the buffer at its end, so it has to be rewound before loading.
    saved.seek(0);
    loaded.LoadFromStream(saved);
    ASSERT_EQ(loaded.Count(), file.Count());
    loaded.SetDrawMode(dmAll);
    loaded.SetRimColor(68);
    for (int i = 0; i < loaded.Count(); ++i) {
        // The player is a setting of the whole file and not of a frame, so it is set again before
        // each draw.
        loaded.SetPlayerNumber(kept[size_t(i)].Player);
        ASSERT_EQ(Decoded(loaded.Draw(i), kept[size_t(i)].Width, kept[size_t(i)].Height), kept[size_t(i)].Expected)
            << "frame " << i << " after saving";
    }
    QBuffer again;
    again.open(QIODevice::ReadWrite);
    loaded.SaveToStream(again);
    // Saving the loaded sprite must give the same bytes, so nothing that is written may be lost or
    // altered by loading.
    EXPECT_EQ(again.data(), saved.data());
}

// The new 10 x 2 frame would get the hotspot 5, 1 of its own but must keep the odd one set on the
// old frame. It is all 131, so it is a shadow: despite the rim request its width stays 10 and its
// properties stay 16.
TEST(SlpFileEncodedFrames, ReplaceKeepsTheOldAnchor)
{
    TSlpFile file;
    bool isShadow = true;
    QImage first = MakeBitmap(4, 4, Repeat(9, 16));
    file.FrameAdd(isShadow, first, false, 0, -2, true);
    EXPECT_FALSE(isShadow);
    file.GetItem(0)->ReSetHotspot(-3, 11);
    QImage second = MakeBitmap(10, 2, Repeat(131, 20));
    file.FrameReplace(0, second, true, 0, -1, true);
    ASSERT_EQ(file.Count(), 1);
    EXPECT_EQ(file.GetItem(0)->FrameInfo().Width, 10);
    EXPECT_EQ(file.GetItem(0)->FrameInfo().HotspotX, -3);
    EXPECT_EQ(file.GetItem(0)->FrameInfo().HotspotY, 11);
    EXPECT_EQ(file.GetItem(0)->FrameInfo().properties, 16u);
}

// A wrong format and too great a width both fail in the encoder. The frame is compared by address,
// which shows that the old object is still in the list and was not replaced by an equal one.
TEST(SlpFileEncodedFrames, FailedEncodingChangesNothing)
{
    TSlpFile file;
    bool isShadow = false;
    QImage good = MakeBitmap(2, 2, {1, 2, 3, 4});
    file.FrameAdd(isShadow, good, false, 0, -2, true);
    const TSlpFrame* before = file.GetItem(0);

    QImage rgb(3, 3, QImage::Format_RGB32);
    isShadow = true;
    EXPECT_THROW(file.FrameAdd(isShadow, rgb, true, 0, -1, true), TException);
    EXPECT_TRUE(isShadow);
    EXPECT_EQ(file.Count(), 1);
    EXPECT_THROW(file.FrameReplace(0, rgb, true, 0, -1, true), TException);
    EXPECT_EQ(file.GetItem(0), before);
    QImage wide(8193, 1, QImage::Format_Indexed8);
    wide.fill(0u);
    EXPECT_THROW(file.FrameReplace(0, wide, false, 0, -1, true), TException);
    EXPECT_EQ(file.GetItem(0), before);
}

TEST(SlpFileEncodedFrames, ReplaceOutsideTheListIsAnIndexError)
{
    TSlpFile file;
    bool isShadow = false;
    QImage a = MakeBitmap(2, 1, {5, 0});
    file.FrameAdd(isShadow, a, false, 0, 0, true);
    // With one frame only 0 is valid, so these are the nearest wrong indices on either side.
    for (const int index : {-1, 1}) {
        // The 5 touches the left, top and bottom edges, so encoding with a rim would grow this to
        // 3 x 3.
        QImage touching = MakeBitmap(2, 1, {5, 0});
        try {
            file.FrameReplace(index, touching, true, 0, 0, true);
            FAIL() << index;
        } catch (const TException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(index));
        }
        // Checked before encoding: the picture did not grow.
        EXPECT_EQ(touching.size(), QSize(2, 1));
    }
    EXPECT_EQ(file.Count(), 1);
}

} // namespace
