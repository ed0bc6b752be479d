/*
 * Changes the tables and entries of an open archive and writes entries out as files. New content
 * goes to the archive's store first, and only then does a table entry get the offset and size that
 * came back, so a failed read leaves the tables as they were. Entries are addressed by a global
 * index that runs across the tables, or by table and position. Runs over several entries have no
 * rollback: an error ends them and keeps the finished steps.
 */
#include "formats/drs_edit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/read_file.h"
#include "formats/save_file.h"
#include "formats/text_file.h"
#include "formats/text_utils.h"

namespace {

// Only A to Z are folded, by adding 32 to the code (65 becomes 97), so accented letters that
// differ in case stay different.
QChar AsciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c;
}

bool SameIgnoringAsciiCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// Opens a file to be read as an entry. Only plain files are taken: a folder
// cannot be read, and a pipe or device would block the window or never end.
void OpenEntrySource(QFile& file)
{
    OpenFileToRead(file);
}

QString TooLargeText(const QString& fileName)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()) +
           QStringLiteral("\": ") + EntryTooLargeText();
}

// Turns the null of an unknown index into the list index error, so callers may use the pointer
// unchecked.
TAOK_TableEntries* EntryAt(const TDrsFile& drs, int globalIndex)
{
    TAOK_TableEntries* e = drs.EntriesPByIndex(globalIndex);
    if (!e)
        RaiseError(ListIndexError(globalIndex));
    return e;
}

} // namespace

void SetTableFileExt(TAOK_TableHeader& hd, const QString& ext)
{
    // Blanks go in first so that a shorter extension leaves nothing of the previous one: "ab" over
    // a longer name gives two blanks, then "ba".
    std::fill(std::begin(hd.FileExt), std::end(hd.FileExt), ' ');
    const QByteArray bytes = ext.left(4).toLatin1();
    const int n = int(bytes.size());
    for (int i = 0; i < n; ++i)
        hd.FileExt[3 - i] = bytes[i];
}

TAOK_TableHeader NewTableHeader(const QString& ext)
{
    TAOK_TableHeader hd{};
    SetTableFileExt(hd, ext);
    return hd;
}

QString TableRealExt(const TDrsTable& table) { return TDrsFile::GetRealFileExt(FileExtText(table.TableHeader())); }

int FindTableWithExt(const TDrsFile& drs, const QString& ext)
{
    // Stored extensions are read trimmed, so the typed one is too: "ab " and
    // "ab" end up as the same table name.
    const QString typed = TrimBlanks(ext);
    for (int i = 0; i < drs.Count(); ++i)
        if (SameIgnoringAsciiCase(TableRealExt(*drs.GetTable(i)), typed))
            return i;
    return -1;
}

void CheckExtNotExists(const TDrsFile& drs, const QString& ext)
{
    if (FindTableWithExt(drs, ext) >= 0)
        RaiseError(GetLangText(161, QString::fromUtf8("存在相同类型的表格,扩展名: ")) + ext);
}

void AddTableWithExt(TDrsFile& drs, const QString& ext)
{
    // Both refusals come before AddTable, so a rejected extension leaves the archive unchanged.
    if (TrimBlanks(ext).isEmpty())
        RaiseError(GetLangText(162, QString::fromUtf8("错误: 缺乏新增表格所需的\"扩展名\"")));
    CheckExtNotExists(drs, ext);
    drs.AddTable(NewTableHeader(ext));
}

void CheckFilesToAdd(const TDrsFile& drs, const QStringList& names)
{
    int64_t count = 0;
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        // Missing files are counted too, and a name listed twice counts twice, as AddFilesToTable
        // would give each its own ID.
        ++count;
        const QFileInfo fi(name);
        if (!fi.exists())
            continue;
        if (!fi.isFile())
            RaiseError(NotRegularFileText(name));
        if (fi.size() > kMaxEntryFileSize)
            RaiseError(TooLargeText(name));
    }
    // The sum is taken in 64 bits so it cannot wrap. With a highest ID of 2147483645, two files
    // still fit and end at 2147483647; three are refused.
    const int64_t high = drs.GetHighID();
    if (count > 0 && high + count > INT32_MAX)
        RaiseError(GetLangText(329, QString::fromUtf8("无法添加 %1 个文件: 新的 ID 从 DRS 文件中最大的 ID (%2) 往后排,"
                                                      "将超过项目所能有的最大 ID 2147483647."))
                       .arg(count)
                       .arg(high));
}

// The ID is stored as given, with no check here that it is free.
void AddFileEntry(TDrsFile& drs, int table, const QString& fileName, int32_t ID)
{
    TDrsTable* t = drs.GetTable(table);
    QFile file(fileName);
    OpenEntrySource(file);
    // The store refuses the bytes before anything is appended when the file
    // has grown past what an entry can hold since it was checked.
    const _TOffset at = drs.AddData(file);
    t->AddEntries(TAOK_TableEntries{ID, int64_t(at.Offset), int32_t(at.Size)});
}

int AddFilesToTable(TDrsFile& drs, int table, const QStringList& names, const std::function<void()>& onAdded)
{
    drs.GetTable(table); // an unknown table is refused before anything is read
    CheckFilesToAdd(drs, names);
    int added = 0;
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        // The highest ID is asked for anew each time, so it includes the entry just added: from
        // 41, the files get 42, 43 and so on.
        AddFileEntry(drs, table, name, drs.GetHighID() + 1);
        ++added;
        // Called after each file rather than once at the end, so the caller already knows of the
        // earlier additions when a later file throws.
        if (onAdded)
            onAdded();
    }
    return added;
}

void ReplaceEntryFromFile(TDrsFile& drs, int globalIndex, const QString& fileName)
{
    TAOK_TableEntries* e = EntryAt(drs, globalIndex);
    QFile file(fileName);
    OpenEntrySource(file);
    if (file.size() > kMaxEntryFileSize)
        RaiseError(TooLargeText(fileName));
    // Offset and Size are set only after AddData has returned; if it throws, the entry still
    // describes its old bytes.
    const _TOffset at = drs.AddData(file);
    e->Offset = int64_t(at.Offset);
    e->Size = int32_t(at.Size);
}

QString EntryFileName(int32_t ID, const QString& realExt)
{
    QString ext = realExt;
    // The ID adds only digits and perhaps a minus sign, so the extension alone needs replacing: ID
    // 12 with "a/b" gives "12.a_b".
    for (QChar& c : ext)
        if (c == u'/' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127)
            c = u'_';
    return QString::number(ID) + u'.' + ext;
}

QStringList ExtractEntries(const TDrsFile& drs, const std::vector<int>& globalIndexes, const QString& folder)
{
    const QDir dir(folder);
    QStringList written;
    // Compared without regard to case, so two names stay apart also on a
    // file system that folds case.
    QSet<QString> taken;
    for (const int index : globalIndexes) {
        // Starting at -1 lets the test below catch an index for which no table was found.
        int table = -1, pos = -1;
        drs.GetIndexInfo(index, table, pos);
        if (table < 0)
            RaiseError(ListIndexError(index));
        const TAOK_TableEntries e = *drs.GetTable(table)->GetEntriesP(pos);
        const QString ext = TableRealExt(*drs.GetTable(table));
        const QString plain = EntryFileName(e.ID, ext);
        const QString id = QString::number(e.ID);
        QString name = plain;
        // With ID 5 in tables "slp" and "SLP", the second name "5.SLP" is already taken once
        // lowered, so it becomes "5 (2).SLP"; plain.mid drops the ID and keeps the dot and
        // extension.
        for (int n = 2; taken.contains(name.toLower()); ++n)
            name = id + QStringLiteral(" (%1)").arg(n) + plain.mid(id.size());
        const QString path = dir.filePath(name);
        SaveFileWith(path, [&](QIODevice& out) {
            // An empty entry gives an empty file, whatever its offset and even without a store
            // handle, because this return comes before those checks.
            if (e.Size == 0)
                return;
            // Negative values must be stopped before the casts below, which would turn -1 into a
            // huge unsigned number.
            if (e.Size < 0 || e.Offset < 0 || !drs.Handle())
                RaiseError(SStreamReadError);
            drs.Handle()->CopyTo(uint64_t(e.Offset), uint64_t(e.Size), out);
        }, TSaveMode::Batch);
        taken.insert(name.toLower());
        written << path;
    }
    return written;
}

void ChangeEntryID(TDrsFile& drs, int globalIndex, int32_t ID)
{
    TAOK_TableEntries* e = EntryAt(drs, globalIndex);
    if (drs.EntriesPByID(ID))
        RaiseError(GetLangText(172, QString::fromUtf8("列表中存在着相同的 ID:")) + QString::number(ID));
    e->ID = ID;
}

int DeleteEntriesAt(TDrsFile& drs, std::vector<int> globalIndexes, const std::function<void()>& onDeleted)
{
    std::sort(globalIndexes.begin(), globalIndexes.end());
    // Repeats must go: for 3, 1, 3 a second deletion at 3 would hit the entry that had moved into
    // that place. Here 3 is deleted once, then 1.
    globalIndexes.erase(std::unique(globalIndexes.begin(), globalIndexes.end()), globalIndexes.end());
    int deleted = 0;
    for (auto it = globalIndexes.rbegin(); it != globalIndexes.rend(); ++it) {
        // Indexes outside the archive are passed over without an error and are not counted in the
        // result.
        if (*it < 0 || *it >= drs.GetEntriesCount())
            continue;
        drs.DeleteData(*it);
        ++deleted;
        if (onDeleted)
            onDeleted();
    }
    return deleted;
}

bool ClearAllTables(TDrsFile& drs)
{
    // Asked before clearing, since afterwards the count could no longer tell whether there had
    // been anything to remove.
    if (drs.GetEntriesCount() == 0)
        return false;
    for (int i = 0; i < drs.Count(); ++i)
        drs.GetTable(i)->Clear();
    return true;
}

bool TryParseDecimalID(const QString& s, int32_t& value) { return TryStrToDecimalInt(s, value); }
