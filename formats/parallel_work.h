#pragma once
// Runs one piece of work on a few threads at once. The work takes its items
// from a shared counter, so it finishes on however many threads could be
// started: when the system refuses another thread, the ones already running
// (and the caller's own) do the rest.

#include <cstdint>
#include <functional>

// The most threads one piece of work runs on: the work that takes threads
// (loading, decoding and converting frames) is bound by memory and page
// faults well before this.
constexpr int kMostWorkThreads = 8;

// The number of threads for `amount` of work at `perThread` a thread: at
// least 1, at most kMostWorkThreads and at most the processors this
// process may run on.
int ThreadsFor(int64_t amount, int64_t perThread);

// Runs `work` on the calling thread and on up to `threads` - 1 more, and
// returns when every run has returned. `work` must not throw.
void RunOnThreads(int threads, const std::function<void()>& work);
