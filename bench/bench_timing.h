#pragma once
// The best and the median of a few timed runs, for benchmarks that report
// ratios of their own measurements.

#include <algorithm>
#include <chrono>
#include <vector>

// The median of `v` (the mean of the middle two for an even count); 0 for
// none.
inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.empty() ? 0 : v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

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
