#pragma once
// Which frame of a facing the Animation Preview shows: chosen by the time
// since the animation began, not by counting ticks, so that late or lost
// ticks skip frames instead of slowing the unit down.

#include <cstdint>

// The frame (0 .. n - 1) shown at tick count `now` of an animation begun at
// `start`, each of its n frames showing for `frameMs` milliseconds and the
// facing repeating. The tick count wraps at 2^32; the difference is taken
// modulo 2^32, so an animation begun just before the wrap goes on smoothly.
// 0 when n or frameMs is below 1.
int FrameIndexAt(uint32_t now, uint32_t start, uint32_t frameMs, int n);

// How long one pass through n frames of `frameMs` milliseconds each lasts,
// in 64 bits; 0 when n is below 1.
uint64_t PassLength(uint32_t frameMs, int n);

// Whether an animation of n frames begun at `start` has shown every one of
// its frames for its full time by tick count `now`: a death or a corpse
// then gives way to the state after it. An animation without frames is
// through at once.
bool HasPlayedThrough(uint32_t now, uint32_t start, uint32_t frameMs, int n);
