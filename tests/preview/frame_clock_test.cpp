/*
 * Checks the arithmetic that turns a millisecond clock into a frame number, and the test for the
 * end of a sequence. The cases sit on both sides of each boundary, at the wrap of the 32-bit clock
 * and at zero counts.
 */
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

TEST(IsLastFrame, FromTheSecondToLastFrameOn)
{
    EXPECT_FALSE(IsLastFrame(7, 10));
    EXPECT_TRUE(IsLastFrame(8, 10));
    EXPECT_TRUE(IsLastFrame(9, 10));
    EXPECT_TRUE(IsLastFrame(0, 1));
    EXPECT_TRUE(IsLastFrame(0, 2));
    EXPECT_FALSE(IsLastFrame(0, 3));
}

} // namespace
