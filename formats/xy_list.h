#pragma once
// TxyList: one point per frame (anchors, or the GIF maker's delay pairs),
// held by value so that a point read out can be changed freely.

#include <QPoint>
#include <vector>

class TxyList
{
public:
    void Add(const QPoint& p) { FList.push_back(p); }
    void Clear() { FList.clear(); }
    // Takes the entry out at CurIndex and inserts it at NewIndex.
    void Move(int CurIndex, int NewIndex);
    void Delete(int Index);
    int Count() const { return int(FList.size()); }
    // A copy of the point; the stored one changes only through SetItems.
    QPoint GetItems(int Index) const;
    QPoint Items(int Index) const { return GetItems(Index); }
    void SetItems(int Index, const QPoint& Value);

private:
    void CheckIndex(int Index) const;

    std::vector<QPoint> FList;
};
