/*
 * Turns stored bytes into editable lines and back without disturbing what was not edited.
 * DecodeStoredText picks the encoding from the byte-order mark or, without one, from the bytes
 * themselves, and records it with the first line break, the final break and the original bytes.
 * EncodeStoredText takes that record as its model, so it needs the one decoded from the same text.
 */
#include "formats/entry_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "formats/text_file.h"

TStoredText DecodeStoredText(const QByteArray& bytes)
{
    TStoredText t;
    t.Bytes = bytes;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        t.Encoding = encUtf8Bom;
        text = QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        t.Encoding = encUtf16LE;
        QStringDecoder d(QStringConverter::Utf16LE);
        text = d(QByteArrayView(bytes).sliced(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        t.Encoding = encUtf16BE;
        QStringDecoder d(QStringConverter::Utf16BE);
        text = d(QByteArrayView(bytes).sliced(2));
    } else {
        bool ascii = true;
        for (char c : bytes)
            if (uchar(c) >= 0x80) {
                ascii = false;
                break;
            }
        // Stateless makes a sequence cut off at the end count as an error instead of being held
        // for a later call, so truncated UTF-8 goes to the GBK branch.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        if (ascii) {
            text = QString::fromLatin1(bytes);
        } else {
            text = utf8(bytes);
            if (!utf8.hasError())
                t.Encoding = encUtf8;
            else
                text = DecodeGbk(bytes);
        }
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            t.LineBreak = (i + 1 < text.size() && text.at(i + 1) == u'\n') ? QStringLiteral("\r\n") : QStringLiteral("\r");
            break;
        }
        if (c == u'\n') {
            t.LineBreak = QStringLiteral("\n");
            break;
        }
    }
    t.FinalBreak = !text.isEmpty() && (text.endsWith(u'\r') || text.endsWith(u'\n'));
    t.Lines = SplitTextLines(text);
    return t;
}

QByteArray EncodeStoredText(const TStoredText& like, const QString& text)
{
    const QStringList lines = SplitTextLines(text);
    // Compared without breaks, so an editor's LF text still matches an entry stored with CR LF and
    // gets back its exact bytes.
    if (lines == like.Lines)
        return like.Bytes;
    QString joined = lines.join(like.LineBreak);
    // An empty last line exists only when a break follows it.
    if (!lines.isEmpty() && (like.FinalBreak || lines.last().isEmpty()))
        joined += like.LineBreak;
    switch (like.Encoding) {
    case encUtf8:
        return joined.toUtf8();
    case encUtf8Bom:
        return QByteArray("\xEF\xBB\xBF") + joined.toUtf8();
    case encUtf16LE: {
        QStringEncoder e(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(e(joined));
    }
    case encUtf16BE: {
        QStringEncoder e(QStringConverter::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(e(joined));
    }
    // Plain ASCII was recorded as encAnsi too, so characters added beyond ASCII are stored as GBK.
    case encAnsi:
        break;
    }
    return EncodeGbk(joined);
}
