/*
 * Presents the entries of an archive as table rows without copying them: a fill records only where
 * the rows of each listed table begin and how many there are. Refill sets up those numbers and
 * Locate turns a row back into a table and a position; the cell texts, the entry pointer and both
 * note lookups go through it. The archive is held as a bare pointer, so it has to stay alive until
 * the next Refill or Clear. Notes are kept by ID, apart from the rows, and so outlast a refill.
 */
#include "drs_editor/drs_entry_list_model.h"

#include <algorithm>

TDrsEntryListModel::TDrsEntryListModel(QObject* parent) : QAbstractTableModel(parent)
{
    FCaptions = {QStringLiteral("ID"), QStringLiteral("表格"), QStringLiteral("长度"), QStringLiteral("注释")};
}

void TDrsEntryListModel::Refill(const TDrsFile* drs, int table)
{
    beginResetModel();
    FDrs = drs;
    FTable = -1;
    FRows = 0;
    FStarts.clear();
    FCounts.clear();
    FExtTexts.clear();
    FExtBytes.clear();
    if (drs) {
        const int count = drs->Count();
        // A table number outside the archive falls back to -1, which lists every table.
        FTable = table >= 0 && table < count ? table : -1;
        // Sized for all tables even when one is listed, because ExtText indexes by table number,
        // not by the slot used in FStarts.
        FExtTexts.resize(size_t(count));
        FExtBytes.resize(size_t(count));
        int64_t rows = 0;
        for (int t = 0; t < count; ++t) {
            if (FTable >= 0 && t != FTable)
                continue;
            const int n = drs->GetTable(t)->Count();
            // Tables of 3, 0 and 5 entries give the starts 0, 3, 3 and the counts 3, 0, 5. A
            // single listed table gives one pair with start 0.
            FStarts.push_back(int(rows));
            FCounts.push_back(n);
            rows += n;
        }
        // The archive reader caps the entries of an archive below 2^31.
        FRows = int(std::min<int64_t>(rows, INT32_MAX));
    }
    endResetModel();
}

void TDrsEntryListModel::Clear() { Refill(nullptr, -1); }

bool TDrsEntryListModel::Locate(int row, int& table, int& indexInTable) const
{
    table = -1;
    indexInTable = -1;
    if (!FDrs || row < 0 || row >= FRows)
        return false;
    size_t slot = 0;
    // Finds the last table that starts at or before the row. With the starts 0, 3, 3, row 2 gives
    // slot 0, and row 3 gives slot 2, passing over the empty table 1.
    if (FTable < 0)
        slot = size_t(std::upper_bound(FStarts.begin(), FStarts.end(), row) - FStarts.begin()) - 1;
    const int t = FTable >= 0 ? FTable : int(slot);
    const int pos = row - FStarts[slot];
    if (t < FDrs->Count()) {
        const int live = FDrs->GetTable(t)->Count();
        // With all tables listed, the position is used only while this table's count is the one
        // noted at the fill. With one table listed the rows begin at 0, so a position below the
        // present count is enough.
        if (live == FCounts[slot] || (FTable >= 0 && pos < live)) {
            table = t;
            indexInTable = pos;
            return pos < live;
        }
    }
    // The counts changed since the fill: the row is its global index.
    if (FTable >= 0)
        return false;
    FDrs->GetIndexInfo(row, table, indexInTable);
    return table >= 0;
}

TAOK_TableEntries* TDrsEntryListModel::Entry(int row) const
{
    int t, pos;
    return Locate(row, t, pos) ? FDrs->GetTable(t)->GetEntriesP(pos) : nullptr;
}

// The returned reference points into FExtTexts and is good only until the next Refill.
const QString& TDrsEntryListModel::ExtText(int table) const
{
    // Made once per table and again only when its stored bytes change.
    static const QString none;
    if (table < 0 || size_t(table) >= FExtTexts.size() || table >= FDrs->Count())
        return none;
    const TAOK_TableHeader& hd = FDrs->GetTable(table)->TableHeader();
    const QByteArray bytes(hd.FileExt, sizeof hd.FileExt);
    // After a fill the stored bytes are empty and differ from the header's fixed-length field, so
    // the first call for a table makes its text.
    if (FExtBytes[size_t(table)] != bytes) {
        FExtBytes[size_t(table)] = bytes;
        FExtTexts[size_t(table)] = TDrsFile::GetRealFileExt(FileExtText(hd));
    }
    return FExtTexts[size_t(table)];
}

QString TDrsEntryListModel::TableText(int row) const
{
    int t, pos;
    return Locate(row, t, pos) ? ExtText(t) : QString();
}

QString TDrsEntryListModel::Note(int row) const
{
    const TAOK_TableEntries* e = Entry(row);
    return e ? FNotes.value(e->ID) : QString();
}

const QString& TDrsEntryListModel::SearchNote(int row) const
{
    static const QString none;
    const TAOK_TableEntries* e = Entry(row);
    if (!e)
        return none;
    // A lookup by iterator lets the text be returned by reference, without a copy; it holds until
    // the next SetNotes.
    const auto it = FSearchNotes.constFind(e->ID);
    return it == FSearchNotes.constEnd() ? none : *it;
}

void TDrsEntryListModel::SetNotes(QHash<int, QString> notes)
{
    FNotes = std::move(notes);
    FSearchNotes.clear();
    FSearchNotes.reserve(FNotes.size());
    // The lower-case copies are made here once, so SearchNote has nothing to convert.
    for (auto it = FNotes.constBegin(); it != FNotes.constEnd(); ++it)
        FSearchNotes.insert(it.key(), AsciiLower(it.value()));
    if (FRows > 0)
        emit dataChanged(index(0, colNote), index(FRows - 1, colNote), {Qt::DisplayRole});
}

void TDrsEntryListModel::SetColumnCaptions(const QStringList& captions)
{
    FCaptions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void TDrsEntryListModel::RowsChanged(int first, int last)
{
    // A range wholly outside the rows ends with first above last and sends nothing; an empty list
    // makes last -1.
    first = std::max(first, 0);
    last = std::min(last, FRows - 1);
    if (first <= last)
        emit dataChanged(index(first, 0), index(last, kColumnCount - 1), {Qt::DisplayRole});
}

QString TDrsEntryListModel::FormatSizeKB(uint32_t size)
{
    constexpr uint32_t kKB = 1024, kMB = 1048576, kGB = 1073741824;
    // Groups after the first are padded to three digits: 1 MB plus 7 KB reads "1,007 KB".
    const auto group = [](uint32_t v) { return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')); };
    QString text;
    if (size == 0)
        text = QStringLiteral("0");
    else if (size <= kKB)
        text = QStringLiteral("1");
    else if (size <= kMB)
        text = QString::number(size / kKB);
    else if (size <= kGB)
        text = QString::number(size / kMB) + QLatin1Char(',') + group((size % kMB) / kKB);
    else
        text = QString::number(size / kGB) + QLatin1Char(',') + group((size % kGB) / kMB) + QLatin1Char(',') +
               group((size % kMB) / kKB);
    return text + QStringLiteral(" KB");
}

// The length does not change, so a position found in the result also fits the original text.
QString TDrsEntryListModel::AsciiLower(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return out;
}

// A valid parent is a cell, and the cells of a flat table have no children.
int TDrsEntryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

int TDrsEntryListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TDrsEntryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return index.column() == colSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    // Only the note has a tip, so one wider than its column can still be read whole.
    if (role == Qt::ToolTipRole && index.column() != colNote)
        return QVariant();
    int t, pos;
    if (!Locate(index.row(), t, pos))
        return QVariant();
    const TAOK_TableEntries& e = *FDrs->GetTable(t)->GetEntriesP(pos);
    switch (index.column()) {
    case colID: return QString::number(e.ID);
    case colTable: return ExtText(t);
    case colSize: return FormatSizeKB(uint32_t(e.Size));
    case colNote: return FNotes.value(e.ID);
    default: return QVariant();
    }
}

QVariant TDrsEntryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FCaptions.size())
        return FCaptions[section];
    // The base class answers the rest, such as the row numbers of a vertical header.
    return QAbstractTableModel::headerData(section, orientation, role);
}
