#pragma once
// Where a unit of the Animation Preview turns and how it walks: the facing
// toward a point, and the path of single-pixel steps to it.

#include <QPoint>
#include <vector>

#include "preview/unit_state.h"

using TPointArray = std::vector<QPoint>;

// The facing from `From` toward `To` in screen coordinates (y grows
// downward). A point less than half as far off the horizontal as along it
// gives left or right, one less than half as far off the vertical gives top
// or bottom, and the rest, ratio boundaries included, the diagonals. Equal X
// counts as right, equal Y as up; `To` = `From` faces the bottom.
TTrend GetTrend(const QPoint& From, const QPoint& To);

// The walking path from `A` to `B`: one point per pixel along the axis on
// which they lie farther apart (Y when the distances are equal), so that
// point 0 is A, the last point is B, and the other coordinate follows the
// straight line between them, rounded to the nearest pixel (halves away
// from A). A = B gives the single point A.
TPointArray LinePoints(const QPoint& A, const QPoint& B);
