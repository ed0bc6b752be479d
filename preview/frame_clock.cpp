/*
 * Works out elapsed time by unsigned subtraction and sets it against 64-bit pass lengths.
 */
#include "preview/frame_clock.h"

int FrameIndexAt(uint32_t now, uint32_t start, uint32_t frameMs, int n)
{
    if (n < 1 || frameMs < 1)
        return 0;
    const uint32_t elapsed = now - start; // unsigned: wraps modulo 2^32
    const uint64_t cycle = PassLength(frameMs, n);
    // With 3 frames of 80 ms, 410 elapsed leaves 170 of 240: frame 2.
    return int((uint64_t(elapsed) % cycle) / frameMs);
}

uint64_t PassLength(uint32_t frameMs, int n) { return n < 1 ? 0 : uint64_t(frameMs) * uint64_t(n); }

bool HasPlayedThrough(uint32_t now, uint32_t start, uint32_t frameMs, int n)
{
    return uint64_t(uint32_t(now - start)) >= PassLength(frameMs, n);
}
