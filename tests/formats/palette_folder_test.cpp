/*
 * Checks how palettes are offered for choice: PaletteFolder names the folder, ListPaletteChoices
 * lists the built-in palette followed by the .pal files found there, and LoadPaletteChoice loads
 * one of them by its place in that list. A failed load throws and leaves the caller's palette as
 * it was.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "formats/errors.h"
#include "formats/palette_folder.h"
#include "formats/text_file.h"

namespace {

// A palette of one colour whose red value tells the files apart after loading.
void WritePal(const QString& f, int r)
{
    WriteTextLines(f, {"JASC-PAL", "0100", "1", QStringLiteral("%1 0 0").arg(r)});
}

QStringList Names(const QList<TPaletteChoice>& choices)
{
    QStringList n;
    for (const auto& c : choices)
        n << c.Name;
    return n;
}

TEST(PaletteFolder, BuiltInFirstThenPalFilesOfAnyCase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("Palettes");
    const QString folder = PaletteFolder(dir.path());
    EXPECT_EQ(folder, dir.path() + "/Palettes");
    EXPECT_EQ(PaletteFolder(dir.path() + "/"), folder);
    WritePal(folder + "/units.pal", 10);
    WritePal(folder + "/Terrain.PAL", 20);
    WritePal(folder + "/notes.txt", 30);
    WritePal(folder + "/two.dots.pal", 40);
    WritePal(folder + "/pal", 50);
    // A folder with a matching name must not be offered as a palette.
    QDir(folder).mkdir("folder.pal");

    const QList<TPaletteChoice> choices = ListPaletteChoices(folder);
    // The name loses just its last ".pal", so "two.dots.pal" becomes "two.dots". The file called
    // "pal" has no dot and is left out, like the .txt file.
    EXPECT_EQ(Names(choices), (QStringList{"AOE2", "Terrain", "two.dots", "units"}));
    // The empty path marks the built-in palette, which has no file.
    EXPECT_TRUE(choices[0].Path.isEmpty());
    EXPECT_EQ(choices[1].Path, folder + "/Terrain.PAL");

    TAok_Palette p{};
    LoadPaletteChoice(p, choices, 1);
    EXPECT_EQ(p[0].R, 20);
    LoadPaletteChoice(p, choices, 0);
    EXPECT_EQ(p, DefaultPalette);
    // Four choices have the numbers 0 to 3, so 4 is the first one out of range.
    EXPECT_THROW(LoadPaletteChoice(p, choices, 4), TException);
    EXPECT_EQ(p, DefaultPalette);
}

TEST(PaletteFolder, MissingFolderGivesTheBuiltInPaletteAlone)
{
    QTemporaryDir dir;
    EXPECT_EQ(Names(ListPaletteChoices(PaletteFolder(dir.path()))), QStringList{"AOE2"});
    // An empty folder name must not lead to a search of the current folder.
    EXPECT_EQ(Names(ListPaletteChoices(QString())), QStringList{"AOE2"});
}

TEST(PaletteFolder, BadFileKeepsTheFormerPalette)
{
    QTemporaryDir dir;
    // 300 colours are more than a palette holds, so the file is listed by its name but fails to
    // load.
    WriteTextLines(dir.filePath("bad.pal"), {"JASC-PAL", "0100", "300"});
    const auto choices = ListPaletteChoices(dir.path());
    ASSERT_EQ(choices.size(), 2);
    TAok_Palette p = DefaultPalette;
    // One entry is set by hand, so falling back to the built-in palette would show up as a change.
    p[5] = _tagRGB{9, 9, 9};
    const TAok_Palette before = p;
    EXPECT_THROW(LoadPaletteChoice(p, choices, 1), TException);
    EXPECT_EQ(p, before);
}

} // namespace
