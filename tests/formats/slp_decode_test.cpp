/*
 * Feeds hand-made command bytes through the real loader and Draw and compares the pixel values
 * that come out. Fixed cases carry their expected row with them, while random rows are checked
 * against ReferenceRow, a slow second reading of the same commands. The generators emit complete
 * commands only, because ReferenceRow takes operand bytes without looking for the end of the list.
 * Values are compared as int, since the background may be -1 and player colours may pass 255. The
 * mask mark is checked along with the pixels, as drawing can set it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "formats/errors.h"
#include "formats/slp_file.h"
#include "tests/formats/slp_test_bytes.h"

namespace {

using TBytes = std::vector<uint8_t>;
using TValues = std::vector<int>;

TValues Rep(int value, int n) { return TValues(size_t(n), value); }
TValues Cat(std::initializer_list<TValues> parts)
{
    TValues out;
    for (const TValues& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Values wrap at a byte: Seq(0, 261) runs from 0 to 255 and then from 0 to 4.
TBytes Seq(int from, int n)
{
    TBytes out;
    for (int i = 0; i < n; ++i)
        out.push_back(uint8_t(from + i));
    return out;
}
TBytes Join(std::initializer_list<TBytes> parts)
{
    TBytes out;
    for (const TBytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// The sum is made in int, so an added player base is not cut to eight bits.
TValues Values(const TBytes& b, int add = 0)
{
    TValues out;
    for (uint8_t v : b)
        out.push_back(v + add);
    return out;
}

struct TDrawn
{
    TValues Row;
    bool Mask = false;
};

// The defaults draw everything. A background of -1 is no byte value, so an untouched column cannot
// be mistaken for a drawn 0 or 255.
struct TSettings
{
    TDrawMode Mode = dmAll;
    int Player = 0;
    int Rim = 68;
    int Bg = -1;
};

// Loads a one-row sprite and draws its frame.
TDrawn DrawOneRow(const TBytes& cmds, int width, int16_t left, const TSettings& s)
{
    TSlpFile slp;
    LoadSlpBytes(slp, BuildSlp({TTestFrame{width, {TTestRow{cmds, left, 0}}}}));
    slp.SetDrawMode(s.Mode);
    slp.SetPlayerNumber(s.Player);
    slp.SetRimColor(s.Rim);
    slp.SetBgColor(s.Bg);
    // Drawing comes before the mask is read below, because outline commands set the mark while the
    // frame is drawn.
    const TListColorArray a = slp.Draw(0);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Width(), width);
    TDrawn out;
    out.Row.assign(a[0], a[0] + a.Width());
    out.Mask = slp.Items(0)->HaveMask();
    return out;
}

// The last three members have defaults, so a case names them only when it needs them. Their order
// matters to the table: a case that sets Left must also give Mask and Settings.
struct TDecodeCase
{
    const char* Name;
    TBytes Cmds;
    int Width;
    TValues Expected;
    bool Mask = false;
    TSettings Settings = {};
    int16_t Left = 0;
};

// These two must stay above the table, which copies from them during its own initialisation;
// objects of one file are initialised in the order they are defined.
const TBytes kLong261 = Seq(0, 261);
const TBytes kPlayer20 = Seq(0, 20);

// The expected rows follow from the command bytes. In PlayerCopyPlayer2, 0x26 has a count of 2 in
// its high nibble and player 2 a base of (2 + 1) * 16 = 48, so bytes 3 and 4 become 51 and 52. In
// LongSkip258, 0x13 0x02 gives 0x10 * 16 + 2 = 258 columns. A trailing -1 shows that nothing was
// written after the run.
const TDecodeCase kDecodeCases[] = {
    // Copy: low nibbles 0, 4, 8, 12, count b shr 2.
    {"CopyCountZeroReadsNoByte", {0x00, 0x04, 7, 0x0F}, 3, {7, -1, -1}},
    {"CopyNibble4", {0x04, 9, 0x0F}, 3, {9, -1, -1}},
    {"CopyNibble8", {0x08, 9, 10, 0x0F}, 3, {9, 10, -1}},
    {"CopyNibble12", {0x0C, 1, 2, 3, 0x0F}, 3, {1, 2, 3}},
    {"CopyCount63", Join({{0xFC}, Seq(100, 63), {0x0F}}), 64, Cat({Values(Seq(100, 63)), {-1}})},
    // Skip: low nibbles 1, 5, 9, 13.
    {"Skips", {0x01, 0x05, 0x04, 7, 0x09, 0x04, 8, 0x0D, 0x04, 9, 0x0F}, 10, {-1, 7, -1, -1, 8, -1, -1, -1, 9, -1}},
    {"SkipCount63", {0xFD, 0x04, 5, 0x0F}, 65, Cat({Rep(-1, 63), {5, -1}})},
    // Long copy and long skip: (b and 0xF0) * 16 + next byte.
    {"LongCopy261", Join({{0x12, 0x05}, kLong261, {0x0F}}), 262, Cat({Values(kLong261), {-1}})},
    {"LongCopyCountZero", {0x02, 0x00, 0x04, 5, 0x0F}, 2, {5, -1}},
    {"LongSkip258", {0x13, 0x02, 0x04, 1, 0x0F}, 260, Cat({Rep(-1, 258), {1, -1}})},
    {"LongSkipSmall", {0x03, 0x03, 0x04, 4, 0x0F}, 4, {-1, -1, -1, 4}},
    // Player copy: count b shr 4, or the next byte when that is 0.
    {"PlayerCopyPlayer2", {0x26, 3, 4, 0x0F}, 2, {51, 52}, false, {dmAll, 2}},
    {"PlayerCopyCountFromNextByte", Join({{0x06, 20}, kPlayer20, {0x0F}}), 20, Values(kPlayer20, 16)},
    {"PlayerCopyCountZero", {0x06, 0x00, 0x04, 7, 0x0F}, 2, {7, -1}},
    // Fill and player fill read their colour byte even for a count of 0.
    {"Fill", {0x37, 9, 0x0F}, 4, {9, 9, 9, -1}},
    {"FillCountFromNextByte", {0x07, 3, 9, 0x0F}, 3, {9, 9, 9}},
    {"FillCountZeroConsumesColour", {0x07, 0x00, 0x05, 0x04, 7, 0x0F}, 2, {7, -1}},
    {"PlayerFill", {0x2A, 3, 0x0F}, 3, {51, 51, -1}, false, {dmAll, 2}},
    {"PlayerFillCountFromNextByte", {0x0A, 2, 3, 0x0F}, 2, {19, 19}},
    {"PlayerFillCountZeroConsumesByte", {0x0A, 0x00, 0x05, 0x04, 7, 0x0F}, 2, {7, -1}},
    // Shadow has no colour byte.
    {"Shadow", {0x2B, 0x04, 7, 0x0F}, 4, {131, 131, 7, -1}},
    {"ShadowCountFromNextByte", {0x0B, 3, 0x0F}, 3, {131, 131, 131}},
    {"ShadowCountZero", {0x0B, 0, 0x04, 7, 0x0F}, 2, {7, -1}},
    // Extended commands.
    {"Ext0EAdvancesOne", {0x0E, 0x04, 7, 0x0F}, 2, {-1, 7}},
    {"Ext1EAdvancesOne", {0x1E, 0x04, 7, 0x0F}, 2, {-1, 7}},
    {"Ext2EDoesNothing", {0x2E, 0x04, 7, 0x0F}, 2, {7, -1}},
    {"Ext3EDoesNothing", {0x3E, 0x04, 7, 0x0F}, 2, {7, -1}},
    {"Ext4EOneOutline", {0x4E, 0x04, 7, 0x0F}, 3, {68, 7, -1}, true},
    {"Ext6EOneOutline", {0x6E, 0x0F}, 2, {68, -1}, true},
    {"Ext5EOutlineRun", {0x5E, 3, 0x0F}, 4, {68, 68, 68, -1}, true},
    {"Ext7EOutlineRunOfZero", {0x7E, 0, 0x04, 7, 0x0F}, 2, {7, -1}, false},
    // End of row: what follows is not read.
    {"EndOfRowFirst", {0x0F, 0x04, 7}, 2, {-1, -1}},
    {"StartsAtLeft", {0x04, 7, 0x0F}, 3, {-1, -1, 7}, false, {}, 2},
    // Draw modes.
    {"OnlyPrimarySkipsOutlineButSetsMask", {0x04, 7, 0x4E, 0x1B, 0x0F}, 4, {7, -1, 131, -1}, true, {dmOnlyPrimary}},
    {"OnlyRimPassesOverPrimary", {0x04, 7, 0x4E, 0x1B, 0x0F}, 4, {-1, 68, 131, -1}, true, {dmOnlyRim}},
    {"OnlyRimConsumesFillAndPlayerBytes", {0x27, 9, 0x16, 3, 0x1A, 4, 0x02, 0x01, 5, 0x4E, 0x0F}, 6,
     {-1, -1, -1, -1, -1, 68}, true, {dmOnlyRim}},
    {"AllDrawsEverything", {0x04, 7, 0x4E, 0x1B, 0x0F}, 4, {7, 68, 131, -1}, true, {dmAll}},
    {"RimColourIsTheSettingsOne", {0x5E, 2, 0x0F}, 2, {200, 200}, true, {dmAll, 0, 200}},
    {"BackgroundIsTheSettingsOne", {0x05, 0x04, 7, 0x0F}, 3, {255, 7, 255}, false, {dmAll, 0, 68, 255}},
    // Player colours in 16 bits: beyond 255 for player 7 and bytes above 127.
    {"Player7HighByteCopy", {0x16, 200, 0x0F}, 1, {328}, false, {dmAll, 7}},
    {"Player7HighByteFill", {0x1A, 255, 0x0F}, 1, {383}, false, {dmAll, 7}},
    {"Player0", {0x16, 5, 0x0F}, 1, {21}, false, {dmAll, 0}},
    // Columns outside the frame are passed over, never written.
    {"CopyPastWidthIsCut", {0x0C, 1, 2, 3, 0x04, 4, 0x0F}, 2, {1, 2}},
    {"NegativeLeftIsCut", {0x10, 1, 2, 3, 4, 0x0F}, 3, {3, 4, -1}, false, {}, -2},
    {"FillPastWidthIsCut", {0x07, 200, 9, 0x0F}, 3, {9, 9, 9}},
    {"LeftPastWidth", {0x04, 7, 0x0F}, 2, {-1, -1}, false, {}, 5000},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TDecodeCase. A failure then shows the case's name instead of its raw bytes.
void PrintTo(const TDecodeCase& c, std::ostream* os) { *os << c.Name; }

class SlpDecode : public ::testing::TestWithParam<TDecodeCase>
{
};

TEST_P(SlpDecode, DecodesRow)
{
    const TDecodeCase& c = GetParam();
    const TDrawn d = DrawOneRow(c.Cmds, c.Width, c.Left, c.Settings);
    EXPECT_EQ(d.Row, c.Expected);
    EXPECT_EQ(d.Mask, c.Mask);
}

// Each case's name becomes part of a test name, so names in the table must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, SlpDecode, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SlpDecodeExtended, EveryOtherExtendedByteDoesNothingAndReadsNoByte)
{
    // Covers high nibbles 8 to 15. Were one of these bytes to take an operand, it would swallow
    // the 0x04 and the 7 would be read as a command, so the row would no longer be 7, -1.
    for (int b = 0x8E; b <= 0xFE; b += 0x10) {
        const TDrawn d = DrawOneRow({uint8_t(b), 0x04, 7, 0x0F}, 2, 0, {});
        EXPECT_EQ(d.Row, (TValues{7, -1})) << std::hex << b;
        EXPECT_FALSE(d.Mask);
    }
}

TEST(SlpDecodeFrame, EmptyRowsAndEmptyFramesStayBackground)
{
    TSlpFile slp;
    // The first row of frame 0 has commands that would draw 1, 2, 3, yet its edge marks it as
    // empty and they must not show. Frame 1 has rows but no width, and frame 2 has width but no
    // rows.
    LoadSlpBytes(slp, BuildSlp({
                          TTestFrame{3, {TTestRow{{0x0C, 1, 2, 3, 0x0F}, kEmptyRowEdge}, TTestRow{{0x0C, 4, 5, 6, 0x0F}}}},
                          TTestFrame{0, {TTestRow{{0x0C, 1, 2, 3, 0x0F}}, TTestRow{{0x0F}}}},
                          TTestFrame{5, {}},
                      }));
    slp.SetBgColor(9);
    const TListColorArray a = slp.Draw(0);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(TValues(a[0], a[0] + 3), (TValues{9, 9, 9}));
    EXPECT_EQ(TValues(a[1], a[1] + 3), (TValues{4, 5, 6}));

    const TListColorArray noWidth = slp.Draw(1);
    // A frame without width still reports its rows; only the frame without rows gives an empty
    // array.
    EXPECT_EQ(noWidth.Count(), 2);
    EXPECT_EQ(noWidth.Width(), 0);

    EXPECT_TRUE(slp.Draw(2).IsEmpty());
}

// Frames of several rows are checked at load several rows at a time. A
// copy with a count byte may take thousands of bytes: here 770 (0x32 with a
// count byte of 0), far past the frame's data, so the frame is refused,
// even though a command that took only its two header bytes would end the
// row at once.
TEST(SlpDecodeFrame, LongCopyRunningPastTheDataIsRefusedInFramesOfManyRows)
{
    // The count is 0x30 * 16 + 0 = 768, which with the two header bytes makes the 770. The five
    // good rows added below make this a frame of many rows, and the error must still name row 0.
    TTestFrame frame{4, {TTestRow{{0x32, 0x00, 0x0F}}}};
    for (int r = 0; r < 5; ++r)
        frame.Rows.push_back(TTestRow{{0x04, 1, 0x0F}});
    TSlpFile slp;
    try {
        LoadSlpBytes(slp, BuildSlp({frame}));
        ADD_FAILURE() << "the frame loaded";
    } catch (const TException& e) {
        EXPECT_NE(e.Message().indexOf(QString::fromUtf8("帧 0, 行 0: 该行的命令超出了帧的命令数据的末尾.")), -1)
            << e.Message().toStdString();
    }
}

TEST(SlpDecodeFrame, PlayerOutsideZeroToSevenIsRefused)
{
    TSlpFile slp;
    LoadSlpBytes(slp, BuildSlp({TTestFrame{1, {TTestRow{{0x0F}}}}}));
    // Set outside the try block: the setter takes the number, and the refusal is expected from
    // Draw.
    slp.SetPlayerNumber(-1);
    try {
        slp.Draw(0);
        FAIL() << "no error";
    } catch (const TException& e) {
        EXPECT_EQ(e.Message(), "Error In TSlpFrame.Draw: Param of Player");
    }
}

TEST(SlpDecodeFrame, MaskFlagComesFromPropertiesAndFromOutlines)
{
    TSlpFile slp;
    // The frames differ in their last value, 24 against 0. The first has no outline command and
    // the second has one, so each reaches its mask mark by one way only.
    LoadSlpBytes(slp, BuildSlp({TTestFrame{1, {TTestRow{{0x0F}}}, 0, 0, 24}, TTestFrame{1, {TTestRow{{0x4E, 0x0F}}}, 0, 0, 0}}));
    EXPECT_TRUE(slp.Items(0)->HaveMask());
    EXPECT_FALSE(slp.Items(1)->HaveMask());
    // In this mode outline pixels are not drawn, but meeting one must still set the mark.
    slp.SetDrawMode(dmOnlyPrimary);
    slp.Draw(1);
    EXPECT_TRUE(slp.Items(1)->HaveMask());
}

// A plain reading of the command table, pixel by pixel, for comparison with
// the decoder on random rows.
TValues ReferenceRow(const TBytes& c, int width, int left, const TSettings& s, bool& mask)
{
    TValues row(size_t(width), s.Bg);
    long x = left;
    size_t i = 0;
    // The column advances even when it lies outside the frame. That is how a row starting at -2
    // loses its first two pixels and shows the third in column 0.
    auto put = [&](int v) {
        if (x >= 0 && x < width)
            row[size_t(x)] = v;
        ++x;
    };
    const bool primary = s.Mode != dmOnlyRim;
    const bool rim = s.Mode != dmOnlyPrimary;
    // Player 0 starts at 16 and player 7 at 128, so byte 200 for player 7 gives 328.
    const int base = (s.Player + 1) * 16;
    while (i < c.size()) {
        const int b = c[i++];
        const int low = b & 15;
        // A low nibble that leaves 0 or 1 when divided by 4 is a short copy or skip with its count
        // in the upper six bits, up to 63. Nibbles 2 and 3 are the long forms.
        if (low % 4 == 0 || low % 4 == 1 || low == 2 || low == 3) {
            int n = (low == 2 || low == 3) ? (b & 0xF0) * 16 + c[i++] : b >> 2;
            const bool copy = low % 4 == 0 || low == 2;
            for (int k = 0; k < n; ++k) {
                if (copy) {
                    // The payload byte is taken in every mode. If it were left unread when not
                    // drawn, the next command would start in the middle of the pixel data.
                    const int v = c[i++];
                    if (primary)
                        put(v);
                    else
                        ++x;
                } else {
                    ++x;
                }
            }
        } else if (low == 6 || low == 7 || low == 10 || low == 11) {
            // A high nibble of 0 means that the count is in the next byte, which may itself be 0:
            // 0x37 is a fill of 3, and 0x07 0x00 a fill of none.
            int n = b >> 4;
            if (n == 0)
                n = c[i++];
            int fill = -1;
            // Read before the count is looked at, so a run of 0 still uses up its value byte.
            if (low == 7)
                fill = c[i++];
            if (low == 10)
                fill = base + c[i++];
            for (int k = 0; k < n; ++k) {
                if (low == 6) {
                    const int v = base + c[i++];
                    primary ? put(v) : void(++x);
                } else if (low == 11) {
                    // Shadow ignores the draw mode and takes no value byte.
                    put(131);
                } else {
                    primary ? put(fill) : void(++x);
                }
            }
        } else if (low == 14) {
            if (b == 0x0E || b == 0x1E) {
                ++x;
            } else if (b == 0x4E || b == 0x6E || b == 0x5E || b == 0x7E) {
                // Only 0x5E and 0x7E carry a count byte; 0x4E and 0x6E stand for one pixel.
                const int n = (b == 0x5E || b == 0x7E) ? c[i++] : 1;
                for (int k = 0; k < n; ++k) {
                    // Set once per outline pixel, whether or not the pixel is drawn or lies inside
                    // the frame. A run of 0 therefore leaves the mask alone.
                    mask = true;
                    rim ? put(s.Rim) : void(++x);
                }
            }
        } else {
            // Low nibble 15 is the only one left here, so any such byte ends the row and not just
            // 0x0F.
            break;
        }
    }
    return row;
}

// A player copy (low bits 6), fill (7), player fill (10) or shadow (11) of
// count n: the count in the command when `inCommand` and it fits there,
// else in the byte after; then the payload or value bytes from `next`.
template <class Next>
void PushCountedRun(TBytes& c, int low, int n, bool inCommand, Next&& next)
{
    // The high nibble holds 1 to 15, as 0 there sends the reader to the next byte. A player copy
    // of 5 becomes 0x56, while one of 20 becomes 0x06 0x14. Counts must fit a byte.
    if (inCommand && n > 0 && n < 16) {
        c.push_back(uint8_t(n << 4 | low));
    } else {
        c.push_back(uint8_t(low));
        c.push_back(uint8_t(n));
    }
    // A player copy needs one byte per pixel, the fills one value byte even for a count of 0, and
    // shadow none.
    if (low == 6)
        for (int j = 0; j < n; ++j)
            c.push_back(uint8_t(next() % 8));
    else if (low != 11)
        c.push_back(uint8_t(next()));
}

// Up to 24 commands and an end mark. Each case writes the operands its command needs, so the row
// can be read to its end without running out of bytes.
TBytes RandomRow(std::mt19937& rng)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> kind(0, 11);
    TBytes c;
    const int commands = std::uniform_int_distribution<int>(0, 24)(rng);
    for (int k = 0; k < commands; ++k) {
        switch (kind(rng)) {
        case 0: { // copy
            const int n = byte(rng) % 64;
            c.push_back(uint8_t(n << 2));
            for (int j = 0; j < n; ++j)
                c.push_back(uint8_t(byte(rng)));
            break;
        }
        case 1:
            c.push_back(uint8_t((byte(rng) % 64) << 2 | 1));
            break;
        case 2: { // long copy, kept short enough for the row
            const int n = byte(rng) % 300;
            // Splits the count over both bytes: 299 becomes 0x12 0x2B, which reads back as 256 +
            // 43.
            c.push_back(uint8_t((n >> 8) << 4 | 2));
            c.push_back(uint8_t(n & 255));
            for (int j = 0; j < n; ++j)
                c.push_back(uint8_t(byte(rng)));
            break;
        }
        case 3:
            // A long skip of 0 to 511 columns, enough to carry later commands past the edge of a
            // narrow frame.
            c.push_back(uint8_t((byte(rng) % 2) << 4 | 3));
            c.push_back(uint8_t(byte(rng)));
            break;
        case 4:
        case 5: // player copy, short and long count
            PushCountedRun(c, 6, byte(rng) % 40, true, [&] { return byte(rng); });
            break;
        case 6:
        case 7:
        case 8: { // fill, player fill, shadow
            const int low = std::array<int, 3>{7, 10, 11}[size_t(byte(rng) % 3)];
            PushCountedRun(c, low, byte(rng) % 48, true, [&] { return byte(rng); });
            break;
        }
        case 9:
        case 10: {
            // May be any of the 16 extended commands; the two with a count byte get one of at most
            // 19 below.
            const int b = (byte(rng) % 16) << 4 | 14;
            c.push_back(uint8_t(b));
            if (b == 0x5E || b == 0x7E)
                c.push_back(uint8_t(byte(rng) % 20));
            break;
        }
        default:
            // Again a short skip, but of 0, 4, 8 and so on up to 28 columns, since the shifted
            // value fills the upper bits of the count.
            c.push_back(uint8_t(byte(rng) % 8 << 4 | 1));
            break;
        }
    }
    c.push_back(0x0F);
    return c;
}

void UseSettings(TSlpFile& slp, const TSettings& s)
{
    slp.SetDrawMode(s.Mode);
    slp.SetPlayerNumber(s.Player);
    slp.SetRimColor(s.Rim);
    slp.SetBgColor(s.Bg);
}

// Draws frame 0 of `slp`, made of `rows`, in every mode with settings that
// vary with `round`, and compares every row with the plain reading; the
// frame's mask mark must follow the outline pixels that reading meets.
void ExpectDrawnAsTheReference(TSlpFile& slp, const std::vector<TTestRow>& rows, const int width, const int round)
{
    // The mode without outlines comes first, on a frame not drawn before, so the mark has to be
    // set by a draw that shows no outline.
    for (TDrawMode mode : {dmOnlyPrimary, dmOnlyRim, dmAll}) {
        // The remainders vary the settings separately. Round 13 gives player 5, rim 71 and
        // background 3; round 12 gives player 4, rim 70 and background -1.
        const TSettings s{mode, round % 8, 68 + round % 5, round % 3 == 0 ? -1 : 3};
        UseSettings(slp, s);
        const TListColorArray a = slp.Draw(0);
        // Starts afresh for each mode though the frame keeps its mark. The two still agree,
        // because the plain reading finds the same outlines in every mode.
        bool mask = false;
        for (size_t r = 0; r < rows.size(); ++r) {
            // An empty row is all background, and its commands are not read, so outlines among
            // them do not count towards the mask.
            const TValues expected = rows[r].Left == kEmptyRowEdge
                                         ? TValues(size_t(width), s.Bg)
                                         : ReferenceRow(rows[r].Cmds, width, rows[r].Left, s, mask);
            const TValues got(a[int(r)], a[int(r)] + width);
            const auto diff = std::mismatch(got.begin(), got.end(), expected.begin());
            // The iterators are dereferenced only when the check fails, and then they point at the
            // first differing column. A failure returns from this helper alone, which is why the
            // callers ask for HasFatalFailure afterwards.
            ASSERT_TRUE(diff.first == got.end())
                << "round " << round << " row " << r << " mode " << mode << ": column " << (diff.first - got.begin())
                << " is " << *diff.first << ", expected " << *diff.second << ", width " << width << ", left "
                << rows[r].Left << ", commands " << ::testing::PrintToString(rows[r].Cmds);
        }
        // Once set the mark stays, like the frame's.
        EXPECT_EQ(slp.Items(0)->HaveMask(), mask) << "round " << round;
    }
}

TEST(SlpDecodeRandom, MatchesAPlainReadingOfTheCommandTable)
{
    // The fixed seed makes the engine give the same sequence on every run, so a failing round can
    // be met again.
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; ++round) {
        // Narrow frames cut most runs at the edge; wide ones hold them whole.
        const int width = round % 2 ? std::uniform_int_distribution<int>(1, 400)(rng)
                                    : std::uniform_int_distribution<int>(3000, 5000)(rng);
        std::vector<TTestRow> rows;
        for (int r = 0; r < 6; ++r)
            rows.push_back(TTestRow{RandomRow(rng), int16_t(std::uniform_int_distribution<int>(-40, 60)(rng))});
        TSlpFile slp;
        LoadSlpBytes(slp, BuildSlp({TTestFrame{width, rows}}));
        ExpectDrawnAsTheReference(slp, rows, width, round);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// A row of short runs, as small frames hold them: counts of 0 to 6, every
// kind of command, sometimes running past a narrow frame's edge.
TBytes ShortRunRow(std::mt19937& rng)
{
    std::uniform_int_distribution<int> byte(0, 255);
    TBytes c;
    const int commands = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int i = 0; i < commands; ++i) {
        // Small enough to fit the command nibble, though 0 must go into a following byte where the
        // player and fill commands are concerned.
        const int n = byte(rng) % 7;
        switch (byte(rng) % 9) {
        case 0: // copy
            c.push_back(uint8_t(n << 2));
            for (int j = 0; j < n; ++j)
                c.push_back(uint8_t(byte(rng)));
            break;
        case 1: // skip
            c.push_back(uint8_t(n << 2 | 1));
            break;
        case 2: // long copy and long skip with a short count
            c.push_back(uint8_t(byte(rng) % 2 ? 2 : 3));
            c.push_back(uint8_t(n));
            // Looks back at the command byte just pushed: the long copy needs n pixel bytes, while
            // the long skip has none.
            if (c[c.size() - 2] == 2)
                for (int j = 0; j < n; ++j)
                    c.push_back(uint8_t(byte(rng)));
            break;
        case 3: // player copy, the count in the command or after it
            // The coin toss writes the same count in either form, so short counts held in a byte
            // of their own are covered too.
            PushCountedRun(c, 6, n, byte(rng) % 2 != 0, [&] { return byte(rng); });
            break;
        case 4:
        case 5: { // fill, player fill, shadow
            const int low = std::array<int, 3>{7, 10, 11}[size_t(byte(rng) % 3)];
            PushCountedRun(c, low, n, byte(rng) % 2 != 0, [&] { return byte(rng); });
            break;
        }
        case 6: // outline pixels
            c.push_back(byte(rng) % 2 ? 0x4E : 0x6E);
            break;
        case 7:
            c.push_back(byte(rng) % 2 ? 0x5E : 0x7E);
            c.push_back(uint8_t(n));
            break;
        default: // extended commands that move or do nothing
            c.push_back(std::array<uint8_t, 4>{0x0E, 0x1E, 0x2E, 0x9E}[size_t(byte(rng) % 4)]);
            break;
        }
    }
    c.push_back(0x0F);
    return c;
}

TEST(SlpDecodeRandom, NarrowFramesOfShortRunsMatchAPlainReading)
{
    std::mt19937 rng(4321);
    for (int round = 0; round < 600; ++round) {
        const int width = std::uniform_int_distribution<int>(1, 20)(rng);
        const int height = std::uniform_int_distribution<int>(1, 12)(rng);
        std::vector<TTestRow> rows;
        for (int r = 0; r < height; ++r) {
            // Of ten outcomes, one gives an empty row, one a start left of the frame, one a start
            // at or past the right edge, and seven a start in the left half. At width 20 these are
            // -6 to -1, 20 to 26, and 0 to 10.
            const int k = std::uniform_int_distribution<int>(0, 9)(rng);
            const int16_t left = k == 0 ? kEmptyRowEdge
                                 : k == 1 ? int16_t(std::uniform_int_distribution<int>(-6, -1)(rng))
                                 : k == 2 ? int16_t(std::uniform_int_distribution<int>(width, width + 6)(rng))
                                          : int16_t(std::uniform_int_distribution<int>(0, width / 2)(rng));
            rows.push_back(TTestRow{ShortRunRow(rng), left});
        }
        TSlpFile slp;
        LoadSlpBytes(slp, BuildSlp({TTestFrame{width, rows}}));
        ExpectDrawnAsTheReference(slp, rows, width, round);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Rows that start at staggered points of one long list, some at the same
// point, some left of the frame: drawn without walking the list once per
// row, with the same values as each row read on its own.
TEST(SlpDecodeRandom, RowsSharingOneListMatchAPlainReading)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 60; ++round) {
        TBytes list;
        std::vector<size_t> starts;
        for (int k = 0; k < 30; ++k) {
            TBytes piece = RandomRow(rng);
            // Drops the end mark so that a row starting in this piece reads on through all the
            // later ones.
            piece.pop_back();
            // Recorded before the piece is added, so each start falls on the first byte of a
            // command or on the common end mark, never on an operand.
            starts.push_back(list.size());
            list.insert(list.end(), piece.begin(), piece.end());
            if (k % 7 == 3) // runs of commands that write nothing
                list.insert(list.end(), size_t(std::uniform_int_distribution<int>(1, 50)(rng)), uint8_t(0x2E));
        }
        // The one end mark shared by all rows.
        list.push_back(0x0F);
        const int width = round % 2 ? std::uniform_int_distribution<int>(1, 300)(rng)
                                    : std::uniform_int_distribution<int>(2000, 3000)(rng);
        const int kRows = 80;
        std::vector<TTestRow> rows(kRows);
        std::vector<size_t> rowStart(kRows);
        // Only row 0 carries the list. The others are built without commands and are pointed into
        // the list further down.
        rows[0] = TTestRow{list, 0};
        for (int r = 0; r < kRows; ++r) {
            // The other 79 rows choose among 30 starts, so some are certain to share one.
            rowStart[size_t(r)] = r == 0 ? 0 : starts[size_t(std::uniform_int_distribution<int>(0, 29)(rng))];
            // Starts far to the left make the visible part of a row begin deep in the list; with a
            // left of -3000, the first 3000 columns fall outside the frame.
            rows[size_t(r)].Left = int16_t(std::uniform_int_distribution<int>(-3000, 80)(rng));
            if (r % 11 == 5)
                rows[size_t(r)].Left = kEmptyRowEdge;
        }
        QByteArray b = BuildSlp({TTestFrame{width, rows}});
        // The frame's information holds the position of its table of row offsets, four bytes a
        // row. Entry 0 is where the list begins, so row r gets that offset plus its own start,
        // written at table + 4 * r. The change must be made before the bytes are loaded.
        const uint32_t table = GetLE32At(b, FrameInfoPos(0) + kCmdOffsetField);
        const uint32_t first = GetLE32At(b, table);
        for (int r = 1; r < kRows; ++r)
            PutLE32At(b, table + 4 * uint32_t(r), first + uint32_t(rowStart[size_t(r)]));
        TSlpFile slp;
        LoadSlpBytes(slp, b);
        for (TDrawMode mode : {dmOnlyPrimary, dmOnlyRim, dmAll}) {
            const TSettings s{mode, round % 8, 68, round % 3 == 0 ? -1 : 3};
            UseSettings(slp, s);
            const TListColorArray a = slp.Draw(0);
            bool mask = false;
            for (int r = 0; r < kRows; ++r) {
                const TTestRow& row = rows[size_t(r)];
                // The plain reading gets its own copy of the list from the row's start to the end,
                // so it knows nothing of the sharing.
                const TValues expected =
                    row.Left == kEmptyRowEdge
                        ? TValues(size_t(width), s.Bg)
                        : ReferenceRow(TBytes(list.begin() + long(rowStart[size_t(r)]), list.end()), width, row.Left, s, mask);
                const TValues got(a[r], a[r] + width);
                ASSERT_EQ(got, expected) << "round " << round << " row " << r << " mode " << mode << " left " << row.Left;
            }
            // Compared after all rows, as the mask gathers the outlines met in any row that is not
            // empty.
            EXPECT_EQ(slp.Items(0)->HaveMask(), mask) << "round " << round;
        }
    }
}

} // namespace
