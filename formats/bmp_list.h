#pragma once
// TBmpList: the bitmaps of a window's frames, one per frame, owned by the
// list.

#include <QImage>
#include <memory>
#include <vector>

struct TBmpBlock;

class TBmpList
{
public:
    TBmpList() = default;
    virtual ~TBmpList();
    TBmpList(const TBmpList&) = delete;
    TBmpList& operator=(const TBmpList&) = delete;

    // Appends a new 24-bit bitmap (QImage::Format_RGB32) of that size and
    // returns it; the list keeps it. Its memory may be part of a block
    // shared with the list's other bitmaps. A size of 0 gives an empty bitmap that
    // is still appended; a size that cannot be allocated throws and appends
    // nothing.
    QImage* New(int _Width, int _Height);
    void Delete(int Index);
    // Takes the entry out at CurIndex and inserts it at NewIndex.
    void Move(int CurIndex, int NewIndex);
    void Clear();
    int Count() const { return int(FList.size()); }
    // The bitmap itself, still owned by the list.
    QImage* GetItems(int Index) const;
    QImage* Items(int Index) const { return GetItems(Index); }

protected:
    void CheckIndex(int Index) const;

    std::vector<std::unique_ptr<QImage>> FList;

private:
    // Where new bitmaps take their memory: a list of many frames holds
    // them in a few large blocks, faulted in a few large pages at a time
    // rather than page by page. A block lives while a bitmap of it does.
    TBmpBlock* FBlock = nullptr;
    void ReleaseBlock();
};
