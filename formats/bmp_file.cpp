// Reading and writing 8-bit Windows bitmap files. Every count and offset
// taken from a file is checked in 64-bit arithmetic before it is used.

#include "formats/bmp_file.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "formats/language.h"
#include "formats/read_file.h"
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
[[noreturn]] void Damaged(const QString& why) { RaiseError(BmpNotValidText(why)); }

int32_t GetLE32s(const uint8_t* p) { return int32_t(GetLE32(p)); }

qint64 RowStride(qint64 width) { return (width + 3) & ~qint64(3); }

// The bytes an 8-bit picture's pixel data can take, counted from its
// offset: all rows of an uncompressed one; for RLE8 two bytes a pixel (a
// run of one, or an absolute run of three padded to six bytes), and per row
// an end of line and one absolute run that overshoots the row's end, then
// the end of the bitmap. Bytes a file holds past that are no part of its
// picture and are not read.
qint64 PixelBytesNeeded(const TBmpInfo& info)
{
    const qint64 w = info.Width;
    const qint64 h = info.Height;
    if (info.Compression == kBmpRle8)
        return 2 * w * h + (2 + 258) * h + 2;
    return RowStride(w) * h;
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
            Damaged(BmpPixelsEndEarlyText());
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

QString BmpNotValidText(const QString& why)
{
    return GetLangText(306, QString::fromUtf8("位图无效 (%1)")).arg(why);
}

QString BmpPixelsEndEarlyText() { return GetLangText(308, QString::fromUtf8("像素数据提前结束")); }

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
        Damaged(GetLangText(309, QString::fromUtf8("没有位图标志")));
    if (have < kFileHeaderSize + 4)
        Damaged(GetLangText(310, QString::fromUtf8("文件在文件头中途结束")));

    TBmpInfo info;
    info.PixelOffset = GetLE32(p + 10);
    info.HeaderSize = GetLE32(p + 14);
    const uint32_t hs = info.HeaderSize;
    if (hs != kCoreHeaderSize && (hs < kMinInfoHeaderSize || hs > kMaxInfoHeaderSize))
        Damaged(GetLangText(311, QString::fromUtf8("未知的文件头大小 %1")).arg(hs));
    if (have < kFileHeaderSize + qint64(hs))
        Damaged(GetLangText(310, QString::fromUtf8("文件在文件头中途结束")));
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
    if (width < 1 || height < 1 || width > kMaxBmpSide || height > kMaxBmpSide ||
        width * height > kMaxBmpPixels)
        Damaged(GetLangText(312, QString::fromUtf8("不支持 %1 x %2 像素的大小")).arg(width).arg(height));
    info.Width = int(width);
    info.Height = int(height);

    switch (info.BitCount) {
    case 0: case 1: case 2: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        Damaged(GetLangText(313, QString::fromUtf8("不支持每像素 %1 位")).arg(info.BitCount));
    }
    if (info.BitCount != 8)
        return info;

    // From here on the file is one we decode, so its layout must hold.
    if (info.Compression != kBmpRgb && info.Compression != kBmpRle8)
        Damaged(GetLangText(314, QString::fromUtf8("8 位图像不支持压缩方式 %1")).arg(info.Compression));
    const qint64 paletteStart = kFileHeaderSize + hs;
    const qint64 pixelStart = info.PixelOffset;
    if (pixelStart < paletteStart || pixelStart > fileSize)
        Damaged(GetLangText(315, QString::fromUtf8("像素数据的偏移 %1 在文件之外")).arg(pixelStart));
    // The palette holds the declared entries (all 256 when none are
    // declared), but never more than fit before the pixel data.
    qint64 entries = colorsUsed == 0 || colorsUsed > 256 ? 256 : colorsUsed;
    entries = std::min(entries, (pixelStart - paletteStart) / entrySize);
    info.PaletteEntries = int(entries);
    if (info.Compression == kBmpRgb) {
        const qint64 needed = RowStride(width) * (height - 1) + width;
        if (fileSize - pixelStart < needed)
            Damaged(BmpPixelsEndEarlyText());
    }
    return info;
}

TBmpInfo ReadBmpInfoFromFile(const QString& fileName)
{
    QFile f(fileName);
    OpenFileToRead(f);
    static_assert(kBmpHeadersMaxSize == kFileHeaderSize + kMaxInfoHeaderSize);
    const QByteArray head = f.read(kBmpHeadersMaxSize);
    return ReadBmpInfo(head, f.size());
}

uint64_t BmpPictureBytes(const TBmpInfo& info, int bytesPerPixel)
{
    const uint64_t row = (uint64_t(std::max(info.Width, 0)) * uint64_t(std::max(bytesPerPixel, 1)) + 3) & ~uint64_t(3);
    return row * uint64_t(std::max(info.Height, 0));
}

uint64_t FreeMemoryTooSmallFor(uint64_t need, const TFreeMemoryProbe& freeMemory)
{
    const uint64_t avail = freeMemory ? freeMemory() : 0;
    // An unreadable probe (0) says nothing about memory.
    return avail != 0 && need > avail / 2 ? avail : 0;
}

QString MegabytesText(uint64_t bytes) { return QString::number(bytes / 1048576 + (bytes % 1048576 != 0)); }

void CheckBmpFitsInMemory(const TBmpInfo& info, int bytesPerPixel, const TFreeMemoryProbe& freeMemory)
{
    const uint64_t need = BmpPictureBytes(info, bytesPerPixel);
    if (const uint64_t avail = FreeMemoryTooSmallFor(need, freeMemory))
        RaiseError(GetLangText(358, QString::fromUtf8("位图声称有 %1 x %2 像素, 解码需要 %3 MB 内存, "
                                                      "超过可用内存 (%4 MB) 的一半."))
                       .arg(info.Width)
                       .arg(info.Height)
                       .arg(MegabytesText(need), MegabytesText(avail)));
}

QImage DecodeBmp8(const QByteArray& data, const TFreeMemoryProbe& freeMemory)
{
    const TBmpInfo info = ReadBmpInfo(data);
    if (info.BitCount != 8)
        throw EBmpNot8Bit(info.BitCount);
    CheckBmpFitsInMemory(info, 1, freeMemory);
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
        Damaged(PictureMemoryText(info.Width, info.Height));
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

QImage LoadBmp8(const QString& fileName, const TFreeMemoryProbe& freeMemory)
{
    QFile f(fileName);
    OpenFileToRead(f);
    // The headers first, then only the bytes that the picture they describe
    // can use: a small picture at the start of a huge file costs its own size.
    QByteArray data = f.read(kFileHeaderSize + kMaxInfoHeaderSize);
    if (f.error() != QFileDevice::NoError)
        RaiseError(SStreamReadError);
    const qint64 size = f.size();
    const TBmpInfo info = ReadBmpInfo(data, size);
    if (info.BitCount != 8)
        throw EBmpNot8Bit(info.BitCount);
    const qint64 wanted = std::min(size, qint64(info.PixelOffset) + PixelBytesNeeded(info));
    if (wanted > data.size()) {
        if (!f.seek(data.size()))
            RaiseError(SStreamReadError);
        data += ReadBytes(f, wanted - data.size());
    } else {
        data.truncate(wanted);
    }
    return DecodeBmp8(data, freeMemory);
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
        RaiseError(PictureTooLargeToSaveText(w, h));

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
