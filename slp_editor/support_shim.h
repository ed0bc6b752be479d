/*
 * Fills combo boxes with coloured player rows and turns text into a 32-bit integer.
 * FillPlayerCombo goes through AddColorItem, which keeps the colour number as the item's data,
 * while TryStrToInt reports bad text by its return value.
 */
#pragma once
// TEMPORARY: stand-ins for helpers being written elsewhere; removed once they land.

#include <QComboBox>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cstdint>
#include <limits>

#include "formats/language.h"
#include "formats/palette.h"

struct TSwatchStyle
{
    int SwatchExtra = 5;
    int TextGap = -2;
    bool CenterText = true;
    bool SwatchWhenDisabled = true;
};
inline void SetColorSwatchStyle(QComboBox*, const TSwatchStyle& = TSwatchStyle()) {}
inline void AddColorItem(QComboBox* combo, const QString& text, int colorValue)
{
    combo->addItem(text, QVariant(colorValue));
}

// The existing rows are dropped first. With withNoPlayer the first player sits at row 1 instead of
// row 0, so a row number means different players in the two modes.
inline void FillPlayerCombo(QComboBox* combo, bool withNoPlayer)
{
    combo->clear();
    if (withNoPlayer)
        AddColorItem(combo, GetLangText(271, QString::fromUtf8("无")), 0xFFFFFF);
    for (int n = 0; n < 8; ++n) {
        // The index is 19 for the first player and 131 for the eighth.
        const _tagRGB c = DefaultPalette[(n + 1) * 16 + 3];
        AddColorItem(combo, QStringLiteral("Player %1").arg(n + 1), c.R + c.G * 256 + c.B * 65536);
    }
}

inline QString ShimAddFrameFileName;

// One sign may precede a $ or 0x prefix, so "-$10" gives -16. Blanks are refused, and value stays
// untouched on failure.
inline bool TryStrToInt(const QString& text, int& value)
{
    QStringView s(text);
    bool negative = false;
    if (!s.isEmpty() && (s[0] == u'+' || s[0] == u'-')) {
        negative = s[0] == u'-';
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        s = s.mid(1);
    } else if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        s = s.mid(2);
    }
    if (s.isEmpty())
        return false;
    int64_t magnitude = 0;
    for (QChar c : s) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else
            return false;
        magnitude = magnitude * base + digit;
        // Past this nothing fits any more; stop before the 64-bit value could wrap.
        if (magnitude > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return false;
    }
    // The loop lets 2147483648 through because its negative is the lowest 32-bit value; without a
    // minus sign it is refused here.
    const int64_t v = negative ? -magnitude : magnitude;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    value = int(v);
    return true;
}
