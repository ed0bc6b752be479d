/*
 * Hands out RGB32 images and, on Linux, takes the pixels of the smaller ones from anonymous memory
 * mappings that several images share. New carves the next piece off the current block, and each
 * image made there holds a reference that Unref drops when its pixels are let go. The list holds
 * one more, so a block is unmapped only after the list has left it and its last image is gone.
 */
#include "formats/bmp_list.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "formats/errors.h"

// Bitmaps of their own above this size: they fill a block alone.
constexpr size_t kMaxBlockBitmap = size_t(8) << 20;
// Blocks start at this size and double, up to the last.
constexpr size_t kFirstBlock = size_t(2) << 20;
constexpr size_t kLastBlock = size_t(64) << 20;

struct TBmpBlock
{
    uchar* Base = nullptr;
    size_t Size = 0;
    size_t Used = 0;
    // One for the list while it carves the block, one per bitmap in it.
    std::atomic<int> Refs{1};
};

namespace {

void Unref(void* info)
{
    auto* const b = static_cast<TBmpBlock*>(info);
    // Whoever drops the last reference frees the block; the acquire-release order makes the other
    // holders' writes complete before the unmapping.
    if (b->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
#if defined(__linux__)
        munmap(b->Base, b->Size);
#endif
        delete b;
    }
}

} // namespace

TBmpList::~TBmpList() { Clear(); }

void TBmpList::ReleaseBlock()
{
    if (FBlock)
        Unref(FBlock);
    FBlock = nullptr;
}

void TBmpList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseError(ListIndexError(Index));
}

QImage* TBmpList::New(int _Width, int _Height)
{
    auto bmp = std::make_unique<QImage>();
    if (_Width > 0 && _Height > 0) {
#if defined(__linux__)
        const size_t stride = size_t(_Width) * 4;
        // Rounded up to a multiple of 64, so the next piece starts on such a boundary: 10 by 10
        // pixels take 400 bytes, rounded to 448.
        const size_t bytes = (stride * size_t(_Height) + 63) & ~size_t(63);
        if (bytes <= kMaxBlockBitmap && stride <= size_t(INT32_MAX)) {
            if (!FBlock || FBlock->Size - FBlock->Used < bytes) {
                const size_t size = FBlock ? std::min(FBlock->Size * 2, kLastBlock) : kFirstBlock;
                ReleaseBlock();
                void* const base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                // After a failed mapping FBlock is still null from ReleaseBlock, and control falls
                // through to an image that allocates its own pixels.
                if (base != MAP_FAILED) {
                    madvise(base, size, MADV_HUGEPAGE);
                    FBlock = new TBmpBlock;
                    FBlock->Base = static_cast<uchar*>(base);
                    FBlock->Size = size;
                }
            }
            if (FBlock) {
                uchar* const bits = FBlock->Base + FBlock->Used;
                FBlock->Refs.fetch_add(1, std::memory_order_relaxed);
                *bmp = QImage(bits, _Width, _Height, qsizetype(stride), QImage::Format_RGB32, Unref, FBlock);
                if (bmp->isNull()) {
                    // A null image will not call Unref, so the reference taken for it is given
                    // back here.
                    Unref(FBlock);
                    RaiseError(OutOfMemoryText());
                }
                FBlock->Used += bytes;
                FList.push_back(std::move(bmp));
                return FList.back().get();
            }
        }
#endif
        *bmp = QImage(_Width, _Height, QImage::Format_RGB32);
        if (bmp->isNull())
            RaiseError(OutOfMemoryText());
    }
    FList.push_back(std::move(bmp));
    return FList.back().get();
}

// The freed piece is not carved again, since Used only grows.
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
    // NewIndex counts positions after this removal: moving 0 to 2 in A B C D gives B C A D.
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, std::move(item));
}

void TBmpList::Clear()
{
    while (!FList.empty())
        FList.pop_back();
    // The bitmaps made next start a block of their own, so that the memory
    // of those just freed goes back.
    ReleaseBlock();
}

QImage* TBmpList::GetItems(int Index) const
{
    CheckIndex(Index);
    return FList[size_t(Index)].get();
}
