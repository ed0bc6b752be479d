/*
 * Names the four icons and, where no theme folder holds one, copies the built-in image into the
 * user's theme. EnsureAppIcon searches the data folders first and writes only when all of them
 * lack the name.
 */
#include "platform/app_icons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "formats/errors.h"
#include "formats/save_file.h"
#include "platform/xdg_folders.h"

namespace {

// Keeps the index within both four-entry tables below: -1 or 4 becomes 0, the launcher. A further
// icon needs a new limit here and an entry in each table.
int ValidIndex(int index) { return index >= 0 && index <= 3 ? index : 0; }

bool ThemeHasIcon(const QString& dataDir, const QString& name)
{
    const QDir theme(dataDir + QStringLiteral("/icons/hicolor"));
    for (const QString& size : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const char* ext : {".png", ".svg"})
            if (QFileInfo::exists(theme.filePath(size + QStringLiteral("/apps/") + name + QLatin1String(ext))))
                return true;
    return false;
}

} // namespace

// Q_INIT_RESOURCE must be called outside any namespace.
static void InitResourcesOnce() { Q_INIT_RESOURCE(resources); }

void InitAppResources()
{
    // A local static is initialised once, even with several threads; the comma turns the void call
    // into a value.
    static const bool done = (InitResourcesOnce(), true);
    (void)done;
}

QString AppIconName(int index)
{
    static const char* const names[] = {"zorvel-pack", "zorvel-pack-slp-editor", "zorvel-pack-drs-editor",
                                        "zorvel-pack-animation-preview"};
    return QLatin1String(names[ValidIndex(index)]);
}

QString AppIconResource(int index)
{
    static const char* const paths[] = {":/icons/MAINICON.png", ":/icons/MAINICON2.png", ":/icons/MAINICON3.png",
                                        ":/icons/MAINICON4.png"};
    return QLatin1String(paths[ValidIndex(index)]);
}

QString UserAppIconFile(int index)
{
    return XdgDataHome() + QStringLiteral("/icons/hicolor/64x64/apps/") + AppIconName(index) + QStringLiteral(".png");
}

bool EnsureAppIcon(int index)
{
    InitAppResources();
    const QString name = AppIconName(index);
    QStringList dirs = XdgDataDirs();
    dirs.prepend(XdgDataHome());
    // An icon of any size in any folder is enough, so an existing file is not overwritten.
    for (const QString& d : dirs)
        if (ThemeHasIcon(d, name))
            return true;
    // Opened before the folder is made, so a missing image leaves no empty folders behind.
    QFile image(AppIconResource(index));
    if (!image.open(QIODevice::ReadOnly))
        return false;
    const QString file = UserAppIconFile(index);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    try {
        SaveFileBytes(file, image.readAll());
    } catch (const TException&) {
        return false;
    }
    return true;
}
