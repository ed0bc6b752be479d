#include "preview/unit_motion.h"

#include <cstdint>
#include <cstdlib>

TTrend GetTrend(const QPoint& From, const QPoint& To)
{
    if (From == To)
        return teBottom;
    const bool right = To.x() >= From.x();
    const bool up = To.y() <= From.y();
    // 64 bits: the points come from mouse positions, but twice a distance
    // across the whole int range must not wrap.
    const int64_t dx = std::llabs(int64_t(To.x()) - From.x());
    const int64_t dy = std::llabs(int64_t(To.y()) - From.y());
    if (2 * dy < dx)
        return right ? teRight : teLeft;
    if (2 * dx < dy)
        return up ? teTop : teBottom;
    if (right)
        return up ? teTopRight : teRightBottom;
    return up ? teLeftTop : teLeftBottom;
}

namespace {

// i * d / m rounded to the nearest whole number, halves away from zero;
// |d| <= m, so the result moves from 0 to d by at most one per step of i.
int64_t RoundedShare(int64_t i, int64_t d, int64_t m)
{
    const int64_t num = 2 * i * d;
    return num >= 0 ? (num + m) / (2 * m) : -((-num + m) / (2 * m));
}

} // namespace

TPointArray LinePoints(const QPoint& A, const QPoint& B)
{
    if (A == B)
        return TPointArray{A};
    const int64_t dx = int64_t(B.x()) - A.x();
    const int64_t dy = int64_t(B.y()) - A.y();
    const bool alongX = std::llabs(dx) > std::llabs(dy);
    const int64_t m = alongX ? std::llabs(dx) : std::llabs(dy);
    TPointArray p;
    p.reserve(size_t(m) + 1);
    const int64_t majorStep = (alongX ? dx : dy) < 0 ? -1 : 1;
    for (int64_t i = 0; i <= m; ++i) {
        const int64_t major = (alongX ? A.x() : A.y()) + majorStep * i;
        const int64_t minor = (alongX ? A.y() : A.x()) + RoundedShare(i, alongX ? dy : dx, m);
        p.push_back(alongX ? QPoint(int(major), int(minor)) : QPoint(int(minor), int(major)));
    }
    return p;
}
