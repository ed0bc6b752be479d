#pragma once
// The SLP frame encoder: turns an 8-bit palette-indexed picture into a frame
// of run-length commands that the row decoder reads back, plus the rim mask
// and shadow test it relies on.

#include <QImage>
#include <memory>

#include "formats/slp_file.h"

// The widest and tallest picture that can become a frame (after any outline
// border), and the most pixels one frame may hold. Decoded rows hold at most
// 8192 values; the pixel limit keeps the working memory of one encoding
// within a few hundred megabytes.
constexpr int kMaxEncodeHeight = 32767;
constexpr long long kMaxEncodePixels = 64LL * 1024 * 1024;

// Builds TSlpFrame objects; the one class allowed to fill a frame's fields
// apart from the model's own loader.
class TSlpFrameBuilder
{
public:
    // Encodes `bmp` (QImage::Format_Indexed8, row 0 on top) into a new frame.
    // When an outline is made the picture first gets a one-pixel border of
    // background wherever a figure pixel touches its edge, and `bmp` holds
    // the grown picture afterwards. `Player` -1..7 names the player whose
    // colours are stored as player shades (other values are clamped);
    // `bgColorIndex` 0..255 is the transparent index, -1 detects it, anything
    // else makes no pixel transparent; `HighLevel` enables fill commands and
    // marks `properties`. `IsShadow` is set only on success. Throws
    // TException on an unusable picture, leaving `bmp` unchanged.
    static std::unique_ptr<TSlpFrame> EncodeFrame(QImage& bmp, bool NeedRim, int Player, int bgColorIndex,
                                                  bool HighLevel, bool& IsShadow);

    // The most frequent index of the top and bottom rows; of equal counts the
    // one seen first (top row left to right, then bottom row).
    static int DetectBackgroundIndex(const QImage& bmp);
};

// The outline mask of the picture's background as seen from `seedX`,
// `seedY`: one row per picture row, as wide as the picture. 0 marks a pixel
// never reached (another index, or seed-coloured but cut off from the seed);
// -1 a reached seed-coloured pixel; 1 a reached pixel with a neighbour
// (above, left, right, below, inside the picture) of another index. A seed
// outside the picture gives an empty mask.
TListColorArray BuildRimMask(const QImage& bmp, int seedX, int seedY);

// True for an 8-bit picture that uses at most two indices, one of them the
// shadow index 131.
bool IsShadowBitmap(const QImage& bmp);
