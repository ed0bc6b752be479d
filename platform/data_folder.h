#pragma once
// The suite's data folder, where the DRS Editor keeps the temporary files of
// archives too large to hold in memory. On this platform it lies in the
// user's cache folder; it is not created here but by the store that needs it.

#include <QString>

// The folder the data folder lies in: $XDG_CACHE_HOME when it is an absolute
// path, else the home folder's ".cache"; empty when neither is known. It is
// not created.
QString GetCommonAppDataFolder();

// The suite's data folder: "Zorvel Pack" in GetCommonAppDataFolder.
QString GetDataFolder();

// The joining rule of GetDataFolder: the folder, a "/" unless it already
// ends in one, and "Zorvel Pack"; for an empty folder "/Zorvel Pack", the
// root of the file system.
QString DataFolderIn(const QString& commonAppDataFolder);
