#pragma once
// The DRS archive model: a header of one of two flavours, a list of tables
// named by a file extension, each with a list of entries (an ID and where the
// entry's bytes lie). The model holds only these records; the entries' bytes
// stay in the archive's backing store (TDrsStore).

#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/drs_store.h"

// The header flavour of an archive.
enum TDrsFileType
{
    dftUNKOWN = 0,
    dftAOE = 1,
    dftSWBG = 2
};

// One table header as the file stores it (12 bytes): the extension with its
// characters reversed and padded on the left with blanks ("slp" is stored as
// " pls"), the file offset of the table's entry list and its entry count.
struct TAOK_TableHeader
{
    char FileExt[4];
    int32_t TableOffset;
    int32_t numFiles;
};
static_assert(sizeof(TAOK_TableHeader) == 12);
using PTableHeader = TAOK_TableHeader*;

// One entry. The file stores it as three signed 32-bit values; in memory
// Offset is the entry's position in the backing store, which is 64-bit
// because the store keeps growing with every edit, past what the file's
// field can hold. The writer gives every entry a fresh 32-bit file offset.
struct TAOK_TableEntries
{
    int32_t ID = 0;
    int64_t Offset = 0;
    int32_t Size = 0;
};
using PAOK_TableEntries = TAOK_TableEntries*;

// Sizes of the file records.
constexpr int kDrsRecordSize = 12;
constexpr int kAoeHeaderSize = 64;
constexpr int kSwbgHeaderSize = 84;

// The 4 FileExt bytes of a table header taken up to the first zero byte, as
// the text GetRealFileExt expects.
QString FileExtText(const TAOK_TableHeader& hd);

// The refusal of data too large for an entry (a field of the format holds
// its size).
QString EntryTooLargeText();

// One table of an archive: its header and its owned entries, in list order.
class TDrsTable
{
public:
    TDrsTable() = default;
    explicit TDrsTable(const TAOK_TableHeader& hd) : FTableHeader(hd) {}
    TDrsTable(const TDrsTable&) = delete;
    TDrsTable& operator=(const TDrsTable&) = delete;

    void AddEntries(const TAOK_TableEntries& Value);
    void DeleteEntries(int Index);
    // Points the entry at other bytes of the store; its ID stays.
    void ReplaceEntries(int Index, int64_t Offset, int32_t Size);
    void Clear();
    int Count() const { return int(FList.size()); }
    // The record itself, so callers change ID, Offset or Size in place; it
    // stays valid until the entry is deleted.
    TAOK_TableEntries* GetEntriesP(int Index) const;
    TAOK_TableHeader* GetTableHeaderP() { return &FTableHeader; }
    // The header as loaded (saving does not update TableOffset or numFiles).
    const TAOK_TableHeader& TableHeader() const { return FTableHeader; }
    // The position of the first entry with that ID, or -1.
    int IdIndexof(int ID) const;

private:
    void CheckIndex(int Index) const;

    std::vector<std::unique_ptr<TAOK_TableEntries>> FList;
    TAOK_TableHeader FTableHeader{};
};

// One DRS archive: its tables, its header flavour and its backing store.
// Entries are also addressed by a global index: all entries numbered from 0
// in table order and list order, tables without entries taking no numbers.
class TDrsFile
{
public:
    // The environment decides where backing stores go (memory or the data
    // folder); the platform layer's SystemStoreEnvironment gives the real one.
    explicit TDrsFile(TStoreEnvironment env);
    ~TDrsFile();
    TDrsFile(const TDrsFile&) = delete;
    TDrsFile& operator=(const TDrsFile&) = delete;

    int Count() const { return int(FList.size()); }
    void AddTable(const TAOK_TableHeader& hd);
    // Removes the table with its entries; their bytes stay in the store.
    void DeleteTable(int Index);

    // Opens the file read-only, copies it into a new store and reads its
    // index. Every count, offset and size is checked against the file's
    // length first (an entry without bytes may carry any offset); a damaged
    // file raises and leaves this archive as it was.
    void LoadFromFile(const QString& f);
    void LoadFromStream(QIODevice& S);
    // Writes through a temporary file renamed over f, so a failed save keeps
    // the old file; an archive the format cannot hold is refused before
    // anything is written. Saving over the loaded file is safe.
    void SaveToFile(const QString& f);
    // Writes the archive from position 0 of S: header, table headers, entry
    // lists, then the entries' bytes, without gaps. The model is unchanged.
    void SaveToStream(QIODevice& S);

    // Frees every table and the backing store; FileType stays.
    void FreeHandle();
    bool IsHandleAlloc() const { return FHandle != nullptr; }
    // Appends all of S to the store (creating it when there is none) and
    // returns where; it adds no entry. More than an entry can hold is refused.
    _TOffset AddData(QIODevice& S);
    // Removes the entry of that global index; nothing when there is none.
    void DeleteData(int Index);
    // Chooses the header flavour of the next save.
    void ForceFileType(TDrsFileType Typ) { FFileType = Typ; }
    // The entry of that global index, or nullptr.
    TAOK_TableEntries* EntriesPByIndex(int Index) const;
    // The first entry with that ID in table and list order, or nullptr.
    TAOK_TableEntries* EntriesPByID(int ID) const;
    int GetEntriesCount() const;
    // The table and the position in it of a global index; -1 and -1 when
    // there is no such entry.
    void GetIndexInfo(int Index, int& Table, int& IndexInTable) const;
    // A stored extension in reading order: trimmed of characters at or below
    // the blank, then reversed (" pls" gives "slp").
    static QString GetRealFileExt(const QString& S);
    // The greatest ID of all entries; -1 when there is none.
    int GetHighID() const;
    TDrsTable* GetTable(int Index) const;
    TDrsTable* Tables(int Index) const { return GetTable(Index); }
    TDrsFileType FileType() const { return FFileType; }
    // The backing store, or nullptr; entries' bytes lie in it at Offset.
    TDrsStore* Handle() const { return FHandle.get(); }
    // The bytes of one entry, checked against the store.
    QByteArray ReadEntryData(const TAOK_TableEntries& e) const;

private:
    void CheckHandle() const;
    void ReadIndex();
    void SwapContent(TDrsFile& other);

    std::vector<std::unique_ptr<TDrsTable>> FList;
    std::unique_ptr<TDrsStore> FHandle;
    TDrsFileType FFileType = dftUNKOWN;
    TStoreEnvironment FEnvironment;
};
