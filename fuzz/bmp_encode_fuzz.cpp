// Encodes whatever 8-bit picture the bitmap reader makes of the input into
// an SLP frame. The encoder's arguments ride in the file header's two
// reserved words, which the reader ignores: byte 6 bit 0 asks for a rim,
// bit 1 for fill commands; byte 7 is the player (signed); bytes 8 and 9 the
// transparency value (signed 16-bit, so -2, -1, 0..255 and beyond occur).

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <cstdlib>

#include "formats/bmp_file.h"
#include "formats/slp_encoder.h"
#include "formats/stream_io.h"

namespace {

constexpr long long kMaxFuzzPixels = 256LL * 256;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 10)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool needRim = data[6] & 1;
    const bool highLevel = data[6] & 2;
    const int player = int8_t(data[7]);
    const int bg = int16_t(GetLE16(data + 8));
    QImage img;
    try {
        const TBmpInfo info = ReadBmpInfo(bytes);
        if (info.BitCount != 8 || (long long)info.Width * info.Height > kMaxFuzzPixels)
            return 0;
        img = DecodeBmp8(bytes);
    } catch (const TException&) {
        return 0;
    }
    const int w = img.width();
    const int h = img.height();
    bool isShadow = false;
    const std::unique_ptr<TSlpFrame> frame =
        TSlpFrameBuilder::EncodeFrame(img, needRim, player, bg, highLevel, isShadow);
    const TfFrameInfo& fi = frame->FrameInfo();
    // The picture grows by at most one pixel on each side, and the frame has
    // the grown size, one edge and one offset per row.
    if (fi.Width != img.width() || fi.Height != img.height() || fi.Width < w || fi.Width > w + 2 ||
        fi.Height < h || fi.Height > h + 2 || frame->RowEdges().size() != size_t(fi.Height))
        std::abort();
    const TCharArray& block = frame->Datas();
    if (block.size() < size_t(fi.Height) * 4)
        std::abort();
    for (int r = 0; r < fi.Height; ++r) {
        const uint32_t off = GetLE32(block.data() + size_t(r) * 4);
        if (off < uint32_t(fi.Height) * 4 || off >= block.size())
            std::abort();
    }
    if (block.back() != 0x0F)
        std::abort();
    return 0;
}
