#include "formats/palette_folder.h"

#include <QDir>
#include <QFileInfo>

#include "formats/errors.h"

QString PaletteFolder(const QString& exeDir)
{
    QString dir = exeDir;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + QStringLiteral("Palettes");
}

QList<TPaletteChoice> ListPaletteChoices(const QString& folder)
{
    QList<TPaletteChoice> choices;
    choices << TPaletteChoice{QStringLiteral("AOE2"), QString()};
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return choices;
    // Sorted by name so that the list is the same on every run; the file
    // system's own order would change with every copy of the folder.
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : files) {
        if (fi.suffix().compare(QLatin1String("pal"), Qt::CaseInsensitive) != 0)
            continue;
        // The name without its last extension ("a.b.pal" shows "a.b").
        const QString name = fi.fileName().left(fi.fileName().size() - fi.suffix().size() - 1);
        choices << TPaletteChoice{name, fi.absoluteFilePath()};
    }
    return choices;
}

void LoadPaletteChoice(TAok_Palette& pal, const QList<TPaletteChoice>& choices, int index)
{
    if (index < 0 || index >= choices.size())
        RaiseError(ListIndexError(index));
    const TPaletteChoice& c = choices[index];
    if (c.Path.isEmpty())
        pal = DefaultPalette;
    else
        LoadPaletteFromFile(pal, c.Path);
}
