#pragma once
// The user's folders as the freedesktop base-directory rules name them.
// Each is read from the environment at every call, so tests can point them
// into temporary folders. None is created here.

#include <QString>
#include <QStringList>

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
QString XdgDataHome();
// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute.
QString XdgConfigHome();
// The absolute folders of $XDG_DATA_DIRS, or /usr/local/share and
// /usr/share when it names none.
QStringList XdgDataDirs();
// The user's desktop folder: XDG_DESKTOP_DIR of the user-dirs.dirs file in
// XdgConfigHome, else ~/Desktop.
QString DesktopFolder();
