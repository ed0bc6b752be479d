#pragma once
// The one way the suite writes a file: into a temporary file beside the
// target that is renamed over it once everything is written, so a failed
// save leaves the old file as it was. In a folder where the user may not
// create files, the temporary file cannot be made; the file is then
// written in place, as a plain write would, so that a file the user may
// write can always be saved. Before that write the new file's size is
// counted and the disk's room for it taken: a disk without room is refused
// with the old file unchanged.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

// How hard a save works to outlive a crash of the whole system.
// `Durable` (a document the user saves) forces the new contents to the disk
// before the rename. `Batch` (one of many files written in a row: exported
// bitmaps, written-out entries) leaves that to the system, which costs a
// plain write's time; it still never leaves a half-written or truncated
// file behind when the save itself fails.
enum class TSaveMode { Durable, Batch };

// Opens the target, hands it to `write` (which raises on a failed write;
// the temporary file is then discarded) and commits. Raises "Cannot create
// file ..." with the reason when the file cannot be opened or committed.
void SaveFileWith(const QString& fileName, const std::function<void(QIODevice&)>& write,
                  TSaveMode mode = TSaveMode::Durable);

// Writes `bytes` as the whole file, the same way.
void SaveFileBytes(const QString& fileName, const QByteArray& bytes, TSaveMode mode = TSaveMode::Durable);
