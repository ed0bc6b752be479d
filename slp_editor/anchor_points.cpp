/*
 * Moves a point by 64-bit offsets, clamping each coordinate separately: x 2147483647 moved by 1
 * stays 2147483647.
 */
#include "slp_editor/anchor_points.h"

#include <algorithm>
#include <limits>

int SaturateToInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

QPoint AnchorPlus(const QPoint& p, int64_t dx, int64_t dy)
{
    return QPoint(SaturateToInt(int64_t(p.x()) + dx), SaturateToInt(int64_t(p.y()) + dy));
}
