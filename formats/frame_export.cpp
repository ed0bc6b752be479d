/*
 * Turns sprite frames into 8-bit palette pictures and writes them as bitmap files, one per frame.
 * For aligned output the anchors first fix a shared canvas in 64-bit arithmetic, CheckCanvasSize
 * then accepts or refuses it, and only after that are sizes and corners narrowed to int for
 * allocation and drawing. The own-size path skips the canvas and allocates a new bitmap for each
 * frame. Failures leave as exceptions, and files written before one are not removed here.
 */
#include "formats/frame_export.h"

#include <QFileInfo>
#include <algorithm>

#include "formats/bmp_file.h"
#include "formats/draw_helpers.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/slp_file.h"
#include "formats/text_utils.h"

namespace {

QString DecodeErrorText() { return GetLangText(6, QString::fromUtf8("解码 SLP 图像出错!")); }

} // namespace

// Takes two passes, because Left and Top are right only once Mx and My are final. For example,
// widths 10 and 6 with anchor columns 4 and 9 give Mx 9 and left edges 5 and 0, so the frames need
// max(15, 6) = 15 columns, and a pad of 1 makes 16.
TFrameCanvas CommonCanvas(const TSlpFile& slp, const std::vector<TExportFrame>& frames, int64_t added, int64_t pad)
{
    TFrameCanvas c;
    for (const TExportFrame& f : frames) {
        c.Mx = std::max<int64_t>(c.Mx, f.Anchor.x());
        c.My = std::max<int64_t>(c.My, f.Anchor.y());
    }
    c.Mx += added;
    c.My += added;
    int64_t w = 0, h = 0;
    for (const TExportFrame& f : frames) {
        const TfFrameInfo& info = slp.Items(f.Index)->FrameInfo();
        // A frame of no width or height still places its corner.
        w = std::max<int64_t>(w, std::max(info.Width, 0) + c.Left(f.Anchor));
        h = std::max<int64_t>(h, std::max(info.Height, 0) + c.Top(f.Anchor));
    }
    c.Width = w + pad;
    c.Height = h + pad;
    return c;
}

TFrameCanvas AlignedExportCanvas(const TSlpFile& slp, const std::vector<TExportFrame>& frames, int Added)
{
    // The dialog never hands back a negative value; a stray one adds nothing.
    const int added = std::max(Added, 0);
    // With Added 5 there are 5 spare pixels on all four sides; with 0 there is just one extra
    // column and row at the right and bottom.
    return CommonCanvas(slp, frames, added, added > 0 ? added : 1);
}

TFrameCanvas GifCanvas(const TSlpFile& slp, const std::vector<TExportFrame>& frames)
{
    return CommonCanvas(slp, frames, 0, 1);
}

// Must run before the sides are cast to int. The side tests come first, so the product is at most
// 2^30 when it is computed. The pixel limit still matters: 32768 x 8192 just passes, 32768 x 32768
// does not.
void CheckCanvasSize(const TFrameCanvas& canvas)
{
    // Both sides are at least 1: the pad is, and every term is at least 0.
    if (canvas.Width > kMaxCanvasSide || canvas.Height > kMaxCanvasSide ||
        canvas.Width * canvas.Height > kMaxCanvasPixels)
        RaiseError(DecodeErrorText() +
                   QStringLiteral("\r\n\r\n") +
                   GetLangText(334, QString::fromUtf8("(按描点对齐后,各帧需要 %1 x %2 像素的画布,超过了位图最大的 %3 x %3 像素.)"))
                       .arg(canvas.Width)
                       .arg(canvas.Height)
                       .arg(kMaxCanvasSide));
}

// The pixels are left uninitialised, so a caller has to fill the bitmap before drawing or saving
// it.
QImage NewIndexedBitmap(int Width, int Height, const QList<QRgb>& colorTable)
{
    QImage bmp(Width, Height, QImage::Format_Indexed8);
    if (bmp.isNull())
        RaiseError(DecodeErrorText() +
                   QStringLiteral("\r\n\r\n(") + PictureMemoryText(Width, Height) + QStringLiteral(".)"));
    bmp.setColorTable(colorTable);
    return bmp;
}

void DrawOwnSizeFrame(QImage& bmp, TSlpFile& slp, int Index, uint8_t BgIdx)
{
    bmp.fill(uint(BgIdx));
    DrawSlpFrameToBitmap(bmp, slp, Index, 0, 0);
}

void DrawCanvasFrame(QImage& canvas, const TFrameCanvas& place, TSlpFile& slp, const TExportFrame& frame,
                     uint8_t fill)
{
    // The export reuses one canvas for all frames, so this fill also erases the previous frame.
    canvas.fill(uint(fill));
    // The canvas was checked, so the corner fits an int.
    DrawSlpFrameToBitmap(canvas, slp, frame.Index, int(place.Left(frame.Anchor)), int(place.Top(frame.Anchor)));
}

QString ExportBaseName(const QString& documentFileName, uint32_t tick)
{
    const QString name = TrimBlanks(documentFileName);
    if (name.isEmpty())
        return QString::number(tick);
    // Only the last extension goes: "unit.v2.slp" gives "unit.v2".
    return QFileInfo(name).completeBaseName();
}

QString ExportBmpFileName(const QString& Dir, int Index, const QString& base)
{
    // Index 7 becomes "007" and 1234 stays whole. Dir and base are joined outside the format
    // string, so a percent sign in them is harmless.
    return Dir + QString::asprintf("%.3d", Index) + QLatin1Char('_') + base + QStringLiteral(".bmp");
}

void ExportFramesOwnSize(TSlpFile& slp, const std::vector<TExportFrame>& frames, const QString& Dir,
                         const QString& base, uint8_t BgIdx)
{
    const QList<QRgb> colors = slp.CreatePaletteHandle();
    for (const TExportFrame& f : frames) {
        const TfFrameInfo& info = slp.Items(f.Index)->FrameInfo();
        // A bitmap file has at least one pixel.
        QImage bmp = NewIndexedBitmap(std::max(info.Width, 1), std::max(info.Height, 1), colors);
        DrawOwnSizeFrame(bmp, slp, f.Index, BgIdx);
        SaveBmp8(bmp, ExportBmpFileName(Dir, f.Index, base), TSaveMode::Batch);
    }
}

void ExportFramesAligned(TSlpFile& slp, const std::vector<TExportFrame>& frames, const QString& Dir,
                         const QString& base, int Added, uint8_t BgIdx)
{
    const TFrameCanvas place = AlignedExportCanvas(slp, frames, Added);
    // Checked before the first file is written, so a canvas that is refused leaves no partial
    // export.
    CheckCanvasSize(place);
    QImage canvas = NewIndexedBitmap(int(place.Width), int(place.Height), slp.CreatePaletteHandle());
    for (const TExportFrame& f : frames) {
        DrawCanvasFrame(canvas, place, slp, f, BgIdx);
        SaveBmp8(canvas, ExportBmpFileName(Dir, f.Index, base), TSaveMode::Batch);
    }
}
