/*
 * Checks the built-in palette and the loading of palette text by LoadPaletteFromLines and
 * LoadPaletteFromFile. A load that succeeds replaces the whole palette: entries beyond the stated
 * count turn black. A load that fails throws and leaves the caller's palette as it was. Most tests
 * therefore load over Marked(), whose single colour 1 2 3 shows entries that were neither loaded
 * nor blackened.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "formats/errors.h"
#include "formats/palette.h"
#include "formats/text_file.h"

namespace {

// `count` is what the header claims and `colorLines` what really follows, kept apart so that a
// test can make the two disagree.
QStringList PalLines(int count, int colorLines, const QString& header = "JASC-PAL")
{
    QStringList l{header, "0100", QString::number(count)};
    for (int i = 0; i < colorLines; ++i)
        l << QStringLiteral("%1 %2 %3").arg(i).arg(255 - i).arg(i / 2);
    return l;
}

TAok_Palette Marked()
{
    TAok_Palette p;
    p.fill(_tagRGB{1, 2, 3});
    return p;
}

TEST(Palette, BuiltInPaletteEntriesOthersRelyOn)
{
    // 256 entries of three bytes each make 768, so the colour structure has no padding.
    static_assert(sizeof(TAok_Palette) == 768);
    EXPECT_EQ(DefaultPalette[0], (_tagRGB{0, 0, 0}));
    EXPECT_EQ(DefaultPalette[19], (_tagRGB{0x30, 0x5D, 0xB6}));
    // The sprite decoder tests expect 68 as the usual outline colour and 131 for shadow pixels, so
    // these entries must keep their places.
    EXPECT_EQ(DefaultPalette[68], (_tagRGB{0xFF, 0xF7, 0x25}));
    EXPECT_EQ(DefaultPalette[131], (_tagRGB{0x91, 0x91, 0x91}));
    EXPECT_EQ(DefaultPalette[252], (_tagRGB{0xFF, 0x00, 0xFF}));
    EXPECT_EQ(DefaultPalette[255], (_tagRGB{0, 0, 0}));
    const QList<QRgb> table = PaletteToColorTable(DefaultPalette);
    ASSERT_EQ(table.size(), 256);
    EXPECT_EQ(table[252], qRgb(255, 0, 255));
}

TEST(Palette, FullPaletteReplacesEveryEntry)
{
    TAok_Palette p = Marked();
    LoadPaletteFromLines(p, PalLines(256, 256));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(p[size_t(i)], (_tagRGB{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)})) << i;
}

TEST(Palette, ShortPaletteLeavesTheRestBlackAndIgnoresLaterLines)
{
    TAok_Palette p = Marked();
    QStringList lines = PalLines(16, 16);
    // Both lines lie beyond the count of 16. "garbage" would raise a conversion error if it were
    // read, so a quiet load shows that reading stops at the count.
    lines << "9 9 9" << "garbage";
    LoadPaletteFromLines(p, lines);
    EXPECT_EQ(p[15], (_tagRGB{15, 240, 7}));
    for (int i = 16; i < 256; ++i)
        EXPECT_EQ(p[size_t(i)], (_tagRGB{0, 0, 0})) << i;
}

TEST(Palette, InvalidHeadersAndCountsLeaveThePaletteUnchanged)
{
    // The count must be a plain decimal number from 1 to 256, and at least that many colour lines
    // must follow: a count of 10 needs 13 lines in all and gets 12. The tag must be in capitals
    // here, while LoadJascPalette takes it in any case.
    struct
    {
        const char* Name;
        QStringList Lines;
    } cases[] = {
        {"count 257", PalLines(257, 257)},
        {"count 0", PalLines(0, 0)},
        {"count -1", PalLines(-1, 3)},
        {"count 10 with 12 lines", PalLines(10, 9)},
        {"lower-case header", PalLines(4, 4, "jasc-pal")},
        {"count no number", {"JASC-PAL", "0100", "ten", "1 2 3"}},
        {"hex count", {"JASC-PAL", "0100", "1.0", "1 2 3"}},
        {"count with $", {"JASC-PAL", "0100", "$1", "1 2 3"}},
        {"count with 0x", {"JASC-PAL", "0100", "0x1", "1 2 3"}},
        {"wrong version", {"JASC-PAL", "0101", "1", "1 2 3"}},
        {"two lines", {"JASC-PAL", "0100"}},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        TAok_Palette p = Marked();
        try {
            LoadPaletteFromLines(p, c.Lines);
            ADD_FAILURE() << c.Name << " loaded";
        } catch (const TException& e) {
            EXPECT_EQ(e.Message(), "file is invalid") << c.Name;
        }
        EXPECT_EQ(p, Marked()) << c.Name;
    }
}

TEST(Palette, HeaderWithBlanksAroundIsAccepted)
{
    TAok_Palette p = Marked();
    // Blanks and tabs around each of the three header lines are trimmed before they are compared.
    LoadPaletteFromLines(p, {"  JASC-PAL \t", " 0100", " 1 ", "1 2 3"});
    EXPECT_EQ(p[0], (_tagRGB{1, 2, 3}));
}

TEST(Palette, ColourLines)
{
    // Values keep their low eight bits: 300 - 256 = 44, -1 gives 255, and 512 and -256 give 0. A
    // line with fewer than three numbers leaves its entry black and raises nothing.
    struct
    {
        const char* Line;
        _tagRGB Entry;
    } cases[] = {
        {"10 20 30", {10, 20, 30}},
        {"  10 20 30  ", {10, 20, 30}},
        {"300 -1 7", {44, 255, 7}},
        {"256 512 -256", {0, 0, 0}},
        {"10 20", {0, 0, 0}},   // two numbers: stays black, no error
        {"10", {0, 0, 0}},
        {"", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        TAok_Palette p = Marked();
        LoadPaletteFromLines(p, {"JASC-PAL", "0100", "2", c.Line, "5 6 7"});
        EXPECT_EQ(p[0], c.Entry) << c.Line;
        // A short line still uses up its entry, so the next colour stays at 1. LoadJascPalette
        // differs: there the later colours move up.
        EXPECT_EQ(p[1], (_tagRGB{5, 6, 7})) << c.Line;
        EXPECT_EQ(p[2], (_tagRGB{0, 0, 0})) << c.Line;
    }
}

TEST(Palette, NonIntegerValuesRaiseTheConversionError)
{
    // The line is split at its first two blanks and the third value takes all the rest. So "1 2 3
    // 4" gives 1, 2 and "3 4", and a doubled blank leaves nothing between the two for green.
    struct
    {
        const char* Line;
        const char* Message;
    } cases[] = {
        {"1  2 3", "'' is not a valid integer value"}, // two blanks: an empty green value
        {"1\t2 3", "'1\t2' is not a valid integer value"}, // a tab is no blank
        {"a 2 3", "'a' is not a valid integer value"},
        {"1 2 b", "'b' is not a valid integer value"},
        {"1 2 3 4", "'3 4' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        TAok_Palette p = Marked();
        try {
            LoadPaletteFromLines(p, {"JASC-PAL", "0100", "1", c.Line});
            ADD_FAILURE() << c.Line << " loaded";
        } catch (const TException& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message)) << c.Line;
        }
        // The header was accepted before the bad number was met, and still the palette must not
        // change.
        EXPECT_EQ(p, Marked()) << c.Line;
    }
}

TEST(Palette, LoadsFilesByTrimmedNameAndKeepsColoursWhenMissing)
{
    TAok_Palette p = Marked();
    // Blanks before the name and the line break after it are not part of the file name and must be
    // taken off before opening.
    LoadPaletteFromFile(p, QStringLiteral("  " ZP_TEST_DATA "/four_colors.pal \r\n"));
    EXPECT_EQ(p[0], (_tagRGB{255, 0, 0}));
    EXPECT_EQ(p[3], (_tagRGB{16, 32, 48}));
    // The file's own count ends before this entry, so it is black and no longer 1 2 3.
    EXPECT_EQ(p[4], (_tagRGB{0, 0, 0}));

    QTemporaryDir dir;
    TAok_Palette q = Marked();
    EXPECT_THROW(LoadPaletteFromFile(q, dir.filePath("missing.pal")), TException);
    EXPECT_EQ(q, Marked());

    // A file that is no palette is named in the error.
    const QString bad = dir.filePath("bad.pal");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "$10" is refused as a count, so this file opens but is no valid palette.
    f.write("JASC-PAL\r\n0100\r\n$10\r\n");
    f.close();
    try {
        LoadPaletteFromFile(q, bad);
        ADD_FAILURE() << "loaded";
    } catch (const TException& e) {
        // The message for bad lines comes first, then the file name in the platform's own
        // spelling.
        EXPECT_EQ(e.Message(), "file is invalid\r\n\r\n(" + QDir::toNativeSeparators(bad) + ")");
    }
    EXPECT_EQ(q, Marked());
}

} // namespace
