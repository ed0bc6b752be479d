#pragma once
// The SLP Editor's frames as 8-bit pictures on the sprite's palette: each
// at its own size, or all on one common canvas on which every frame's
// anchor falls on the same pixel; and the bitmap files of the export.
// Frames are decoded with the sprite's current drawing settings.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <vector>

class TSlpFile;

// The palette index that fills the GIF pictures wherever no frame draws.
constexpr uint8_t kGifFillIndex = 252;

// One frame to export: its index in the sprite and the anchor to place it
// by (the editor's edited anchor, which may differ from the stored one).
struct TExportFrame
{
    int Index = 0;
    QPoint Anchor;
};

// The common canvas of a set of frames. Anchors come from the file and may
// be anything a 32-bit number holds, so everything is kept in 64 bits until
// CheckCanvasSize has accepted the size.
struct TFrameCanvas
{
    int64_t Mx = 0;     // column on which every anchor falls
    int64_t My = 0;     // row on which every anchor falls
    int64_t Width = 0;  // the canvas, padding included
    int64_t Height = 0;
    // Where the top-left corner of a frame with this anchor goes.
    int64_t Left(const QPoint& anchor) const { return Mx - anchor.x(); }
    int64_t Top(const QPoint& anchor) const { return My - anchor.y(); }
};

// The canvas on which all the frames fit with their anchors on one pixel:
// the largest anchor (at least 0) plus `added` on each axis, then room for
// the frame reaching furthest past it, plus `pad` columns and rows.
TFrameCanvas CommonCanvas(const TSlpFile& slp, const std::vector<TExportFrame>& frames, int64_t added, int64_t pad);
// The canvas of the aligned export (pad: the extra space, or 1 without).
TFrameCanvas AlignedExportCanvas(const TSlpFile& slp, const std::vector<TExportFrame>& frames, int Added);
// The canvas of the GIF pictures: one column and row more than the frames
// need, so its bottom-left pixel is always the fill index.
TFrameCanvas GifCanvas(const TSlpFile& slp, const std::vector<TExportFrame>& frames);

// The largest canvas made: a bitmap file that could not be opened again is
// not written.
constexpr int64_t kMaxCanvasSide = 32768;
constexpr int64_t kMaxCanvasPixels = 256LL * 1024 * 1024;
// Raises the decoding error (language text 6) with a line giving the size
// when the canvas is larger than that.
void CheckCanvasSize(const TFrameCanvas& canvas);

// An 8-bit bitmap of that size with the colour table; raises the decoding
// error when it cannot be allocated.
QImage NewIndexedBitmap(int Width, int Height, const QList<QRgb>& colorTable);

// Frame `Index` at its own size: the bitmap filled with BgIdx and the frame
// drawn over it.
void DrawOwnSizeFrame(QImage& bmp, TSlpFile& slp, int Index, uint8_t BgIdx);
// The whole canvas filled with `fill` and the frame drawn with its anchor
// on the canvas's anchor pixel.
void DrawCanvasFrame(QImage& canvas, const TFrameCanvas& place, TSlpFile& slp, const TExportFrame& frame,
                     uint8_t fill);

// The base of the exported files' names: the document's file name without
// folder and extension; for an unnamed document, `tick` in decimal.
QString ExportBaseName(const QString& documentFileName, uint32_t tick);
// Dir (ending in a separator), Index with at least three digits, "_",
// base, ".bmp".
QString ExportBmpFileName(const QString& Dir, int Index, const QString& base);

// Writes one bitmap file per frame, in the order given, each at the frame's
// own size. A frame with no pixels is written as one background pixel.
void ExportFramesOwnSize(TSlpFile& slp, const std::vector<TExportFrame>& frames, const QString& Dir,
                         const QString& base, uint8_t BgIdx);
// Writes one bitmap file per frame, all of the aligned export's canvas.
void ExportFramesAligned(TSlpFile& slp, const std::vector<TExportFrame>& frames, const QString& Dir,
                         const QString& base, int Added, uint8_t BgIdx);
