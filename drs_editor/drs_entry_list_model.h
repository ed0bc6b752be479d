#pragma once
// The rows of the DRS Editor's entry list: one per entry of one table of the
// open archive, or of all its tables in table order. The model keeps no
// copy of the entries; a fill only notes how many rows each table gives, so
// filling costs the same for ten entries and for a hundred thousand, and
// every row shows what its entry holds now (ID, table extension, size, and
// the note of its ID from the annotation list).

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "formats/drs_file.h"

class TDrsEntryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColumn
    {
        colID,
        colTable,
        colSize,
        colNote,
        kColumnCount
    };

    explicit TDrsEntryListModel(QObject* parent = nullptr);

    // Lists table `table` of `drs` (-1: every table). The caller refills
    // after every change of the archive's tables or entry counts.
    void Refill(const TDrsFile* drs, int table);
    void Clear();

    int RowCount() const { return FRows; }
    // The table whose rows are listed, -1 for all tables.
    int ListedTable() const { return FTable; }
    // The table and the position in it of a row's entry; false when the row
    // or its entry does not exist.
    bool Locate(int row, int& table, int& indexInTable) const;
    // The entry a row shows, or nullptr.
    TAOK_TableEntries* Entry(int row) const;
    // The row's table column: the extension of its table in reading order.
    QString TableText(int row) const;
    // The note of the row's ID, or an empty text.
    QString Note(int row) const;
    // Lower-case (ASCII letters only) note of the row, for the search.
    const QString& SearchNote(int row) const;

    // The notes by ID: the first note of each ID of the annotation list.
    void SetNotes(QHash<int, QString> notes);
    void SetColumnCaptions(const QStringList& captions);
    // Tells the view that these rows changed in place (an ID, a size).
    void RowsChanged(int first, int last);

    // The size text of the list: 1024-based groups of KB.
    static QString FormatSizeKB(uint32_t size);
    // Only the letters A to Z become a to z; nothing else changes.
    static QString AsciiLower(const QString& s);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const QString& ExtText(int table) const;

    const TDrsFile* FDrs = nullptr;
    int FTable = -1;
    int FRows = 0;
    // Row of the first entry of each listed table, and each table's count,
    // as at the fill. All tables: one pair per table; one table: just it.
    std::vector<int> FStarts;
    std::vector<int> FCounts;
    // Extension texts by table, with the stored bytes they were made from.
    mutable std::vector<QString> FExtTexts;
    mutable std::vector<QByteArray> FExtBytes;
    QHash<int, QString> FNotes;
    QHash<int, QString> FSearchNotes;
    QStringList FCaptions;
};
