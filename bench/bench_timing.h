#pragma once
// The best of a few timed runs, for benchmarks that report ratios of their
// own measurements.

#include <algorithm>
#include <chrono>

// The shortest of `reps` runs of `f`, in seconds.
template <class F>
double MinSeconds(F&& f, int reps)
{
    double best = 1e30;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}
