#pragma once
// Trimming the blank space around one frame of a sprite. The trimmed frame
// is encoded again from the frame's own decoded pixels, and is kept only when
// it decodes to exactly those pixels: a trim never changes or drops a drawn
// pixel.

#include "formats/slp_file.h"

// The rows and columns that hold drawn values; all 0 for a frame without any.
struct TTrimBounds
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

TTrimBounds FindDrawnBounds(const TListColorArray& values, int Width, int Height);

// How a trim went: whether the frame was replaced, and how far its picture
// moved within the frame (add to the anchor to keep the picture in place).
struct TTrimResult
{
    bool Trimmed = false;
    // Left as it was because its trimmed copy would not decode to the same
    // pixels (not for frames with nothing to trim).
    bool Unfaithful = false;
    int ShiftX = 0;
    int ShiftY = 0;
};

// Trims frame Index of `slp`, decoding it with the file's drawing settings
// (the caller sets draw mode dmOnlyPrimary, player 0 and background -1).
// Frames whose drawn pixels touch every edge, lie in one row or one column,
// or are missing are left as they are, and so is a frame that could not be
// encoded again without changing a pixel, shadow pixels included (a frame
// that mixes shadow with colours). The frame keeps its stored anchor.
TTrimResult TrimFrame(TSlpFile& slp, int Index, bool NeedRim, int Player);
