#pragma once
// Terrain sprites: n x n diamond tiles of 97 x 49 pixels stored row by row
// as the n² frames of one sprite, merged into one 8-bit picture laid out in
// their isometric grid and split back into tiles by the diamond mask.

#include <QImage>
#include <QPoint>
#include <array>
#include <cstdint>
#include <memory>

#include "formats/bmp_file.h"

class TSlpFile;

constexpr int kTerrainTileWidth = 97;
constexpr int kTerrainTileHeight = 49;
// The grid sizes a terrain picture may have, and so the merges that make one.
constexpr int kTerrainMinGrid = 2;
constexpr int kTerrainMaxGrid = 20;
// The index a merge fills the picture with, and the transparent index of
// the tiles a split makes.
constexpr uint8_t kTerrainFillIndex = 252;
constexpr uint8_t kTerrainTransparentIndex = 255;

// The diamond: cell (y, x) is set exactly when |x - 48| <= 2 * min(y, 48 - y).
using TTerrainMask = std::array<std::array<uint8_t, kTerrainTileWidth>, kTerrainTileHeight>;
const TTerrainMask& TerrainTileMask();

// The top-left corner of tile k of a terrain of grid size n in the picture.
QPoint TerrainTileCorner(int k, int n);

// The grid size n of a sprite of n² frames of equal size, n from 2 to 20,
// each frame at least as large as a tile; anything else raises language
// text 233.
int TerrainGridSize(const TSlpFile& slp);

// Decodes every tile with the sprite's drawing settings into one picture of
// W * n + n - 1 by H * n - n + 1 pixels (W x H the frame size) filled with
// index 252, later tiles over earlier ones. The colour table is the
// sprite's palette. Raises language text 233 for a sprite that is no
// terrain, language text 370 when the picture, its file's bytes and one
// decoded tile would take more than half of the free memory (checked
// before anything is made), language text 6 for a frame that does not
// decode.
QImage MergeTerrain(TSlpFile& slp, const TFreeMemoryProbe& freeMemory = {});

// The grid size of a terrain picture: the n from 2 to 20 with a width of
// 98n - 1 and a height of 48n + 1, or 0.
int TerrainGridOfPicture(int width, int height);

// Cuts an 8-bit terrain picture into n² tiles of 97 x 49 by the mask (the
// rest of each tile transparent, index 255) and encodes them into a new
// sprite, each anchor at (0, 0). Raises language text 245 for a picture of
// another depth and 246 for one of another size; an encoder error stops
// the split.
std::unique_ptr<TSlpFile> SplitTerrain(const QImage& bmp);
