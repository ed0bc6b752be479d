#pragma once
// Opening a web address or a file with the program the desktop has chosen
// for it (the browser, an image viewer). The desktop's own opener gets the
// address as one argument; nothing goes through a shell.

#include <QString>
#include <functional>

// False when the desktop could not open it.
bool ShellOpen(const QString& target);

// Opens a bitmap file the same way. Only a file that exists and reads as a
// Windows bitmap is handed on, by its full path, so a name typed by the
// user can never start a program of its own. False when the file is no
// readable bitmap or the desktop could not open it.
bool OpenBitmapWithAssociatedProgram(const QString& fileName);

// Tests replace the opener; an empty handler restores it.
using TShellOpenHandler = std::function<bool(const QString& target)>;
void SetShellOpenHandler(TShellOpenHandler handler);
