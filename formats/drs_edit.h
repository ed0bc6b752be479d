#pragma once
// The edits the DRS Editor makes to an open archive, apart from its window:
// entries added from files, replaced and written out, IDs changed, tables
// added and given new extensions. Each raises the text the user is shown;
// what an operation did before it stopped stays done.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "formats/drs_file.h"

// The 4 FileExt bytes of a typed extension: blanks, then the first four
// characters in reverse order filling the last bytes ("slp" gives " pls").
// The text is taken as single-byte (Latin-1) characters.
void SetTableFileExt(TAOK_TableHeader& hd, const QString& ext);
// A new table header: all zero but the extension.
TAOK_TableHeader NewTableHeader(const QString& ext);

// A table's extension in reading order ("slp").
QString TableRealExt(const TDrsTable& table);

// The first table whose extension equals ext without regard to ASCII case,
// both taken trimmed of blanks and control characters; -1 when none has it.
int FindTableWithExt(const TDrsFile& drs, const QString& ext);
// Raises language text 161 with the typed extension when a table has it.
void CheckExtNotExists(const TDrsFile& drs, const QString& ext);
// Appends an empty table with that extension: an empty (or blank) one raises
// language text 162, one already taken text 161.
void AddTableWithExt(TDrsFile& drs, const QString& ext);

// The largest file an entry can hold (its size is a signed 32-bit value).
constexpr int64_t kMaxEntryFileSize = INT32_MAX;

// Checks a list of files before any of them is added to the archive: the
// IDs they will get must stay in the 32-bit range, and every file that
// exists must be a plain file below 2 GiB. Files that are missing or cannot
// be opened are left to the add itself, which stops there.
void CheckFilesToAdd(const TDrsFile& drs, const QStringList& names);
// Appends the whole file to the store and adds it as the table's last entry.
void AddFileEntry(TDrsFile& drs, int table, const QString& fileName, int32_t ID);
// Adds the files in list order with IDs running on from the archive's
// highest one (an archive without entries starts at 0). Empty names are
// skipped. After every added file `onAdded` runs (the window marks the
// archive changed). Returns the number of files added.
int AddFilesToTable(TDrsFile& drs, int table, const QStringList& names, const std::function<void()>& onAdded = {});

// Points the entry of that global index at the whole file's bytes, appended
// to the store; its ID stays. A file that cannot be read changes nothing.
void ReplaceEntryFromFile(TDrsFile& drs, int globalIndex, const QString& fileName);

// The name an entry is written out under: the ID in decimal, "." and the
// table's extension, with every "/", "\" and control character of the
// extension turned into "_" so the name stays inside its folder.
QString EntryFileName(int32_t ID, const QString& realExt);
// Writes the entries of these global indexes, in this order, as files of
// exactly their bytes into the folder; an existing file of the same name is
// replaced. Two entries that would get the same name within one call do not
// overwrite each other: the later one gets " (2)", " (3)" ... before its
// extension. A file that cannot be written stops the run; the files before
// it stay. Returns the names written.
QStringList ExtractEntries(const TDrsFile& drs, const std::vector<int>& globalIndexes, const QString& folder);

// Gives the entry of that global index a new ID; raises language text 172
// with the ID when any entry of the archive (the entry itself included)
// already has it.
void ChangeEntryID(TDrsFile& drs, int globalIndex, int32_t ID);

// Deletes the entries of these global indexes, highest first so the others
// keep their numbers; `onDeleted` runs after each. Returns how many went.
int DeleteEntriesAt(TDrsFile& drs, std::vector<int> globalIndexes, const std::function<void()>& onDeleted = {});

// Empties every table, keeping the tables; false when there was no entry.
bool ClearAllTables(TDrsFile& drs);

// A typed ID: a decimal integer (optional sign, digits) within the signed
// 32-bit range, nothing around it.
bool TryParseDecimalID(const QString& s, int32_t& value);
