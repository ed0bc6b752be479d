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

// Whether frame f ends a death or corpse animation of n frames: from the
// second-to-last frame on, and on every frame when n is 2 or less.
constexpr bool IsLastFrame(int f, int n) { return n <= f + 2; }
