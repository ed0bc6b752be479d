#include <gtest/gtest.h>

#include "preview/frame_clock.h"

namespace {

TEST(FrameIndexAt, EachFrameShowsForOneInterval)
{
    const struct
    {
        // Six frames of 80 ms make a cycle of 480 ms: 479 / 80 is still frame 5, 480 starts over,
        // and 561 leaves 81, which is frame 1.
        uint32_t Elapsed;
        int Want;
    } cases[] = {{0, 0}, {79, 0}, {80, 1}, {159, 1}, {400, 5}, {479, 5}, {480, 0}, {561, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(FrameIndexAt(1000 + c.Elapsed, 1000, 80, 6), c.Want) << c.Elapsed;
}

TEST(FrameIndexAt, GoesOnSmoothlyAcrossTheClockWrap)
{
    // Unsigned subtraction carries the time across the wrap: 0 - start is 100.
    const uint32_t start = 0xFFFFFFFFu - 99; // 100 ms before the wrap
    EXPECT_EQ(FrameIndexAt(start + 79, start, 80, 6), 0);
    EXPECT_EQ(FrameIndexAt(0xFFFFFFFFu, start, 80, 6), 1);   // elapsed 99
    EXPECT_EQ(FrameIndexAt(0u, start, 80, 6), 1);            // elapsed 100, wrapped
    EXPECT_EQ(FrameIndexAt(60u, start, 80, 6), 2);           // elapsed 160
    EXPECT_EQ(FrameIndexAt(380u, start, 80, 6), 0);          // elapsed 480
    // Slow mode: three times as long per frame.
    EXPECT_EQ(FrameIndexAt(60u, start, 240, 6), 0);
    EXPECT_EQ(FrameIndexAt(140u, start, 240, 6), 1);
}

TEST(FrameIndexAt, HugeCyclesAreFormedIn64Bits)
{
    // 240 * 20000000 overflows 32 bits; the frame still follows the time.
    EXPECT_EQ(FrameIndexAt(0xFFFFFFFFu, 0, 240, 20000000), int(0xFFFFFFFFu / 240));
    // No frames or no interval gives frame 0 instead of a division by zero.
    EXPECT_EQ(FrameIndexAt(100, 0, 80, 0), 0);
    EXPECT_EQ(FrameIndexAt(100, 0, 0, 6), 0);
}

TEST(HasPlayedThrough, OnceEveryFrameHasShownItsFullTime)
{
    // Three frames of 80 ms: through at 240 ms, when frame 2 has shown for
    // its whole 80 ms, and not a millisecond before.
    EXPECT_FALSE(HasPlayedThrough(1000 + 239, 1000, 80, 3));
    EXPECT_TRUE(HasPlayedThrough(1000 + 240, 1000, 80, 3));
    EXPECT_EQ(FrameIndexAt(1000 + 239, 1000, 80, 3), 2);
    EXPECT_EQ(PassLength(80, 3), 240u);
    // Across the wrap of the tick count, and for passes past 32 bits.
    const uint32_t start = 0xFFFFFFFFu - 99;
    EXPECT_FALSE(HasPlayedThrough(139u, start, 80, 3));
    EXPECT_TRUE(HasPlayedThrough(140u, start, 80, 3));
    EXPECT_EQ(PassLength(240, 20000000), 4800000000u);
    EXPECT_FALSE(HasPlayedThrough(0xFFFFFFFFu, 0, 240, 20000000));
    // Without frames there is nothing to wait for.
    EXPECT_EQ(PassLength(80, 0), 0u);
    EXPECT_TRUE(HasPlayedThrough(1000, 1000, 80, 0));
}

} // namespace
