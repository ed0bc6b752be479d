#pragma once
// Animated GIF files (GIF89a) of 8-bit pictures, written with giflib: the
// looping block once before the first image, and before every image a
// graphic control block with its delay, disposal and transparent index.
// Pixels are the pictures' palette indices exactly; the colours are their
// colour tables, stored once for the file when every picture has the same.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

// How a viewer clears an image before showing the next one.
constexpr int kGifDisposeNone = 1;       // leave it in place
constexpr int kGifDisposeBackground = 2; // restore the area to the background
// GIF stores sizes in 16 bits.
constexpr int kMaxGifSide = 65535;

// One image of the file.
struct TGifImage
{
    QImage Bitmap;                        // QImage::Format_Indexed8
    uint16_t Delay = 0;                   // hundredths of a second
    int Disposal = kGifDisposeBackground;
    int TransparentIndex = -1;            // 0..255, or -1 for none
};

// The bytes of the GIF file. `loops` is how often the animation repeats, 0
// for ever. Raises a TException for no images, a picture that is not 8-bit
// or larger than a GIF holds, or a failure of the encoder.
QByteArray EncodeGif(const std::vector<TGifImage>& images, uint16_t loops);

// Writes EncodeGif's bytes atomically: an existing file is replaced only
// when the whole new file was written.
void SaveGifToFile(const QString& fileName, const std::vector<TGifImage>& images, uint16_t loops);
