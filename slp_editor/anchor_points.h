#pragma once
// Anchor arithmetic and anchor files for the SLP Editor. Anchors are any
// 32-bit values; sums are made in 64 bits and held to the 32-bit range, so
// no nudge, drag or shift can wrap an anchor to the far side.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

int SaturateToInt(int64_t v);
QPoint AnchorPlus(const QPoint& p, int64_t dx, int64_t dy);

// The points of an anchor file, one per line in frame order. Every line must
// be a point: a line that is not would shift every later anchor onto the
// wrong frame, so it is refused with an error naming it. Blank lines at the
// end of the file are allowed.
std::vector<QPoint> ParseAnchorLines(const QStringList& lines);
std::vector<QPoint> ReadAnchorFile(const QString& fileName);
