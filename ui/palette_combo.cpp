/*
 * Builds the combo box's items and the returned list from one folder listing, so their indexes
 * agree.
 */
#include "ui/palette_combo.h"

#include "platform/app_paths.h"

QList<TPaletteChoice> FillPaletteCombo(QComboBox* combo, const QString& exeDir)
{
    const QList<TPaletteChoice> choices =
        ListPaletteChoices(PaletteFolder(exeDir.isEmpty() ? ExeDir() : exeDir));
    combo->clear();
    for (const TPaletteChoice& c : choices)
        combo->addItem(c.Name);
    return choices;
}
