#pragma once
// The one reader and writer of the suite's text files: palettes, annotation
// and anchor lists, the language file and the settings files.
//
// Reading: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE; without
// one, text that is valid UTF-8 is taken as UTF-8 and anything else as the
// legacy Simplified-Chinese code page GBK, which the older files were written
// in. Lines end at CR LF, CR or LF; a break at the very end makes no extra
// empty line. Writing: UTF-8 without a mark.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The largest text file read. The suite's text files are small; the limit
// keeps a wrong choice of file (a disk image, a device) from taking all memory.
constexpr qint64 kMaxTextFileSize = qint64(64) << 20;

// The most lines a text file may have. Every line costs a list entry of its
// own, so a file of line breaks alone would take many times its size; the
// suite's files (a line per text, colour, anchor or note) stay far below.
constexpr qsizetype kMaxTextLines = qsizetype(1) << 20;

// Reads a text file as lines; throws TException when it is no regular file,
// cannot be read, is larger than kMaxTextFileSize or has more than
// kMaxTextLines lines.
QStringList ReadTextLines(const QString& fileName);
// The number of lines the bytes of a text file make, by the rules above.
qsizetype CountTextLines(const QByteArray& bytes);
// Raises the refusal of a file of more than kMaxTextLines lines, naming
// the file, when its bytes make that many.
void CheckTextLineCount(const QByteArray& bytes, const QString& fileName);
// Decodes file bytes by the rules above and splits them into lines.
QStringList DecodeTextLines(const QByteArray& bytes);
// Splits a text at CR LF, CR or LF; a break at the very end makes no extra
// empty line.
QStringList SplitTextLines(const QString& text);
// The number of lines SplitTextLines makes of the text.
qsizetype CountTextLines(const QString& text);
// Decodes file bytes into one text (no line splitting).
QString DecodeText(const QByteArray& bytes);
// Bytes in the legacy code page, converted; invalid sequences become U+FFFD.
QString DecodeGbk(const QByteArray& bytes);
// Text in the legacy code page; characters it cannot hold become "?".
QByteArray EncodeGbk(const QString& text);

// Writes the lines as UTF-8, each followed by `lineBreak`, replacing the file
// atomically; throws TException when it cannot be written.
void WriteTextLines(const QString& fileName, const QStringList& lines, const QString& lineBreak = "\r\n");

// The texts of the file errors.
QString FileOpenErrorText(const QString& fileName, const QString& reason);
QString FileCreateErrorText(const QString& fileName, const QString& reason);
// Why a text file of more than `maxBytes` is not read.
QString TextFileTooLargeText(qint64 maxBytes);
