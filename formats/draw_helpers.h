#pragma once
// Small drawing and naming helpers that several windows share.

#include <QImage>
#include <QString>
#include <cstdint>

#include "formats/palette.h"

class TListColorArray;
class TSlpFile;

// The colour value of a palette entry: R + G * 256 + B * 65536 (red in the
// low byte), the form in which colours are stored and compared.
inline int RGBToColor(const _tagRGB& c) { return int(c.R) | int(c.G) << 8 | int(c.B) << 16; }
// A stored colour value as a QColor's RGB, for painting.
inline QRgb ColorToRgb(int color) { return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

// Decodes frame `FrameIndex` with the sprite's drawing settings and writes
// its drawn pixels into the 8-bit bitmap with the frame's top-left corner at
// (X, Y): a value above -1 is stored as its low eight bits (a player colour
// may pass 255). Pixels where the frame draws nothing, and those outside the
// bitmap, are left alone. Any decoding failure becomes language text 6.
void DrawSlpFrameToBitmap(QImage& bmp, TSlpFile& slp, int FrameIndex, int X, int Y);
// The same for a frame already decoded, into the bytes of an 8-bit picture
// of width x height pixels whose rows lie `stride` bytes apart. It touches
// only the bytes the frame covers, so frames that cover different pixels may
// be drawn into one picture at once.
void DrawDecodedFrame(const TListColorArray& rows, uchar* bits, qsizetype stride, int width, int height, int X,
                      int Y);

// Sets every pixel of an 8-bit bitmap to `index`; a bitmap whose width or
// height is 1 or less is left unchanged.
void FillBitmapWithIndex(QImage& bmp, uint8_t index);

// Removes \ / : * ? " < > | and trims characters with codes at or below 32
// off both ends.
QString MakeValidFileName(const QString& s);
