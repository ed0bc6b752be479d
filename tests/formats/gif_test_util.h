/*
 * Decodes a whole GIF from memory into plain structs that a test can compare field by field.
 * ReadGif hands the bytes to giflib through a read callback, lets it load every image, then copies
 * sizes, colours, pixels and extension blocks out before closing the giflib handle. A file that
 * cannot be decoded is reported as a test failure and leaves Ok false, so callers assert Ok before
 * they look at the images.
 */
#pragma once
// Reads a GIF file back with giflib's own reader, for the tests of what the
// GIF writer and the GIF maker write.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QRgb>
#include <cstring>
#include <string>
#include <vector>

// The starting values cannot come from a file: a stored delay is never negative, and -2 differs
// from giflib's -1 for no transparent colour. A field that still holds its start value therefore
// means that the image had no graphic control block.
struct TReadGifImage
{
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<int> Pixels;   // row after row
    std::vector<QRgb> Colors;  // the colour table in force for the image
    bool LocalColors = false;
    int GraphicControls = 0;   // graphic control blocks before the image
    int Disposal = -1;
    bool UserInput = false;
    int Delay = -1;            // hundredths of a second
    int Transparent = -2;      // index, or -1 (NO_TRANSPARENT_COLOR) for none
};

struct TReadGif
{
    bool Ok = false;
    std::string Signature;     // "GIF89a"
    int ScreenWidth = 0, ScreenHeight = 0;
    int Background = -1;
    bool GlobalColors = false;
    std::vector<TReadGifImage> Images;
    int LoopingBlocks = 0;     // NETSCAPE2.0 blocks anywhere in the file
    int LoopingBlockImage = -1; // the image whose extensions hold it
    int LoopingBlockPosition = -1; // its place among that image's extensions
    int Loops = -1;
    bool EndsWithTrailer = false;
};

namespace gif_test_detail {
// The read position kept between giflib's calls. It only points at the bytes, so they must outlive
// the reading.
struct TReader
{
    const QByteArray* Data;
    qsizetype Pos = 0;
};
inline int ReadBytes(GifFileType* gif, GifByteType* out, int len)
{
    auto* r = static_cast<TReader*>(gif->UserData);
    // Near the end fewer bytes are left than asked for; the smaller count returned tells giflib
    // that the data has run out.
    const qsizetype n = std::min<qsizetype>(len, r->Data->size() - r->Pos);
    std::memcpy(out, r->Data->constData() + r->Pos, size_t(n));
    r->Pos += n;
    return int(n);
}
inline std::vector<QRgb> Colors(const ColorMapObject* map)
{
    std::vector<QRgb> out;
    if (map)
        for (int i = 0; i < map->ColorCount; ++i)
            out.push_back(qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
    return out;
}
} // namespace gif_test_detail

inline TReadGif ReadGif(const QByteArray& bytes)
{
    using namespace gif_test_detail;
    TReadGif out;
    out.Signature = bytes.left(6).toStdString();
    out.EndsWithTrailer = !bytes.isEmpty() && bytes.back() == ';';
    TReader reader{&bytes};
    int err = 0;
    // giflib keeps the address of `reader` as its UserData, so `reader` must stay alive until the
    // handle is closed.
    GifFileType* gif = DGifOpen(&reader, ReadBytes, &err);
    if (!gif) {
        ADD_FAILURE() << "DGifOpen: " << GifErrorString(err);
        return out;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "DGifSlurp: " << GifErrorString(gif->Error);
        // A handle that opened must be closed on this path as well, or its memory leaks.
        DGifCloseFile(gif, &err);
        return out;
    }
    out.ScreenWidth = gif->SWidth;
    out.ScreenHeight = gif->SHeight;
    out.Background = gif->SBackGroundColor;
    out.GlobalColors = gif->SColorMap != nullptr;
    for (int k = 0; k < gif->ImageCount; ++k) {
        const SavedImage& s = gif->SavedImages[k];
        TReadGifImage img;
        img.Left = s.ImageDesc.Left;
        img.Top = s.ImageDesc.Top;
        img.Width = s.ImageDesc.Width;
        img.Height = s.ImageDesc.Height;
        img.LocalColors = s.ImageDesc.ColorMap != nullptr;
        // An image's own colour table goes before the shared one. The colours are copied because
        // DGifCloseFile frees both tables.
        img.Colors = Colors(s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap);
        for (int i = 0; i < img.Width * img.Height; ++i)
            img.Pixels.push_back(s.RasterBits[i]);
        for (int e = 0; e < s.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = s.ExtensionBlocks[e];
            if (b.Function == GRAPHICS_EXT_FUNC_CODE) {
                ++img.GraphicControls;
                GraphicsControlBlock gcb{};
                DGifExtensionToGCB(size_t(b.ByteCount), b.Bytes, &gcb);
                img.Disposal = gcb.DisposalMode;
                img.UserInput = gcb.UserInputFlag;
                img.Delay = gcb.DelayTime;
                img.Transparent = gcb.TransparentColor;
            } else if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                       std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
                ++out.LoopingBlocks;
                out.LoopingBlockImage = k;
                out.LoopingBlockPosition = e;
                // giflib keeps the data after the application name as a separate continuation
                // block of three bytes: 1, then the count with its low byte first. A count of 256
                // is stored as 1, 0, 1 and read as 0 | 1 << 8. If the block has another shape,
                // Loops stays -1.
                if (e + 1 < s.ExtensionBlockCount && s.ExtensionBlocks[e + 1].Function == CONTINUE_EXT_FUNC_CODE &&
                    s.ExtensionBlocks[e + 1].ByteCount == 3 && s.ExtensionBlocks[e + 1].Bytes[0] == 1)
                    out.Loops = s.ExtensionBlocks[e + 1].Bytes[1] | s.ExtensionBlocks[e + 1].Bytes[2] << 8;
            }
        }
        out.Images.push_back(std::move(img));
    }
    DGifCloseFile(gif, &err);
    out.Ok = true;
    return out;
}
