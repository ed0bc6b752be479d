/*
 * Maps a location number to a folder, joins that folder with a link name into the path of a
 * .desktop file, and writes the launcher there. CreateShortcut takes its path and folder from the
 * same two functions that callers can use, so the path they report is the one written. Refusals
 * inside its try block are raised as TException and come back as false with the message.
 */
#include "platform/shortcuts.h"

#include <QDir>
#include <QFile>

#include "formats/errors.h"
#include "formats/save_file.h"
#include "formats/text_file.h"
#include "platform/app_icons.h"
#include "platform/app_paths.h"
#include "platform/desktop_entry.h"
#include "platform/xdg_folders.h"

namespace {

struct TAppDescription
{
    const char* English;
    const char* Chinese;
};

// What each application does, as the shortcut's tooltip says it; by icon
// number.
TAppDescription Description(int iconIndex)
{
    switch (iconIndex) {
    case 1: return {"Edit SLP sprite files", "编辑 SLP 精灵文件"};
    case 2: return {"Edit DRS resource archives", "编辑 DRS 资源包"};
    case 3: return {"Preview the animations of a unit", "预览单位的动画"};
    default: return {"Start the SLP Editor, the DRS Editor or the Animation Preview",
                     "启动 SLP Editor, DRS Editor 或 Animation Preview"};
    }
}

// The loop stops at one character, so the root "/" survives; "/opt/pack//" becomes "/opt/pack".
QString WithoutTrailingSlash(QString dir)
{
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

} // namespace

QString ShortcutFolder(uint8_t location)
{
    switch (location) {
    case 0: return DesktopFolder();
    case 3: return XdgDataHome() + QStringLiteral("/applications");
    default: return QString();
    }
}

QString ShortcutFileName(const QString& linkName, uint8_t location)
{
    const QString folder = ShortcutFolder(location);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + linkName + QStringLiteral(".desktop");
}

bool CreateShortcut(const QString& target, const QString& linkName, const QString& arguments, int iconIndex,
                    uint8_t location, QString* error)
{
    const QString fileName = ShortcutFileName(linkName, location);
    // This test comes before the name check, so location 1 gives true even with an empty link
    // name.
    if (fileName.isEmpty())
        return true;
    try {
        // A slash in the name would lead the path into another folder, and an empty name would
        // leave a file called just ".desktop".
        if (linkName.isEmpty() || linkName.contains(QLatin1Char('/')))
            RaiseError(FileCreateErrorText(fileName, QString()).trimmed());
        const QString folder = ShortcutFolder(location);
        if (!QDir().mkpath(folder))
            RaiseError(FolderCreateErrorText(folder));
        const TAppDescription d = Description(iconIndex);
        TDesktopEntry entry;
        entry.Name = linkName;
        entry.Comment = QString::fromUtf8(d.English);
        entry.LocalizedComments = {{QStringLiteral("zh_CN"), QString::fromUtf8(d.Chinese)}};
        // The whole text becomes one list element; it is not split here at spaces.
        entry.Exec = DesktopExecLine(target, arguments.isEmpty() ? QStringList() : QStringList{arguments});
        entry.Path = WithoutTrailingSlash(ExeDir());
        EnsureAppIcon(iconIndex);
        entry.Icon = AppIconName(iconIndex);
        // Only the menu entry is given categories; the desktop one leaves the field as
        // constructed.
        if (location == 3)
            entry.Categories = QStringLiteral("Graphics;2DGraphics;");
        SaveFileBytes(fileName, DesktopEntryText(entry));
        // Desktops start only launchers on the desktop that the user may
        // execute; the others are shown as plain text files.
        QFile file(fileName);
        if (location == 0 &&
            !file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser))
            RaiseError(FileCreateErrorText(fileName, file.errorString()));
        return true;
    } catch (const TException& e) {
        if (error)
            *error = e.Message();
        return false;
    }
}
