#pragma once
// Annotation and anchor lists: text files of "ID, note" lines. An annotation
// file gives notes to archive entries by ID; an anchor file holds one X, Y
// anchor per frame.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// One line of a list file.
struct TCcsvItem
{
    int ID = 0;
    QString Note;
};
using PCcsvItem = TCcsvItem*;

// A list of ID and note pairs in file order; duplicates are kept, nothing is
// sorted. The list owns its items.
class TCustomCsvFile
{
public:
    TCustomCsvFile() = default;
    virtual ~TCustomCsvFile();
    TCustomCsvFile(const TCustomCsvFile&) = delete;
    TCustomCsvFile& operator=(const TCustomCsvFile&) = delete;

    // Appends an item; the note is stored trimmed.
    void Add(int ID, const QString& Note);
    void Clear();
    int Count() const { return int(FList.size()); }
    // Reads the file, then parses it with the list's own rules; the items
    // stay as they were when the file cannot be read.
    void LoadFromFile(const QString& FileName);
    // Replaces the items with the lines that parse: the first comma divides
    // ID and note, both trimmed; the ID must be an integer and the note not
    // empty. Other lines are skipped silently.
    virtual void LoadFromStringList(const QStringList& SL);
    // Writes "ID, note" lines ending in CR LF, replacing the file atomically.
    void SaveToFile(const QString& s) const;
    void SaveToStringList(QStringList& sl) const;
    // The index of the first item with this ID, or -1.
    int IndexOfID(int ID) const;
    // The item itself, still owned by the list; throws the list index error.
    PCcsvItem GetItems(int Index) const;
    PCcsvItem Items(int Index) const { return GetItems(Index); }

protected:
    std::vector<std::unique_ptr<TCcsvItem>> FList;
};

// The same lines read as points: ID is X, the note is Y written as text.
class TAnchorCsvFile : public TCustomCsvFile
{
public:
    // As the base, but a line counts only when both parts are integers.
    void LoadFromStringList(const QStringList& SL) override;
    // Throws the list index error, or the conversion error for a note that
    // is no integer.
    QPoint GetValue(int Index) const;
    void AddValue(int x, int y);
};
