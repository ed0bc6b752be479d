/*
 * Checks the lookup of interface texts by number: InitLanguage loads Language.lg from a folder,
 * one text a line, and GetLangText returns line n or the caller's built-in text when there is no
 * such line. The loaded lines are shared by the whole process until FreeLanguage drops them. The
 * two loaders report trouble differently: InitLanguage returns a message, empty when there is
 * nothing to report, while LoadLanguageFile throws.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/text_file.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class Language : public ::testing::Test
{
protected:
    // Without this, lines loaded by one test would answer the lookups of the next.
    void TearDown() override { FreeLanguage(); }
    QTemporaryDir Dir;

    void WriteBytes(const QByteArray& bytes)
    {
        // Opening for writing empties an existing file, so a second call replaces the contents.
        // The file is closed when `f` goes out of scope, which puts the bytes on disk before the
        // test loads them.
        QFile f(Dir.filePath("Language.lg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(Language, WithoutAFileEveryTextIsBuiltIn)
{
    // A missing file is a normal case and gives no message.
    EXPECT_EQ(InitLanguage(Dir.path()), "");
    EXPECT_EQ(GetLangText(210, U("启动")), U("启动"));
    EXPECT_EQ(GetLangText(0, ""), "");
}

TEST_F(Language, ShortFileFillsTheRestWithBuiltIns)
{
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("text %1").arg(i);
    WriteTextLines(Dir.filePath("Language.lg"), lines);
    // The folder name works with a closing slash as well as without.
    EXPECT_EQ(InitLanguage(Dir.path() + "/"), "");
    // 99 is the last line, 100 the first number past it and -1 lies below the range; both outside
    // numbers must fall back instead of reading beyond the list.
    EXPECT_EQ(GetLangText(99, "built-in"), "text 99");
    EXPECT_EQ(GetLangText(100, "built-in"), "built-in");
    EXPECT_EQ(GetLangText(-1, "built-in"), "built-in");
    FreeLanguage();
    EXPECT_EQ(GetLangText(99, "built-in"), "built-in");
}

TEST_F(Language, EmptyLinesGiveEmptyTexts)
{
    WriteBytes("a\r\n\r\n  spaced  \r\n");
    InitLanguage(Dir.path());
    EXPECT_EQ(GetLangText(0, "x"), "a");
    // An empty line within the file is a text of its own and hides the built-in one. The line
    // break at the end of the file opens no further line, so number 3 falls back.
    EXPECT_EQ(GetLangText(1, "x"), "");
    EXPECT_EQ(GetLangText(2, "x"), "  spaced  ") << "lines are taken as they stand";
    EXPECT_EQ(GetLangText(3, "x"), "x");
}

TEST_F(Language, ReadsUtf8Utf16AndLegacyFiles)
{
    // The same two lines in five encodings. The UTF-16 rows give their length because they hold
    // zero bytes; the first and last rows have no mark, so their bytes alone must tell UTF-8 from
    // GBK.
    struct
    {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"utf-8", QByteArray("\xE9\x9B\xB6\xE8\xA1\x8C\r\n\xE6\x97\xA0")},
        {"utf-8 mark", QByteArray("\xEF\xBB\xBF\xE9\x9B\xB6\xE8\xA1\x8C\n\xE6\x97\xA0")},
        {"utf-16 le", QByteArray("\xFF\xFE\xF6\x96\x4C\x88\x0D\x00\x0A\x00\xE0\x65", 12)},
        {"utf-16 be", QByteArray("\xFE\xFF\x96\xF6\x88\x4C\x00\x0A\x65\xE0", 10)},
        {"gbk", QByteArray("\xC1\xE3\xD0\xD0\r\n\xCE\xDE")},
    };
    for (const auto& c : cases) {
        WriteBytes(c.Bytes);
        EXPECT_EQ(InitLanguage(Dir.path()), "") << c.Name;
        EXPECT_EQ(GetLangText(0, "x"), U("零行")) << c.Name;
        EXPECT_EQ(GetLangText(1, "x"), U("无")) << c.Name;
        FreeLanguage();
    }
}

TEST_F(Language, MissingFileRaisesTextZeroWithTheName)
{
    const QString f = Dir.filePath("other.lg");
    try {
        // Called directly, the loader throws for a missing file, where InitLanguage stays silent.
        // The message ends with the full path.
        LoadLanguageFile(f);
        FAIL();
    } catch (const TException& e) {
        EXPECT_EQ(e.Message(), U("载入语言文件失败,文件不存在:") + f);
    }
}

TEST_F(Language, UnreadableFileLeavesTheBuiltInsAndDoesNotThrow)
{
    // A file too large to be read as text cannot be loaded.
    QFile f(Dir.filePath("Language.lg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte above the limit is enough to be refused, and resizing gives that size without
    // building the contents in memory.
    ASSERT_TRUE(f.resize(kMaxTextFileSize + 1));
    f.close();
    QString error;
    EXPECT_NO_THROW(error = InitLanguage(Dir.path()));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(GetLangText(0, "x"), "x");
}

TEST_F(Language, FolderOfThatNameIsIgnoredSilently)
{
    ASSERT_TRUE(QDir(Dir.path()).mkdir("Language.lg"));
    // Starts with a text so that the empty result below must come from the call.
    QString error = "not run";
    EXPECT_NO_THROW(error = InitLanguage(Dir.path()));
    EXPECT_EQ(error, "");
    EXPECT_EQ(GetLangText(0, "x"), "x");
}

TEST_F(Language, ReloadReplacesTheLines)
{
    WriteBytes("one\ntwo\n");
    InitLanguage(Dir.path());
    WriteBytes("uno\n");
    // The new file is shorter than the old one: number 1 must fall back and not keep "two" from
    // the first load.
    LoadLanguageFile(Dir.filePath("Language.lg"));
    EXPECT_EQ(GetLangText(0, "x"), "uno");
    EXPECT_EQ(GetLangText(1, "x"), "x");
}

} // namespace
