/*
 * Turns a sprite of n² equal frames into one 8-bit isometric picture and cuts such a picture back
 * into frames. Both directions place tile k with the same corner formula, so a split finds each
 * diamond where a merge of 97 x 49 frames put it. Merging validates the grid and the memory need
 * before it allocates the picture; splitting derives n from the picture's size alone and copies
 * only the pixels under the diamond mask.
 */
#include "formats/terrain.h"

#include <QtMath>
#include <algorithm>
#include <cstring>

#include "formats/bmp_file.h"
#include "formats/draw_helpers.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/slp_encoder.h"
#include "formats/slp_file.h"

namespace {

[[noreturn]] void NoTerrain() { RaiseError(GetLangText(233, QString::fromUtf8("非标准的地形 SLP 文件"))); }

TTerrainMask BuildMask()
{
    TTerrainMask m{};
    // Row 0 sets only x = 48, row 24 all 97 columns.
    for (int y = 0; y < kTerrainTileHeight; ++y)
        for (int x = 0; x < kTerrainTileWidth; ++x)
            m[size_t(y)][size_t(x)] = std::abs(x - 48) <= 2 * std::min(y, 48 - y) ? 1 : 0;
    return m;
}

} // namespace

const TTerrainMask& TerrainTileMask()
{
    static const TTerrainMask mask = BuildMask();
    return mask;
}

// A step along a row moves right and up, a step to the next row right and down. For n = 2 the
// corners are (0, 24), (49, 0), (49, 48) and (98, 24), so the picture spans 195 x 97. At this
// spacing neighbouring diamonds meet without sharing a pixel.
QPoint TerrainTileCorner(int k, int n)
{
    const int r = k / n;
    const int c = k % n;
    return QPoint(49 * (r + c), 24 * (n - 1 + r - c));
}

int TerrainGridSize(const TSlpFile& slp)
{
    // Rejecting small counts first also guarantees that frame 0 exists below.
    const int count = slp.Count();
    if (count <= 3)
        NoTerrain();
    // The rounded root is squared again to prove the count: 10 frames give 3, and 9 is not 10.
    const int n = int(std::lround(std::sqrt(double(count))));
    if (n * n != count || n < kTerrainMinGrid || n > kTerrainMaxGrid)
        NoTerrain();
    const TfFrameInfo& first = slp.Items(0)->FrameInfo();
    for (int k = 1; k < count; ++k) {
        const TfFrameInfo& info = slp.Items(k)->FrameInfo();
        if (info.Width != first.Width || info.Height != first.Height)
            NoTerrain();
    }
    // Smaller frames would not cover the grid the tiles form, and their
    // pixels would land beside the picture.
    if (first.Width < kTerrainTileWidth || first.Height < kTerrainTileHeight)
        NoTerrain();
    return n;
}

QImage MergeTerrain(TSlpFile& slp, const TFreeMemoryProbe& freeMemory)
{
    const int n = TerrainGridSize(slp);
    const TfFrameInfo& first = slp.Items(0)->FrameInfo();
    // Computed in 64 bits, so the limits are tested before the sizes are narrowed to int for
    // QImage.
    const int64_t w = int64_t(first.Width) * n + n - 1;
    const int64_t h = int64_t(first.Height) * n - n + 1;
    if (w > kMaxBmpSide || h > kMaxBmpSide || w * h > kMaxBmpPixels)
        NoTerrain();
    // The picture, the bytes of its file and one decoded tile (two bytes a
    // value) are held at once. The sizes were checked, so nothing overflows.
    const uint64_t picture = ((uint64_t(w) + 3) & ~uint64_t(3)) * uint64_t(h);
    // The picture counts twice, for its pixels and its file's bytes, with rows padded to four
    // bytes: 195 pixels take 196.
    const uint64_t need = 2 * picture + 2 * uint64_t(first.Width) * uint64_t(first.Height);
    if (const uint64_t avail = FreeMemoryTooSmallFor(need, freeMemory))
        RaiseError(GetLangText(357, QString::fromUtf8("合并后的位图有 %1 x %2 像素, 需要 %3 MB 内存, "
                                                      "超过可用内存 (%4 MB) 的一半."))
                       .arg(w)
                       .arg(h)
                       .arg(MegabytesText(need), MegabytesText(avail)));
    QImage bmp(int(w), int(h), QImage::Format_Indexed8);
    if (bmp.isNull())
        RaiseError(PictureMemoryText(w, h));
    bmp.setColorTable(slp.CreatePaletteHandle());
    bmp.fill(kTerrainFillIndex);
    // Later tiles over earlier ones, each through the drawing every export
    // uses.
    for (int k = 0; k < n * n; ++k) {
        const QPoint corner = TerrainTileCorner(k, n);
        DrawSlpFrameToBitmap(bmp, slp, k, corner.x(), corner.y());
    }
    return bmp;
}

int TerrainGridOfPicture(int width, int height)
{
    // Widths differ for every n, so the first match settles it and the height only confirms: 979 x
    // 481 gives 10.
    for (int n = kTerrainMinGrid; n <= kTerrainMaxGrid; ++n)
        if (98 * n - 1 == width)
            return 48 * n + 1 == height ? n : 0;
    return 0;
}

std::unique_ptr<TSlpFile> SplitTerrain(const QImage& bmp)
{
    if (bmp.format() != QImage::Format_Indexed8)
        RaiseError(GetLangText(245, QString::fromUtf8("非标准 256 色位图")));
    const int n = TerrainGridOfPicture(bmp.width(), bmp.height());
    if (n == 0)
        RaiseError(GetLangText(246, QString::fromUtf8("位图高宽不符合标准,操作失败.")));
    const TTerrainMask& mask = TerrainTileMask();
    auto slp = std::make_unique<TSlpFile>();
    for (int k = 0; k < n * n; ++k) {
        const QPoint corner = TerrainTileCorner(k, n);
        QImage tile(kTerrainTileWidth, kTerrainTileHeight, QImage::Format_Indexed8);
        if (tile.isNull())
            RaiseError(OutOfMemoryText());
        tile.setColorTable(bmp.colorTable());
        // The loop below writes only masked pixels, so the corners keep this value.
        tile.fill(kTerrainTransparentIndex);
        // The size check above keeps every diamond inside the picture.
        for (int row = 0; row < kTerrainTileHeight; ++row) {
            const uchar* src = bmp.constScanLine(corner.y() + row) + corner.x();
            uchar* dst = tile.scanLine(row);
            for (int col = 0; col < kTerrainTileWidth; ++col)
                if (mask[size_t(row)][size_t(col)])
                    dst[col] = src[col];
        }
        // FrameAdd takes the flag and the bitmap by non-const reference, hence a fresh pair for
        // each tile.
        bool IsShadow = false;
        slp->FrameAdd(IsShadow, tile, false, -1, kTerrainTransparentIndex, false);
    }
    for (int k = 0; k < slp->Count(); ++k)
        slp->Items(k)->ReSetHotspot(0, 0);
    return slp;
}
