#pragma once
// Where the suite's own files lie: the executable's folder holds the
// language file, the "Palettes" and "csvs" folders and the settings files.

#include <QString>

// The executable's folder, with a trailing "/".
QString ExeDir();
// Tests point the executable's folder elsewhere; an empty text restores it.
void SetExeDirOverride(const QString& dir);
// The executable's full path.
QString ExePath();
