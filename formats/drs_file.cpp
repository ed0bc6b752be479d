#include "formats/drs_file.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <utility>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/read_file.h"
#include "formats/save_file.h"
#include "formats/stream_io.h"

namespace {

const char* const SHandleNoAlloc = "Error: Handle no Alloc.";

// The fixed texts of the two header flavours.
const char kAoeCopyright[] = "Copyright (c) 1997 Ensemble Studios.\x1A";
const char kSwbgCopyright[] = "Copyright (c) 2001 LucasArts Entertainment Company LLC\x1A";
const char kVersion[] = "1.00";
const char kAoeType[] = "tribe";
const char kSwbgType[] = "swbg";

// Where the fields of a header flavour lie.
struct THeaderLayout
{
    int Size;
    const char* Copyright;
    int CopyrightWidth;
    int VersionAt;
    int TypeAt;
    const char* Type;
    int TableCountAt;
    int FirstDataAt;
};
constexpr THeaderLayout kAoeLayout{kAoeHeaderSize, kAoeCopyright, 40, 40, 44, kAoeType, 56, 60};
constexpr THeaderLayout kSwbgLayout{kSwbgHeaderSize, kSwbgCopyright, 60, 60, 64, kSwbgType, 76, 80};
constexpr int kVersionWidth = 4;
constexpr int kTypeWidth = 12;

// The largest offset, size or file length the format's signed 32-bit fields hold.
constexpr int64_t kFormatLimit = INT32_MAX;

// Entries of all tables together, and tables, that an archive may list.
// Real archives hold a few thousand entries in a handful of tables; each
// entry and table costs a record in memory, so a file of nothing but empty
// entries or tables would take several times its size.
constexpr uint64_t kMaxArchiveEntries = uint64_t(1) << 20;
constexpr int64_t kMaxArchiveTables = 65536;

QString TooManyEntriesText()
{
    return GetLangText(366, QString::fromUtf8("档案列出的条目或表超过 %1 个,没有真实的档案有这么多,文件可能已损坏."))
        .arg(kMaxArchiveEntries);
}

QString TooLargeArchiveText()
{
    return GetLangText(365, QString::fromUtf8("文件大于 2 GB,超出了 DRS 档案 32 位偏移所能描述的范围,不能作为档案打开."));
}

// A field matches when its bytes up to the first zero byte (or all of them)
// are exactly the text; what follows the first zero byte is not looked at.
bool FieldIs(const uint8_t* field, int width, const char* text)
{
    const size_t len = strnlen(reinterpret_cast<const char*>(field), size_t(width));
    return len == std::strlen(text) && std::memcmp(field, text, len) == 0;
}

bool HeaderIs(const uint8_t* h, const THeaderLayout& l)
{
    return FieldIs(h, l.CopyrightWidth, l.Copyright) && FieldIs(h + l.VersionAt, kVersionWidth, kVersion) &&
           FieldIs(h + l.TypeAt, kTypeWidth, l.Type);
}

// Copies at most width bytes of the text and adds no terminator.
void CopyStrToCharArray(uint8_t* field, int width, const char* text)
{
    std::memcpy(field, text, std::min(std::strlen(text), size_t(width)));
}

int32_t GetI32(const uint8_t* p) { return int32_t(GetLE32(p)); }

// Refuses a file that lists more tables or entries than an archive may
// have, from its table list alone, before the file is copied anywhere.
// What does not fit the file is left to the reader, which names the damage.
void CheckListedCounts(QIODevice& S, const QByteArray& head)
{
    const auto* h = reinterpret_cast<const uint8_t*>(head.constData());
    if (head.size() < kSwbgHeaderSize)
        return;
    const THeaderLayout& l = HeaderIs(h, kAoeLayout) ? kAoeLayout : kSwbgLayout;
    const int64_t size = S.size();
    const int64_t tables = GetI32(h + l.TableCountAt);
    if (tables <= 0 || size - l.Size < tables * kDrsRecordSize)
        return;
    if (tables > kMaxArchiveTables)
        RaiseError(TooManyEntriesText());
    if (!S.seek(l.Size))
        return;
    const QByteArray list = S.read(tables * kDrsRecordSize);
    uint64_t entries = 0;
    for (qsizetype at = 0; at + kDrsRecordSize <= list.size(); at += kDrsRecordSize) {
        const auto* p = reinterpret_cast<const uint8_t*>(list.constData()) + at;
        const int64_t offset = GetI32(p + 4);
        const int64_t count = GetI32(p + 8);
        if (count > 0 && offset >= 0 && offset <= size && count * kDrsRecordSize <= size - offset)
            entries += uint64_t(count);
    }
    if (entries > kMaxArchiveEntries && entries * kDrsRecordSize <= uint64_t(size))
        RaiseError(TooManyEntriesText());
}
void PutI32(uint8_t* p, int64_t v) { PutLE32(p, uint32_t(int32_t(v))); }

} // namespace

QString FileExtText(const TAOK_TableHeader& hd)
{
    return QString::fromLatin1(hd.FileExt, qsizetype(strnlen(hd.FileExt, sizeof hd.FileExt)));
}

// ---- TDrsTable ----

void TDrsTable::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseError(ListIndexError(Index));
}

void TDrsTable::AddEntries(const TAOK_TableEntries& Value) { FList.push_back(std::make_unique<TAOK_TableEntries>(Value)); }

void TDrsTable::DeleteEntries(int Index)
{
    CheckIndex(Index);
    FList.erase(FList.begin() + Index);
}

void TDrsTable::ReplaceEntries(int Index, int64_t Offset, int32_t Size)
{
    CheckIndex(Index);
    FList[size_t(Index)]->Offset = Offset;
    FList[size_t(Index)]->Size = Size;
}

void TDrsTable::Clear() { FList.clear(); }

TAOK_TableEntries* TDrsTable::GetEntriesP(int Index) const
{
    CheckIndex(Index);
    return FList[size_t(Index)].get();
}

int TDrsTable::IdIndexof(int ID) const
{
    for (int i = 0; i < Count(); ++i)
        if (FList[size_t(i)]->ID == ID)
            return i;
    return -1;
}

// ---- TDrsFile ----

TDrsFile::TDrsFile(TStoreEnvironment env) : FEnvironment(std::move(env)) {}

TDrsFile::~TDrsFile() { FreeHandle(); }

void TDrsFile::AddTable(const TAOK_TableHeader& hd) { FList.push_back(std::make_unique<TDrsTable>(hd)); }

void TDrsFile::DeleteTable(int Index)
{
    if (Index < 0 || Index >= Count())
        RaiseError(ListIndexError(Index));
    FList.erase(FList.begin() + Index);
}

TDrsTable* TDrsFile::GetTable(int Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseError(ListIndexError(Index));
    return FList[size_t(Index)].get();
}

void TDrsFile::CheckHandle() const
{
    if (!FHandle)
        RaiseError(SHandleNoAlloc);
}

void TDrsFile::FreeHandle()
{
    FList.clear();
    FHandle.reset();
}

void TDrsFile::SwapContent(TDrsFile& other)
{
    std::swap(FList, other.FList);
    std::swap(FHandle, other.FHandle);
    std::swap(FFileType, other.FFileType);
}

QString EntryTooLargeText()
{
    return GetLangText(325, QString::fromUtf8("数据太大,不能作为 DRS 文件的项目: 项目必须小于 2 GiB."));
}

_TOffset TDrsFile::AddData(QIODevice& S)
{
    if (!FHandle)
        FHandle = TDrsStore::Create(FEnvironment, 0);
    return FHandle->AddData(S, uint64_t(kFormatLimit), EntryTooLargeText());
}

QByteArray TDrsFile::ReadEntryData(const TAOK_TableEntries& e) const
{
    if (e.Size == 0)
        return QByteArray();
    if (e.Offset < 0 || e.Size < 0)
        RaiseError(SStreamReadError);
    CheckHandle();
    return FHandle->ReadData(uint64_t(e.Offset), uint64_t(e.Size));
}

// ---- global index ----

int TDrsFile::GetEntriesCount() const
{
    int n = 0;
    for (const auto& t : FList)
        n += t->Count();
    return n;
}

void TDrsFile::GetIndexInfo(int Index, int& Table, int& IndexInTable) const
{
    Table = -1;
    IndexInTable = -1;
    if (Index < 0)
        return;
    int rest = Index;
    for (int i = 0; i < Count(); ++i) {
        const int n = FList[size_t(i)]->Count();
        if (rest < n) {
            Table = i;
            IndexInTable = rest;
            return;
        }
        rest -= n;
    }
}

TAOK_TableEntries* TDrsFile::EntriesPByIndex(int Index) const
{
    int table, pos;
    GetIndexInfo(Index, table, pos);
    return table < 0 ? nullptr : FList[size_t(table)]->GetEntriesP(pos);
}

void TDrsFile::DeleteData(int Index)
{
    int table, pos;
    GetIndexInfo(Index, table, pos);
    if (table >= 0)
        FList[size_t(table)]->DeleteEntries(pos);
}

TAOK_TableEntries* TDrsFile::EntriesPByID(int ID) const
{
    for (const auto& t : FList) {
        const int i = t->IdIndexof(ID);
        if (i >= 0)
            return t->GetEntriesP(i);
    }
    return nullptr;
}

int TDrsFile::GetHighID() const
{
    int high = -1;
    for (const auto& t : FList)
        for (int i = 0; i < t->Count(); ++i)
            high = std::max(high, int(t->GetEntriesP(i)->ID));
    return high;
}

QString TDrsFile::GetRealFileExt(const QString& S)
{
    qsizetype b = 0, e = S.size();
    while (b < e && S[b].unicode() <= ' ')
        ++b;
    while (e > b && S[e - 1].unicode() <= ' ')
        --e;
    QString out = S.mid(b, e - b);
    std::reverse(out.begin(), out.end());
    return out;
}

// ---- reader ----

void TDrsFile::LoadFromFile(const QString& f)
{
    // Read-only, so a write-protected archive opens; the file is closed again
    // as soon as its copy is in the store. A device or FIFO is refused
    // before anything is read.
    QFile file(f);
    OpenFileToRead(file);
    LoadFromStream(file);
}

void TDrsFile::LoadFromStream(QIODevice& S)
{
    // Everything is read into a fresh archive and swapped in only when the
    // whole load succeeded, so a bad file leaves the open one as it was; a
    // store file of a failed load goes with the fresh archive.
    TDrsFile fresh(FEnvironment);
    const bool sequential = S.isSequential();
    const qint64 size = sequential ? 0 : std::max<qint64>(S.size(), 0);
    // The header is looked at before anything is copied: a file of another
    // kind, however large, gives the empty archive at the cost of one read.
    // A stream without a size shows its first bytes without giving them up.
    QByteArray head;
    if (sequential)
        head = S.peek(kSwbgHeaderSize);
    else if (size >= kSwbgHeaderSize && S.seek(0))
        head = S.read(kSwbgHeaderSize);
    const auto* h = reinterpret_cast<const uint8_t*>(head.constData());
    if (head.size() == kSwbgHeaderSize && !HeaderIs(h, kAoeLayout) && !HeaderIs(h, kSwbgLayout)) {
        fresh.FHandle = TDrsStore::Create(FEnvironment, 0);
        SwapContent(fresh);
        return;
    }
    // No offset of the format reaches past 2 GiB, so an archive never holds
    // more; a larger file or an endless stream is refused before (or as
    // soon as) it passes that.
    if (size > kFormatLimit)
        RaiseError(TooLargeArchiveText());
    if (!sequential)
        CheckListedCounts(S, head);
    fresh.FHandle = TDrsStore::Create(FEnvironment, uint64_t(size));
    fresh.FHandle->AddData(S, uint64_t(kFormatLimit), TooLargeArchiveText());
    fresh.ReadIndex();
    SwapContent(fresh);
}

void TDrsFile::ReadIndex()
{
    CheckHandle();
    FFileType = dftUNKOWN;
    const TDrsStore& store = *FHandle;
    const uint64_t len = store.Size();
    const QString tooShort = GetLangText(324, QString::fromUtf8("文件太短,不可能是 DRS 文件."));

    uint8_t h[kSwbgHeaderSize];
    if (len < uint64_t(kAoeHeaderSize))
        RaiseError(tooShort);
    store.ReadAt(0, h, kAoeHeaderSize);
    const THeaderLayout* layout = nullptr;
    if (HeaderIs(h, kAoeLayout)) {
        layout = &kAoeLayout;
    } else {
        if (len < uint64_t(kSwbgHeaderSize))
            RaiseError(tooShort);
        store.ReadAt(0, h, kSwbgHeaderSize);
        if (!HeaderIs(h, kSwbgLayout))
            return; // not an archive of either flavour: an empty one
        layout = &kSwbgLayout;
    }
    const TDrsFileType type = layout == &kAoeLayout ? dftAOE : dftSWBG;
    const int64_t tableCount = GetI32(h + layout->TableCountAt);
    if (tableCount <= 0) {
        FFileType = type;
        return;
    }

    // Every count and offset is checked against the file's length before
    // anything is read or allocated for it.
    const uint64_t listsAt = uint64_t(layout->Size);
    if (uint64_t(tableCount) * kDrsRecordSize > len - listsAt)
        RaiseError(GetLangText(320, QString::fromUtf8("DRS 文件已损坏: 表格列表超出了文件的末尾.")));
    if (tableCount > kMaxArchiveTables)
        RaiseError(TooManyEntriesText());
    const QByteArray headers = store.ReadData(listsAt, uint64_t(tableCount) * kDrsRecordSize);
    std::vector<TAOK_TableHeader> hds(static_cast<size_t>(tableCount));
    uint64_t totalEntries = 0;
    for (int64_t i = 0; i < tableCount; ++i) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(headers.constData()) + i * kDrsRecordSize;
        TAOK_TableHeader& hd = hds[size_t(i)];
        std::memcpy(hd.FileExt, p, 4);
        hd.TableOffset = GetI32(p + 4);
        hd.numFiles = GetI32(p + 8);
        if (hd.numFiles <= 0)
            continue; // an empty table
        const uint64_t listSize = uint64_t(hd.numFiles) * kDrsRecordSize;
        if (hd.TableOffset < 0 || uint64_t(hd.TableOffset) > len || listSize > len - uint64_t(hd.TableOffset))
            RaiseError(GetLangText(321, QString::fromUtf8("DRS 文件已损坏: 表格 %1 的项目列表超出了文件的末尾.")).arg(i + 1));
        // Lists may lie anywhere, but together they cannot hold more records
        // than the file has room for; this also bounds what is allocated.
        totalEntries += uint64_t(hd.numFiles);
        if (totalEntries * kDrsRecordSize > len || totalEntries > uint64_t(INT32_MAX))
            RaiseError(GetLangText(322, QString::fromUtf8("DRS 文件已损坏: 项目列表中的项目多于文件所能容纳的.")));
        if (totalEntries > kMaxArchiveEntries)
            RaiseError(TooManyEntriesText());
    }

    for (int64_t i = 0; i < tableCount; ++i) {
        const TAOK_TableHeader& hd = hds[size_t(i)];
        AddTable(hd);
        if (hd.numFiles <= 0)
            continue;
        TDrsTable& table = *FList.back();
        const QByteArray list = store.ReadData(uint64_t(hd.TableOffset), uint64_t(hd.numFiles) * kDrsRecordSize);
        for (int32_t k = 0; k < hd.numFiles; ++k) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(list.constData()) + int64_t(k) * kDrsRecordSize;
            TAOK_TableEntries e;
            e.ID = GetI32(p);
            e.Offset = GetI32(p + 4);
            e.Size = GetI32(p + 8);
            if (e.Size < 0)
                RaiseError(GetLangText(323, QString::fromUtf8("DRS 文件已损坏: 表格 %2 的项目 %1 的大小为负数."))
                               .arg(k + 1)
                               .arg(i + 1));
            // An entry without bytes reads nothing, so its offset is not
            // held against it (some tools leave a marker there).
            if (e.Size > 0 &&
                (e.Offset < 0 || uint64_t(e.Offset) > len || uint64_t(e.Size) > len - uint64_t(e.Offset)))
                RaiseError(GetLangText(316, QString::fromUtf8("DRS 文件已损坏: 表格 %2 的项目 %1 位于文件之外."))
                               .arg(k + 1)
                               .arg(i + 1));
            // The store is a verbatim copy of the file, so the file offset is
            // also the entry's position in the store.
            table.AddEntries(e);
        }
    }
    FFileType = type;
}

// ---- writer ----

namespace {

// What a save will write, worked out (and checked) before any byte goes out.
struct TSavePlan
{
    const THeaderLayout* Layout = nullptr;
    std::vector<const TDrsTable*> Tables; // those with entries
    int64_t TableCount = 0;
    int64_t EntryCount = 0;
    int64_t FirstData = 0;
};

} // namespace

static TSavePlan PlanSave(const std::vector<std::unique_ptr<TDrsTable>>& list, TDrsFileType type,
                          const TDrsStore* store)
{
    TSavePlan plan;
    plan.Layout = type == dftSWBG ? &kSwbgLayout : &kAoeLayout;
    const uint64_t storeSize = store ? store->Size() : 0;
    int64_t dataSize = 0;
    for (size_t t = 0; t < list.size(); ++t) {
        const TDrsTable& table = *list[t];
        if (table.Count() == 0)
            continue;
        plan.Tables.push_back(&table);
        plan.EntryCount += table.Count();
        for (int i = 0; i < table.Count(); ++i) {
            const TAOK_TableEntries& e = *table.GetEntriesP(i);
            const bool inside = e.Size == 0 || (e.Size > 0 && e.Offset >= 0 && uint64_t(e.Offset) <= storeSize &&
                                                uint64_t(e.Size) <= storeSize - uint64_t(e.Offset));
            if (!inside)
                RaiseError(GetLangText(326, QString::fromUtf8("无法保存 DRS 文件: 表格 %2 的项目 %1 位于其数据之外."))
                               .arg(i + 1)
                               .arg(t + 1));
            dataSize += e.Size;
            // Refuse as soon as the sum leaves the format, before it can grow further.
            if (dataSize > kFormatLimit)
                break;
        }
        if (dataSize > kFormatLimit)
            break;
    }
    plan.TableCount = int64_t(plan.Tables.size());
    plan.FirstData = plan.Layout->Size + kDrsRecordSize * (plan.TableCount + plan.EntryCount);
    if (dataSize > kFormatLimit || plan.FirstData + dataSize > kFormatLimit)
        RaiseError(GetLangText(327, QString::fromUtf8("DRS 文件太大,无法保存: DRS 文件必须小于 2 GiB.")));
    return plan;
}

void TDrsFile::SaveToFile(const QString& f)
{
    PlanSave(FList, FFileType, FHandle.get()); // refuse before a file is made
    SaveFileWith(f, [this](QIODevice& file) { SaveToStream(file); });
}

void TDrsFile::SaveToStream(QIODevice& S)
{
    const TSavePlan plan = PlanSave(FList, FFileType, FHandle.get());
    const THeaderLayout& l = *plan.Layout;

    // Header, table headers and entry lists are laid out in one block: each
    // list follows the previous one, and the entries' bytes follow the lists
    // in the same order, so every offset is known before the first write.
    QByteArray head(qsizetype(plan.FirstData), '\0');
    uint8_t* p = reinterpret_cast<uint8_t*>(head.data());
    CopyStrToCharArray(p, l.CopyrightWidth, l.Copyright);
    CopyStrToCharArray(p + l.VersionAt, kVersionWidth, kVersion);
    CopyStrToCharArray(p + l.TypeAt, kTypeWidth, l.Type);
    PutI32(p + l.TableCountAt, plan.TableCount);
    PutI32(p + l.FirstDataAt, plan.FirstData);

    int64_t headerAt = l.Size;
    int64_t listAt = l.Size + kDrsRecordSize * plan.TableCount;
    int64_t dataAt = plan.FirstData;
    for (const TDrsTable* table : plan.Tables) {
        uint8_t* hd = p + headerAt;
        std::memcpy(hd, table->TableHeader().FileExt, 4);
        PutI32(hd + 4, listAt);
        PutI32(hd + 8, table->Count());
        headerAt += kDrsRecordSize;
        for (int i = 0; i < table->Count(); ++i) {
            const TAOK_TableEntries& e = *table->GetEntriesP(i);
            uint8_t* rec = p + listAt;
            PutI32(rec, e.ID);
            PutI32(rec + 4, dataAt);
            PutI32(rec + 8, e.Size);
            listAt += kDrsRecordSize;
            dataAt += e.Size;
        }
    }

    if (!S.isSequential() && !S.seek(0))
        RaiseError(SStreamWriteError);
    WriteExact(S, head);
    // A file being saved is synced to disk before it replaces the old one.
    // Asking the kernel to start writing every few MiB lets most of that
    // disk work overlap the copying instead of following it.
    QFileDevice* file = dynamic_cast<QFileDevice*>(&S);
    constexpr qint64 kWritebackStep = qint64(8) << 20;
    qint64 started = 0;
    for (const TDrsTable* table : plan.Tables)
        for (int i = 0; i < table->Count(); ++i) {
            const TAOK_TableEntries& e = *table->GetEntriesP(i);
            if (e.Size > 0)
                FHandle->CopyTo(uint64_t(e.Offset), uint64_t(e.Size), S);
            if (file && file->handle() >= 0 && file->pos() - started >= kWritebackStep) {
                if (!file->flush())
                    RaiseError(SStreamWriteError);
                ::sync_file_range(file->handle(), started, file->pos() - started, SYNC_FILE_RANGE_WRITE);
                started = file->pos();
            }
        }
}
