// Feeds arbitrary bitmaps to the frame cutter's line removal and cells and to
// the terrain split: whatever the picture and grid, nothing is read or
// written outside it.

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <cstdlib>

#include "formats/bmp_file.h"
#include "formats/frame_grid.h"
#include "formats/slp_file.h"
#include "formats/terrain.h"

namespace {

constexpr long long kMaxFuzzPixels = 1024LL * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the grid, the rest is the bitmap file.
    const int cols = 1 + data[0] % 40;
    const int rows = 1 + data[1] % 40;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    try {
        const TBmpInfo info = ReadBmpInfo(bytes);
        if (info.BitCount != 8 || (long long)info.Width * info.Height > kMaxFuzzPixels)
            return 0;
        QImage img = DecodeBmp8(bytes);
        const QSize before = img.size();
        GuessBackgroundIndex(img);
        EraseDividingLines(img, cols, rows);
        DrawDividingLines(img, 7, cols, rows);
        if (img.size() != before)
            std::abort();
        const int cw = img.width() / cols;
        const int ch = img.height() / rows;
        if (cw > 0 && ch > 0) {
            const QImage cell = GridCell(img, rows - 1, cols - 1, cw, ch);
            if (cell.size() != QSize(cw, ch))
                std::abort();
        }
        if (TerrainGridOfPicture(img.width(), img.height()) != 0) {
            const auto slp = SplitTerrain(img);
            if (slp->Count() == 0)
                std::abort();
        }
    } catch (const TException&) {
    }
    return 0;
}
