#pragma once
// Opening a bitmap file with the program the desktop associates with it.
// Only a file that exists and reads as a Windows bitmap is handed on, and
// only as a file URL: a name typed by the user can never start a program
// of its own or reach a command line.

#include <QString>
#include <QUrl>
#include <functional>

// Hands the bitmap to the desktop; false when the file is no readable
// bitmap or the desktop could not open it.
bool OpenBitmapWithAssociatedProgram(const QString& fileName);

// Tests replace the desktop's opener (it gets the file URL); an empty
// function restores the real one.
using TShellOpenHandler = std::function<bool(const QUrl&)>;
void SetShellOpenHandler(TShellOpenHandler handler);
