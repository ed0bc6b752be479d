/*
 * Byte strings and files in temporary folders go through the text reader, and the resulting lists
 * of lines, counts or errors are compared with expected ones. Decoding and splitting are tested
 * first on bytes in memory through DecodeTextLines and DecodeGbk. ReadTextLines then runs on real
 * files, with its two limits tested just past the edge. The writer is tested last, by its raw
 * bytes and by reading them back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "formats/errors.h"
#include "formats/text_file.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(TextFile, DecodesByMarkThenUtf8ThenGbk)
{
    struct
    {
        const char* Name;
        // The UTF-16 rows pass their length because a zero byte would otherwise end the array: the
        // little-endian row would stop after 5 of its 10 bytes.
        QByteArray Bytes;
        QStringList Lines;
    } cases[] = {
        {"utf-8 with mark", QByteArray("\xEF\xBB\xBF\xE6\x97\xA0\r\nb"), {U("无"), "b"}},
        {"utf-8 without mark", QByteArray("\xE6\x97\xA0\nb"), {U("无"), "b"}},
        {"utf-16 le", QByteArray("\xFF\xFE\xE0\x65\x0D\x00\x0A\x00\x62\x00", 10), {U("无"), "b"}},
        {"utf-16 be", QByteArray("\xFE\xFF\x65\xE0\x00\x0D\x00\x62", 8), {U("无"), "b"}},
        // "零行" in the legacy code page is not valid UTF-8.
        {"gbk", QByteArray("\xC1\xE3\xD0\xD0\r\nx"), {U("零行"), "x"}},
        {"plain ascii", QByteArray("JASC-PAL\r\n0100"), {"JASC-PAL", "0100"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeTextLines(c.Bytes), c.Lines) << c.Name;
}

TEST(TextFile, SplitsAtCrLfCrAndLf)
{
    // A break ends a line and does not open another, so "a\r\n" is one line and "\n\n" is two
    // empty ones. CR LF counts as one break: "a\r\r\nb" splits at the lone CR, then at the pair,
    // which leaves one empty line between.
    struct
    {
        const char* Bytes;
        QStringList Lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeTextLines(QByteArray(c.Bytes)), c.Lines) << c.Bytes;
}

TEST(TextFile, BadLegacyBytesBecomeReplacementCharacters)
{
    // 0xFF starts no GBK character, and a lead byte at the very end is cut off.
    const QString s = DecodeGbk(QByteArray("a\xFF" "b\xC1"));
    // The literal is cut before b because a hex escape takes in every hex digit after it. EF BF BD
    // is U+FFFD, here one for each bad byte.
    EXPECT_EQ(s, QString::fromUtf8("a\xEF\xBF\xBD" "b\xEF\xBF\xBD"));
}

TEST(TextFile, ReadsTheStoredGbkFixture)
{
    const QStringList lines = ReadTextLines(QStringLiteral(ZP_TEST_DATA "/language/gbk.lg"));
    EXPECT_EQ(lines, (QStringList{U("零行"), U("第一行"), "", U("玩家颜色")}));
}

TEST(TextFile, MissingFileOrFolderThrows)
{
    QTemporaryDir dir;
    EXPECT_THROW(ReadTextLines(dir.filePath("none.txt")), TException);
    // The folder exists, so this fails for another reason than the missing file above.
    EXPECT_THROW(ReadTextLines(dir.path()), TException);
}

TEST(TextFile, RefusesFilesPastTheSizeLimit)
{
    QTemporaryDir dir;
    const QString big = dir.filePath("big.pal");
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("JASC-PAL\r\n");
    ASSERT_TRUE(f.resize(kMaxTextFileSize + 1)); // sparse: costs no disk space
    f.close();
    // A device, which has no end, is refused before it is read
    // (hostile_inputs_test.cpp).
    try {
        ReadTextLines(big);
        ADD_FAILURE() << "one byte too many was read";
    } catch (const TException& e) {
        // The whole message is compared, so it must carry both the path and the limit.
        EXPECT_EQ(e.Message(), FileOpenErrorText(big, TextFileTooLargeText(kMaxTextFileSize)));
    }
}

TEST(TextFile, LinesAreCountedAsTheyAreSplit)
{
    // The fourth text breaks at CR, CR LF and LF: three empty lines.
    for (const QString& text : {QString(), QString("a"), QString("a\r\n"), QString("\r\r\n\n"), QString("a\rb\nc")}) {
        EXPECT_EQ(CountTextLines(text), SplitTextLines(text).size()) << text.toStdString();
        EXPECT_EQ(CountTextLines(text.toUtf8()), SplitTextLines(text).size()) << text.toStdString();
        QByteArray utf16("\xFF\xFE");
        // Low byte first, then a zero high byte; this holds because these texts are all ASCII.
        for (QChar c : text)
            utf16 += char(c.unicode()), utf16 += '\0';
        EXPECT_EQ(CountTextLines(utf16), SplitTextLines(text).size()) << text.toStdString();
    }
}

TEST(TextFile, RefusesFilesOfTooManyLines)
{
    QTemporaryDir dir;
    const QString many = dir.filePath("many.csv");
    const QString enough = dir.filePath("enough.csv");
    {
        // The inner scope destroys both QFile objects, which flushes and closes them before the
        // paths are read.
        QFile f(many);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each break makes one empty line, so this file is one line over the limit and the next
        // exactly at it.
        f.write(QByteArray(kMaxTextLines + 1, '\n'));
        QFile g(enough);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(QByteArray(kMaxTextLines, '\n'));
    }
    EXPECT_EQ(ReadTextLines(enough).size(), kMaxTextLines);
    try {
        ReadTextLines(many);
        ADD_FAILURE() << "a file of too many lines was read";
    } catch (const TException& e) {
        EXPECT_TRUE(e.Message().contains(QString::number(kMaxTextLines))) << e.what();
    }
}

TEST(TextFile, WritesUtf8WithoutMarkAndReadsBack)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("out.csv");
    WriteTextLines(f, {U("12, 注释"), "3, x"});
    QFile file(f);
    // Opened without QIODevice::Text, so the CR LF pairs, the last line's included, reach the
    // comparison untranslated.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("12, \xE6\xB3\xA8\xE9\x87\x8A\r\n3, x\r\n"));
    EXPECT_EQ(ReadTextLines(f), (QStringList{U("12, 注释"), "3, x"}));
}

TEST(TextFile, WriteIntoMissingFolderThrowsAndCreatesNothing)
{
    QTemporaryDir dir;
    EXPECT_THROW(WriteTextLines(dir.filePath("no/such/out.txt"), {"a"}), TException);
    // Looks for the first missing folder of the path, which would show even a partly created one.
    EXPECT_FALSE(QDir(dir.filePath("no")).exists());
}

} // namespace
