// Kept apart from the other helpers so that code using only those does not
// pull in the sprite model.
#include <exception>

#include "formats/draw_helpers.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/slp_file.h"

void DrawSlpFrameToBitmap(QImage& bmp, TSlpFile& slp, int FrameIndex, int X, int Y)
{
    TListColorArray rows;
    try {
        rows = slp.Draw(FrameIndex);
    } catch (const std::exception&) {
        RaiseError(GetLangText(6, QString::fromUtf8("解码 SLP 图像出错!")));
    }
    if (bmp.format() != QImage::Format_Indexed8)
        return;
    // Rows and columns that fall outside the bitmap are dropped, so a frame
    // larger than the bitmap it is drawn into never writes past its end.
    for (int r = 0; r < rows.Count(); ++r) {
        const long long y = (long long)Y + r;
        if (y < 0 || y >= bmp.height())
            continue;
        uchar* line = bmp.scanLine(int(y));
        const int16_t* src = rows[r];
        for (int c = 0; c < rows.Width(); ++c) {
            const long long x = (long long)X + c;
            const int16_t v = src[c];
            // Values above 255 (player colours of odd files) have no palette
            // entry: they are drawn as nothing, like negative ones.
            if (v < 0 || v > 255 || x < 0 || x >= bmp.width())
                continue;
            line[x] = uchar(v);
        }
    }
}
