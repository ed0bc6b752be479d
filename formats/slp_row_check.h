#pragma once
// The load-time check of a frame's rows: every row that drawing reads
// starts inside the frame's command block and reaches its end-of-row
// command inside it. The check costs a few passes over the block whatever
// the layout of the rows. Internal to the sprite model.

#include "formats/slp_file.h"

namespace slp_rows {

// Where the rows that drawing reads go wrong: the first such row, and how.
struct TRowFault
{
    int Row = -1; // -1 when every row is sound
    bool StartsOutside = false;
};

// What the check found out about a frame whose rows are sound.
struct TRowsFound
{
    bool Shared = false;  // rows share command data: draw them with DrawSharedRows
    bool Outline = false; // a drawn row holds outline pixels
};

// Walks every row that drawing reads, in order, each command position of
// the block at most once; sets `outline` when a walked command draws
// outline pixels.
TRowFault WalkRowsOnce(const TfFrameInfo& fi, const TfRowEdgeArray& edges, const TCharArray& data, bool& outline);

// Tells whether drawing can read the frame's rows (fault.Row -1) and how
// they lie, in time linear in the size of its block.
TRowsFound FindRowFault(const TfFrameInfo& fi, const TfRowEdgeArray& edges, const TCharArray& data, TRowFault& fault);

} // namespace slp_rows
