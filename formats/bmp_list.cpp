#include "formats/bmp_list.h"

#include <QString>

#include "formats/errors.h"

TBmpList::~TBmpList() { Clear(); }

void TBmpList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseError(ListIndexError(Index));
}

QImage* TBmpList::New(int _Width, int _Height)
{
    auto bmp = std::make_unique<QImage>();
    if (_Width > 0 && _Height > 0) {
        *bmp = QImage(_Width, _Height, QImage::Format_RGB32);
        if (bmp->isNull())
            RaiseError(QStringLiteral("Out of system resources"));
    }
    FList.push_back(std::move(bmp));
    return FList.back().get();
}

void TBmpList::Delete(int Index)
{
    CheckIndex(Index);
    FList.erase(FList.begin() + Index);
}

void TBmpList::Move(int CurIndex, int NewIndex)
{
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    auto item = std::move(FList[size_t(CurIndex)]);
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, std::move(item));
}

void TBmpList::Clear()
{
    while (!FList.empty())
        FList.pop_back();
}

QImage* TBmpList::GetItems(int Index) const
{
    CheckIndex(Index);
    return FList[size_t(Index)].get();
}
