/*
 * Encodes small indexed pictures as GIF and checks what a reader gets back. Most tests pass the
 * bytes of EncodeGif to ReadGif, which decodes them with giflib, and compare screen size, colour
 * tables, control blocks, loop count and pixels with the input. One test saves to a file instead
 * and reads it with Qt, so that a second decoder has to agree. Input that must be refused is
 * expected to throw TException.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include "formats/errors.h"
#include "formats/gif_writer.h"
#include "gif_test_util.h"
#include "image_test_util.h"

namespace {

// Only red depends on the shift, which is enough to make two ramps differ as palettes. Red takes
// each value once, so no two entries of a ramp are equal and a wrong index shows as a wrong
// colour.
QList<QRgb> Ramp(int shift)
{
    QList<QRgb> t;
    for (int i = 0; i < 256; ++i)
        t << qRgb((i + shift) & 0xFF, (255 - i) & 0xFF, (i * 3) & 0xFF);
    return t;
}

// A w x h picture whose pixel (x, y) is (x + 7 * y + seed) & 0xFF.
QImage Pattern(int w, int h, int seed, const QList<QRgb>& colors)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorTable(colors);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.scanLine(y)[x] = uchar((x + 7 * y + seed) & 0xFF);
    return img;
}

// The delay is in hundredths of a second, and a transparent index of -1 means that the picture has
// none.
TGifImage Image(const QImage& bmp, uint16_t delay, int transparent)
{
    TGifImage g;
    g.Bitmap = bmp;
    g.Delay = delay;
    g.TransparentIndex = transparent;
    return g;
}

TEST(GifWriter, ImagesComeBackInOrderWithTheirBlocksAndPixels)
{
    const QList<QRgb> pal = Ramp(0);
    // The three differ in pixels, delay and transparent index, so swapped images or blocks are
    // noticed. 65535 is the largest delay that sixteen bits hold.
    const std::vector<TGifImage> images = {Image(Pattern(13, 9, 0, pal), 10, 252), Image(Pattern(13, 9, 50, pal), 7, 3),
                                           Image(Pattern(13, 9, 200, pal), 65535, -1)};
    const TReadGif gif = ReadGif(EncodeGif(images, 3));
    ASSERT_TRUE(gif.Ok);
    EXPECT_EQ(gif.Signature, "GIF89a");
    EXPECT_TRUE(gif.EndsWithTrailer);
    EXPECT_EQ(gif.ScreenWidth, 13);
    EXPECT_EQ(gif.ScreenHeight, 9);
    // One palette for all: stored once; the background is the transparent index.
    EXPECT_TRUE(gif.GlobalColors);
    // The pictures name 252, 3 and none as transparent; the one that counts for the file is that
    // of the first.
    EXPECT_EQ(gif.Background, 252);
    // The looping block stands once, before the first image's other blocks.
    EXPECT_EQ(gif.LoopingBlocks, 1);
    EXPECT_EQ(gif.LoopingBlockImage, 0);
    // Position 0 puts the looping block ahead of the graphic control block, which has to stay next
    // to the image it belongs to.
    EXPECT_EQ(gif.LoopingBlockPosition, 0);
    EXPECT_EQ(gif.Loops, 3);
    ASSERT_EQ(gif.Images.size(), 3u);
    const int delays[] = {10, 7, 65535};
    const int transparent[] = {252, 3, NO_TRANSPARENT_COLOR};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const TReadGifImage& img = gif.Images[k];
        EXPECT_EQ(img.GraphicControls, 1);
        EXPECT_EQ(img.Disposal, DISPOSE_BACKGROUND);
        EXPECT_FALSE(img.UserInput);
        EXPECT_EQ(img.Delay, delays[k]);
        EXPECT_EQ(img.Transparent, transparent[k]);
        EXPECT_EQ(QRect(img.Left, img.Top, img.Width, img.Height), QRect(0, 0, 13, 9));
        EXPECT_FALSE(img.LocalColors);
        EXPECT_EQ(img.Pixels, Pixels(images[k].Bitmap));
        EXPECT_EQ(img.Colors, std::vector<QRgb>(pal.begin(), pal.end()));
    }
}

TEST(GifWriter, LoopCountIsStoredAsSixteenBits)
{
    const QImage bmp = Pattern(2, 2, 0, Ramp(0));
    // 256 has a low byte of 0 and a high byte of 1, so swapped or dropped bytes give another
    // number; 65535 fills both bytes.
    for (const int loops : {0, 1, 3, 256, 65535}) {
        SCOPED_TRACE(loops);
        const TReadGif gif = ReadGif(EncodeGif({Image(bmp, 10, 0)}, uint16_t(loops)));
        ASSERT_TRUE(gif.Ok);
        EXPECT_EQ(gif.LoopingBlocks, 1);
        EXPECT_EQ(gif.Loops, loops);
        EXPECT_EQ(gif.Images.size(), 1u);
    }
}

TEST(GifWriter, PicturesWithTheirOwnPalettesKeepTheirColours)
{
    // A short colour table is padded with black; a second palette makes
    // every image carry its own table.
    QList<QRgb> shortTable = {qRgb(1, 2, 3), qRgb(4, 5, 6)};
    // Only two colours are set, yet the table read back must have 256 entries, with index 2 the
    // first black one.
    QImage a(3, 2, QImage::Format_Indexed8);
    a.setColorTable(shortTable);
    a.fill(1);
    const QImage b = Pattern(5, 4, 9, Ramp(40));
    const TReadGif gif = ReadGif(EncodeGif({Image(a, 1, 0), Image(b, 2, -1)}, 0));
    ASSERT_TRUE(gif.Ok);
    EXPECT_FALSE(gif.GlobalColors);
    // The pictures are 3 x 2 and 5 x 4, and the screen must hold the larger of each side.
    EXPECT_EQ(gif.ScreenWidth, 5);
    EXPECT_EQ(gif.ScreenHeight, 4);
    ASSERT_EQ(gif.Images.size(), 2u);
    EXPECT_TRUE(gif.Images[0].LocalColors);
    ASSERT_EQ(gif.Images[0].Colors.size(), 256u);
    EXPECT_EQ(gif.Images[0].Colors[1], qRgb(4, 5, 6));
    EXPECT_EQ(gif.Images[0].Colors[2], qRgb(0, 0, 0));
    EXPECT_EQ(gif.Images[0].Pixels, Pixels(a));
    const QList<QRgb> ramp = Ramp(40);
    EXPECT_EQ(gif.Images[1].Colors, std::vector<QRgb>(ramp.begin(), ramp.end()));
    EXPECT_EQ(gif.Images[1].Pixels, Pixels(b));
}

TEST(GifWriter, LargePicturesCompressAndComeBackExactly)
{
    // Noise defeats the LZW dictionary: the encoder resets it many times.
    QImage bmp(640, 480, QImage::Format_Indexed8);
    bmp.setColorTable(Ramp(0));
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x) {
            // Unsigned arithmetic wraps at 32 bits by definition. The pixel is taken from the top
            // byte, since the low bits of such a generator repeat after short periods.
            seed = seed * 1103515245u + 12345u;
            bmp.scanLine(y)[x] = uchar(seed >> 24);
        }
    const TReadGif gif = ReadGif(EncodeGif({Image(bmp, 10, 5)}, 0));
    ASSERT_TRUE(gif.Ok);
    ASSERT_EQ(gif.Images.size(), 1u);
    EXPECT_EQ(gif.Images[0].Pixels, Pixels(bmp));
}

TEST(GifWriter, RefusesWhatAGifCannotHold)
{
    const QImage ok = Pattern(2, 2, 0, Ramp(0));
    QImage wide(kMaxGifSide + 1, 1, QImage::Format_Indexed8);
    wide.fill(0);
    // In the second case the bad picture follows a good one, so checking the first picture alone
    // is not enough. The wide picture is a single pixel over kMaxGifSide.
    const struct
    {
        const char* name;
        std::vector<TGifImage> images;
    } cases[] = {
        {"no pictures", {}},
        {"not 8-bit", {Image(ok, 1, 0), Image(QImage(4, 4, QImage::Format_RGB32), 1, 0)}},
        {"null", {Image(QImage(), 1, 0)}},
        {"too wide", {Image(wide, 1, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(EncodeGif(c.images, 0), TException);
    }
}

TEST(GifWriter, SavedFileIsReadByQtsGifReader)
{
    // GIF support in Qt is a plugin that may not be installed, so its absence skips the test and
    // does not fail it.
    if (!QImageReader::supportedImageFormats().contains("gif"))
        GTEST_SKIP() << "Qt has no GIF reader here";
    QTemporaryDir tmp;
    const QString name = tmp.path() + "/anim.gif";
    const QList<QRgb> pal = Ramp(0);
    const std::vector<TGifImage> images = {Image(Pattern(6, 5, 0, pal), 10, 252), Image(Pattern(6, 5, 1, pal), 25, 252)};
    SaveGifToFile(name, images, 2);

    QImageReader reader(name);
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    EXPECT_EQ(reader.imageCount(), 2);
    EXPECT_EQ(reader.loopCount(), 2);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        // read() moves on to the next image, so the delay and the pixels below belong to image k
        // only if it is called once per round.
        const QImage frame = reader.read();
        ASSERT_FALSE(frame.isNull()) << reader.errorString().toStdString();
        // Qt gives the delay of the image it has just read in milliseconds.
        EXPECT_EQ(reader.nextImageDelay(), images[size_t(k)].Delay * 10);
        const QImage& src = images[size_t(k)].Bitmap;
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                // Colours are compared with alpha forced to 255 on both sides, so the alpha that
                // Qt reports for a visible pixel plays no part.
                const int idx = src.pixelIndex(x, y);
                if (idx == 252)
                    EXPECT_EQ(qAlpha(frame.pixel(x, y)), 0) << x << "," << y;
                else
                    EXPECT_EQ(frame.pixel(x, y) | 0xFF000000u, pal[idx] | 0xFF000000u) << x << "," << y;
            }
    }
}

} // namespace
