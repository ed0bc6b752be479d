/*
 * Checks that ThreadsFor picks a sensible number of threads for an amount of work, and that
 * RunOnThreads has finished the shared work by the time it returns.
 */
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "formats/parallel_work.h"

TEST(ParallelWork, ThreadCountFollowsTheAmountWithinItsBounds)
{
    // The upper bound depends on the machine, so the expectations below are capped by it and also
    // hold on a single core.
    const int most = std::clamp(QThread::idealThreadCount(), 1, kMostWorkThreads);
    EXPECT_EQ(ThreadsFor(0, 100), 1);
    // The division rounds down: 199 / 100 allows one thread, 200 / 100 two. An amount of 0 or a
    // share of 0 still gives one.
    EXPECT_EQ(ThreadsFor(199, 100), std::min(1, most));
    EXPECT_EQ(ThreadsFor(200, 100), std::min(2, most));
    EXPECT_EQ(ThreadsFor(int64_t(1) << 40, 100), most);
    EXPECT_EQ(ThreadsFor(500, 0), 1);
}

TEST(ParallelWork, EveryItemIsDoneOnceWhateverTheThreads)
{
    for (const int threads : {1, 2, 4, 64}) {
        constexpr int kItems = 10000;
        std::vector<std::atomic<int>> done(kItems);
        // Fetching and raising the counter is one atomic step, so no two threads get the same
        // item.
        std::atomic<int> next{0};
        RunOnThreads(threads, [&] {
            for (int i = next++; i < kItems; i = next++)
                ++done[size_t(i)];
        });
        // Reading the counts here relies on the threads having ended; an item still in work would
        // show 0.
        for (int i = 0; i < kItems; ++i)
            ASSERT_EQ(done[size_t(i)].load(), 1) << "item " << i << " on " << threads << " threads";
    }
}
