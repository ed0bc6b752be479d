#pragma once
// Anchor arithmetic for the SLP Editor; anchor files are read in
// formats/anchor_file.h. Anchors are any 32-bit values; sums are made in 64
// bits and held to the 32-bit range, so no nudge, drag or shift can wrap an
// anchor to the far side.

#include <QPoint>
#include <cstdint>

#include "formats/anchor_file.h"

int SaturateToInt(int64_t v);
QPoint AnchorPlus(const QPoint& p, int64_t dx, int64_t dy);
