// Feeds arbitrary bytes, as a file, to the bitmap converter's reading. What
// it reads straight onto the palette must be what Qt's reading of the same
// file gives through the plain nearest-colour search, and what one refuses
// the other refuses too.

#include <QImage>
#include <QTemporaryFile>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/bmp_convert.h"
#include "formats/bmp_file.h"

namespace {

// The plain search costs 256 distances a pixel: larger pictures only cost
// time here.
constexpr long long kMaxFuzzPixels = 64LL * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open())
        std::abort();
    file.resize(0);
    file.seek(0);
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.flush();
    const QString name = file.fileName();
    try {
        const TBmpInfo info = ReadBmpInfoFromFile(name);
        if ((long long)info.Width * info.Height > kMaxFuzzPixels)
            return 0;
    } catch (const TException&) {
        return 0;
    }
    QImage ours, theirs;
    bool oursRefused = false, theirsRefused = false;
    try {
        TNearestColorSearch search(DefaultPalette);
        ours = LoadBmpOnPalette(name, search);
    } catch (const TException&) {
        oursRefused = true;
    }
    try {
        theirs = ConvertToPalettePlain(LoadBmpAnyDepth(name), DefaultPalette);
    } catch (const TException&) {
        theirsRefused = true;
    }
    if (oursRefused != theirsRefused)
        std::abort();
    if (oursRefused)
        return 0;
    if (ours.size() != theirs.size() || ours.format() != QImage::Format_Indexed8)
        std::abort();
    for (int y = 0; y < ours.height(); ++y)
        if (std::memcmp(ours.constScanLine(y), theirs.constScanLine(y), size_t(ours.width())) != 0)
            std::abort();
    return 0;
}
