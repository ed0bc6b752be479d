#pragma once
// The millisecond tick count: an unsigned 32-bit value that wraps, as the
// animation clocks expect.

#include <cstdint>
#include <functional>

uint32_t GetTickCount();

// Tests replace the clock (to set the time, or to stand near the wrap); an
// empty function restores the real one.
void SetTickCountOverride(std::function<uint32_t()> clock);
