/*
 * Writes settings files into a temporary folder, opens them with TIniFile, and compares the values
 * read and the exact bytes that UpdateFile leaves on disk. A write shows in later reads of the
 * same object at once; the tests look at the file itself after UpdateFile. Several tests then open
 * a second TIniFile on the same path to see what survived the trip through the file. Each folder
 * is a QTemporaryDir, which removes itself on destruction, so one case cannot see the files of
 * another.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "formats/errors.h"
#include "formats/ini_file.h"
#include "tests/file_bytes.h"

namespace {

void WriteBytes(const QString& f, const QByteArray& bytes) { WriteFileBytes(f, bytes); }
QByteArray ReadBytes(const QString& f) { return ReadFileBytes(f); }

TEST(IniFile, ReadsValuesWithDefaults)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("a.ini");
    WriteBytes(f, "; comment\r\n[Options]\r\n PaletteIndex = $10 \r\nHex=0x10\r\nBad=12x\r\nEmpty=\r\n"
                  "Flag=2\r\nOff=0\r\nName=C:\\a b\\c.slp\r\n[other]\r\nk=v\r\n");
    TIniFile ini(f);
    // `$10` and `0x10` both mean hexadecimal, 1 * 16 + 0 = 16. The blanks around the name and
    // around the value in the file do not count.
    EXPECT_EQ(ini.ReadInteger("Options", "PaletteIndex", 0), 16);
    EXPECT_EQ(ini.ReadInteger("options", "hex", 0), 16) << "names compare without regard to case";
    // "12x" is not cut down to 12: text that is not a number as a whole gives the caller's
    // default, and so do an empty value, a missing key and a missing section.
    EXPECT_EQ(ini.ReadInteger("Options", "Bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("Options", "Empty", 7), 7);
    EXPECT_EQ(ini.ReadInteger("Options", "Missing", -3), -3);
    EXPECT_EQ(ini.ReadInteger("Nowhere", "PaletteIndex", 5), 5);
    // The stored value is 2, so a flag need not be exactly 1 to read as true.
    EXPECT_TRUE(ini.ReadBool("Options", "Flag", false));
    EXPECT_FALSE(ini.ReadBool("Options", "Off", true));
    // Asked with both defaults, because one call alone could agree by chance: "12x" must give back
    // whichever default was passed.
    EXPECT_TRUE(ini.ReadBool("Options", "Bad", true));
    EXPECT_FALSE(ini.ReadBool("Options", "Bad", false));
    EXPECT_EQ(ini.ReadString("Options", "Name", ""), "C:\\a b\\c.slp");
    // For strings an empty value counts as present and hides the default, unlike ReadInteger
    // above, which falls back for the same key.
    EXPECT_EQ(ini.ReadString("Options", "Empty", "d"), "");
    EXPECT_EQ(ini.ReadString("Options", "Missing", "d"), "d");
    // Keys come back in file order, in their own spelling, without blanks and without the comment
    // line.
    EXPECT_EQ(ini.ReadSection("Options"),
              (QStringList{"PaletteIndex", "Hex", "Bad", "Empty", "Flag", "Off", "Name"}));
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Options", "other"}));
}

TEST(IniFile, MissingFileIsEmptyAndIsCreatedOnUpdate)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("new.ini");
    TIniFile ini(f);
    // Opening a file that does not exist raises nothing; the object just starts with no sections.
    EXPECT_FALSE(ini.SectionExists("Options"));
    ini.WriteInteger("Options", "A", -5);
    ini.WriteBool("Options", "B", true);
    ini.WriteString("Records", "Item0", "");
    ini.UpdateFile();
    // Sections and keys stand in the order in which they were first written. True is stored as 1,
    // lines end in a bare line feed, and an empty value still gets its "=" so that the key exists
    // on the next read.
    EXPECT_EQ(ReadBytes(f), QByteArray("[Options]\nA=-5\nB=1\n[Records]\nItem0=\n"));
}

TEST(IniFile, WritingKeepsOtherKeysSectionsAndOrder)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("keep.ini");
    WriteBytes(f, "[Options]\r\n; mine\r\nA=1\r\nB = 2\r\n\r\n[Windows]\r\nMax=0\r\n[Mine]\r\nX=y\r\n");
    {
        TIniFile ini(f);
        // The lower-case name must find the existing [Options]; a comparison by case would add a
        // second section instead.
        ini.WriteInteger("options", "B", 20);
        ini.WriteInteger("Options", "C", 3);
        ini.WriteBool("Windows", "Max", true);
        ini.WriteString("Records", "Item0", "a");
        ini.UpdateFile();
    }
    // The changed line loses the blanks around "=", while the comment and the untouched keys stay.
    // C goes after the last key but before the blank line that parts the sections, the new section
    // goes to the end, and the CRLF line ends become LF.
    EXPECT_EQ(ReadBytes(f), QByteArray("[Options]\n; mine\nA=1\nB=20\nC=3\n\n[Windows]\nMax=1\n[Mine]\nX=y\n"
                                       "[Records]\nItem0=a\n"));
    TIniFile again(f);
    EXPECT_EQ(again.ReadInteger("Options", "B", 0), 20);
    EXPECT_EQ(again.ReadString("Mine", "X", ""), "y");
}

TEST(IniFile, EraseSectionAndDeleteKey)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("e.ini");
    WriteBytes(f, "[A]\nx=1\ny=2\n[B]\nz=3\n");
    TIniFile ini(f);
    // Both removals use a different case from the file, so they depend on the same caseless lookup
    // as reading.
    ini.EraseSection("b");
    ini.DeleteKey("A", "X");
    EXPECT_FALSE(ini.SectionExists("B"));
    EXPECT_FALSE(ini.ValueExists("A", "x"));
    ini.UpdateFile();
    // The header [B] is gone together with its key, not left behind as an empty section.
    EXPECT_EQ(ReadBytes(f), QByteArray("[A]\ny=2\n"));
}

TEST(IniFile, ValuesStayOnOneLine)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("l.ini");
    TIniFile ini(f);
    // Written as it stands, this value would break into three lines, and the middle one would read
    // as the header of a new section B.
    ini.WriteString("A", "k", "one\r\n[B]\ntwo");
    ini.UpdateFile();
    TIniFile again(f);
    EXPECT_EQ(again.ReadSections(), QStringList{"A"});
    // The line break characters are dropped without a blank in their place, so the three parts
    // join directly.
    EXPECT_EQ(again.ReadString("A", "k", ""), "one[B]two");
}

// Values read back exactly as written, blanks at the ends and quotes
// included (file names may end in a blank); a pair of quotes around a value
// in a file is taken off, as the system's own settings reader does.
TEST(IniFile, ValuesKeepTheirBlanksAndQuotes)
{
    // A value gets an extra pair of quotes when it starts or ends with a blank or is itself
    // enclosed in a pair, because reading takes one pair off. So a value with its own quotes is
    // stored with two pairs and comes back with one. Quotes inside the text, or a single quote
    // mark alone, need no extra pair.
    struct
    {
        const char* Value;
        const char* Line;
    } cases[] = {
        {"plain", "k=plain"},
        {"/games/unit.slp ", "k=\"/games/unit.slp \""},
        {"  two leading", "k=\"  two leading\""},
        {"\"quoted\"", "k=\"\"quoted\"\""},
        {"'single'", "k=\"'single'\""},
        {"a \"b\" c", "k=a \"b\" c"},
        {"\"", "k=\""},
        {"", "k="},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString f = dir.filePath("q.ini");
        TIniFile ini(f);
        ini.WriteString("A", "k", c.Value);
        // This read comes before UpdateFile, so it sees the value held in memory; the one after
        // UpdateFile goes through the file.
        EXPECT_EQ(ini.ReadString("A", "k", "-"), c.Value);
        ini.UpdateFile();
        // The line feed is part of the search so that the match covers the end of the line;
        // without it, "k=" would match any value of k.
        EXPECT_TRUE(ReadBytes(f).contains(QByteArray(c.Line) + '\n')) << c.Value << "\n" << ReadBytes(f).constData();
        EXPECT_EQ(TIniFile(f).ReadString("A", "k", "-"), c.Value);
    }
    QTemporaryDir dir;
    const QString f = dir.filePath("r.ini");
    WriteBytes(f, "[A]\r\nd=  \"x y \"  \r\ns='z'\r\nodd=\"half\r\n");
    TIniFile ini(f);
    // Blanks outside the quotes are trimmed first, those inside are kept. Single quotes are taken
    // off as well, but a quote without a partner stays part of the value.
    EXPECT_EQ(ini.ReadString("A", "d", ""), "x y ");
    EXPECT_EQ(ini.ReadString("A", "s", ""), "z");
    EXPECT_EQ(ini.ReadString("A", "odd", ""), "\"half");
}

TEST(IniFile, UnwritableFileRaisesUnableToWrite)
{
    QTemporaryDir dir;
    // Neither parent folder exists. Opening and changing the settings still work in memory, and
    // the error comes from UpdateFile.
    const QString f = dir.filePath("missing/folder/x.ini");
    TIniFile ini(f);
    ini.WriteInteger("A", "k", 1);
    try {
        ini.UpdateFile();
        FAIL();
    } catch (const TException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + f);
    }
}

TEST(IniFile, ReadsUtf16AndLegacyEncodedFiles)
{
    QTemporaryDir dir;
    const QString f16 = dir.filePath("u16.ini");
    // The length is given because the text holds zero bytes, at which a QByteArray built from a
    // plain literal would end. After the two-byte mark the units are little-endian: E0 65 is
    // U+65E0.
    WriteBytes(f16, QByteArray("\xFF\xFE[\0A\0]\0\n\0k\0=\0\xE0\x65", 16));
    EXPECT_EQ(TIniFile(f16).ReadString("A", "k", ""), QString::fromUtf8("无"));
    const QString fg = dir.filePath("gbk.ini");
    // 0xC1 cannot occur in valid UTF-8, so the reader has to fall back to the legacy encoding
    // here.
    WriteBytes(fg, QByteArray("[A]\r\nk=\xC1\xE3\r\n"));
    EXPECT_EQ(TIniFile(fg).ReadString("A", "k", ""), QString::fromUtf8("零"));
}

} // namespace
