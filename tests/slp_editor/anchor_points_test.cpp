/*
 * Checks that anchor arithmetic stops at the ends of the int range instead of wrapping round.
 */
#include <gtest/gtest.h>

#include <limits>

#include "formats/errors.h"
#include "slp_editor/anchor_points.h"

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(AnchorPoints, SumsStayInTheThirtyTwoBitRange)
{
    EXPECT_EQ(AnchorPlus(QPoint(kMax, kMin), 1, -1), QPoint(kMax, kMin));
    EXPECT_EQ(AnchorPlus(QPoint(kMax, kMin), -1, 1), QPoint(kMax - 1, kMin + 1));
    // The offsets are 64-bit, so six times kMax arrives whole and only the sum is clamped.
    EXPECT_EQ(AnchorPlus(QPoint(10, 20), -int64_t(kMax) * 6, int64_t(kMax) * 6), QPoint(kMin, kMax));
    EXPECT_EQ(SaturateToInt(int64_t(kMin) - 5), kMin);
}

} // namespace
