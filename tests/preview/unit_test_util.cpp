/*
 * Encodes generated pictures into sprite files for the unit tests, giving each frame its hotspot
 * once it has been added and saving when all are in.
 */
#include "unit_test_util.h"

#include "formats/slp_file.h"

QImage SolidPicture(int w, int h, int index, int leftIndex)
{
    QImage img(w, h, QImage::Format_Indexed8);
    // Sized so that callers can use setPixel with indexes up to 255.
    img.setColorCount(256);
    img.fill(uint(index));
    for (int y = 0; y < h; ++y)
        img.scanLine(y)[0] = uchar(leftIndex);
    return img;
}

void WriteUnitFile(const QString& path, int count, const std::function<TTestFrame(int)>& frame)
{
    TSlpFile slp;
    for (int i = 0; i < count; ++i) {
        TTestFrame f = frame(i);
        bool shadow = false;
        slp.FrameAdd(shadow, f.Picture, false, -1, 255, true);
        slp.Items(i)->ReSetHotspot(f.HotspotX, f.HotspotY);
    }
    slp.SaveToFile(path);
}

void WriteNumberedUnitFile(const QString& path, int count)
{
    WriteUnitFile(path, count, [](int i) { return TTestFrame{SolidPicture(10 + i, 6, 20 + i, 200), i, 2}; });
}
