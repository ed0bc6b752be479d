/*
 * Small lists of points are edited, then read back by index to check order, copying and bounds.
 */
#include <gtest/gtest.h>

#include "formats/errors.h"
#include "formats/xy_list.h"

namespace {

TEST(XyList, MoveFirstToLastShiftsTheOthersUp)
{
    TxyList l;
    for (int i = 0; i < 4; ++i)
        l.Add(QPoint(i, -i));
    // Items 0,1,2,3 become 1,2,3,0; the move from 2 to 1 below then gives 1,3,2,0.
    l.Move(0, 3);
    EXPECT_EQ(l.GetItems(0), QPoint(1, -1));
    EXPECT_EQ(l.GetItems(3), QPoint(0, 0));
    l.Move(2, 1);
    EXPECT_EQ(l.GetItems(1), QPoint(3, -3));
    EXPECT_EQ(l.GetItems(2), QPoint(2, -2));
}

TEST(XyList, ReadPointIsACopyUntilWritten)
{
    TxyList l;
    l.Add(QPoint(5, 6));
    QPoint p = l.GetItems(0);
    // p is a separate QPoint, so the list changes when SetItems stores it.
    p.setX(99);
    EXPECT_EQ(l.GetItems(0), QPoint(5, 6));
    l.SetItems(0, p);
    EXPECT_EQ(l.GetItems(0), QPoint(99, 6));
}

TEST(XyList, DeleteClearAndIndexErrors)
{
    TxyList l;
    l.Clear();
    l.Add(QPoint(1, 1));
    l.Add(QPoint(2, 2));
    l.Delete(0);
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.GetItems(0), QPoint(2, 2));
    // One item is left, so -1 and 1 lie just outside the valid range.
    for (int bad : {-1, 1}) {
        EXPECT_THROW(l.GetItems(bad), TException);
        EXPECT_THROW(l.SetItems(bad, QPoint()), TException);
        EXPECT_THROW(l.Delete(bad), TException);
        EXPECT_THROW(l.Move(bad, 0), TException);
        EXPECT_THROW(l.Move(0, bad), TException);
    }
    // The refused calls must have left the item as it was.
    EXPECT_EQ(l.GetItems(0), QPoint(2, 2));
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

} // namespace
