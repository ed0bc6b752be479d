#pragma once
// The states a unit of the Animation Preview plays and the eight ways it
// can face.

#include <cstdint>

// One SLP file per state, in this order.
enum TUnitState : uint8_t
{
    usStand = 0,
    usMove = 1,
    usAttack = 2,
    usDeath = 3,
    usAshes = 4
};
constexpr int kUnitStateCount = 5;

// Clockwise on the screen, starting upward.
enum TTrend : uint8_t
{
    teTop = 0,
    teTopRight = 1,
    teRight = 2,
    teRightBottom = 3,
    teBottom = 4,
    teLeftBottom = 5,
    teLeft = 6,
    teLeftTop = 7
};
constexpr int kTrendCount = 8;

// The block of a state's frame list that holds a facing. A file stores five
// facings, from bottom round the left side to top (blocks 0 to 4); blocks 5
// to 7 are blocks 1 to 3 mirrored, the facings of the right side.
constexpr int TrendBlock(TTrend t)
{
    switch (t) {
    case teBottom: return 0;
    case teLeftBottom: return 1;
    case teLeft: return 2;
    case teLeftTop: return 3;
    case teTop: return 4;
    case teRightBottom: return 5;
    case teRight: return 6;
    case teTopRight: return 7;
    }
    return 0;
}
