#pragma once
// Turns the SLP file of one unit state into the Animation Preview's frame
// bitmaps and hotspots: every frame of the five stored facings decoded once
// into an 8-bit bitmap, and the three facings of the right side made by
// mirroring those of the left.
//
// After a load the lists of a state hold 8n bitmaps and 8n hotspots (n =
// frame count div 5) in eight blocks of n: blocks 0 to 4 are the file's
// frames 0 .. 5n - 1 (facings bottom, left-bottom, left, left-top, top),
// blocks 5 to 7 are blocks 1 to 3 mirrored (right-bottom, right, top-right).
// The file's last (frame count mod 5) frames are never decoded.

#include <QIODevice>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

#include "formats/slp_file.h"
#include "formats/xy_list.h"
#include "preview/render_bmp_list.h"

// The palette index of a pixel the frame does not draw; the palette entry
// holds the background colour of the load.
constexpr uint8_t kUndrawnIndex = 255;

// Decodes frame `Index` of `Slp` into `Bmp`, which already has the frame's
// size, 8 bits per pixel and its palette: the frame's palette indices where
// it draws, kUndrawnIndex elsewhere. A frame that fails to decode raises
// language text 6.
void DrawFrameToBmp(int Index, TSlpFile& Slp, QImage& Bmp);

// Writes `Src` mirrored left to right into `Dest`, an 8-bit bitmap of the
// same size.
void MirrorBmp(QImage& Dest, const QImage& Src);

// The hotspot of a frame `Width` pixels wide once it is mirrored; Y stays.
// A hotspot outside the frame is mirrored by the same rule.
QPoint MirrorHotspot(const QPoint& Hotspot, int Width);

// Raises language text 90 followed by the file name when the sprite holds
// fewer than five frames (one per stored facing).
void CheckFrameCount(const TSlpFile& Slp, const QString& FileName);

// The size check every window makes before it decodes a sprite, on the
// frame records of the unit file in `s`: the 5n frames that are decoded and
// the 3n bitmaps mirrored from them, one byte a pixel. A refused file is
// named by `name`.
void CheckUnitSpriteShowable(QIODevice& s, const QString& name);

// The same check on all five files of a unit before anything is cleared or
// decoded: each file's frames, then the bitmaps of the files so far
// together against half of the free memory. The file that is refused, or
// that cannot be opened or read, is named.
void CheckUnitFilesShowable(const QStringList& FileNames);

// Runs `body`; an error it raises that does not name `FileName` gets the
// name as its last line, so that a message about one of a unit's five files
// says which one it is. Running out of memory is reported the same way.
void NamingUnitFile(const QString& FileName, const std::function<void()>& body);

// Loads the file of one state into its lists, which the caller has emptied:
// checks the file's size, reads it into `Slp` (whose palette, player and
// draw mode stay), checks its frame count, sets the TrendSize, decodes the
// stored facings, then mirrors three of them. `StepProgress` runs after the
// decoding and after the mirroring. On failure the lists keep what was
// appended before it.
void LoadUnitState(TSlpFile& Slp, const QString& FileName, TRenderBmpList& Bmps, TxyList& Points,
                   const std::function<void()>& StepProgress);
