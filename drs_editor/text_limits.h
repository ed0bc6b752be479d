#pragma once
// How much text the DRS Editor's text boxes are given. A text box lays out
// every line it holds, at a cost of some hundred bytes a line and tens of
// bytes a character of a long line, so a text entry is previewed by its
// first part, and a whole text is edited only when the memory it will take
// is at most half of what is free.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "formats/entry_text.h"

// The most characters a text box holds.
constexpr qsizetype kMemoMaxChars = 104857600;
// The first part of a larger entry that the preview shows: at most this
// many bytes and lines.
constexpr qsizetype kPreviewMaxBytes = 256 * 1024;
constexpr int kPreviewMaxLines = 10000;

// What a text's bytes say about the memory it takes in a text box.
struct TTextShape
{
    uint64_t Bytes = 0;
    uint64_t Lines = 0;       // line breaks, plus one for a last line without one
    uint64_t LongestLine = 0; // in bytes
    bool HasZero = false;
};

// Takes a text's bytes in pieces, so that a large entry is looked at
// without holding it whole. CR LF, CR and LF each end a line.
class TTextShapeScan
{
public:
    void Add(const char* p, qsizetype n);
    TTextShape Shape() const;

private:
    TTextShape FShape;
    uint64_t FLine = 0;   // bytes of the line being read
    bool FAfterCR = false;
};

TTextShape TextShapeOf(const QByteArray& bytes);

// The memory that editing a text of this shape takes, estimated high: the
// bytes, their decoded copies on the way in and out, the text box's lines
// and the layout of its longest line.
uint64_t TextEditMemory(const TTextShape& shape);

// Raises the message that a text is too large to edit when editing it would
// take more than half of the free memory. `name` (a file, an entry) leads
// the detail.
void CheckTextEditable(const TTextShape& shape, const QString& name);

// Raises the message that a text holds more characters than a text box.
void CheckTextBoxChars(const TStoredText& text, const QString& name);

// Where the shown part of a larger text ends, given its first bytes (at
// most kPreviewMaxBytes of them): after its kPreviewMaxLines-th line break,
// else after its last line break, else at a character boundary near the end.
qsizetype PreviewCut(const QByteArray& head);

// The line that closes a preview of the first `shown` of `total` bytes.
QString PreviewPartLine(qsizetype shown, int64_t total);
