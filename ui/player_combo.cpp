#include "ui/player_combo.h"

#include "formats/draw_helpers.h"
#include "formats/language.h"
#include "formats/palette.h"
#include "ui/color_swatch_delegate.h"

void FillPlayerCombo(QComboBox* combo, bool withNoPlayer)
{
    if (!HasColorSwatchStyle(combo))
        SetColorSwatchStyle(combo);
    combo->clear();
    if (withNoPlayer)
        AddColorItem(combo, GetLangText(271, QString::fromUtf8("无")), RGBToColor(_tagRGB{255, 255, 255}));
    // The colours are the built-in palette's whatever palette is shown: entry
    // 3 of each player's range.
    for (int n = 0; n < 8; ++n)
        AddColorItem(combo, QStringLiteral("Player %1").arg(n + 1), RGBToColor(DefaultPalette[size_t((n + 1) * 16 + 3)]));
}
