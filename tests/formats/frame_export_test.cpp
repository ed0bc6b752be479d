/*
 * Checks how frames of a sprite are laid on a common canvas by their anchors, and how they are
 * written as BMP files. Small sprites are built in memory with one block of a known index per
 * frame, so that a misplaced frame shows at single pixels. The canvas tests compare sizes with
 * sums done by hand; the export tests write to a temporary folder and load the files again. An
 * export needs a folder name that ends in a slash, since the file name is joined straight on to
 * it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>

#include "formats/bmp_file.h"
#include "formats/errors.h"
#include "formats/frame_export.h"
#include "formats/slp_file.h"
#include "image_test_util.h"

namespace {

// A frame of w x h that draws index `index` from (left, top) to (right,
// bottom) and nothing elsewhere, with the given stored anchor.
void AddFrame(TSlpFile& slp, int w, int h, QRect block, int index, QPoint anchor)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorCount(256);
    // Index 255 is also what FrameAdd gets as an argument below: pixels left at 255 count as not
    // drawn, and an export shows its own background there.
    img.fill(255);
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x)
            img.scanLine(y)[x] = uchar(index);
    bool shadow = false;
    slp.FrameAdd(shadow, img, false, -1, 255, true);
    // FrameAdd puts the new frame last, so Count() - 1 finds it; the anchor can only be set once
    // the frame exists.
    slp.Items(slp.Count() - 1)->ReSetHotspot(anchor.x(), anchor.y());
}

// The two frames of the example: A of 30 x 40 with anchor (10, 35) and B
// of 50 x 20 with anchor (25, 5), each drawing a block of its own index.
void TwoFrames(TSlpFile& slp)
{
    AddFrame(slp, 30, 40, QRect(0, 0, 30, 40), 7, QPoint(10, 35));
    // A QRect made of two points includes both corners, so this block is 47 - 2 + 1 = 46 wide and
    // 16 - 3 + 1 = 14 high, with a margin of undrawn pixels around it.
    AddFrame(slp, 50, 20, QRect(QPoint(2, 3), QPoint(47, 16)), 9, QPoint(25, 5));
}

// Lists all frames in order with their stored anchors. Tests that need other anchors change the
// returned list, which leaves the sprite as it is.
std::vector<TExportFrame> Frames(const TSlpFile& slp)
{
    std::vector<TExportFrame> out;
    for (int i = 0; i < slp.Count(); ++i) {
        const TfFrameInfo& fi = slp.Items(i)->FrameInfo();
        out.push_back({i, QPoint(fi.HotspotX, fi.HotspotY)});
    }
    return out;
}

// The rectangle of the canvas where a frame lands.
QRect Placed(const TFrameCanvas& c, const TSlpFile& slp, const TExportFrame& f)
{
    const TfFrameInfo& fi = slp.Items(f.Index)->FrameInfo();
    return QRect(int(c.Left(f.Anchor)), int(c.Top(f.Anchor)), fi.Width, fi.Height);
}

TEST(FrameCanvas, SizesAndAnchorPixel)
{
    TSlpFile two;
    TwoFrames(two);
    TSlpFile one;
    AddFrame(one, 10, 20, QRect(0, 0, 10, 20), 3, QPoint(0, 0));
    TSlpFile negative;
    AddFrame(negative, 8, 6, QRect(0, 0, 8, 6), 3, QPoint(-5, 3));
    // Worked sums: left of the anchor the two frames need max(10, 25) = 25, right of it max(30 -
    // 10, 50 - 25) = 25, plus 1 gives 51; downwards it is 35 + 15 + 1 = 51. With 4 extra the
    // anchor moves by 4 and the side is 50 + 2 * 4 = 58, without the added 1. An anchor of -5
    // counts as 0 on the left and as 8 + 5 = 13 on the right, so the width is 14.
    const struct
    {
        const char* name;
        TSlpFile* slp;
        bool gif;
        int added;
        QRect canvas;  // size, and the anchor pixel as its corner
        QPoint anchor;
    } cases[] = {
        {"gif of two", &two, true, 0, QRect(0, 0, 51, 51), QPoint(25, 35)},
        {"aligned, no extra", &two, false, 0, QRect(0, 0, 51, 51), QPoint(25, 35)},
        {"aligned, extra 4", &two, false, 4, QRect(0, 0, 58, 58), QPoint(29, 39)},
        {"gif of one", &one, true, 0, QRect(0, 0, 11, 21), QPoint(0, 0)},
        {"negative anchor", &negative, false, 0, QRect(0, 0, 14, 7), QPoint(0, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TExportFrame> frames = Frames(*c.slp);
        const TFrameCanvas canvas =
            c.gif ? GifCanvas(*c.slp, frames) : AlignedExportCanvas(*c.slp, frames, c.added);
        // The size alone would not catch a shifted picture, so the anchor pixel is compared too,
        // and then each frame's corner plus its own anchor must meet that same pixel.
        EXPECT_EQ(canvas.Width, c.canvas.width());
        EXPECT_EQ(canvas.Height, c.canvas.height());
        EXPECT_EQ(canvas.Mx, c.anchor.x());
        EXPECT_EQ(canvas.My, c.anchor.y());
        for (const TExportFrame& f : frames)
            EXPECT_EQ(Placed(canvas, *c.slp, f).topLeft() + f.Anchor, c.anchor);
    }
    // The frame with anchor (-5, 3) starts at column 5.
    EXPECT_EQ(Placed(AlignedExportCanvas(negative, Frames(negative), 0), negative, Frames(negative)[0]).left(), 5);
}

TEST(FrameCanvas, AnchorsFarApartAreMeasuredInSixtyFourBitsAndRefused)
{
    TSlpFile slp;
    AddFrame(slp, 4, 4, QRect(0, 0, 4, 4), 1, QPoint(0, 0));
    AddFrame(slp, 4, 4, QRect(0, 0, 4, 4), 1, QPoint(0, 0));
    std::vector<TExportFrame> frames = {{0, QPoint(INT_MAX, 0)}, {1, QPoint(INT_MIN, 0)}};
    const TFrameCanvas c = GifCanvas(slp, frames);
    // The cast comes first because INT_MAX - INT_MIN does not fit in an int. The first frame needs
    // INT_MAX columns left of the anchor, the second 4 - INT_MIN right of it, and 1 is added.
    EXPECT_EQ(c.Width, int64_t(INT_MAX) - INT_MIN + 4 + 1);
    EXPECT_EQ(c.Height, 5);
    EXPECT_THROW(CheckCanvasSize(c), TException);

    // The second frame reaches 4 + kMaxCanvasSide below the anchor, so with the added 1 the canvas
    // is 5 too tall.
    frames = {{0, QPoint(0, 0)}, {1, QPoint(0, -int(kMaxCanvasSide))}};
    EXPECT_THROW(CheckCanvasSize(GifCanvas(slp, frames)), TException);
    // Exactly at the limit: 4 - (5 - kMaxCanvasSide) + 1 is kMaxCanvasSide, which is still
    // accepted.
    frames = {{0, QPoint(0, 0)}, {1, QPoint(0, 5 - int(kMaxCanvasSide))}};
    EXPECT_NO_THROW(CheckCanvasSize(AlignedExportCanvas(slp, frames, 0)));
    // Wide and tall at once: too many pixels, though each side would do.
    frames = {{0, QPoint(0, 0)}, {1, QPoint(20000, 20000)}};
    // Each side is 20000 + 4 + 1 = 20005, which makes about 400 million pixels.
    EXPECT_THROW(CheckCanvasSize(GifCanvas(slp, frames)), TException);
}

TEST(FrameCanvas, GifPictureKeepsAFillBorder)
{
    TSlpFile slp;
    AddFrame(slp, 10, 20, QRect(0, 0, 10, 20), 3, QPoint(0, 0));
    const std::vector<TExportFrame> frames = Frames(slp);
    const TFrameCanvas place = GifCanvas(slp, frames);
    // The 10 x 20 frame gets a canvas of 11 x 21, so column 10 and row 20 are never covered by it
    // and must show the fill index, 252.
    QImage canvas = NewIndexedBitmap(int(place.Width), int(place.Height), slp.CreatePaletteHandle());
    DrawCanvasFrame(canvas, place, slp, frames[0], kGifFillIndex);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(canvas.pixelIndex(x, y), (x == 10 || y == 20) ? 252 : 3) << x << "," << y;
    EXPECT_EQ(canvas.colorTable(), slp.CreatePaletteHandle());
}

TEST(FrameExport, FileNames)
{
    // The number is padded to three digits but never cut, so 1234 keeps all four.
    EXPECT_EQ(ExportBmpFileName("/out/", 2, "unit"), "/out/002_unit.bmp");
    EXPECT_EQ(ExportBmpFileName("/out/", 12, "unit"), "/out/012_unit.bmp");
    EXPECT_EQ(ExportBmpFileName("/out/", 1234, "unit"), "/out/1234_unit.bmp");
    // Blanks around the path, the folder and only the last extension are dropped, so "unit.v2.SLP"
    // gives "unit.v2". A path that is empty or all blanks falls back to the number, which must
    // stay unsigned: 4000000000 does not fit in a signed 32-bit int.
    EXPECT_EQ(ExportBaseName("/a/unit.slp", 77), "unit");
    EXPECT_EQ(ExportBaseName("  /a/b/unit.v2.SLP \t", 77), "unit.v2");
    EXPECT_EQ(ExportBaseName("", 4000000000u), "4000000000");
    EXPECT_EQ(ExportBaseName("   ", 5), "5");
}

TEST(FrameExport, OwnSizeFilesHoldEachFrameOnTheBackground)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/";
    TSlpFile slp;
    for (int i = 0; i < 3; ++i)
        AddFrame(slp, 6, 4, QRect(1, 1, 2, 2), 20, QPoint(0, 0));
    AddFrame(slp, 6, 4, QRect(1, 1, 2, 2), 20, QPoint(0, 0));
    TwoFrames(slp); // frames 4 and 5
    // Only frames 2 and 5 are asked for, and the files must carry those numbers, not the places 0
    // and 1 in the list. The anchors are left at their default because each file has just the size
    // of its frame.
    ExportFramesOwnSize(slp, {{2, {}}, {5, {}}}, dir, "unit", 255);

    QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({"002_unit.bmp", "005_unit.bmp"}));
    const QImage a = LoadBmp8(dir + "002_unit.bmp");
    ASSERT_EQ(a.size(), QSize(6, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(a.pixelIndex(x, y), (x >= 1 && x <= 2 && y >= 1 && y <= 2) ? 20 : 255);
    EXPECT_EQ(a.colorTable(), slp.CreatePaletteHandle());
    const QImage b = LoadBmp8(dir + "005_unit.bmp");
    ASSERT_EQ(b.size(), QSize(50, 20));
    EXPECT_EQ(b.pixelIndex(0, 0), 255);
    EXPECT_EQ(b.pixelIndex(2, 3), 9);
    EXPECT_EQ(b.pixelIndex(47, 16), 9);
    EXPECT_EQ(b.pixelIndex(48, 16), 255);
}

TEST(FrameExport, AlignedFilesShareOneCanvasWithTheAnchorsOnOnePixel)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/";
    TSlpFile slp;
    TwoFrames(slp);
    // The anchors handed in win over the stored ones (unsaved edits).
    std::vector<TExportFrame> frames = Frames(slp);
    // Both rounds write the same two file names, so the second must replace the files of the
    // first.
    for (int added : {0, 4}) {
        SCOPED_TRACE(added);
        ExportFramesAligned(slp, frames, dir, "unit", added, 0);
        const QImage a = LoadBmp8(dir + "000_unit.bmp");
        const QImage b = LoadBmp8(dir + "001_unit.bmp");
        const int side = added == 0 ? 51 : 58;
        ASSERT_EQ(a.size(), QSize(side, side));
        ASSERT_EQ(b.size(), QSize(side, side));
        const QPoint anchor = added == 0 ? QPoint(25, 35) : QPoint(29, 39);
        // A covers its whole 30 x 40 with index 7, its corner at anchor - (10, 35).
        const QRect ra(anchor - QPoint(10, 35), QSize(30, 40));
        // B's corner lies at the anchor minus (25, 5), and its block starts (2, 3) further in.
        // With no extra that is (0, 30) and (2, 33); the rest of B was not drawn and shows
        // background 0.
        const QRect rb(anchor - QPoint(25, 5) + QPoint(2, 3), QSize(46, 14));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                EXPECT_EQ(a.pixelIndex(x, y), ra.contains(x, y) ? 7 : 0) << x << "," << y;
                EXPECT_EQ(b.pixelIndex(x, y), rb.contains(x, y) ? 9 : 0) << x << "," << y;
            }
    }

    // Exported alone with anchor (-5, 3), B starts at column 5 and row 0. The width is 50 + 5 + 1
    // and the height 3 + 17 + 1 = 21; its block begins at column 2 + 5 = 7, so column 6 is still
    // background 1.
    frames[1].Anchor = QPoint(-5, 3);
    ExportFramesAligned(slp, {frames[1]}, dir, "moved", 0, 1);
    const QImage c = LoadBmp8(dir + "001_moved.bmp");
    ASSERT_EQ(c.size(), QSize(50 + 5 + 1, 20 + 1));
    EXPECT_EQ(c.pixelIndex(5 + 2, 3), 9);
    EXPECT_EQ(c.pixelIndex(5 + 1, 3), 1);
}

TEST(FrameExport, AnAbsurdCanvasWritesNothing)
{
    QTemporaryDir tmp;
    TSlpFile slp;
    TwoFrames(slp);
    std::vector<TExportFrame> frames = Frames(slp);
    // One huge anchor spoils the canvas shared by both frames, so the size must be refused before
    // the first file is written.
    frames[0].Anchor = QPoint(INT_MAX, INT_MAX);
    EXPECT_THROW(ExportFramesAligned(slp, frames, tmp.path() + "/", "unit", 0, 0), TException);
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

TEST(FrameExport, AFailedWriteKeepsTheFilesBefore)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/";
    TSlpFile slp;
    TwoFrames(slp);
    // A folder in the place of the second file.
    ASSERT_TRUE(QDir(tmp.path()).mkdir("001_unit.bmp"));
    // Frame 0 is written before frame 1 fails on the folder, and the error must not take the
    // finished file away again.
    EXPECT_THROW(ExportFramesOwnSize(slp, Frames(slp), dir, "unit", 0), TException);
    EXPECT_TRUE(QFileInfo(dir + "000_unit.bmp").isFile());
}

} // namespace
