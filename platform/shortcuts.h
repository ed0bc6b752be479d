#pragma once
// Shortcuts that start an application: freedesktop desktop entries placed
// where the desktop shows them.

#include <QString>
#include <cstdint>

// The folder for a shortcut location: 0 the desktop folder, 3 the user's
// applications folder (the menu); 1 and 2 (quick launch and send-to) and
// every other number have none here, and an empty text is returned.
QString ShortcutFolder(uint8_t location);

// Writes "<linkName>.desktop" into the folder of `location`: a launcher
// named `linkName` that runs `target` with `arguments` (one argument, a
// switch such as "-app:SlpEditor"; none when empty) in the executable's
// folder, with icon `iconIndex` (see platform/app_icons.h) and that
// application's description as its comment. An existing shortcut of that
// name is replaced; the folder is created when missing. A location without
// a folder writes nothing and gives true. False, with the reason in `error`
// when given, when the shortcut could not be written; nothing is thrown.
bool CreateShortcut(const QString& target, const QString& linkName, const QString& arguments, int iconIndex,
                    uint8_t location, QString* error = nullptr);

// The file CreateShortcut writes, or an empty text for a location without
// a folder.
QString ShortcutFileName(const QString& linkName, uint8_t location);
