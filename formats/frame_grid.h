#pragma once
// Frames laid out in one grid picture and cut back out of one: the join
// aligns every frame on its anchor in cells of one size, optionally with
// one-pixel dividing lines; the cut guesses the picture's background,
// removes dividing lines it finds and hands out equal cells row by row.

#include <QImage>
#include <QPoint>
#include <cstdint>

class TSlpFile;
class TxyList;

// The cells of a join. Sizes are 64-bit: anchors and margins come from the
// user and the sprite, and their sums must not wrap before they are checked.
struct TJoinLayout
{
    int64_t ContentWidth = 0;  // the widest reach left and right of an anchor, + 1
    int64_t ContentHeight = 0;
    int64_t CellWidth = 0;     // content + both margins
    int64_t CellHeight = 0;
    int64_t OffX = 0;          // where every anchor lands inside its cell
    int64_t OffY = 0;
    int PerRow = 1;            // frames per row of the grid
    int Rows = 0;
    int64_t Width = 0;         // the whole picture
    int64_t Height = 0;
};

// The layout of the sprite's frames with the anchors of `anchors` (point i
// for frame i), `perRow` frames per row (1 .. frame count) and the margins
// (X left and right, Y above and below). No frames give a layout of zeros.
TJoinLayout ComputeJoinLayout(const TSlpFile& slp, const TxyList& anchors, int perRow, QPoint margins);

// Whether a picture of that size can be made and saved: a side of at most
// 32768 pixels and 256 Mi pixels in all, as the bitmap reader accepts.
bool JoinSizeAcceptable(const TJoinLayout& layout);

// The joined picture: filled with `bgIndex`, every frame drawn with the
// sprite's settings so that its anchor lands at (OffX, OffY) of its cell,
// and, when `lineIndex` is 0..255, the dividing lines. Its colour table is
// the sprite's palette. Raises language text 246 for a size beyond
// JoinSizeAcceptable and language text 6 for a frame that does not decode.
QImage JoinFrames(TSlpFile& slp, const TxyList& anchors, int perRow, QPoint margins, uint8_t bgIndex,
                  int lineIndex);

// Paints the inner grid lines: the columns k * (Width div Cols) for
// k = 1 .. Cols - 1 and the rows k * (Height div Rows) for k = 1 .. Rows - 1.
void DrawDividingLines(QImage& bmp, uint8_t Index, int Cols, int Rows);

// The index of the corner that most other corners match (top-left, then
// top-right, then bottom-left on ties; the bottom-right only through a
// corner equal to it); 0 for an empty picture.
uint8_t GuessBackgroundIndex(const QImage& bmp);

// Finds the dividing lines of a grid of Cols x Rows cells and paints them
// with the guessed background. The horizontal and the vertical lines are
// judged apart: the lines of one direction are present when one index
// other than the background (the line colour) holds more than ten times as
// many of their pixels as all other indices together. Only pixels of that
// line colour are painted over, so a figure pixel of another index that
// lies on a line stays. Returns whether anything was painted.
bool EraseDividingLines(QImage& bmp, int Cols, int Rows);

// Cell (r, c) of a grid of cells of cw x ch pixels: a picture of exactly
// that size with the same colour table.
QImage GridCell(const QImage& bmp, int r, int c, int cw, int ch);
