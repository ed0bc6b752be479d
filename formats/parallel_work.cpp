#include "formats/parallel_work.h"

#include <QThread>
#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

int ThreadsFor(int64_t amount, int64_t perThread)
{
    // The processors this process may run on, not all of the machine's.
    const int most = std::clamp(QThread::idealThreadCount(), 1, kMostWorkThreads);
    return int(std::clamp<int64_t>(perThread > 0 ? amount / perThread : 1, 1, most));
}

void RunOnThreads(int threads, const std::function<void()>& work)
{
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(size_t(std::max(threads - 1, 0)));
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads: the caller's own run takes the rest.
    } catch (const std::bad_alloc&) {
    }
    work();
    for (std::thread& t : helpers)
        t.join();
}
