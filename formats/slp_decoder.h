#pragma once
// The row decoder: turns a frame's sound rows into their values, for rows
// of their own with vector steps in two lanes, and for rows that share
// command data through a tree of their writing commands, so that each
// costs its pixels and not the commands it shares. Internal to the sprite
// model.

#include <cstdint>

#include "formats/slp_file.h"

namespace slp_rows {

// The drawing's settings as the decoder takes them.
struct TDrawSettings
{
    int Player;
    int RimColor;
    int16_t Bg;
    TDrawMode Mode;
};

// Decodes the `height` rows of a frame of `width` values a row into `out`,
// which holds TListColorArray::kSpare values past its last row that may be
// written over. The rows must have passed the row check; `shared` is what
// it found (the check also tells whether they hold outline pixels).
void DecodeRows(const TCharArray& cmds, const TfRowEdge* edges, uint32_t cmdOffset, int width, int height,
                const TDrawSettings& s, bool shared, int16_t* out);

// The drawing's error for a frame whose data fails from row `row` on.
QString DrawDamagedText(int row);

} // namespace slp_rows
