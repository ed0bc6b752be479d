// Encodes whatever 8-bit picture the bitmap reader makes of the input into
// an SLP frame and decodes it again: every pixel must come back, and the
// sprite must survive a save and a load. The encoder's arguments ride in
// the file header's two reserved words, which the reader ignores: byte 6
// bit 0 asks for a rim, bit 1 for fill commands; byte 7 is the player
// (signed); bytes 8 and 9 the transparency value (signed 16-bit, so -2, -1,
// 0..255 and beyond occur).

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "formats/bmp_file.h"
#include "formats/slp_encoder.h"
#include "formats/slp_file.h"
#include "formats/stream_io.h"

namespace {

constexpr long long kMaxFuzzPixels = 256LL * 256;
constexpr int kRimColor = 68;

// Whether the decoded rows show `grown` as encoded: transparent pixels as
// -1, outline pixels in the rim colour, shadow frames as 131 on -1.
bool DecodesBack(const TListColorArray& rows, const QImage& grown, bool shadow, int bg, bool rim)
{
    if (rows.Count() != grown.height())
        return false;
    const TListColorArray mask = rim ? BuildRimMask(grown, 0, 0) : TListColorArray();
    for (int y = 0; y < grown.height(); ++y)
        for (int x = 0; x < grown.width(); ++x) {
            const int v = grown.constScanLine(y)[x];
            int want = v;
            if (shadow)
                want = v == kShadowIndex ? kShadowIndex : -1;
            else if (rim && mask[y][x] == 1)
                want = kRimColor;
            else if (v == bg)
                want = -1;
            if (rows[y][x] != want)
                return false;
        }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 10)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool needRim = data[6] & 1;
    const bool highLevel = data[6] & 2;
    const int player = int8_t(data[7]);
    const int bgArg = int16_t(GetLE16(data + 8));
    QImage img;
    try {
        const TBmpInfo info = ReadBmpInfo(bytes);
        if (info.BitCount != 8 || (long long)info.Width * info.Height > kMaxFuzzPixels)
            return 0;
        img = DecodeBmp8(bytes);
    } catch (const TException&) {
        return 0;
    }
    const QImage original = img.copy();

    TSlpFile file;
    bool isShadow = false;
    try {
        file.FrameAdd(isShadow, img, needRim, player, bgArg, highLevel);
    } catch (const TException&) {
        // Only a picture too wide for a frame (with its outline border) may
        // be refused, and the refusal leaves the sprite and the picture as
        // they were.
        if (original.width() + 2 <= kMaxFrameWidth || file.Count() != 0 || img != original)
            std::abort();
        return 0;
    }
    int bg = bgArg == -1 ? TSlpFrameBuilder::DetectBackgroundIndex(original) : bgArg;
    if (bg < 0 || bg > 255)
        bg = -1;
    const bool rim = !isShadow && needRim && bg >= 0;
    if (isShadow != IsShadowBitmap(original) || file.GetItem(0)->HaveMask() != rim)
        std::abort();
    // The picture grows by at most one pixel on each side, and only for a rim.
    const int dw = img.width() - original.width();
    const int dh = img.height() - original.height();
    if (dw < 0 || dw > 2 || dh < 0 || dh > 2 || (!rim && (dw || dh)))
        std::abort();

    file.SetDrawMode(dmAll);
    file.SetRimColor(kRimColor);
    file.SetPlayerNumber(std::clamp(player, 0, 7));
    if (!DecodesBack(file.Draw(0), img, isShadow, bg, rim))
        std::abort();

    QBuffer saved;
    saved.open(QIODevice::ReadWrite);
    file.SaveToStream(saved);
    saved.seek(0);
    TSlpFile loaded;
    loaded.LoadFromStream(saved);
    loaded.SetDrawMode(dmAll);
    loaded.SetRimColor(kRimColor);
    loaded.SetPlayerNumber(std::clamp(player, 0, 7));
    if (loaded.Count() != 1 || !DecodesBack(loaded.Draw(0), img, isShadow, bg, rim))
        std::abort();
    return 0;
}
