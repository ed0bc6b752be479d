#pragma once
// TRenderBmpList: the frame bitmaps of one unit state in the Animation
// Preview, eight facing blocks of TrendSize() frames each.

#include <QImage>
#include <QList>
#include <QRgb>

#include "formats/bmp_list.h"

class TRenderBmpList : public TBmpList
{
public:
    // Frames per facing of the file last loaded into the list. Clearing the
    // list keeps it; the next load sets it.
    int TrendSize() const { return FTrendSize; }
    void SetTrendSize(int Value) { FTrendSize = Value; }

    // Appends a new 8-bit bitmap of that size with the colour table and
    // returns it; the list keeps it. A size of 0 gives an empty bitmap that
    // is still appended; a size that cannot be allocated throws and appends
    // nothing.
    QImage* NewIndexed(int _Width, int _Height, const QList<QRgb>& ColorTable);

private:
    int FTrendSize = 0;
};
