#pragma once
// How large a sprite the suite turns into bitmaps: each frame at most
// 4096 x 4096 pixels (and no wider than a decoded row), and all the frames'
// bitmaps together in half of the free physical memory. Every window that
// decodes sprites asks here before it decodes, so a file that would be
// refused costs nothing.

#include <QIODevice>
#include <QString>
#include <cstdint>
#include <vector>

#include "formats/slp_file.h"

// The largest frame, in pixels, a window turns into a bitmap.
constexpr long long kMaxFramePixels = 4096LL * 4096LL;

// A frame of this size can be shown. A width below 1 draws no pixels and
// is shown as an empty frame.
bool FrameShowable(int Width, int Height);

// Raises the decoding error (language text 1) with a line naming the frame
// when it is too large to show; `name` is the file or entry, if any.
void CheckFrameShowable(int Index, const TfFrameInfo& info, const QString& name = QString());

// The bytes the bitmaps of these frames take at bytesPerPixel bytes a
// pixel; frames with no pixels count nothing.
uint64_t SpriteBitmapBytes(const std::vector<TfFrameInfo>& infos, int bytesPerPixel = 4);

// Raises the decoding error (language text 1) with a line saying which
// frame is too large, or how much memory the bitmaps need beside what is
// free. `name`, when given, is the file or entry the frames belong to and
// leads the line. `copies` counts how many bitmaps each frame gets.
void CheckFramesShowable(const std::vector<TfFrameInfo>& infos, const QString& name = QString(),
                         int bytesPerPixel = 4, int copies = 1);

// The same check on the frame records of the SLP data in a stream or file,
// read without its frames. A header of neither flavour or a short frame
// table raises the format error; a sequential device is not checked.
void CheckSpriteShowable(QIODevice& s, const QString& name = QString(), int bytesPerPixel = 4, int copies = 1);
void CheckSpriteFileShowable(const QString& fileName, int bytesPerPixel = 4, int copies = 1);
