#pragma once
// The millisecond tick count: an unsigned 32-bit value that wraps, as the
// animation clocks expect.

#include <cstdint>

uint32_t GetTickCount();
