#pragma once
// The one way the suite opens a file to read it. Only a regular file is
// read: a folder cannot be, a FIFO would hold the program until some other
// program writes to it, and a device may never end. The name is looked at
// before anything is opened, so a device is never opened at all, and the
// open itself does not block, so a FIFO put in place between the look and
// the open is refused as well.

#include <QFile>
#include <QString>

// True when the name leads (through symbolic links) to a regular file.
bool IsRegularFile(const QString& fileName);

// The refusal of a name that is no regular file: "Cannot open file ..."
// with the name and the reason.
QString NotRegularFileText(const QString& fileName);

// Opens `file` (its name set) for reading. Raises NotRegularFileText for a
// folder, FIFO, device or socket, and "Cannot open file ..." with the
// system's reason when the file cannot be opened.
// `extra` adds to the read-only mode (QIODevice::Unbuffered, say).
void OpenFileToRead(QFile& file, QIODevice::OpenMode extra = {});
