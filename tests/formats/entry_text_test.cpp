#include <gtest/gtest.h>

#include "formats/entry_text.h"

namespace {

TEST(StoredText, UnchangedTextKeepsItsBytes)
{
    const QByteArray cases[] = {
        QByteArray("a\nb\r\nc\rd"),
        QByteArray("line 1\r\nline 2\r\n"),
        QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\n"),
        QByteArray("\xFF\xFE" "a\0\n\0b\0", 8),
        QByteArray("\xD6\xD0\xCE\xC4\r\n"), // GBK
        QByteArray(),
        // Empty last lines.
        QByteArray("a\n\n"),
        QByteArray("\n"),
        QByteArray("\r\n\r\n"),
        QByteArray("4\r\n\r"),
        QByteArray("J\x05\0\0\0PAL\r\n0100\0\n\x14\r\n255 0:0\r\n0 255 JAS\x03-PAL\r\n01000\r\n4\r\n\r", 55),
    };
    for (const QByteArray& b : cases) {
        SCOPED_TRACE(b.toHex().toStdString());
        const TStoredText t = DecodeStoredText(b);
        EXPECT_EQ(EncodeStoredText(t, t.Text()), b);
        // The same lines with other breaks are the same text.
        QString crlf = t.Text();
        crlf.replace("\n", "\r\n");
        EXPECT_EQ(EncodeStoredText(t, crlf), b);
    }
}

TEST(StoredText, EncodingsAreRecognised)
{
    struct Case
    {
        QByteArray bytes;
        TTextEncoding enc;
        QString text;
    };
    const Case cases[] = {
        {"plain", encAnsi, "plain"},
        {"\xD6\xD0\xCE\xC4", encAnsi, QString::fromUtf8("中文")},
        {"\xE4\xB8\xAD\xE6\x96\x87", encUtf8, QString::fromUtf8("中文")},
        {"\xEF\xBB\xBFx", encUtf8Bom, "x"},
        {QByteArray("\xFF\xFEx\0", 4), encUtf16LE, "x"},
        {QByteArray("\xFE\xFF\0x", 4), encUtf16BE, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const TStoredText t = DecodeStoredText(c.bytes);
        EXPECT_EQ(t.Encoding, c.enc);
        EXPECT_EQ(t.Text(), c.text);
    }
}

TEST(StoredText, AnEditIsWrittenInTheOriginalEncodingAndBreaks)
{
    // GBK with LF breaks and a final break.
    TStoredText t = DecodeStoredText("\xD6\xD0\nb\n");
    EXPECT_EQ(t.LineBreak, "\n");
    EXPECT_TRUE(t.FinalBreak);
    EXPECT_EQ(EncodeStoredText(t, QString::fromUtf8("中\n文\nc")), QByteArray("\xD6\xD0\n\xCE\xC4\nc\n"));
    // UTF-16 with its mark and CR breaks, no final break.
    t = DecodeStoredText(QByteArray("\xFF\xFE" "a\0\r\0b\0", 8));
    EXPECT_EQ(t.LineBreak, "\r");
    EXPECT_FALSE(t.FinalBreak);
    EXPECT_EQ(EncodeStoredText(t, "a\nc"), QByteArray("\xFF\xFE" "a\0\r\0c\0", 8));
    // UTF-8 with its mark.
    t = DecodeStoredText("\xEF\xBB\xBFx\r\ny");
    EXPECT_EQ(EncodeStoredText(t, QString::fromUtf8("é\ny")), QByteArray("\xEF\xBB\xBF\xC3\xA9\r\ny"));
    // An empty last line added to text without a final break gets one.
    t = DecodeStoredText("a\nb");
    EXPECT_EQ(EncodeStoredText(t, "a\nb\n\n"), QByteArray("a\nb\n\n"));
    EXPECT_EQ(DecodeStoredText("a\nb\n\n").Lines, (QStringList{"a", "b", ""}));
    // Text without breaks gets CR LF; characters GBK lacks become "?".
    t = DecodeStoredText("abc");
    EXPECT_EQ(EncodeStoredText(t, QString::fromUtf8("a\nก😀")), QByteArray("a\r\n??"));
}

} // namespace
