#pragma once
// Anchor files: one point per line, in frame order, read with the rules of
// the anchor list (TAnchorCsvFile).

#include <QPoint>
#include <QString>
#include <QStringList>
#include <vector>

// The points of an anchor file, one per line in frame order. Every line must
// be a point: a line that is not would shift every later anchor onto the
// wrong frame, so it is refused with an error naming it. Blank lines at the
// end of the file are allowed.
std::vector<QPoint> ParseAnchorLines(const QStringList& lines);
std::vector<QPoint> ReadAnchorFile(const QString& fileName);
