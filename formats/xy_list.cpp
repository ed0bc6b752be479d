/*
 * Edits and reads a list of points, checking each index before the vector is touched.
 */
#include "formats/xy_list.h"

#include "formats/errors.h"

void TxyList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseError(ListIndexError(Index));
}

void TxyList::Move(int CurIndex, int NewIndex)
{
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    const QPoint p = FList[size_t(CurIndex)];
    FList.erase(FList.begin() + CurIndex);
    // NewIndex counts in the list after the removal: moving 0 to 2 in A, B, C gives B, C, A.
    FList.insert(FList.begin() + NewIndex, p);
}

void TxyList::Delete(int Index)
{
    CheckIndex(Index);
    FList.erase(FList.begin() + Index);
}

QPoint TxyList::GetItems(int Index) const
{
    CheckIndex(Index);
    return FList[size_t(Index)];
}

void TxyList::SetItems(int Index, const QPoint& Value)
{
    CheckIndex(Index);
    FList[size_t(Index)] = Value;
}
