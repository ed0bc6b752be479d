/*
 * Checks the items, colours and delegate that FillPlayerCombo gives a combo box, with and without
 * the leading no-player item. That item shifts the players by one, so Player 1 is item 1 with it
 * and item 0 without it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "formats/draw_helpers.h"
#include "formats/language.h"
#include "ui/color_swatch_delegate.h"
#include "ui/player_combo.h"

namespace {

TEST(PlayerCombo, WithNoPlayerItemGivesNineItemsTheFirstWhite)
{
    QComboBox combo;
    combo.addItem("old");
    FillPlayerCombo(&combo, true);
    ASSERT_EQ(combo.count(), 9);
    EXPECT_EQ(combo.itemText(0), QString::fromUtf8("无"));
    EXPECT_EQ(ItemColorValue(&combo, 0), 0xFFFFFF);
    // Palette entries of the eight players, 16 apart: player n + 1 uses entry 19 + 16 * n.
    const int entries[] = {19, 35, 51, 67, 83, 99, 115, 131};
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(combo.itemText(n + 1), QStringLiteral("Player %1").arg(n + 1));
        EXPECT_EQ(ItemColorValue(&combo, n + 1), RGBToColor(DefaultPalette[size_t(entries[n])])) << n;
    }
    // Blue is in the high byte: 0xB65D30 is red 0x30, green 0x5D, blue 0xB6.
    EXPECT_EQ(ItemColorValue(&combo, 1), 0xB65D30);
    EXPECT_TRUE(HasColorSwatchStyle(&combo));
    EXPECT_NE(qobject_cast<TColorSwatchDelegate*>(combo.itemDelegate()), nullptr);
}

TEST(PlayerCombo, WithoutNoPlayerItemItemKIsPlayerK)
{
    QComboBox combo;
    FillPlayerCombo(&combo, false);
    ASSERT_EQ(combo.count(), 8);
    EXPECT_EQ(combo.itemText(0), "Player 1");
    EXPECT_EQ(combo.itemText(7), "Player 8");
    EXPECT_EQ(ItemColorValue(&combo, 7), RGBToColor(DefaultPalette[131]));
    // An index past the last item gives -1, which no stored colour here equals.
    EXPECT_EQ(ItemColorValue(&combo, 8), -1);
}

TEST(PlayerCombo, NoPlayerTextComesFromTheLanguageFile)
{
    QTemporaryDir dir;
    QStringList lines;
    // Writes t0 to t271, so the expected "t271" is the text at index 271.
    for (int i = 0; i < 272; ++i)
        lines << QStringLiteral("t%1").arg(i);
    QFile f(dir.filePath("Language.lg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines.join("\r\n").toUtf8());
    f.close();
    InitLanguage(dir.path());
    QComboBox combo;
    FillPlayerCombo(&combo, true);
    EXPECT_EQ(combo.itemText(0), "t271");
    FreeLanguage();
}

// The style must be set before filling: an existing swatch delegate is kept, so 25 survives
// instead of the default 5.
TEST(PlayerCombo, KeepsASwatchStyleSetBefore)
{
    QComboBox combo;
    TSwatchStyle style;
    style.SwatchExtra = 25;
    style.TextGap = 2;
    style.CenterText = false;
    SetColorSwatchStyle(&combo, style);
    FillPlayerCombo(&combo, false);
    auto* d = qobject_cast<TColorSwatchDelegate*>(combo.itemDelegate());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Style().SwatchExtra, 25);
}

} // namespace
