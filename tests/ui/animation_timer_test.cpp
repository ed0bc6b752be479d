/*
 * Checks that NewAnimationTimer returns a stopped, repeating timer owned by the given object.
 */
#include <gtest/gtest.h>

#include <QObject>

#include "ui/animation_timer.h"

namespace {

TEST(NewAnimationTimer, IsKeptToTheMillisecond)
{
    QObject owner;
    QTimer* timer = NewAnimationTimer(&owner, 240);
    EXPECT_EQ(timer->parent(), &owner);
    EXPECT_EQ(timer->interval(), 240);
    // A coarse timer may be off by 5 percent, here 12 ms.
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
}

} // namespace
