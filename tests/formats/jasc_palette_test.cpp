/*
 * Checks the reading and writing of palette text, with the text held as a list of lines.
 * PaletteLines builds a well-formed list that a test then damages at one index, and Grey prefills
 * the target palette so that an entry the loader left alone can be told from one it wrote.
 * Recognition of the header, the parsing of one colour line and the load of a whole palette are
 * each called directly.
 */
#include <gtest/gtest.h>

#include "formats/errors.h"
#include "formats/jasc_palette.h"
#include "formats/text_file.h"

namespace {

// Colour i stands at index i + 3, after the three header lines, and its channels differ from its
// neighbours': colour 100 is "100 155 188", as 700 mod 256 is 188. A line that moves up therefore
// shows in the values.
QStringList PaletteLines(int colours, const QString& first = "JASC-PAL")
{
    QStringList l{first, "0100", "256"};
    for (int i = 0; i < colours; ++i)
        l << QString("%1 %2 %3").arg(i).arg(255 - i).arg((i * 7) % 256);
    return l;
}

TAok_Palette Grey(uint8_t v)
{
    TAok_Palette p;
    p.fill(_tagRGB{v, v, v});
    return p;
}

TEST(JascPalette, WriterAndReaderRoundTripAllColours)
{
    TAok_Palette p;
    // The last channel wraps in its byte: 255 * 3 = 765 gives 253, which the last line of the text
    // must show.
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = _tagRGB{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
    const QString text = JascPaletteText(p);
    EXPECT_TRUE(text.startsWith("JASC-PAL\r\n0100\r\n256\r\n0 255 0\r\n"));
    EXPECT_TRUE(text.endsWith("255 0 253\r\n"));
    // Three header lines and 256 colour lines, each with its own line end.
    EXPECT_EQ(text.count("\r\n"), 259);
    // No colour of p equals this grey, so the comparison holds only if the load wrote all 256
    // entries.
    TAok_Palette back = Grey(9);
    LoadJascPalette(back, DecodeTextLines(text.toLatin1()));
    EXPECT_EQ(back, p);
}

TEST(JascPalette, HeaderRules)
{
    struct Case
    {
        QStringList lines;
        bool ok;
    };
    QStringList count16 = PaletteLines(256);
    count16[2] = "16";
    QStringList blankAfter = PaletteLines(256);
    // One blank at the end of the version line is enough for a refusal.
    blankAfter[1] = "0100 ";
    const Case cases[] = {
        {PaletteLines(256), true},
        {PaletteLines(256, "jasc-pal"), true},
        {PaletteLines(255), true},  // 258 lines
        {PaletteLines(254), false}, // 257 lines
        {PaletteLines(256, " JASC-PAL"), false},
        {blankAfter, false},
        {count16, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.mid(0, 3).join('|').toStdString() + " lines " + std::to_string(c.lines.size()));
        // The recogniser and the loader must agree on each list.
        EXPECT_EQ(IsJascPaletteText(c.lines), c.ok);
        TAok_Palette p = Grey(7);
        if (c.ok) {
            EXPECT_NO_THROW(LoadJascPalette(p, c.lines));
        } else {
            try {
                LoadJascPalette(p, c.lines);
                ADD_FAILURE() << "accepted";
            } catch (const TException& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8("不可用的调色版文件"));
            }
            // A refused load leaves the caller's palette as it was.
            EXPECT_EQ(p, Grey(7));
        }
    }
}

TEST(JascPalette, BadColourLinesAreSkippedAndLaterLinesMoveUp)
{
    QStringList l = PaletteLines(256);
    l[103] = "100 100"; // colour 100 holds only two numbers
    TAok_Palette p = Grey(7);
    LoadJascPalette(p, l);
    EXPECT_EQ(p[99], (_tagRGB{99, 156, uint8_t(99 * 7 % 256)}));
    // The bad line uses up no entry, so colour 101 lands in entry 100, with 707 mod 256 = 195 as
    // its last channel.
    EXPECT_EQ(p[100], (_tagRGB{101, 154, uint8_t(101 * 7 % 256)}));
    EXPECT_EQ(p[254], (_tagRGB{255, 0, uint8_t(255 * 7 % 256)}));
    EXPECT_EQ(p[255], (_tagRGB{7, 7, 7})); // no line left for it
}

TEST(JascPalette, HexadecimalColourLinesAreSkipped)
{
    QStringList l = PaletteLines(256);
    l[3] = "$10 0 0";
    l[4] = "0x10 2 3";
    TAok_Palette p = Grey(7);
    LoadJascPalette(p, l);
    // Colour 0 comes from the third colour line; the last two keep theirs.
    EXPECT_EQ(p[0], (_tagRGB{2, 253, 14}));
    // Two skipped lines move colour 255 to entry 253 and leave two entries unwritten.
    EXPECT_EQ(p[253], (_tagRGB{255, 0, uint8_t(255 * 7 % 256)}));
    EXPECT_EQ(p[254], (_tagRGB{7, 7, 7}));
    EXPECT_EQ(p[255], (_tagRGB{7, 7, 7}));
}

TEST(JascPalette, ShortTextLeavesTheLastColour)
{
    TAok_Palette p = Grey(7);
    // 255 colours make 258 lines, the shortest list HeaderRules accepts.
    LoadJascPalette(p, PaletteLines(255));
    EXPECT_EQ(p[254], (_tagRGB{254, 1, uint8_t(254 * 7 % 256)}));
    EXPECT_EQ(p[255], (_tagRGB{7, 7, 7}));
}

TEST(JascPalette, ColourLines)
{
    struct Case
    {
        const char* line;
        bool ok;
        int r, g, b;
    };
    const Case cases[] = {
        {"1 2 3", true, 1, 2, 3},
        {"10  20   30", true, 10, 20, 30},
        {"-1 256 7 ", true, -1, 256, 7},
        {" 1 2 3", false, 0, 0, 0},
        {"1 2", false, 0, 0, 0},
        {"1 23", false, 0, 0, 0},
        {"a b c", false, 0, 0, 0},
        {"1 2 3 4", false, 0, 0, 0},
        {"1 2 x", false, 0, 0, 0},
        // Decimal only: hexadecimal in any of the three places is no colour line.
        {"$10 0 0", false, 0, 0, 0},
        {"0x10 2 3", false, 0, 0, 0},
        {"0X10 2 3", false, 0, 0, 0},
        {"1 $2 3", false, 0, 0, 0},
        {"1 0x2 3", false, 0, 0, 0},
        {"1 2 $3", false, 0, 0, 0},
        {"1 2 0x3", false, 0, 0, 0},
        {"-$1 2 3", false, 0, 0, 0},
        {"+1 -2 +3", true, 1, -2, 3},
        {"010 020 030", true, 10, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int r = 0, g = 0, b = 0;
        EXPECT_EQ(ParseRGBLine(c.line, r, g, b), c.ok);
        // The outputs are compared for accepted lines only; nothing is asked of them after a
        // refusal.
        if (c.ok) {
            EXPECT_EQ(r, c.r);
            EXPECT_EQ(g, c.g);
            EXPECT_EQ(b, c.b);
        }
    }
    // Values keep their low eight bits.
    QStringList l = PaletteLines(256);
    // Index 3 is colour 0. Out-of-range numbers are no parse error: -1 is stored as 255 and 256 as
    // 0.
    l[3] = "-1 256 7";
    TAok_Palette p{};
    LoadJascPalette(p, l);
    EXPECT_EQ(p[0], (_tagRGB{255, 0, 7}));
}

} // namespace
