#pragma once
// Sprites for the benchmarks: frames of a random mix of commands, the way
// the encoder writes a shaded unit with a rim.

#include <algorithm>
#include <random>
#include <vector>

#include "tests/formats/slp_test_bytes.h"

// One row of width `width` built from a random mix of runs: copies, fills,
// skips, player copies and fills, shadow and outline pixels, the way the
// encoder writes a shaded unit with a rim.
inline TTestRow MixedRow(std::mt19937& rng, int width)
{
    std::uniform_int_distribution<int> pct(0, 99);
    std::uniform_int_distribution<int> byte(0, 255);
    TTestRow row;
    row.Left = int16_t(std::uniform_int_distribution<int>(0, 12)(rng));
    int x = row.Left;
    std::vector<uint8_t>& c = row.Cmds;
    const int right = width - std::uniform_int_distribution<int>(0, 12)(rng);
    if (x < right) {
        c.push_back(0x4E); // the rim's left pixel
        ++x;
    }
    while (x < right - 1) {
        const int room = right - 1 - x;
        const int k = pct(rng);
        if (k < 35) { // copy
            const int n = std::min(room, std::uniform_int_distribution<int>(1, 16)(rng));
            c.push_back(uint8_t(n << 2));
            for (int i = 0; i < n; ++i)
                c.push_back(uint8_t(byte(rng)));
            x += n;
        } else if (k < 55) { // fill
            const int n = std::min(room, std::uniform_int_distribution<int>(2, 15)(rng));
            c.push_back(uint8_t(n << 4 | 7));
            c.push_back(uint8_t(byte(rng)));
            x += n;
        } else if (k < 65) { // skip
            const int n = std::min(room, std::uniform_int_distribution<int>(1, 8)(rng));
            c.push_back(uint8_t(n << 2 | 1));
            x += n;
        } else if (k < 75) { // player copy
            const int n = std::min(room, std::uniform_int_distribution<int>(1, 6)(rng));
            c.push_back(uint8_t(n << 4 | 6));
            for (int i = 0; i < n; ++i)
                c.push_back(uint8_t(byte(rng) % 8));
            x += n;
        } else if (k < 82) { // player fill
            const int n = std::min(room, std::uniform_int_distribution<int>(2, 10)(rng));
            c.push_back(uint8_t(n << 4 | 10));
            c.push_back(uint8_t(byte(rng) % 8));
            x += n;
        } else if (k < 94) { // shadow
            const int n = std::min(room, std::uniform_int_distribution<int>(2, 12)(rng));
            c.push_back(uint8_t(n << 4 | 11));
            x += n;
        } else { // outline run
            const int n = std::min(room, 2);
            c.push_back(0x5E);
            c.push_back(uint8_t(n));
            x += n;
        }
    }
    if (x < right)
        c.push_back(0x4E);
    c.push_back(0x0F);
    return row;
}

inline std::vector<TTestFrame> MixedFrames(int count, int side, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<TTestFrame> frames(static_cast<size_t>(count));
    for (TTestFrame& f : frames) {
        f.Width = side;
        f.HotspotX = side / 2;
        f.HotspotY = side - 8;
        for (int r = 0; r < side; ++r)
            f.Rows.push_back(MixedRow(rng, side));
    }
    return frames;
}

