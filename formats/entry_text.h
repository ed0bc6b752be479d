#pragma once
// Text kept in an archive entry or a text file, decoded for editing and
// encoded back the way it was stored: the same encoding, byte-order mark and
// line breaks, so that an edit changes only what the user changed, and text
// returned unchanged keeps its bytes exactly.

#include <QByteArray>
#include <QString>
#include <QStringList>

// How a text is stored.
enum TTextEncoding
{
    encAnsi = 0,    // no mark; the legacy code page (GBK), also for plain ASCII
    encUtf8 = 1,    // no mark, but valid UTF-8 beyond ASCII
    encUtf8Bom = 2, // UTF-8 after its byte-order mark
    encUtf16LE = 3, // UTF-16 after its byte-order mark
    encUtf16BE = 4
};

struct TStoredText
{
    QByteArray Bytes;                       // as stored
    TTextEncoding Encoding = encAnsi;
    QString LineBreak = QStringLiteral("\r\n"); // the first break of the text, CR LF when it has none
    bool FinalBreak = false;                // the last line is followed by a break
    QStringList Lines;                      // the text's lines, without breaks
    // The lines joined by "\n", as an edit control holds them; an empty
    // last line keeps its break, so that splitting the text gives Lines.
    QString Text() const
    {
        QString t = Lines.join(QLatin1Char('\n'));
        if (!Lines.isEmpty() && Lines.last().isEmpty())
            t += QLatin1Char('\n');
        return t;
    }
};

// Decodes stored bytes: a byte-order mark names UTF-8 or UTF-16; without one,
// valid UTF-8 that holds more than ASCII is UTF-8, anything else the legacy
// code page. Lines end at CR LF, CR or LF.
TStoredText DecodeStoredText(const QByteArray& bytes);

// The bytes of `text` (lines split at CR LF, CR or LF) stored as `like` was:
// its encoding and mark, its line break, a break after the last line when it
// had one. Text whose lines equal those of `like` gives `like`'s bytes
// unchanged. Characters the legacy code page lacks become "?".
QByteArray EncodeStoredText(const TStoredText& like, const QString& text);

