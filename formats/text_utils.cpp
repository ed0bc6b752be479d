/*
 * Trims blanks and converts text to 32-bit integers. Both Try functions run the same ParseInt and
 * differ only in whether a hexadecimal prefix is accepted; StrToInt turns a failed TryStrToInt
 * into a raised error.
 */
#include "formats/text_utils.h"

#include <cstdint>

#include "formats/errors.h"

QString TrimBlanks(const QString& s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    // A text of blanks alone moves first up to last, which leaves an empty result.
    while (first < last && s.at(first).unicode() <= 32)
        ++first;
    while (last > first && s.at(last - 1).unicode() <= 32)
        --last;
    return s.mid(first, last - first);
}

namespace {

// Writes value only on success, so a caller's default survives a bad text.
bool ParseInt(const QString& s, bool allowHex, int& value)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (allowHex && i < n && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (allowHex && i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with no digit after it is rejected, as is an empty text.
    if (i >= n)
        return false;
    // 64-bit accumulation with an early stop keeps overlong digit runs from
    // overflowing.
    uint64_t acc = 0;
    // A negative decimal may reach 2147483648, one more than a positive one.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        acc = acc * (hex ? 16 : 10) + uint64_t(digit);
        if (acc > limit)
            return false;
    }
    uint32_t bits = uint32_t(acc);
    // Negating in unsigned arithmetic avoids signed overflow at -2147483648; -$FFFFFFFF wraps to
    // 1.
    if (negative)
        bits = 0u - bits;
    value = int32_t(bits);
    return true;
}

} // namespace

bool TryStrToInt(const QString& s, int& value) { return ParseInt(s, true, value); }

bool TryStrToDecimalInt(const QString& s, int& value) { return ParseInt(s, false, value); }

QString InvalidIntegerText(const QString& s)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(s);
}

int StrToInt(const QString& s)
{
    int v = 0;
    if (!TryStrToInt(s, v))
        RaiseError(InvalidIntegerText(s));
    return v;
}
