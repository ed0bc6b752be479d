// Terrain sprites merged into one picture and split back into tiles.

#include <gtest/gtest.h>

#include "formats/errors.h"
#include "formats/slp_file.h"
#include "formats/terrain.h"
#include "tests/formats/image_test_util.h"
#include "tests/error_text.h"
#include "tests/formats/slp_test_bytes.h"

namespace {

// A diamond tile of one index, transparent (255) outside the diamond.
QImage DiamondTile(int index, int w = kTerrainTileWidth, int h = kTerrainTileHeight)
{
    QImage tile(w, h, QImage::Format_Indexed8);
    tile.setColorTable(PaletteToColorTable(DefaultPalette));
    tile.fill(255);
    const TTerrainMask& mask = TerrainTileMask();
    for (int y = 0; y < std::min(h, kTerrainTileHeight); ++y)
        for (int x = 0; x < std::min(w, kTerrainTileWidth); ++x)
            if (mask[size_t(y)][size_t(x)])
                tile.scanLine(y)[x] = uchar(index);
    return tile;
}

std::unique_ptr<TSlpFile> TerrainSprite(int count, int w = kTerrainTileWidth, int h = kTerrainTileHeight)
{
    auto slp = std::make_unique<TSlpFile>();
    for (int k = 0; k < count; ++k) {
        QImage tile = DiamondTile(1 + k % 200, w, h);
        bool shadow = false;
        slp->FrameAdd(shadow, tile, false, -1, 255, false);
    }
    return slp;
}

int At(const QImage& img, int x, int y) { return img.constScanLine(y)[x]; }

} // namespace

TEST(Terrain, MaskHasTheDiamondShape)
{
    const TTerrainMask& m = TerrainTileMask();
    int total = 0;
    for (int y = 0; y < kTerrainTileHeight; ++y) {
        int row = 0;
        for (int x = 0; x < kTerrainTileWidth; ++x)
            row += m[size_t(y)][size_t(x)];
        EXPECT_EQ(row, 4 * std::min(y, 48 - y) + 1) << y;
        total += row;
    }
    EXPECT_EQ(total, 2353);
    EXPECT_EQ(m[0][48], 1);
    EXPECT_EQ(m[48][48], 1);
    EXPECT_EQ(m[24][0], 1);
    EXPECT_EQ(m[24][96], 1);
}

TEST(Terrain, TenByTenMergesWithTheTileCornersInPlace)
{
    auto slp = TerrainSprite(100);
    const QImage img = MergeTerrain(*slp);
    ASSERT_EQ(img.width(), 979);
    ASSERT_EQ(img.height(), 481);
    EXPECT_EQ(img.colorTable(), PaletteToColorTable(DefaultPalette));
    struct TCorner
    {
        int k, x, y;
    } corners[] = {{0, 0, 216}, {9, 441, 0}, {90, 441, 432}, {99, 882, 216}};
    for (const TCorner& c : corners) {
        EXPECT_EQ(TerrainTileCorner(c.k, 10), QPoint(c.x, c.y)) << c.k;
        const int index = 1 + c.k % 200;
        // Each tile's outermost point that no later tile covers.
        const QPoint tip = c.k == 0 ? QPoint(0, 24) : c.k == 9 ? QPoint(48, 0) : c.k == 90 ? QPoint(48, 48) : QPoint(96, 24);
        EXPECT_EQ(At(img, c.x + tip.x(), c.y + tip.y()), index) << c.k;
    }
    // Outside every diamond the fill stays.
    EXPECT_EQ(At(img, 0, 0), 252);
    EXPECT_EQ(At(img, 978, 480), 252);
    EXPECT_EQ(At(img, 0, 215), 252);
}

TEST(Terrain, SplitThenMergeGivesThePictureBack)
{
    auto slp = TerrainSprite(100);
    const QImage merged = MergeTerrain(*slp);
    auto split = SplitTerrain(merged);
    ASSERT_EQ(split->Count(), 100);
    for (int k = 0; k < 100; ++k) {
        const TfFrameInfo& info = split->Items(k)->FrameInfo();
        EXPECT_EQ(info.Width, 97);
        EXPECT_EQ(info.Height, 49);
        EXPECT_EQ(info.HotspotX, 0);
        EXPECT_EQ(info.HotspotY, 0);
    }
    EXPECT_EQ(Pixels(MergeTerrain(*split)), Pixels(merged));
    // Outside the diamond a split tile is transparent; index 255 inside too.
    const TListColorArray corner = split->Draw(0);
    EXPECT_LT(corner[0][0], 0);
    EXPECT_EQ(corner[24][48], 1);
}

TEST(Terrain, IndexTwoFiftyFiveInsideADiamondBecomesTransparent)
{
    QImage pic(195, 97, QImage::Format_Indexed8);
    pic.setColorTable(PaletteToColorTable(DefaultPalette));
    pic.fill(7);
    pic.scanLine(48)[48] = 255; // tile 0's centre: corner (0, 24)
    auto split = SplitTerrain(pic);
    ASSERT_EQ(split->Count(), 4);
    const TListColorArray t0 = split->Draw(0);
    EXPECT_LT(t0[24][48], 0);
    EXPECT_EQ(t0[24][47], 7);
}

TEST(Terrain, SmallGridsAndOddSpritesAreRefused)
{
    const QString noTerrain = QString::fromUtf8("非标准的地形 SLP 文件");
    EXPECT_EQ(ErrorOf([] { MergeTerrain(*TerrainSprite(3)); }), noTerrain);
    EXPECT_EQ(ErrorOf([] { MergeTerrain(*TerrainSprite(8)); }), noTerrain);
    auto odd = TerrainSprite(8);
    QImage big = DiamondTile(3, 98, 49);
    bool shadow = false;
    odd->FrameAdd(shadow, big, false, -1, 255, false);
    EXPECT_EQ(ErrorOf([&] { MergeTerrain(*odd); }), noTerrain);
    // Frames smaller than a tile would put tiles beside the picture.
    EXPECT_EQ(ErrorOf([] { MergeTerrain(*TerrainSprite(4, 96, 49)); }), noTerrain);
    EXPECT_EQ(ErrorOf([] { MergeTerrain(*TerrainSprite(4, 97, 40)); }), noTerrain);
    // A grid the split cannot read back is not written.
    EXPECT_EQ(ErrorOf([] { MergeTerrain(*TerrainSprite(441)); }), noTerrain);
}

TEST(Terrain, FourFramesMergeOnATwoByTwoGrid)
{
    const QImage img = MergeTerrain(*TerrainSprite(4));
    EXPECT_EQ(img.width(), 2 * 97 + 1);
    EXPECT_EQ(img.height(), 2 * 49 - 1);
    // Larger frames are merged too, every pixel inside the picture.
    const QImage wide = MergeTerrain(*TerrainSprite(4, 120, 60));
    EXPECT_EQ(wide.width(), 2 * 120 + 1);
    EXPECT_EQ(wide.height(), 2 * 60 - 1);
}

// Frames of any size a sprite holds merge, within the size a bitmap may
// have; the picture, its file's bytes and one decoded tile must fit in
// half of the free memory, checked before anything is made.
TEST(Terrain, LargeFramesMergeWhenThePictureFitsInMemory)
{
    // 2 x 2 tiles of 4100 x 4100 whose top-left pixel is 1 + k; the other
    // rows are empty.
    std::vector<TTestFrame> frames;
    for (int k = 0; k < 4; ++k) {
        TTestFrame f;
        f.Width = 4100;
        f.Rows.assign(4100, TTestRow{{0x0F}, kEmptyRowEdge, 0});
        f.Rows[0] = TTestRow{{0x04, uint8_t(1 + k), 0x0F}, 0, 4099};
        frames.push_back(f);
    }
    TSlpFile slp;
    LoadSlpBytes(slp, BuildSlp(frames));
    const QImage img = MergeTerrain(slp, [] { return uint64_t(1) << 30; });
    ASSERT_EQ(img.size(), QSize(2 * 4100 + 1, 2 * 4100 - 1));
    for (int k = 0; k < 4; ++k) {
        const QPoint corner = TerrainTileCorner(k, 2);
        EXPECT_EQ(At(img, corner.x(), corner.y()), 1 + k) << k;
    }
    EXPECT_EQ(At(img, 1, 0), kTerrainFillIndex);
    // 2 x 64 MiB of picture and file and 32 MiB of tile: 160 MiB.
    EXPECT_NO_THROW(MergeTerrain(slp, [] { return uint64_t(321) << 20; }));
    const QString refused = ErrorOf([&] { MergeTerrain(slp, [] { return uint64_t(319) << 20; }); });
    EXPECT_TRUE(refused.contains("8201 x 8199")) << refused.toStdString();
}

TEST(Terrain, OnlyTerrainPictureSizesSplit)
{
    EXPECT_EQ(TerrainGridOfPicture(195, 97), 2);
    EXPECT_EQ(TerrainGridOfPicture(1959, 961), 20);
    const QString badSize = QString::fromUtf8("位图高宽不符合标准,操作失败.");
    for (const QSize s : {QSize(196, 97), QSize(195, 98), QSize(97, 49), QSize(2057, 1009)}) {
        QImage pic(s, QImage::Format_Indexed8);
        pic.setColorTable(PaletteToColorTable(DefaultPalette));
        pic.fill(1);
        EXPECT_EQ(ErrorOf([&] { SplitTerrain(pic); }), badSize) << s.width() << "x" << s.height();
    }
    QImage rgb(195, 97, QImage::Format_RGB32);
    rgb.fill(0);
    EXPECT_EQ(ErrorOf([&] { SplitTerrain(rgb); }), QString::fromUtf8("非标准 256 色位图"));
}
