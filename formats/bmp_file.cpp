// Reading and writing 8-bit Windows bitmap files. Every count and offset
// taken from a file is checked in 64-bit arithmetic before it is used.

#include "formats/bmp_file.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "formats/save_file.h"
#include "formats/stream_io.h"

namespace {

constexpr qint64 kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
// The smallest info header after the core one that still holds the depth
// (OS/2 2.x headers may stop after any field), and a bound far above the
// largest known header (124 bytes).
constexpr uint32_t kMinInfoHeaderSize = 16;
constexpr uint32_t kMaxInfoHeaderSize = 4096;
// Files larger than this are refused unread: no picture within the pixel
// limit needs more.
constexpr qint64 kMaxBmpFileSize = 1LL << 30;

[[noreturn]] void Damaged(const QString& why)
{
    RaiseError(QStringLiteral("Bitmap image is not valid (%1)").arg(why));
}

int32_t GetLE32s(const uint8_t* p) { return int32_t(GetLE32(p)); }

qint64 RowStride(qint64 width) { return (width + 3) & ~qint64(3); }

QString OpenErrorText(const QString& fileName, const QString& why)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, why);
}

// Reads a whole file, refusing anything larger than a bitmap can be.
QByteArray ReadWholeFile(const QString& fileName, qint64 limit)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        RaiseError(OpenErrorText(fileName, f.errorString()));
    const qint64 size = f.size();
    if (size > limit)
        Damaged(QStringLiteral("the file is larger than any supported bitmap"));
    QByteArray data = f.read(size);
    if (data.size() != size)
        RaiseError(SStreamReadError);
    return data;
}

// Decodes RLE8 data into the picture. The picture starts as index 0, which
// is what pixels passed over by a delta or an early end keep.
void DecodeRle8(const uint8_t* p, qint64 size, const TBmpInfo& info, QImage& img)
{
    const int w = info.Width;
    const int h = info.Height;
    auto rowAt = [&](int y) { return img.scanLine(info.TopDown ? y : h - 1 - y); };
    qint64 pos = 0;
    int x = 0; // never beyond w: pixels past the row's end are dropped
    int y = 0; // counted in file order: from the bottom unless top-down
    auto need = [&](qint64 n) {
        if (size - pos < n)
            Damaged(QStringLiteral("the compressed pixel data ends early"));
    };
    while (y < h) {
        need(2);
        const int count = p[pos];
        const int value = p[pos + 1];
        pos += 2;
        if (count > 0) {
            // A run that overshoots the row is cut at the row's end.
            const int n = std::min(count, w - x);
            if (n > 0)
                std::memset(rowAt(y) + x, value, size_t(n));
            x = std::min(x + count, w);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return;
        case 2: // delta
            need(2);
            x = std::min(x + p[pos], w);
            y += p[pos + 1];
            pos += 2;
            break;
        default: { // absolute run, padded to a 16-bit boundary
            const qint64 padded = (value + 1) & ~1;
            need(padded);
            const int n = std::min(value, w - x);
            if (n > 0)
                std::memcpy(rowAt(y) + x, p + pos, size_t(n));
            x = std::min(x + value, w);
            pos += padded;
            break;
        }
        }
    }
}

} // namespace

EBmpNot8Bit::EBmpNot8Bit(int bitCount)
    : TException(QStringLiteral("8 bit Bitmap are supported only")), FBitCount(bitCount)
{
}

TBmpInfo ReadBmpInfo(const QByteArray& data, qint64 fileSize)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(data.constData());
    const qint64 have = data.size();
    if (fileSize < have)
        fileSize = have;
    if (have < 2 || p[0] != 'B' || p[1] != 'M')
        Damaged(QStringLiteral("no bitmap signature"));
    if (have < kFileHeaderSize + 4)
        Damaged(QStringLiteral("the file ends inside its header"));

    TBmpInfo info;
    info.PixelOffset = GetLE32(p + 10);
    info.HeaderSize = GetLE32(p + 14);
    const uint32_t hs = info.HeaderSize;
    if (hs != kCoreHeaderSize && (hs < kMinInfoHeaderSize || hs > kMaxInfoHeaderSize))
        Damaged(QStringLiteral("unknown header size %1").arg(hs));
    if (have < kFileHeaderSize + qint64(hs))
        Damaged(QStringLiteral("the file ends inside its header"));
    const uint8_t* h = p + kFileHeaderSize;

    qint64 width = 0;
    qint64 height = 0;
    uint32_t colorsUsed = 0;
    int entrySize = 4;
    if (hs == kCoreHeaderSize) {
        width = GetLE16(h + 4);
        height = GetLE16(h + 6);
        info.Planes = GetLE16(h + 8);
        info.BitCount = GetLE16(h + 10);
        entrySize = 3;
    } else {
        // Fields an OS/2 2.x header leaves out count as zero.
        auto field32 = [&](uint32_t offset) { return offset + 4 <= hs ? GetLE32(h + offset) : 0u; };
        width = GetLE32s(h + 4);
        height = GetLE32s(h + 8);
        info.Planes = GetLE16(h + 12);
        info.BitCount = GetLE16(h + 14);
        info.Compression = field32(16);
        info.DotsPerMeterX = int32_t(field32(24));
        info.DotsPerMeterY = int32_t(field32(28));
        colorsUsed = field32(32);
    }
    if (height < 0) {
        info.TopDown = true;
        height = -height;
    }
    if (width < 1 || height < 1)
        Damaged(QStringLiteral("a size of %1 x %2 pixels").arg(width).arg(height));
    if (width > kMaxBmpSide || height > kMaxBmpSide || width * height > kMaxBmpPixels)
        Damaged(QStringLiteral("%1 x %2 pixels is larger than supported").arg(width).arg(height));
    info.Width = int(width);
    info.Height = int(height);

    switch (info.BitCount) {
    case 0: case 1: case 2: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        Damaged(QStringLiteral("%1 bits per pixel").arg(info.BitCount));
    }
    if (info.BitCount != 8)
        return info;

    // From here on the file is one we decode, so its layout must hold.
    if (info.Compression != kBmpRgb && info.Compression != kBmpRle8)
        Damaged(QStringLiteral("compression %1 is not supported for 8-bit pictures").arg(info.Compression));
    const qint64 paletteStart = kFileHeaderSize + hs;
    const qint64 pixelStart = info.PixelOffset;
    if (pixelStart < paletteStart || pixelStart > fileSize)
        Damaged(QStringLiteral("pixel data offset %1 outside the file").arg(pixelStart));
    // The palette holds the declared entries (all 256 when none are
    // declared), but never more than fit before the pixel data.
    qint64 entries = colorsUsed == 0 || colorsUsed > 256 ? 256 : colorsUsed;
    entries = std::min(entries, (pixelStart - paletteStart) / entrySize);
    info.PaletteEntries = int(entries);
    if (info.Compression == kBmpRgb) {
        const qint64 needed = RowStride(width) * (height - 1) + width;
        if (fileSize - pixelStart < needed)
            Damaged(QStringLiteral("the pixel data ends before the last row"));
    }
    return info;
}

TBmpInfo ReadBmpInfoFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        RaiseError(OpenErrorText(fileName, f.errorString()));
    static_assert(kBmpHeadersMaxSize == kFileHeaderSize + kMaxInfoHeaderSize);
    const QByteArray head = f.read(kBmpHeadersMaxSize);
    return ReadBmpInfo(head, f.size());
}

QImage DecodeBmp8(const QByteArray& data)
{
    const TBmpInfo info = ReadBmpInfo(data);
    if (info.BitCount != 8)
        throw EBmpNot8Bit(info.BitCount);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(data.constData());

    QList<QRgb> table(256, qRgb(0, 0, 0));
    const int entrySize = info.HeaderSize == kCoreHeaderSize ? 3 : 4;
    const uint8_t* pal = p + kFileHeaderSize + info.HeaderSize;
    for (int i = 0; i < info.PaletteEntries; ++i) {
        const uint8_t* e = pal + i * entrySize;
        table[i] = qRgb(e[2], e[1], e[0]);
    }

    QImage img(info.Width, info.Height, QImage::Format_Indexed8);
    if (img.isNull())
        Damaged(QStringLiteral("not enough memory for %1 x %2 pixels").arg(info.Width).arg(info.Height));
    img.setColorTable(table);
    if (info.DotsPerMeterX > 0)
        img.setDotsPerMeterX(info.DotsPerMeterX);
    if (info.DotsPerMeterY > 0)
        img.setDotsPerMeterY(info.DotsPerMeterY);

    const uint8_t* pixels = p + info.PixelOffset;
    const qint64 available = data.size() - qint64(info.PixelOffset);
    if (info.Compression == kBmpRle8) {
        img.fill(0u);
        DecodeRle8(pixels, available, info, img);
    } else {
        const qint64 stride = RowStride(info.Width);
        for (int y = 0; y < info.Height; ++y) {
            const int target = info.TopDown ? y : info.Height - 1 - y;
            std::memcpy(img.scanLine(target), pixels + stride * y, size_t(info.Width));
        }
    }
    return img;
}

QImage LoadBmp8(const QString& fileName)
{
    return DecodeBmp8(ReadWholeFile(fileName, kMaxBmpFileSize));
}

QByteArray EncodeBmp8(const QImage& img)
{
    if (img.isNull() || img.format() != QImage::Format_Indexed8)
        RaiseError(QStringLiteral("8 bit Bitmap are supported only"));
    const qint64 w = img.width();
    const qint64 h = img.height();
    const qint64 stride = RowStride(w);
    const qint64 pixelOffset = kFileHeaderSize + 40 + 256 * 4;
    const qint64 imageSize = stride * h;
    if (pixelOffset + imageSize > 0xFFFFFFFFLL)
        RaiseError(QStringLiteral("The bitmap is too large to save: %1 x %2 pixels").arg(w).arg(h));

    QByteArray out(pixelOffset + imageSize, '\0');
    uint8_t* p = reinterpret_cast<uint8_t*>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    PutLE32(p + 2, uint32_t(out.size()));
    PutLE32(p + 10, uint32_t(pixelOffset));
    uint8_t* hdr = p + kFileHeaderSize;
    PutLE32(hdr + 0, 40);
    PutLE32(hdr + 4, uint32_t(w));
    PutLE32(hdr + 8, uint32_t(h)); // positive height: bottom-up rows
    PutLE16(hdr + 12, 1);
    PutLE16(hdr + 14, 8);
    PutLE32(hdr + 16, kBmpRgb);
    PutLE32(hdr + 20, uint32_t(imageSize));
    PutLE32(hdr + 24, uint32_t(std::max(0, img.dotsPerMeterX())));
    PutLE32(hdr + 28, uint32_t(std::max(0, img.dotsPerMeterY())));
    PutLE32(hdr + 32, 256);
    PutLE32(hdr + 36, 0);

    const QList<QRgb> table = img.colorTable();
    uint8_t* pal = hdr + 40;
    for (int i = 0; i < 256 && i < table.size(); ++i) {
        pal[i * 4 + 0] = uint8_t(qBlue(table[i]));
        pal[i * 4 + 1] = uint8_t(qGreen(table[i]));
        pal[i * 4 + 2] = uint8_t(qRed(table[i]));
    }
    uint8_t* pixels = p + pixelOffset;
    for (qint64 y = 0; y < h; ++y)
        std::memcpy(pixels + stride * y, img.constScanLine(int(h - 1 - y)), size_t(w));
    return out;
}

void SaveBmp8(const QImage& img, const QString& fileName, TSaveMode mode)
{
    const QByteArray bytes = EncodeBmp8(img);
    SaveFileBytes(fileName, bytes, mode);
}
