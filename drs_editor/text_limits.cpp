#include "drs_editor/text_limits.h"

#include <algorithm>
#include <cstring>

#include "formats/errors.h"
#include "formats/language.h"
#include "platform/memory_status.h"

namespace {

// Measured on the text box with this suite's fonts: a line costs about 460
// bytes, a character of the line being laid out about 48, and the text is
// held some six times over in 16-bit characters while it goes in and out.
constexpr uint64_t kBytesPerLine = 600;
constexpr uint64_t kBytesPerLaidOutChar = 48;
constexpr uint64_t kBytesPerByte = 13;

QString Megabytes(uint64_t bytes) { return QString::number((bytes + 1048575) / 1048576); }

QString Lead(const QString& name) { return name.isEmpty() ? QString() : name + QStringLiteral(": "); }

} // namespace

void TTextShapeScan::Add(const char* p, qsizetype n)
{
    FShape.Bytes += uint64_t(n);
    if (!FShape.HasZero && std::memchr(p, 0, size_t(n)))
        FShape.HasZero = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '\n' && FAfterCR) {
            FAfterCR = false;
            continue;
        }
        FAfterCR = c == '\r';
        if (c == '\n' || c == '\r') {
            ++FShape.Lines;
            FShape.LongestLine = std::max(FShape.LongestLine, FLine);
            FLine = 0;
        } else {
            ++FLine;
        }
    }
}

TTextShape TTextShapeScan::Shape() const
{
    TTextShape s = FShape;
    if (FLine > 0) {
        ++s.Lines;
        s.LongestLine = std::max(s.LongestLine, FLine);
    }
    return s;
}

TTextShape TextShapeOf(const QByteArray& bytes)
{
    TTextShapeScan scan;
    scan.Add(bytes.constData(), bytes.size());
    return scan.Shape();
}

uint64_t TextEditMemory(const TTextShape& shape)
{
    // Each term is below 2^31 times a small factor: no overflow in 64 bits.
    return shape.Bytes * kBytesPerByte + shape.Lines * kBytesPerLine +
           shape.LongestLine * kBytesPerLaidOutChar;
}

void CheckTextEditable(const TTextShape& shape, const QString& name)
{
    const uint64_t need = TextEditMemory(shape);
    // An unreadable probe (0) says nothing about memory, so nothing is refused on it.
    const uint64_t avail = GetAvailPhysMem();
    if (avail != 0 && need > avail / 2)
        RaiseError(GetLangText(352, QString::fromUtf8("文本太大, 编辑它需要的内存超过了可用内存的一半.")) +
                   QStringLiteral(" (%1%2 MB / %3 MB)").arg(Lead(name), Megabytes(need), Megabytes(avail)));
}

void CheckTextBoxChars(const TStoredText& text, const QString& name)
{
    // The lines as the text box holds them: joined by one break each.
    qsizetype chars = text.Lines.isEmpty() ? 0 : text.Lines.size() - 1;
    for (const QString& line : text.Lines)
        chars += line.size();
    if (chars > kMemoMaxChars)
        RaiseError(GetLangText(353, QString::fromUtf8("文本的字符数超过了编辑框的上限.")) +
                   QStringLiteral(" (%1%2 > %3)").arg(Lead(name)).arg(chars).arg(kMemoMaxChars));
}

qsizetype PreviewCut(const QByteArray& head)
{
    const qsizetype n = head.size();
    // UTF-16 is cut on a whole code unit; its breaks are not single bytes.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return n & ~qsizetype(1);
    int lines = 0;
    qsizetype lastBreak = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = head.at(i);
        if (c != '\n' && c != '\r')
            continue;
        if (c == '\r' && i + 1 < n && head.at(i + 1) == '\n')
            ++i;
        lastBreak = i + 1;
        if (++lines >= kPreviewMaxLines)
            return lastBreak;
    }
    if (lastBreak > 0)
        return lastBreak;
    // One long line: not inside a UTF-8 sequence (a legacy double-byte
    // character cut in two only loses that character).
    qsizetype cut = n;
    for (int back = 0; back < 3 && cut > 0 && (uchar(head.at(cut - 1)) & 0xC0) == 0x80; ++back)
        --cut;
    if (cut > 0 && uchar(head.at(cut - 1)) >= 0xC0)
        --cut;
    return cut > 0 ? cut : n;
}

QString PreviewPartLine(qsizetype shown, int64_t total)
{
    return QStringLiteral("—— ") + GetLangText(351, QString::fromUtf8("此项太大, 这里只显示了开头的一部分")) +
           QStringLiteral(" (%1 / %2) ——").arg(shown).arg(total);
}
