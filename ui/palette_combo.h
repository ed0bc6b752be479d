#pragma once
// The palette list of the tools' windows: "AOE2" (the built-in palette),
// then the ".pal" files of the "Palettes" folder beside the executable.

#include <QComboBox>
#include <QList>

#include "formats/palette_folder.h"

// Replaces the combo box's items with the palette choices and returns them;
// the caller keeps the list to load choice k when item k is chosen
// (LoadPaletteChoice). `exeDir` empty means the executable's folder.
QList<TPaletteChoice> FillPaletteCombo(QComboBox* combo, const QString& exeDir = QString());
