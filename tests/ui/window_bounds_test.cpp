/*
 * Checks FitWindowBounds against a table of window bounds, each with the exact rectangle expected
 * back. The cases share one two-screen layout and one minimum size, and a separate test covers an
 * empty screen list. The case name is streamed into the failure message, so a failing row can be
 * told from its neighbours.
 */
#include <gtest/gtest.h>

#include <climits>

#include "ui/window_bounds.h"

namespace {

struct TBoundsCase
{
    const char* Name;
    int Left, Top, Width, Height;
    QRect Want;
};

class WindowBoundsTest : public ::testing::TestWithParam<TBoundsCase>
{
};

// Two screens side by side: 1920x1040 available, then 1280x1024 to its right.
const QList<QRect> kScreens = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
const QSize kMin(200, 150);

TEST_P(WindowBoundsTest, KeepsReachableBoundsAndBringsBackLostOnes)
{
    const TBoundsCase& c = GetParam();
    EXPECT_EQ(FitWindowBounds(c.Left, c.Top, c.Width, c.Height, kScreens, kMin), c.Want) << c.Name;
}

// At left -700 an 800 wide window still shows 100 pixels and stays put; at -790 it shows 10 and is
// centred on the first screen: (1920 - 800) / 2 = 560 and (1040 - 600) / 2 = 220.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowBoundsTest,
    ::testing::Values(TBoundsCase{"on the first screen", 320, 173, 1280, 692, QRect(320, 173, 1280, 692)},
                      TBoundsCase{"on the second screen", 2000, 100, 800, 600, QRect(2000, 100, 800, 600)},
                      TBoundsCase{"across both screens", 1500, 100, 800, 600, QRect(1500, 100, 800, 600)},
                      TBoundsCase{"mostly off to the left, title still reachable", -700, 10, 800, 600,
                                  QRect(-700, 10, 800, 600)},
                      TBoundsCase{"off to the left", -790, 10, 800, 600, QRect(560, 220, 800, 600)},
                      TBoundsCase{"title above the screen", 100, -50, 800, 600, QRect(560, 220, 800, 600)},
                      TBoundsCase{"below every screen", 100, 5000, 800, 600, QRect(560, 220, 800, 600)},
                      TBoundsCase{"larger than the screen", 0, 0, 5000, 3000, QRect(0, 0, 1920, 1040)},
                      TBoundsCase{"too small", 10, 10, 0, -5, QRect(10, 10, 200, 150)},
                      TBoundsCase{"extreme numbers", INT_MAX, INT_MAX, INT_MAX, INT_MAX, QRect(0, 0, 1920, 1040)},
                      TBoundsCase{"extreme negatives", INT_MIN, INT_MIN, INT_MIN, INT_MIN,
                                  QRect(860, 445, 200, 150)}));

// With no screen to place it on, the position 5,5 is dropped for the origin and 10x10 grows to
// kMin.
TEST(WindowBounds, WithoutScreensKeepsAtLeastTheMinimumSize)
{
    EXPECT_EQ(FitWindowBounds(5, 5, 10, 10, {}, kMin), QRect(0, 0, 200, 150));
}

} // namespace
