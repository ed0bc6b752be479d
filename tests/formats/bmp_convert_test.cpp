// The bitmap converter: nearest colours, bitmaps of other depths, the
// numbered names and the rules that keep sources and outputs of one run.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "formats/bmp_convert.h"
#include "formats/bmp_file.h"
#include "tests/formats/image_test_util.h"

namespace {

// Fills the picture row by row and starts the list again when it runs out, so three colours at
// width 3 give each column one colour. The list must not be empty, because a colour is read before
// the end is checked.
QImage Rgb(int w, int h, std::initializer_list<QRgb> colors)
{
    QImage img(w, h, QImage::Format_RGB32);
    auto it = colors.begin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            img.setPixel(x, y, *it);
            if (++it == colors.end())
                it = colors.begin();
        }
    return img;
}

// The index must lie in 0 to 255; qRgb makes the colour opaque.
QRgb PalRgb(int i) { return qRgb(DefaultPalette[size_t(i)].R, DefaultPalette[size_t(i)].G, DefaultPalette[size_t(i)].B); }

// Qt writes an RGB32 picture as a 24-bit bitmap. A failed ASSERT leaves only this helper, and the
// calling test goes on.
void Write24(const QString& path, const QImage& img) { ASSERT_TRUE(img.save(path, "BMP")); }

} // namespace

TEST(BmpConvert, PaletteColoursMapToTheirOwnIndices)
{
    // The lowest index of each colour: the built-in palette repeats some.
    QImage src(256, 1, QImage::Format_RGB32);
    for (int i = 0; i < 256; ++i)
        src.setPixel(i, 0, PalRgb(i));
    TNearestColorSearch search(DefaultPalette);
    const QImage out = ConvertToPalette(src, search);
    ASSERT_EQ(out.format(), QImage::Format_Indexed8);
    EXPECT_EQ(out.colorTable(), PaletteToColorTable(DefaultPalette));
    for (int i = 0; i < 256; ++i) {
        const int got = out.constScanLine(0)[i];
        // Colours are compared instead of indices, because a repeated colour comes back as its
        // earlier entry. The check below then allows an earlier index but no later one.
        EXPECT_EQ(DefaultPalette[size_t(got)], DefaultPalette[size_t(i)]) << i;
        EXPECT_LE(got, i);
    }
}

TEST(BmpConvert, CachedSearchAgreesWithThePlainSearch)
{
    QImage src(97, 61, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on every run; the OR below sets the alpha byte, so each
    // pixel is opaque.
    QRandomGenerator rng(7);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, rng.generate() | 0xFF000000u);
    // One search serves both conversions below, so the second one meets whatever the first left
    // cached.
    TNearestColorSearch search(DefaultPalette);
    EXPECT_EQ(Pixels(ConvertToPalette(src, search)), Pixels(ConvertToPalettePlain(src, DefaultPalette)));
    // Asked again, the known answers are the same.
    EXPECT_EQ(Pixels(ConvertToPalette(src, search)), Pixels(ConvertToPalettePlain(src, DefaultPalette)));
}

TEST(BmpConvert, CachedSearchAgreesOnPalettesFullOfTies)
{
    // Few distinct values, so that many entries repeat and many colours lie
    // at equal distances from several entries.
    QRandomGenerator rng(11);
    for (int round = 0; round < 3; ++round) {
        TAok_Palette pal{};
        // Red takes 4 values, green 3 and blue 5, so at most 60 different colours fill the 256
        // entries and repeats are certain.
        for (auto& e : pal)
            e = {uint8_t(rng.bounded(4) * 85), uint8_t(rng.bounded(3) * 127), uint8_t(rng.bounded(5) * 63)};
        TNearestColorSearch search(pal);
        // The steps give 52 x 86 x 37 = 165,464 colours for each palette. ASSERT stops at the
        // first mismatch instead of printing thousands.
        for (int r = 0; r < 256; r += 5)
            for (int g = 0; g < 256; g += 3)
                for (int b = 0; b < 256; b += 7)
                    ASSERT_EQ(search.Find(qRgb(r, g, b)), NearestPaletteIndex(pal, qRgb(r, g, b)))
                        << r << "," << g << "," << b;
    }
}

// A smooth picture with a little noise on every channel, as a photo has.
QImage PhotoLike(int w, int h, unsigned seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = x / double(w), v = y / double(h);
            // The waves run from about 8 to 248 and the noise adds -3 to 3; the clamp keeps each
            // channel within a byte whatever the formula gives.
            const auto ch = [&](double t) { return std::clamp(int(t) + int(rng.bounded(7)) - 3, 0, 255); };
            // The three ch calls share one generator, and C++ leaves the order of arguments open,
            // so the noise may differ between compilers. The tests therefore compare with the
            // picture itself, not with stored pixels.
            img.setPixel(x, y,
                         qRgb(ch(128 + 120 * std::sin(6.1 * u + 2 * v)), ch(128 + 120 * std::cos(5.3 * v - u)),
                              ch(128 + 120 * std::sin(4.7 * (u + v)))));
        }
    return img;
}

TEST(BmpConvert, FastSearchAgreesWithThePlainSearchOnPhotosAndOnRandomPalettes)
{
    QRandomGenerator rng(5);
    TAok_Palette randomPal{};
    for (auto& e : randomPal)
        e = {uint8_t(rng.bounded(256)), uint8_t(rng.bounded(256)), uint8_t(rng.bounded(256))};
    // A palette crowded into one corner leaves most cells far from every
    // entry, with many candidates each.
    TAok_Palette cornerPal{};
    for (auto& e : cornerPal)
        e = {uint8_t(rng.bounded(40)), uint8_t(rng.bounded(40)), uint8_t(rng.bounded(40))};
    QImage noise(131, 77, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, rng.generate() | 0xFF000000u);
    const QImage photo = PhotoLike(320, 240, 9);
    for (const TAok_Palette* pal : std::array<const TAok_Palette*, 3>{&DefaultPalette, &randomPal, &cornerPal}) {
        // The search belongs to one palette, so each palette gets its own; the photo and the noise
        // share it, and the noise meets a cache the photo has already filled.
        TNearestColorSearch search(*pal);
        for (const QImage* src : std::array<const QImage*, 2>{&photo, &noise})
            EXPECT_EQ(Pixels(ConvertToPalette(*src, search)), Pixels(ConvertToPalettePlain(*src, *pal)));
    }
}

TEST(BmpConvert, TiesGoToTheLowestIndex)
{
    // Only entries 3 and 5 are near the colours asked for; the others are set to light greys far
    // away. Red 20 lies 10 from both, a tie that goes to 3, while red 21 lies 11 from one and 9
    // from the other and goes to 5.
    TAok_Palette pal{};
    pal[3] = {10, 0, 0};
    pal[5] = {30, 0, 0};
    pal[0] = {200, 200, 200};
    for (int i = 6; i < 256; ++i)
        pal[size_t(i)] = {250, 250, 250};
    pal[1] = pal[2] = pal[4] = {250, 250, 250};
    EXPECT_EQ(NearestPaletteIndex(pal, qRgb(20, 0, 0)), 3);
    EXPECT_EQ(NearestPaletteIndex(pal, qRgb(21, 0, 0)), 5);
}

TEST(BmpConvert, LoadsOtherDepthsAndEightBitIndicesExactly)
{
    QTemporaryDir dir;
    const QString p24 = dir.filePath("a.bmp");
    // Three colours at width 3 put the same colour in a column of both rows, which is why the loop
    // below expects the colour for i % 3.
    Write24(p24, Rgb(3, 2, {PalRgb(10), PalRgb(200), PalRgb(37)}));
    const QImage img = LoadBmpAnyDepth(p24);
    EXPECT_EQ(img.format(), QImage::Format_RGB32);
    TNearestColorSearch search(DefaultPalette);
    const QImage out = ConvertToPalette(img, search);
    for (int i = 0; i < 6; ++i) {
        const int got = out.constScanLine(i / 3)[i % 3];
        EXPECT_EQ(DefaultPalette[size_t(got)], DefaultPalette[size_t(std::array{10, 200, 37}[size_t(i % 3)])]);
    }

    // An 8-bit source goes through its own colour table.
    QImage idx(2, 1, QImage::Format_Indexed8);
    // Indices 1 and 2 stand for the colours of entries 77 and 150 here, so the conversion has to
    // look the colours up and cannot just copy the indices.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    table[1] = PalRgb(77);
    table[2] = PalRgb(150);
    idx.setColorTable(table);
    idx.scanLine(0)[0] = 1;
    idx.scanLine(0)[1] = 2;
    const QString p8 = dir.filePath("b.bmp");
    SaveBmp8(idx, p8);
    const QImage out8 = ConvertToPalette(LoadBmpAnyDepth(p8), search);
    EXPECT_EQ(DefaultPalette[out8.constScanLine(0)[0]], DefaultPalette[77]);
    EXPECT_EQ(DefaultPalette[out8.constScanLine(0)[1]], DefaultPalette[150]);
}

// A 24-bit bitmap file built by hand: the info header of `headerSize`
// bytes (12 for the oldest kind), `gap` bytes between the headers and the
// pixels, rows top-down or bottom-up, padded to 4 bytes.
QByteArray Bmp24Bytes(const QImage& img, int headerSize, int gap, bool topDown)
{
    const int w = img.width(), h = img.height();
    // Rounds the row up to a multiple of 4: 5 pixels take 15 bytes and become 16, 4 pixels take 12
    // and stay 12.
    const int stride = (w * 3 + 3) & ~3;
    // The file header takes 14 bytes, so a 40-byte info header with a gap of 6 puts the pixels at
    // 60.
    const int offset = 14 + headerSize + gap;
    QByteArray b(offset + stride * h, '\0');
    // Bitmap fields store the low byte first. The shift binds tighter than the mask, so the second
    // byte is (v >> 8) & 255.
    auto put16 = [&](int at, int v) { b[at] = char(v & 255), b[at + 1] = char(v >> 8 & 255); };
    // The cast to unsigned makes the upper half of a negative height well defined: -7 is stored as
    // F9 FF FF FF.
    auto put32 = [&](int at, int v) { put16(at, v & 0xFFFF), put16(at + 2, int(unsigned(v) >> 16)); };
    b[0] = 'B', b[1] = 'M';
    put32(2, int(b.size()));
    put32(10, offset);
    put32(14, headerSize);
    // The 12-byte header keeps width and height in 16 bits each, which moves the planes and depth
    // fields forward to 22 and 24. The longer headers use 32 bits and mark top-down rows by a
    // negative height.
    if (headerSize == 12) {
        put16(18, w), put16(20, h), put16(22, 1), put16(24, 24);
    } else {
        put32(18, w), put32(22, topDown ? -h : h), put16(26, 1), put16(28, 24);
    }
    for (int y = 0; y < h; ++y) {
        // A bottom-up file starts with the lowest row: with 7 rows, picture row 0 goes to file row
        // 6.
        char* d = b.data() + offset + (topDown ? y : h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            // A 24-bit pixel is stored as blue, green, red.
            d[3 * x] = char(qBlue(c)), d[3 * x + 1] = char(qGreen(c)), d[3 * x + 2] = char(qRed(c));
        }
    }
    return b;
}

TEST(BmpConvert, RowsOfA24BitFileReadStraightOntoThePaletteMatchQtsReading)
{
    QTemporaryDir dir;
    TNearestColorSearch search(DefaultPalette);
    int n = 0;
    // Widths 1 to 5 go through every amount of padding: 1, 2, 3, 0 and 1 bytes. Width 97 adds a
    // longer row.
    for (const int w : {1, 2, 3, 4, 5, 97})
        for (const int headerSize : {12, 40, 124})
            for (const int gap : {0, 6})
                for (const bool topDown : {false, true}) {
                    // The sizes in the 12-byte header have no sign, so it cannot mark rows as
                    // top-down.
                    if (headerSize == 12 && topDown)
                        continue;
                    const QImage img = PhotoLike(w, 7, unsigned(w + gap));
                    const QString file = dir.filePath(QStringLiteral("p%1.bmp").arg(n++));
                    QFile f(file);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    f.write(Bmp24Bytes(img, headerSize, gap, topDown));
                    f.close();
                    const QImage viaQt = LoadBmpAnyDepth(file);
                    // First proves that the file built by hand holds the picture, so a mismatch
                    // further down points at the reading onto the palette.
                    ASSERT_EQ(Pixels(viaQt.convertToFormat(QImage::Format_RGB32)), Pixels(img)) << qPrintable(file);
                    const QImage out = LoadBmpOnPalette(file, search);
                    EXPECT_EQ(out.colorTable(), PaletteToColorTable(DefaultPalette));
                    EXPECT_EQ(Pixels(out), Pixels(ConvertToPalettePlain(viaQt, DefaultPalette)))
                        << w << " " << headerSize << " " << gap << " " << topDown;
                }
    // Short of its last row: refused as the picture's reader refuses it.
    const QString file = dir.filePath("short.bmp");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A row of 9 pixels is 27 bytes and 1 of padding. Cutting 4 bytes therefore takes the whole
    // last pixel, not just padding.
    f.write(Bmp24Bytes(PhotoLike(9, 5, 1), 40, 0, false).chopped(4));
    f.close();
    try {
        LoadBmpOnPalette(file, search);
        // Reached only when the load raised nothing.
        FAIL();
    } catch (const TException& e) {
        EXPECT_EQ(e.Message(), BmpNotValidText(BmpPixelsEndEarlyText()));
    }
}

// The rows of a 24-bit file are matched as they are read, into a picture
// that is checked against the free memory before it is made.
TEST(BmpConvert, A24BitPictureBeyondHalfTheFreeMemoryIsRefusedBeforeItIsMade)
{
    QTemporaryDir dir;
    TNearestColorSearch search(DefaultPalette);
    const QString file = dir.filePath("big.bmp");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bmp24Bytes(PhotoLike(256, 256, 1), 40, 0, false));
    f.close();
    // The picture has 65,536 pixels, so even at one byte each it exceeds the 32 KB that are half
    // of the 64 KB reported here. With 1 GB reported below, the same file loads.
    EXPECT_THROW(LoadBmpOnPalette(file, search, [] { return uint64_t(64) << 10; }), TException);
    EXPECT_EQ(LoadBmpOnPalette(file, search, [] { return uint64_t(1) << 30; }).size(), QSize(256, 256));
}

TEST(BmpConvert, AFileEndingInsideItsLastRowsPaddingReadsThatRowWhole)
{
    // Rows of 3 pixels take 9 bytes and 3 of padding; a file whose last row
    // lacks its padding still holds every pixel.
    QTemporaryDir dir;
    const QImage img = PhotoLike(3, 4, 2);
    const QByteArray full = Bmp24Bytes(img, 40, 0, false);
    // Drops one byte of the padding, then all three, so the file ends inside the padding and then
    // right after the last pixel.
    for (const int missing : {1, 3}) {
        const QString file = dir.filePath(QStringLiteral("short%1.bmp").arg(missing));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(full.chopped(missing));
        f.close();
        EXPECT_EQ(Pixels(LoadBmpAnyDepth(file).convertToFormat(QImage::Format_RGB32)), Pixels(img)) << missing;
        TNearestColorSearch search(DefaultPalette);
        EXPECT_EQ(Pixels(LoadBmpOnPalette(file, search)), Pixels(ConvertToPalettePlain(img, DefaultPalette)));
    }
}

TEST(BmpConvert, RefusesFilesThatAreNoBitmaps)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("p.bmp");
    // A valid picture of another format under a .bmp name: the contents decide, not the extension.
    ASSERT_TRUE(Rgb(2, 2, {qRgb(1, 2, 3)}).save(png, "PNG"));
    EXPECT_THROW(LoadBmpAnyDepth(png), TException);
    QFile f(dir.filePath("t.bmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Starts with the right two letters, but its 13 bytes are fewer than the 14 of the file
    // header.
    f.write("BM not really");
    f.close();
    EXPECT_THROW(LoadBmpAnyDepth(f.fileName()), TException);
}

TEST(BmpConvert, RefusesAShortFileThatClaimsALargePicture)
{
    // A 24-bit header of 16384 x 16384 pixels (768 MB of pixel data) in a
    // file of a few bytes more: refused without allocating the picture;
    // the same header with all its rows loads.
    QTemporaryDir dir;
    const QString full = dir.filePath("full.bmp");
    Write24(full, Rgb(3, 2, {PalRgb(10)}));
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // Shows that the file loads before its header is changed, so the refusal below comes from the
    // claimed size alone.
    ASSERT_NO_THROW(LoadBmpAnyDepth(full));
    const int32_t side = 16384;
    // Width and height are at offsets 18 and 22. Neither is a multiple of 4, so memcpy is used
    // instead of writing through an int pointer.
    std::memcpy(bytes.data() + 18, &side, 4);
    std::memcpy(bytes.data() + 22, &side, 4);
    const QString shortFile = dir.filePath("short.bmp");
    QFile out(shortFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    try {
        LoadBmpAnyDepth(shortFile);
        FAIL();
    } catch (const TException& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("位图无效 (像素数据提前结束)")) << e.Message().toStdString();
    }
}

TEST(BmpConvert, NumberedNames)
{
    QTemporaryDir dir;
    // An empty file is enough, as only the existence of a name matters here.
    auto touch = [&](const char* name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch("a.bmp");
    touch("a(1).bmp");
    touch("x.y.bmp");
    touch("noext");
    // The number goes before the last dot, or at the end when there is no extension, and the first
    // free one is taken: a.bmp and a(1).bmp exist, so the answer is a(2).bmp. A free name comes
    // back unchanged.
    struct TCase
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"a.bmp", "a(2).bmp"},
        {"x.y.bmp", "x.y(1).bmp"},
        {"free.bmp", "free.bmp"},
        {"noext", "noext(1)"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(NumberedFileName(dir.filePath(c.in)), dir.filePath(c.out)) << c.in;
    // A dot in a folder name is no extension.
    EXPECT_EQ(NumberedFileName("d.x/name", [](const QString& n) { return n == "d.x/name"; }), "d.x/name(1)");
}

// Gives each test its own temporary folder, removed with the fixture, so the outputs of one test
// never count as existing files in another.
class BmpConvertRun : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Creates the folders above the file but not the file itself, so the path can be written at
    // once.
    QString In(const QString& rel)
    {
        QDir().mkpath(QFileInfo(dir.filePath(rel)).path());
        return dir.filePath(rel);
    }
    // The whole picture has one colour, so a single pixel of an output tells which source it came
    // from.
    QString MakeSource(const QString& rel, QRgb color)
    {
        const QString p = In(rel);
        Write24(p, Rgb(4, 3, {color}));
        return p;
    }
    // Reads the top left pixel only, which is enough for the one-colour pictures of MakeSource.
    static int FirstIndex(const QString& file) { return LoadBmp8(file).constScanLine(0)[0]; }
};

TEST_F(BmpConvertRun, ConvertsEveryReadableFileAndCountsTheRest)
{
    const QString a = MakeSource("in/a.bmp", PalRgb(40));
    const QString c = MakeSource("in/c.bmp", PalRgb(90));
    const QString bad = In("in/b.bmp");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no bitmap");
    f.close();
    QDir().mkpath(dir.filePath("out"));
    TBmpConvertRun run;
    // The unreadable file stands in the middle, so c.bmp also proves that the run goes on after a
    // failure.
    run.Files = {a, bad, c};
    run.OutputFolder = dir.filePath("out");
    const TBmpConvertResult r = RunBmpConvert(run, DefaultPalette);
    EXPECT_EQ(r.Failures, 1);
    // The result keeps one place for each input, in the same order; a failed file leaves an empty
    // name there, so the indices still match the list.
    ASSERT_EQ(r.Targets.size(), 3);
    EXPECT_EQ(r.Targets[0], dir.filePath("out/a.bmp"));
    EXPECT_TRUE(r.Targets[1].isEmpty());
    EXPECT_EQ(DefaultPalette[size_t(FirstIndex(r.Targets[0]))], DefaultPalette[40]);
    EXPECT_EQ(DefaultPalette[size_t(FirstIndex(r.Targets[2]))], DefaultPalette[90]);
    EXPECT_EQ(LoadBmp8(r.Targets[2]).colorTable(), PaletteToColorTable(DefaultPalette));
}

// Each file's declared picture is checked against the run's free memory
// before it is decoded, whatever its depth: a tiny run-length file that
// claims a large picture fails, is counted and writes nothing.
TEST_F(BmpConvertRun, APictureBeyondHalfTheFreeMemoryFailsBeforeItIsDecoded)
{
    const QString a = MakeSource("in/a.bmp", PalRgb(40));
    QStringList files = {a};
    for (const int bits : {8, 4}) {
        const QString name = In(QStringLiteral("in/tiny%1.bmp").arg(bits));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TinyRleBmp(4096, 4096, bits));
        f.close();
        files << name;
    }
    QDir().mkpath(dir.filePath("out"));
    TBmpConvertRun run;
    run.Files = files;
    run.OutputFolder = dir.filePath("out");
    // Half of this is 8 MB, while 4096 x 4096 pixels at one byte each take 16 MB. The 4 x 3
    // picture of a.bmp fits easily and is the only output.
    run.FreeMemory = [] { return uint64_t(16) << 20; };
    const TBmpConvertResult r = RunBmpConvert(run, DefaultPalette);
    EXPECT_EQ(r.Failures, 2);
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files), QStringList({"a.bmp"}));
    // With room for them both convert.
    run.FreeMemory = [] { return uint64_t(1) << 30; };
    EXPECT_EQ(RunBmpConvert(run, DefaultPalette).Failures, 0);
}

TEST_F(BmpConvertRun, NumberedModeKeepsExistingFiles)
{
    const QString a = MakeSource("in/a.bmp", PalRgb(40));
    MakeSource("out/a.bmp", PalRgb(1));
    MakeSource("out/a(1).bmp", PalRgb(1));
    TBmpConvertRun run;
    run.Files = {a};
    // The folder is given with a slash at its end here; the expected target shows that it is not
    // doubled.
    run.OutputFolder = dir.filePath("out") + "/";
    run.Numbered = true;
    const TBmpConvertResult r = RunBmpConvert(run, DefaultPalette);
    EXPECT_EQ(r.Failures, 0);
    EXPECT_EQ(r.Targets[0], dir.filePath("out/a(2).bmp"));
}

TEST_F(BmpConvertRun, OverwriteModeReplacesOtherFilesButNoSourceUnlessAllowed)
{
    const QString a = MakeSource("in/a.bmp", PalRgb(40));
    MakeSource("out/a.bmp", PalRgb(1));
    TBmpConvertRun run;
    run.Files = {a};
    run.OutputFolder = dir.filePath("out");
    // Neither Numbered nor ReplaceSources is set, and the existing out/a.bmp is overwritten
    // because it is not in the list of sources.
    EXPECT_EQ(RunBmpConvert(run, DefaultPalette).Targets[0], dir.filePath("out/a.bmp"));

    // Written into its own folder: kept, unless replacing was chosen.
    run.OutputFolder = dir.filePath("in");
    // The output folder is the source's own, so the one file in the list would land on itself.
    EXPECT_EQ(CountSourceReplacements(run.Files, run.OutputFolder), 1);
    // Keeps the source's bytes from before the run, to prove below that it was not touched.
    const QByteArray before = [&] {
        QFile f(a);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    TBmpConvertResult r = RunBmpConvert(run, DefaultPalette);
    EXPECT_EQ(r.Targets[0], dir.filePath("in/a(1).bmp"));
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Closed before the next run replaces this file, since Windows can refuse to replace a file
    // that is open.
    f.close();
    run.ReplaceSources = true;
    r = RunBmpConvert(run, DefaultPalette);
    EXPECT_EQ(r.Targets[0], a);
    // The source was a 24-bit file, so reading it as an 8-bit one shows that it was really
    // replaced.
    EXPECT_EQ(LoadBmp8(a).format(), QImage::Format_Indexed8);
}

TEST_F(BmpConvertRun, TwoInputsOfOneNameKeepBothOutputs)
{
    const QString a1 = MakeSource("one/a.bmp", PalRgb(40));
    const QString a2 = MakeSource("two/a.bmp", PalRgb(90));
    QDir().mkpath(dir.filePath("out"));
    for (const bool numbered : {false, true}) {
        // Removes the outputs of the pass before. With them still there, the numbered pass would
        // find a.bmp and a(1).bmp taken and start at a(2).bmp.
        QDir(dir.filePath("out")).removeRecursively();
        QDir().mkpath(dir.filePath("out"));
        TBmpConvertRun run;
        run.Files = {a1, a2};
        run.OutputFolder = dir.filePath("out");
        run.Numbered = numbered;
        const TBmpConvertResult r = RunBmpConvert(run, DefaultPalette);
        EXPECT_EQ(r.Failures, 0);
        EXPECT_EQ(r.Targets[0], dir.filePath("out/a.bmp"));
        // Even when overwriting, a name already given out in this run counts as taken, so the
        // second picture does not replace the first.
        EXPECT_EQ(r.Targets[1], dir.filePath("out/a(1).bmp"));
        EXPECT_EQ(DefaultPalette[size_t(FirstIndex(r.Targets[0]))], DefaultPalette[40]);
        EXPECT_EQ(DefaultPalette[size_t(FirstIndex(r.Targets[1]))], DefaultPalette[90]);
    }
}

TEST_F(BmpConvertRun, AnOutputNeverLandsOnAnotherListedSource)
{
    // one/a.bmp written into two/ would replace two/a.bmp before it is read.
    const QString a1 = MakeSource("one/a.bmp", PalRgb(40));
    const QString a2 = MakeSource("two/a.bmp", PalRgb(90));
    TBmpConvertRun run;
    run.Files = {a1, a2};
    run.OutputFolder = dir.filePath("two");
    // Allows a file to replace its own source only: two/a.bmp is converted in place, while
    // one/a.bmp has to move to a(1).bmp.
    run.ReplaceSources = true;
    const TBmpConvertResult r = RunBmpConvert(run, DefaultPalette);
    EXPECT_EQ(r.Failures, 0);
    EXPECT_EQ(r.Targets[0], dir.filePath("two/a(1).bmp"));
    EXPECT_EQ(r.Targets[1], a2);
    EXPECT_EQ(DefaultPalette[size_t(FirstIndex(r.Targets[0]))], DefaultPalette[40]);
    EXPECT_EQ(DefaultPalette[size_t(FirstIndex(a2))], DefaultPalette[90]);
}

TEST_F(BmpConvertRun, OutputsAreWrittenAsABatchThatKeepsReplacedFilesWhole)
{
    // An existing output is replaced by a whole new file that keeps its
    // permissions, and nothing else is left in the folder; a new one is
    // written where it stays.
    const QString a = MakeSource("in/a.bmp", PalRgb(40));
    const QString b = MakeSource("in/b.bmp", PalRgb(90));
    const QString old = MakeSource("out/a.bmp", PalRgb(1));
    // Group reading without reading for others is unlikely to be what a new file gets by default,
    // so a match shows that the permissions were carried over.
    const QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(old, perms));
    TBmpConvertRun run;
    run.Files = {a, b};
    run.OutputFolder = dir.filePath("out");
    const TBmpConvertResult r = RunBmpConvert(run, DefaultPalette);
    EXPECT_EQ(r.Failures, 0);
    // The User flags tell what the current user may do, not what is set on the file, so they are
    // masked out on both sides.
    EXPECT_EQ(QFileInfo(old).permissions() & ~(QFile::ReadUser | QFile::WriteUser), perms & ~(QFile::ReadUser | QFile::WriteUser));
    EXPECT_EQ(DefaultPalette[size_t(FirstIndex(old))], DefaultPalette[40]);
    // Hidden and system files are listed too, so a temporary file left behind would show.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"a.bmp", "b.bmp"}));
}

TEST_F(BmpConvertRun, ManyFilesConvertedAheadOnThreadsComeOutInListOrder)
{
    // More files than are converted ahead at once, some unreadable, some of
    // one name: every output is the plain search's, under the name a run
    // one file at a time gives.
    QStringList files;
    std::vector<QImage> pictures;
    // The 150 files are 50 names in each of 3 folders, and the three files of one name follow each
    // other: 0, 1 and 2 are p0.bmp in in0, in1 and in2.
    for (int i = 0; i < 150; ++i) {
        const QString name = QStringLiteral("in%1/p%2.bmp").arg(i % 3).arg(i / 3);
        // Picks 5, 22, 39 and so on up to 141: nine broken files, which fall on different places
        // within their groups of three.
        if (i % 17 == 5) {
            QFile f(In(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("BM broken");
            files << f.fileName();
            // A null picture keeps this list in step with the file list and marks the file as one
            // that must fail.
            pictures.emplace_back();
            continue;
        }
        // Widths go from 20 to 26, so the rows have different amounts of padding, and the seed
        // makes the pictures differ.
        pictures.push_back(PhotoLike(20 + i % 7, 9, unsigned(i)));
        Write24(In(name), pictures.back());
        files << dir.filePath(name);
    }
    QDir().mkpath(dir.filePath("out"));
    TBmpConvertRun run;
    run.Files = files;
    run.OutputFolder = dir.filePath("out");
    const TBmpConvertResult r = RunBmpConvert(run, DefaultPalette);
    ASSERT_EQ(r.Targets.size(), files.size());
    int failures = 0;
    for (int i = 0; i < files.size(); ++i) {
        if (pictures[size_t(i)].isNull()) {
            EXPECT_TRUE(r.Targets[i].isEmpty()) << i;
            ++failures;
            continue;
        }
        // Names repeat across the three folders: the later ones numbered.
        const QString base = QStringLiteral("p%1").arg(i / 3);
        int before = 0;
        // Counts the readable files of the same name earlier in the list, since a failed one takes
        // no name. For i = 23 the files 21 and 22 come first, 22 is broken, so the count is 1 and
        // p7(1).bmp is expected.
        for (int j = i - i % 3; j < i; ++j)
            before += pictures[size_t(j)].isNull() ? 0 : 1;
        const QString want = dir.filePath("out/" + base + (before ? QStringLiteral("(%1)").arg(before) : QString()) + ".bmp");
        EXPECT_EQ(r.Targets[i], want) << i;
        EXPECT_EQ(Pixels(LoadBmp8(r.Targets[i])), Pixels(ConvertToPalettePlain(pictures[size_t(i)], DefaultPalette))) << i;
    }
    EXPECT_EQ(r.Failures, failures);
}
