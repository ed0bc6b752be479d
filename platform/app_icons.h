#pragma once
// The applications' icons as the desktop finds them: by name in the
// "hicolor" icon theme. An install puts them into the theme; a copy run
// from where it was built puts its built-in images into the user's theme
// folder when something (a shortcut, a file type) needs them.
//
// Icons are numbered as in the executable: 0 the launcher, 1 the SLP
// Editor, 2 the DRS Editor, 3 the Animation Preview.

#include <QString>

// Makes the built-in images reachable; every program that uses them calls it
// once before the first use (the resources live in a static library).
void InitAppResources();

// The theme name of icon `index` ("zorvel-pack-slp-editor"); the launcher's
// for any other number.
QString AppIconName(int index);

// The resource path of the built-in image of icon `index`.
QString AppIconResource(int index);

// Where EnsureAppIcon saves the image of icon `index` in the user's theme.
QString UserAppIconFile(int index);

// Makes sure the theme can find icon `index` by name: when no data folder's
// hicolor theme holds it, the built-in image is saved into the user's
// ($XDG_DATA_HOME/icons/hicolor/64x64/apps). Best effort: without the
// image or a writable folder the icon is missing, which costs only its
// picture. Returns whether the theme has the icon afterwards.
bool EnsureAppIcon(int index);
