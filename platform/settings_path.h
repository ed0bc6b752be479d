#pragma once
// Where a settings file lives: beside the executable, as the suite has
// always kept it, or, when that folder cannot be written (an installed
// copy), in $XDG_CONFIG_HOME/zorvel-pack/ (~/.config/zorvel-pack/ without
// it). The same place is used for reading and writing.

#include <QString>

// The full path of the settings file `name` (e.g. "SLP Editor.ini"). The
// per-user folder is created when it is the one chosen.
QString SettingsFilePath(const QString& name);
// The per-user settings folder, with a trailing "/".
QString UserSettingsDir();
