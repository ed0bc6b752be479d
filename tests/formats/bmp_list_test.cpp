/*
 * Checks a list that owns its bitmaps and hands out pointers to them. New appends a bitmap and
 * returns its address, and the tests use these addresses to follow the items through Move and
 * Delete. Bad indices and impossible sizes must throw and leave the count as it was. Copies taken
 * from the list have to outlive both Clear and the list itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "formats/bmp_list.h"
#include "formats/errors.h"

namespace {

TEST(BmpList, NewAppendsOwnedTwentyFourBitBitmaps)
{
    TBmpList l;
    QImage* a = l.New(3, 2);
    EXPECT_EQ(a->size(), QSize(3, 2));
    EXPECT_EQ(a->format(), QImage::Format_RGB32);
    // A size with a zero side gives a null image, but it still takes a place in the list, hence
    // the count of 3.
    QImage* empty = l.New(0, 5);
    EXPECT_TRUE(empty->isNull());
    l.New(4, 0);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.GetItems(0), a);
}

TEST(BmpList, MoveFirstToLastShiftsTheOthersUp)
{
    TBmpList l;
    QImage* p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = l.New(i + 1, 1);
    l.Move(0, 3);
    EXPECT_EQ(l.GetItems(0), p[1]);
    EXPECT_EQ(l.GetItems(1), p[2]);
    EXPECT_EQ(l.GetItems(2), p[3]);
    EXPECT_EQ(l.GetItems(3), p[0]);
    // Moving the last item to the front undoes the first move, so the original order returns.
    l.Move(3, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(l.GetItems(i), p[i]);
}

TEST(BmpList, DeleteAndIndexErrors)
{
    TBmpList l;
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    QImage* a = l.New(1, 1);
    QImage* b = l.New(2, 2);
    l.Delete(0);
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.GetItems(0), b);
    (void)a;
    // With one item left, -1 and 1 are the nearest indices outside the list on either side.
    for (int bad : {-1, 1}) {
        EXPECT_THROW(l.GetItems(bad), TException);
        EXPECT_THROW(l.Delete(bad), TException);
        EXPECT_THROW(l.Move(0, bad), TException);
        EXPECT_THROW(l.Move(bad, 0), TException);
    }
    EXPECT_EQ(l.Count(), 1);
    try {
        l.Delete(5);
    } catch (const TException& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (5)");
    }
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

TEST(BmpList, TooLargeBitmapAppendsNothing)
{
    TBmpList l;
    // 2^30 x 2^30 pixels cannot be allocated; the throw must leave no half-made item behind.
    EXPECT_THROW(l.New(1 << 30, 1 << 30), TException);
    EXPECT_EQ(l.Count(), 0);
}

// Bitmaps of one list share memory; each keeps its own pixels, through a
// clear of the list and after the list is gone, in copies made of it.
TEST(BmpList, BitmapsKeepTheirPixelsApartAndAfterTheList)
{
    std::vector<QImage> kept;
    {
        TBmpList l;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 300; ++i) {
                QImage* bmp = l.New(97 + i % 5, 61 + i % 3);
                ASSERT_FALSE(bmp->isNull());
                ASSERT_EQ(bmp->format(), QImage::Format_RGB32);
                // The colour encodes index and round, so pixels overwritten by a neighbour or by
                // the next round are noticed.
                bmp->fill(qRgb(i % 256, round, 7));
            }
            for (int i = 0; i < 300; i += 37)
                kept.push_back(*l.Items(i));
            for (int i = 0; i < 300; ++i) {
                const QImage* bmp = l.Items(i);
                ASSERT_EQ(bmp->pixel(0, 0), qRgb(i % 256, round, 7)) << i;
                ASSERT_EQ(bmp->pixel(bmp->width() - 1, bmp->height() - 1), qRgb(i % 256, round, 7)) << i;
            }
            l.Clear();
        }
    }
    for (size_t k = 0; k < kept.size(); ++k) {
        const QImage& b = kept[k];
        // Each round keeps 9 copies, of items 0, 37, up to 296. For k = 10 this gives item 37 of
        // round 1.
        const int i = int(k % 9) * 37;
        EXPECT_EQ(b.pixel(b.width() - 1, b.height() - 1), qRgb(i % 256, int(k / 9), 7)) << k;
    }
}

} // namespace
