#pragma once
// Unit files made by the tests: SLP sprites encoded from pictures of our
// own, one frame per picture.

#include <QImage>
#include <QString>
#include <functional>

// Frame i of a unit file: an 8-bit picture (index 255 transparent) and its
// hotspot.
struct TTestFrame
{
    QImage Picture;
    int HotspotX = 0;
    int HotspotY = 0;
};

// A picture of w x h filled with `index`, with its left column `leftIndex`
// (so that a mirrored copy can be told from the original).
QImage SolidPicture(int w, int h, int index, int leftIndex);

// Writes an SLP file of `count` frames made by `frame(i)`.
void WriteUnitFile(const QString& path, int count, const std::function<TTestFrame(int)>& frame);

// The standard test unit: frame i is (10 + i) x 6 of index 20 + i with a
// left column of index 200, hotspot (i, 2).
void WriteNumberedUnitFile(const QString& path, int count);
