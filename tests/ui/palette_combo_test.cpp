/*
 * Fills a combo with palettes from a temporary program folder, then loads one. Old items are
 * dropped, and readme.txt is not listed.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include "formats/text_file.h"
#include "platform/app_paths.h"
#include "ui/palette_combo.h"

namespace {

TEST(PaletteCombo, BuiltInFirstThenTheFolderBesideTheExecutable)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("Palettes");
    WriteTextLines(dir.filePath("Palettes/Units.PAL"), {"JASC-PAL", "0100", "1", "1 2 3"});
    WriteTextLines(dir.filePath("Palettes/readme.txt"), {"x"});
    SetExeDirOverride(dir.path());
    QComboBox combo;
    combo.addItem("old");
    const auto choices = FillPaletteCombo(&combo);
    // Reset before the assertions, so an early return cannot leave later tests with the temporary
    // folder.
    SetExeDirOverride(QString());
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "AOE2");
    EXPECT_EQ(combo.itemText(1), "Units");
    ASSERT_EQ(choices.size(), 2);
    TAok_Palette p{};
    LoadPaletteChoice(p, choices, 1);
    EXPECT_EQ(p[0], (_tagRGB{1, 2, 3}));
}

} // namespace
