#pragma once
// The palette choices every palette list of the suite offers: the built-in
// palette under the name "AOE2", then each ".pal" file of the "Palettes"
// folder beside the executable.

#include <QList>
#include <QString>

#include "formats/palette.h"

// One palette choice: the name the list shows and the file it loads (empty
// for the built-in palette).
struct TPaletteChoice
{
    QString Name;
    QString Path;
};

// The palette folder for an executable folder: `exeDir` followed by
// "Palettes".
QString PaletteFolder(const QString& exeDir);

// "AOE2" first, then every file of `folder` whose extension is ".pal" in any
// case, named by its file name without folder and last extension. A missing
// folder gives "AOE2" alone.
QList<TPaletteChoice> ListPaletteChoices(const QString& folder);

// Puts choice `index` into `pal`: the built-in palette for a choice without a
// file, otherwise the file's colours. Throws (leaving `pal` as it was) when
// the file does not load or the index is outside the list.
void LoadPaletteChoice(TAok_Palette& pal, const QList<TPaletteChoice>& choices, int index);
