#pragma once
// Windows bitmap files of 8 bits per pixel: the reader gives a
// QImage::Format_Indexed8 with the file's palette and exact pixel indices
// (uncompressed or RLE8, bottom-up or top-down); the writer stores such a
// picture uncompressed with a 256-entry palette. Files of other depths are
// recognised and refused, so callers can word that refusal themselves.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

#include "formats/errors.h"
#include "formats/save_file.h"

// The largest picture the reader accepts: a side of 32768 pixels and 256 Mi
// pixels in all. The pixel limit bounds what one file can make us allocate.
constexpr int kMaxBmpSide = 32768;
constexpr long long kMaxBmpPixels = 256LL * 1024 * 1024;

// The most a reader needs of a file's start to read its headers: the file
// header and the largest info header.
constexpr qint64 kBmpHeadersMaxSize = 14 + 4096;

// Compression values of the info header.
constexpr uint32_t kBmpRgb = 0;
constexpr uint32_t kBmpRle8 = 1;
constexpr uint32_t kBmpBitfields = 3;

// What the headers of a bitmap file say, after every size and offset was
// checked against the file.
struct TBmpInfo
{
    int Width = 0;
    int Height = 0; // rows, always positive; TopDown tells their order
    bool TopDown = false;
    int Planes = 0;
    int BitCount = 0;
    uint32_t Compression = kBmpRgb;
    uint32_t HeaderSize = 0;    // size of the info header
    uint32_t PixelOffset = 0;   // file offset of the pixel data
    int PaletteEntries = 0;     // entries stored in the file (8-bit files)
    int DotsPerMeterX = 0;
    int DotsPerMeterY = 0;
};

// Thrown by the 8-bit loaders for a sound bitmap of another depth. Its text
// is the encoder's own refusal; callers that word it themselves catch this
// type and read BitCount().
class EBmpNot8Bit : public TException
{
public:
    explicit EBmpNot8Bit(int bitCount);
    int BitCount() const { return FBitCount; }

private:
    int FBitCount;
};

// The reader's error for a file that is no sound bitmap, saying why.
QString BmpNotValidText(const QString& why);
// Why a file that ends too early is no sound bitmap.
QString BmpPixelsEndEarlyText();

// Reads and checks the headers of bitmap data (the whole file, or at least
// its headers when `fileSize` gives the full length). Throws TException on
// anything that is no sound bitmap header; a sound header of any depth is
// returned as it is.
TBmpInfo ReadBmpInfo(const QByteArray& data, qint64 fileSize = -1);
// The same for a file, reading only its headers.
TBmpInfo ReadBmpInfoFromFile(const QString& fileName);

// The free physical memory in bytes, for the readers' check of a declared
// picture size; an empty probe, or one that answers 0, refuses nothing.
using TFreeMemoryProbe = std::function<uint64_t()>;

// When `need` bytes are more than half of the free memory the probe gives,
// that free memory; otherwise 0, as also for an unreadable probe.
uint64_t FreeMemoryTooSmallFor(uint64_t need, const TFreeMemoryProbe& freeMemory);
// Bytes as whole megabytes, rounded up, for messages.
QString MegabytesText(uint64_t bytes);

// The bytes a picture of the header's size takes at bytesPerPixel bytes a
// pixel, rows padded to 4 bytes as the picture keeps them.
uint64_t BmpPictureBytes(const TBmpInfo& info, int bytesPerPixel);
// Raises language text 371 when that picture would take more than half of
// the free memory: a few bytes of compressed data may claim any size.
void CheckBmpFitsInMemory(const TBmpInfo& info, int bytesPerPixel, const TFreeMemoryProbe& freeMemory);

// Decodes an 8-bit bitmap file held in memory. Throws EBmpNot8Bit for a
// sound file of another depth and TException for a damaged one, or for a
// picture that does not fit in the free memory, before decoding it.
QImage DecodeBmp8(const QByteArray& data, const TFreeMemoryProbe& freeMemory = {});
// Loads an 8-bit bitmap file, as DecodeBmp8.
QImage LoadBmp8(const QString& fileName, const TFreeMemoryProbe& freeMemory = {});

// The bitmap file of an 8-bit picture: uncompressed, bottom-up, with 256
// palette entries (a shorter colour table is padded with black).
QByteArray EncodeBmp8(const QImage& img);
// Writes EncodeBmp8's bytes atomically: an existing file is replaced only
// when the whole new file was written.
void SaveBmp8(const QImage& img, const QString& fileName, TSaveMode mode = TSaveMode::Durable);
