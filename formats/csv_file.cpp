/*
 * Turns "ID, note" text lines into owned items and back. Loading from a file reads all its lines
 * first and then hands them to the virtual LoadFromStringList, so the anchor list applies its
 * stricter test through the same entry point. The anchor list adds no storage: X sits in the ID
 * and Y stays text in the note, parsed anew on each GetValue.
 */
#include "formats/csv_file.h"

#include "formats/errors.h"
#include "formats/text_file.h"
#include "formats/text_utils.h"

namespace {

// Splits a line at its first comma; false for a line without one or one
// that starts with it.
bool SplitLine(const QString& line, QString& idPart, QString& notePart)
{
    // Only the first comma divides, so "12, oak, old" gives "12" and "oak, old", and a note with
    // commas survives saving and loading. On false the outputs are left untouched.
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma <= 0)
        return false;
    idPart = TrimBlanks(line.left(comma));
    notePart = TrimBlanks(line.mid(comma + 1));
    return true;
}

} // namespace

TCustomCsvFile::~TCustomCsvFile() { Clear(); }

void TCustomCsvFile::Add(int ID, const QString& Note)
{
    FList.push_back(std::make_unique<TCcsvItem>(TCcsvItem{ID, TrimBlanks(Note)}));
}

void TCustomCsvFile::Clear() { FList.clear(); }

void TCustomCsvFile::LoadFromFile(const QString& FileName) { LoadFromStringList(ReadTextLines(FileName)); }

void TCustomCsvFile::LoadFromStringList(const QStringList& SL)
{
    Clear();
    for (const QString& line : SL) {
        QString idPart, notePart;
        int id = 0;
        if (SplitLine(line, idPart, notePart) && TryStrToInt(idPart, id) && !notePart.isEmpty())
            Add(id, notePart);
    }
}

void TCustomCsvFile::SaveToFile(const QString& s) const
{
    QStringList sl;
    SaveToStringList(sl);
    WriteTextLines(s, sl, QStringLiteral("\r\n"));
}

void TCustomCsvFile::SaveToStringList(QStringList& sl) const
{
    sl.clear();
    for (const auto& item : FList)
        sl << QString::number(item->ID) + QStringLiteral(", ") + item->Note;
}

int TCustomCsvFile::IndexOfID(int ID) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->ID == ID)
            return int(i);
    return -1;
}

PCcsvItem TCustomCsvFile::GetItems(int Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseError(ListIndexError(Index));
    return FList[size_t(Index)].get();
}

void TAnchorCsvFile::LoadFromStringList(const QStringList& SL)
{
    Clear();
    for (const QString& line : SL) {
        QString idPart, notePart;
        int x = 0, y = 0;
        if (SplitLine(line, idPart, notePart) && TryStrToInt(idPart, x) && TryStrToInt(notePart, y))
            Add(x, notePart);
    }
}

QPoint TAnchorCsvFile::GetValue(int Index) const
{
    // GetItems checks the index first; the note can still fail to convert, since the inherited Add
    // accepts any text.
    const PCcsvItem item = GetItems(Index);
    return QPoint(item->ID, StrToInt(item->Note));
}

void TAnchorCsvFile::AddValue(int x, int y) { Add(x, QString::number(y)); }
