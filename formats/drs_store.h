#pragma once
// The backing store of an open DRS archive: one growing block of bytes that
// holds a copy of the loaded archive file followed by every block appended
// later. It lives in memory, or in a numbered temporary file of the data
// folder when free physical memory is short. Nothing is ever removed from it.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// Where an appended block went in the store.
struct _TOffset
{
    uint64_t Offset = 0;
    uint64_t Size = 0;
};

// What a store needs to know about the machine. The archive model sits below
// the platform layer, so whoever creates an archive hands these in; the
// platform layer builds the real ones (SystemStoreEnvironment).
struct TStoreEnvironment
{
    // The folder that holds the temporary files of file-backed stores; it is
    // created (mode 0700) when a store first needs it.
    QString DataFolder;
    // Free physical memory in bytes, asked once whenever a store is created.
    // Without a probe every store stays in memory.
    std::function<uint64_t()> AvailPhysMem;
};

// An environment that keeps every store in memory, whatever its size: for
// tests, the fuzzer and tools that have no data folder.
TStoreEnvironment MemoryStoreEnvironment();

// Physical memory that must stay free after a store's first content is taken.
constexpr uint64_t kStoreMemoryMargin = 268435456;

// Whether a store whose first content is firstSize bytes is held in memory
// when availPhysMem bytes are free.
bool StoreFitsInMemory(uint64_t availPhysMem, uint64_t firstSize);

// Temporary file n of a data folder: the folder, "/" and n followed by "drs.temp".
QString TempFileName(const QString& folder, int n);

// True when the file exists and cannot be taken for a store: it cannot be
// opened for reading and writing (without following a symbolic link), or
// another store, of this or another process, holds its lock. The name is
// trimmed of characters at or below the blank first.
bool IsFileInUse(const QString& fileName);

// One backing store. Positions and sizes are 64-bit, so the store can grow
// past the 32-bit range of the archive format without wrapping.
class TDrsStore
{
public:
    // Creates an empty store for an expected first content of firstSize
    // bytes: in memory when StoreFitsInMemory, otherwise in the first
    // temporary file of the data folder that no other store holds. The file
    // is locked before it is truncated and stays locked while the store lives.
    static std::unique_ptr<TDrsStore> Create(const TStoreEnvironment& env, uint64_t firstSize);
    // A file-backed store deletes its temporary file.
    ~TDrsStore();
    TDrsStore(const TDrsStore&) = delete;
    TDrsStore& operator=(const TDrsStore&) = delete;

    bool IsFileBacked() const { return FFd >= 0; }
    // The temporary file's name; empty for a memory store.
    const QString& FileName() const { return FFileName; }
    uint64_t Size() const { return FSize; }

    // Appends all of S, read from its start whatever its position, and
    // returns where it went. A source of more than maxSize bytes is refused
    // with tooLargeMessage. On any failure nothing is appended.
    _TOffset AddData(QIODevice& S, uint64_t maxSize = UINT64_MAX, const QString& tooLargeMessage = QString());

    // Copies n bytes from offset into buf; a range outside the store raises
    // the stream read error.
    void ReadAt(uint64_t offset, void* buf, uint64_t n) const;
    // The bytes of one block, e.g. an entry to preview or play.
    QByteArray ReadData(uint64_t offset, uint64_t size) const;
    // Copies a block to out, checking every write.
    void CopyTo(uint64_t offset, uint64_t size, QIODevice& out) const;

private:
    TDrsStore() = default;
    void CheckRange(uint64_t offset, uint64_t n) const;
    void Reserve(uint64_t needed, uint64_t cap = UINT64_MAX);
    void WriteAt(uint64_t offset, const char* data, uint64_t n);
    uint64_t CopyFileRange(QIODevice& S, uint64_t at, uint64_t n);

    // Memory store: a block grown by realloc, FCapacity bytes of it in use up to FSize.
    char* FData = nullptr;
    uint64_t FCapacity = 0;
    // File store: the locked temporary file.
    int FFd = -1;
    QString FFileName;
    uint64_t FSize = 0;
};
