// Feeds arbitrary bytes to the 8-bit bitmap reader. Whatever it accepts must
// survive a write and a second read unchanged.

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/bmp_file.h"

namespace {

// Pictures above this are valid but only cost time here.
constexpr long long kMaxFuzzPixels = 4LL * 1024 * 1024;

bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.colorTable() != b.colorTable())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width())) != 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const TBmpInfo info = ReadBmpInfo(bytes);
        if (info.BitCount == 8 && (long long)info.Width * info.Height > kMaxFuzzPixels)
            return 0;
        const QImage img = DecodeBmp8(bytes);
        if (img.format() != QImage::Format_Indexed8 || img.width() != info.Width || img.height() != info.Height)
            std::abort();
        if (!SamePixels(img, DecodeBmp8(EncodeBmp8(img))))
            std::abort();
    } catch (const TException&) {
        // A refused file is the expected outcome for most inputs.
    }
    return 0;
}
