#include "formats/jasc_palette.h"

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/text_utils.h"

namespace {

// Equal texts when ASCII letters are taken without their case; other
// characters must match exactly.
bool SameAsciiText(const QString& a, QLatin1StringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        // The cast to uchar comes first because a char above 127 may be negative and would widen
        // to a wrong code.
        char16_t y = char16_t(uchar(b.at(i).toLatin1()));
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Takes the text up to and including the first blank, trimmed, as one
// decimal integer and removes it (and the blanks after it) from `line`.
// "$10" and "0x10" are no colour values: a value is decimal, with an optional
// sign.
bool TakeNumber(QString& line, int& value)
{
    const qsizetype p = line.indexOf(QLatin1Char(' '));
    if (p < 0)
        return false;
    if (!TryStrToDecimalInt(TrimBlanks(line.left(p + 1)), value))
        return false;
    line = TrimBlanks(line.mid(p + 1));
    return true;
}

} // namespace

QString InvalidPaletteText() { return GetLangText(226, QString::fromUtf8("不可用的调色版文件")); }

bool IsJascPaletteText(const QStringList& lines)
{
    // The length test comes first, so the three header lines exist when they are indexed.
    return lines.size() >= kJascMinLines && SameAsciiText(lines[0], QLatin1StringView("JASC-PAL")) &&
           SameAsciiText(lines[1], QLatin1StringView("0100")) && SameAsciiText(lines[2], QLatin1StringView("256"));
}

bool ParseRGBLine(const QString& line, int& r, int& g, int& b)
{
    if (line.size() < 5)
        return false;
    QString rest = line;
    int vr = 0, vg = 0, vb = 0;
    if (!TakeNumber(rest, vr) || !TakeNumber(rest, vg) || !TryStrToDecimalInt(TrimBlanks(rest), vb))
        return false;
    r = vr;
    g = vg;
    b = vb;
    return true;
}

void LoadJascPalette(TAok_Palette& pal, const QStringList& lines)
{
    if (!IsJascPaletteText(lines))
        RaiseError(InvalidPaletteText());
    // A text of 258 lines has at most 255 colours, so the last entry then keeps the value copied
    // here.
    TAok_Palette result = pal;
    size_t k = 0;
    for (qsizetype i = 3; i < lines.size() && k < result.size(); ++i) {
        int r = 0, g = 0, b = 0;
        if (!ParseRGBLine(lines[i], r, g, b))
            continue;
        // k moves only on good lines, so a skipped one leaves no gap. A value of 300 is stored as
        // 44.
        result[k++] = _tagRGB{uint8_t(r), uint8_t(g), uint8_t(b)};
    }
    pal = result;
}

QStringList JascPaletteLines(const TAok_Palette& pal)
{
    QStringList lines{QStringLiteral("JASC-PAL"), QStringLiteral("0100"), QStringLiteral("256")};
    lines.reserve(259);
    for (const _tagRGB& c : pal)
        lines << QStringLiteral("%1 %2 %3").arg(c.R).arg(c.G).arg(c.B);
    return lines;
}

QString JascPaletteText(const TAok_Palette& pal)
{
    QString text;
    // 259 lines of at most 13 characters: "255 255 255" is 11, and the line end adds two.
    text.reserve(259 * 13);
    for (const QString& line : JascPaletteLines(pal)) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}
