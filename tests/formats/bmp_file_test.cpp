// 8-bit bitmap files: round trips through our writer, hand-built files of
// every layout the reader takes, other depths and damaged files.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "formats/bmp_file.h"
#include "formats/stream_io.h"
#include "tests/formats/image_test_util.h"

namespace {

// Entry i holds red i, green (i * 7) mod 256 and blue 255 - i, so entry 200 is (200, 120, 55). Red
// alone tells the entries of a 256-colour table apart, and the three channels differ enough that a
// swap of red and blue in a reader or writer shows up.
QList<QRgb> TestPalette(int n = 256)
{
    QList<QRgb> t;
    for (int i = 0; i < n; ++i)
        t.append(qRgb(i, (i * 7) & 255, 255 - i));
    return t;
}

// The generator is seeded by the caller, so one seed gives the same picture on each run and a
// failure can be repeated.
QImage RandomImage(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorTable(TestPalette());
    // Only the w visible bytes of a row are set. Qt pads indexed rows to 4 bytes and those extra
    // bytes stay undefined, so tests must compare pixels and not raw scan line memory.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.scanLine(y)[x] = uchar(rng.bounded(256));
    return img;
}

// A bitmap file put together field by field, so that tests can describe
// layouts our writer never makes.
struct TBmpSpec
{
    // The defaults describe an uncompressed 2 x 2 picture with a full palette, so a test sets
    // Pixels and whatever it wants to differ. Each stored row of two pixels takes 4 bytes, which
    // makes 8 bytes of pixel data.
    uint32_t HeaderSize = 40;
    int32_t Width = 2;
    // A negative height marks a file whose rows are stored from the top down; a positive one is
    // stored from the bottom up.
    int32_t Height = 2;
    uint16_t BitCount = 8;
    uint32_t Compression = 0;
    // Only the header field. It is independent of PaletteEntries, so a spec can declare one count
    // and store another; 0 stands for the full palette of the depth.
    uint32_t ColorsUsed = 0;
    int PaletteEntries = 256;   // entries actually written
    std::vector<uint8_t> Pixels; // the pixel data as stored
    long long PixelOffset = -1; // -1: directly after the palette
};

// Lays out the 14-byte file header, the info header, the palette and then the pixel data. Bytes
// that no field claims stay zero.
QByteArray BuildBmp(const TBmpSpec& s)
{
    // The 12-byte core header has 16-bit width and height fields and 3-byte palette entries; the
    // longer headers use 32-bit fields and 4-byte entries.
    const bool core = s.HeaderSize == 12;
    const int entrySize = core ? 3 : 4;
    const long long paletteStart = 14 + s.HeaderSize;
    // With the defaults this is 14 + 40 + 256 * 4 = 1078.
    const long long pixelOffset =
        s.PixelOffset >= 0 ? s.PixelOffset : paletteStart + (long long)s.PaletteEntries * entrySize;
    // The buffer covers the whole palette even if PixelOffset points before its end. Otherwise the
    // palette loop below would write past the buffer.
    QByteArray out(int(std::max(pixelOffset, paletteStart + (long long)s.PaletteEntries * entrySize)), '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    PutLE32(p + 10, uint32_t(pixelOffset));
    uint8_t* h = p + 14;
    PutLE32(h, s.HeaderSize);
    if (core) {
        PutLE16(h + 4, uint16_t(s.Width));
        PutLE16(h + 6, uint16_t(s.Height));
        PutLE16(h + 8, 1);
        PutLE16(h + 10, s.BitCount);
    } else {
        PutLE32(h + 4, uint32_t(s.Width));
        PutLE32(h + 8, uint32_t(s.Height));
        PutLE16(h + 12, 1);
        PutLE16(h + 14, s.BitCount);
        // Fields are written only if the declared header has room for them. In a 16-byte header
        // the compression field at offset 16 would already lie in the palette.
        if (s.HeaderSize >= 20)
            PutLE32(h + 16, s.Compression);
        if (s.HeaderSize >= 36)
            PutLE32(h + 32, s.ColorsUsed);
    }
    // Palette entries are stored blue, green, red; a fourth byte, where there is one, stays zero.
    // The modulo keeps the lookup in range for specs with more than 256 entries.
    const QList<QRgb> pal = TestPalette();
    for (int i = 0; i < s.PaletteEntries; ++i) {
        uint8_t* e = p + paletteStart + i * entrySize;
        e[0] = uint8_t(qBlue(pal[i % 256]));
        e[1] = uint8_t(qGreen(pal[i % 256]));
        e[2] = uint8_t(qRed(pal[i % 256]));
    }
    // Drops palette bytes beyond an early pixel offset, so that the appended pixel data starts
    // exactly where the header says.
    out.truncate(int(pixelOffset));
    out.append(reinterpret_cast<const char*>(s.Pixels.data()), qsizetype(s.Pixels.size()));
    // The total size is known only now. The data pointer is fetched again because append may have
    // moved the buffer, which leaves p and h dangling.
    PutLE32(reinterpret_cast<uint8_t*>(out.data()) + 2, uint32_t(out.size()));
    return out;
}

TEST(BmpFile, RoundTripKeepsIndicesAndPalette)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int seed = 1;
    // The widths cover each possible row padding: 1, 5 and 97 need three bytes, 2 needs two, 3
    // needs one and 4 needs none.
    for (const QSize size : {QSize(1, 1), QSize(2, 3), QSize(3, 2), QSize(4, 4), QSize(5, 7), QSize(97, 33)}) {
        const QImage img = RandomImage(size.width(), size.height(), quint32(seed++));
        // The seed was already advanced above, so the names run from f2.bmp to f7.bmp and each
        // size gets a file of its own.
        const QString name = dir.filePath(QStringLiteral("f%1.bmp").arg(seed));
        SaveBmp8(img, name);
        const QImage back = LoadBmp8(name);
        ASSERT_EQ(back.format(), QImage::Format_Indexed8);
        EXPECT_EQ(back.size(), img.size());
        EXPECT_EQ(Pixels(back), Pixels(img));
        EXPECT_EQ(back.colorTable(), img.colorTable());
    }
}

TEST(BmpFile, WriterLayoutIsAPlainBottomUpBitmap)
{
    QImage img = RandomImage(5, 3, 9);
    img.setColorTable(TestPalette(16)); // padded to 256 entries with black
    const QByteArray bytes = EncodeBmp8(img);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    // Five pixels round up to 8 bytes per row, so the file has 1078 + 24 = 1102 bytes.
    ASSERT_EQ(bytes.size(), 14 + 40 + 1024 + 8 * 3);
    EXPECT_EQ(GetLE32(p + 2), uint32_t(bytes.size()));
    EXPECT_EQ(GetLE32(p + 10), 1078u);
    EXPECT_EQ(GetLE32(p + 14), 40u);
    // The height is read as signed: a positive 3 is what declares the bottom-up order checked
    // below.
    EXPECT_EQ(int32_t(GetLE32(p + 22)), 3);
    EXPECT_EQ(GetLE16(p + 28), 8);
    EXPECT_EQ(GetLE32(p + 30), 0u);
    // The header declares 256 colours although the image brought only 16, because the padded
    // palette is what gets stored.
    EXPECT_EQ(GetLE32(p + 46), 256u);
    // The first stored row is the picture's bottom row, padded to 8 bytes.
    EXPECT_EQ(p[1078], img.constScanLine(2)[0]);
    // The second stored row starts at 1078 + 8 = 1086; its byte 4 is the last pixel of the middle
    // picture row.
    EXPECT_EQ(p[1078 + 8 + 4], img.constScanLine(1)[4]);
    const QImage back = DecodeBmp8(bytes);
    EXPECT_EQ(back.colorTable().size(), 256);
    EXPECT_EQ(back.colorTable().mid(0, 16), TestPalette(16));
    // TestPalette would give (200, 120, 55) here, so black shows that the entry came from the
    // padding.
    EXPECT_EQ(back.colorTable()[200], qRgb(0, 0, 0));
}

// Qt's own BMP reader serves as an independent check, so that a mistake made alike in our writer
// and our reader can't hide. Colours are compared instead of indices, which leaves Qt free in its
// choice of image format.
TEST(BmpFile, QtReadsOurFilesWithTheSameColours)
{
    const QImage img = RandomImage(13, 6, 4);
    const QImage qt = QImage::fromData(EncodeBmp8(img), "BMP");
    ASSERT_FALSE(qt.isNull());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_EQ(qt.pixel(x, y), img.pixel(x, y)) << x << "," << y;
}

struct TLayoutCase
{
    const char* Name;
    TBmpSpec Spec;
    int Width;
    int Height;
    std::vector<int> Expected; // top row first
    // The number of entries the reader has to find in the file. The decoded table still has 256
    // entries, black from this one on.
    int PaletteEntries;
};

// GoogleTest finds this overload by argument type and prints the case name instead of a dump of
// the struct's bytes.
void PrintTo(const TLayoutCase& c, std::ostream* os) { *os << c.Name; }

// Starts from the default spec and applies the change, so that a table row states only what sets
// its layout apart.
TBmpSpec Spec(std::function<void(TBmpSpec&)> change)
{
    TBmpSpec s;
    change(s);
    return s;
}

std::vector<TLayoutCase> LayoutCases()
{
    return {
        {"BottomUp", Spec([](TBmpSpec& s) { s.Pixels = {3, 4, 0, 0, 1, 2, 0, 0}; }), 2, 2, {1, 2, 3, 4}, 256},
        {"TopDown", Spec([](TBmpSpec& s) {
             // The rows are already in picture order, so the expected indices match the stored
             // ones.
             s.Height = -2;
             s.Pixels = {1, 2, 0, 0, 3, 4, 0, 0};
         }),
         2, 2, {1, 2, 3, 4}, 256},
        // Some writers leave the padding of the last row out.
        {"LastRowUnpadded", Spec([](TBmpSpec& s) { s.Pixels = {3, 4, 0, 0, 1, 2}; }), 2, 2, {1, 2, 3, 4}, 256},
        {"ShortPalette", Spec([](TBmpSpec& s) {
             // Declared and stored counts agree; the pixel data starts at 54 + 16 * 4 = 118.
             s.ColorsUsed = 16;
             s.PaletteEntries = 16;
             s.Pixels = {3, 4, 0, 0, 1, 2, 0, 0};
         }),
         2, 2, {1, 2, 3, 4}, 16},
        {"PaletteCutByPixelOffset", Spec([](TBmpSpec& s) {
             // ColorsUsed stays 0, which claims 256 entries, but the pixel data starts at 54 + 4 *
             // 4 = 70. Only four entries fit before it, and the reader must not take pixel bytes
             // for colours.
             s.PaletteEntries = 4;
             s.Pixels = {3, 4, 0, 0, 1, 2, 0, 0};
         }),
         2, 2, {1, 2, 3, 4}, 4},
        {"CoreHeader", Spec([](TBmpSpec& s) {
             // The palette has 3-byte entries here, so the pixel data starts at 14 + 12 + 768 =
             // 794.
             s.HeaderSize = 12;
             s.Pixels = {3, 4, 0, 0, 1, 2, 0, 0};
         }),
         2, 2, {1, 2, 3, 4}, 256},
        {"V5Header", Spec([](TBmpSpec& s) {
             // The palette starts after the whole declared header, at 14 + 124 = 138, and not at
             // the usual 54.
             s.HeaderSize = 124;
             s.Pixels = {3, 4, 0, 0, 1, 2, 0, 0};
         }),
         2, 2, {1, 2, 3, 4}, 256},
        {"ShortOs2Header", Spec([](TBmpSpec& s) {
             // This header ends before the compression and colour count fields, so the reader has
             // to fall back to uncompressed data and a full palette. Unlike the core header it has
             // 4-byte palette entries.
             s.HeaderSize = 16;
             s.Pixels = {3, 4, 0, 0, 1, 2, 0, 0};
         }),
         2, 2, {1, 2, 3, 4}, 256},
        // Rows from the bottom: a run of 3 with an end of line, an absolute
        // run of 3 (padded to 4 bytes), a delta over a pixel, end of bitmap.
        {"Rle8", Spec([](TBmpSpec& s) {
             s.Width = 4;
             s.Height = 3;
             s.Compression = 1;
             // The bottom row becomes 9 9 9 0 and the middle one 5 6 7 0. On the top row the delta
             // (1, 0) skips a pixel before the 8, which gives 0 8 0 0. Pixels that no command
             // reaches are index 0.
             s.Pixels = {3, 9, 0, 0, 0, 3, 5, 6, 7, 0, 0, 0, 0, 2, 1, 0, 1, 8, 0, 1};
         }),
         4, 3, {0, 8, 0, 0, 5, 6, 7, 0, 9, 9, 9, 0}, 256},
        {"Rle8TopDown", Spec([](TBmpSpec& s) {
             s.Width = 2;
             s.Height = -2;
             s.Compression = 1;
             // With a negative height the first run fills the top row, and the end of line moves
             // down instead of up.
             s.Pixels = {2, 1, 0, 0, 1, 2, 1, 3, 0, 1};
         }),
         2, 2, {1, 1, 2, 3}, 256},
        // Runs past the row's end are cut; the last row may end without an
        // end-of-bitmap mark.
        {"Rle8Overshoot", Spec([](TBmpSpec& s) {
             s.Width = 2;
             s.Height = 2;
             s.Compression = 1;
             // The run of five 4s fills both pixels of the bottom row and loses the rest. The
             // absolute run keeps 1 and 2 and drops 3, yet all its bytes and the pad byte must be
             // consumed for the next command to be read correctly.
             s.Pixels = {5, 4, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0};
         }),
         2, 2, {1, 2, 4, 4}, 256},
    };
}

class BmpLayout : public ::testing::TestWithParam<TLayoutCase>
{
};

TEST_P(BmpLayout, ReadsExactIndices)
{
    const TLayoutCase& c = GetParam();
    const QByteArray bytes = BuildBmp(c.Spec);
    const TBmpInfo info = ReadBmpInfo(bytes);
    EXPECT_EQ(info.BitCount, 8);
    EXPECT_EQ(info.PaletteEntries, c.PaletteEntries);
    const QImage img = DecodeBmp8(bytes);
    ASSERT_EQ(img.format(), QImage::Format_Indexed8);
    ASSERT_EQ(img.width(), c.Width);
    ASSERT_EQ(img.height(), c.Height);
    EXPECT_EQ(Pixels(img), c.Expected);
    ASSERT_EQ(img.colorTable().size(), 256);
    const QList<QRgb> pal = TestPalette();
    // Index 255 in a file with four entries must still find a colour, so each missing entry is
    // checked to be opaque black.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(img.colorTable()[i], i < c.PaletteEntries ? pal[i] : qRgb(0, 0, 0)) << i;
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(BmpFile, BmpLayout, ::testing::ValuesIn(LayoutCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(BmpFile, OtherDepthsAreToldApart)
{
    for (const int depth : {1, 4, 16, 24, 32}) {
        TBmpSpec s;
        s.BitCount = uint16_t(depth);
        // Depths up to 8 have 2 to the power of the depth entries, such as 16 for 4 bits; the
        // deeper ones have no palette.
        s.PaletteEntries = depth <= 8 ? 1 << depth : 0;
        // Even at 32 bits a 2 x 2 picture needs only 16 bytes, so the refusal can't come from
        // missing pixel data.
        s.Pixels.assign(64, 0);
        const QByteArray bytes = BuildBmp(s);
        EXPECT_EQ(ReadBmpInfo(bytes).BitCount, depth);
        try {
            DecodeBmp8(bytes);
            // A non-fatal failure, so the remaining depths are still tried.
            ADD_FAILURE() << depth << " bits decoded as 8";
        } catch (const EBmpNot8Bit& e) {
            EXPECT_EQ(e.BitCount(), depth);
            EXPECT_EQ(e.Message(), QStringLiteral("8 bit Bitmap are supported only"));
        }
    }
}

TEST(BmpFile, InfoFromFileReadsTheDepthOfFilesQtWrote)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("rgb.bmp"));
    QImage rgb(7, 5, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(rgb.save(name, "BMP"));
    EXPECT_EQ(ReadBmpInfoFromFile(name).BitCount, 24);
    EXPECT_THROW(LoadBmp8(name), EBmpNot8Bit);
    // Written over the 24-bit file under the same name, so the depth of 8 read next also shows
    // that the old contents were replaced.
    SaveBmp8(RandomImage(7, 5, 3), name);
    EXPECT_EQ(ReadBmpInfoFromFile(name).BitCount, 8);
}

struct TDamagedCase
{
    const char* Name;
    std::function<QByteArray()> Make;
};

void PrintTo(const TDamagedCase& c, std::ostream* os) { *os << c.Name; }

// The same bytes as the BottomUp layout, which decodes, so a refusal of a changed copy is due to
// the change. The file has 1086 bytes: 1078 up to the pixel data and 8 of pixels.
QByteArray Good() { return BuildBmp(Spec([](TBmpSpec& s) { s.Pixels = {3, 4, 0, 0, 1, 2, 0, 0}; })); }

// Works on its own copy. The offsets used with it are 10 for the pixel offset, 14 for the header
// size, 18 for the width, 22 for the height and 30 for the compression.
QByteArray With32(QByteArray b, int offset, uint32_t v)
{
    PutLE32(reinterpret_cast<uint8_t*>(b.data()) + offset, v);
    return b;
}

// Wraps raw run-length commands in a valid header, so that only the commands or the declared size
// are under test.
QByteArray Rle(std::vector<uint8_t> data, int w = 4, int h = 2)
{
    return BuildBmp(Spec([&](TBmpSpec& s) {
        s.Width = w;
        s.Height = h;
        s.Compression = 1;
        s.Pixels = data;
    }));
}

class BmpDamaged : public ::testing::TestWithParam<TDamagedCase>
{
};

TEST_P(BmpDamaged, IsRefusedWithAClearError)
{
    const QByteArray bytes = GetParam().Make();
    // The other-depth error is caught first: a damaged 8-bit file reported that way would mislead
    // the caller and must not pass as an ordinary TException.
    try {
        DecodeBmp8(bytes);
        FAIL() << "decoded";
    } catch (const EBmpNot8Bit&) {
        FAIL() << "reported as another depth";
    } catch (const TException& e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("位图无效 ("))) << e.what();
    }
}

// PixelDataShort cuts three bytes because two would remove just the padding of the last row, which
// the reader accepts. MostNegativeHeight can't be negated in 32 bits. RleEndsEarly stops with the
// second row untouched and no end mark, while the Rle8Overshoot layout may omit the mark because
// its last row was reached.
INSTANTIATE_TEST_SUITE_P(
    BmpFile, BmpDamaged,
    ::testing::Values(
        TDamagedCase{"Empty", [] { return QByteArray(); }},
        TDamagedCase{"NoSignature", [] { QByteArray b = Good(); b[0] = 'X'; return b; }},
        TDamagedCase{"EndsInFileHeader", [] { return Good().left(10); }},
        TDamagedCase{"EndsInInfoHeader", [] { return Good().left(30); }},
        TDamagedCase{"UnknownHeaderSize", [] { return With32(Good(), 14, 13); }},
        TDamagedCase{"HugeHeaderSize", [] { return With32(Good(), 14, 0x7FFFFFFF); }},
        TDamagedCase{"ZeroWidth", [] { return With32(Good(), 18, 0); }},
        TDamagedCase{"NegativeWidth", [] { return With32(Good(), 18, uint32_t(-2)); }},
        TDamagedCase{"ZeroHeight", [] { return With32(Good(), 22, 0); }},
        TDamagedCase{"MostNegativeHeight", [] { return With32(Good(), 22, uint32_t(INT_MIN)); }},
        TDamagedCase{"TooWide", [] { return With32(Good(), 18, 40000); }},
        TDamagedCase{"TooManyPixels", [] { return With32(With32(Good(), 18, 30000), 22, 30000); }},
        TDamagedCase{"OddBitCount", [] { QByteArray b = Good(); b[28] = 7; return b; }},
        TDamagedCase{"Rle4For8Bit", [] { return With32(Good(), 30, 2); }},
        TDamagedCase{"BitFieldsFor8Bit", [] { return With32(Good(), 30, 3); }},
        TDamagedCase{"PixelOffsetPastEnd", [] { return With32(Good(), 10, 5000); }},
        TDamagedCase{"PixelOffsetInHeader", [] { return With32(Good(), 10, 20); }},
        TDamagedCase{"PixelDataShort", [] { return Good().left(Good().size() - 3); }},
        TDamagedCase{"RleEndsEarly", [] { return Rle({2, 1, 0, 0}); }},
        TDamagedCase{"RleEndsInsidePair", [] { return Rle({2}); }},
        TDamagedCase{"RleAbsoluteRunPastEnd", [] { return Rle({0, 4, 1, 2}); }},
        TDamagedCase{"RleDeltaPastEnd", [] { return Rle({0, 2, 1}); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(BmpFile, RleWithHugeSizeAndNoDataStaysWithinLimits)
{
    // A few bytes may declare a large picture; the end-of-bitmap mark makes
    // it valid, and the size limit bounds what it costs.
    const QImage img = DecodeBmp8(Rle({0, 1}, 4000, 3000));
    EXPECT_EQ(img.size(), QSize(4000, 3000));
    EXPECT_EQ(img.constScanLine(2999)[3999], 0);
}

// The picture a header declares is checked against half of the free
// memory before anything is decoded: a few bytes of run-length data may
// claim any size. A probe that cannot tell (0), or none, refuses nothing.
TEST(BmpFile, ADeclaredPictureBeyondHalfTheFreeMemoryIsRefusedBeforeDecoding)
{
    const QByteArray tiny = TinyRleBmp(4096, 4096); // 16 MiB as a picture
    // Guards the premise: the file is tiny, so what gets refused is the size declared in its
    // header.
    ASSERT_LT(tiny.size(), 100);
    const struct
    {
        // The picture needs 4096 * 4096 bytes, 16 MiB. It passes while that is at most half of
        // this value, so one byte below 32 MiB is already too little.
        uint64_t Free;
        bool Refused;
    } cases[] = {
        {64ull << 20, false},
        {32ull << 20, false}, // exactly half
        {(32ull << 20) - 1, true},
        {16ull << 20, true},
        {0, false},
    };
    for (const auto& c : cases) {
        const TFreeMemoryProbe probe = [&] { return c.Free; };
        // Both outcomes are checked against Refused, so an unexpected decode fails as surely as an
        // unexpected refusal.
        try {
            const QImage img = DecodeBmp8(tiny, probe);
            EXPECT_FALSE(c.Refused) << c.Free;
            EXPECT_EQ(img.size(), QSize(4096, 4096));
        } catch (const TException& e) {
            EXPECT_TRUE(c.Refused) << c.Free;
            EXPECT_TRUE(e.Message().contains("4096 x 4096")) << e.Message().toStdString();
        }
    }
    // The file reader checks the same way.
    QTemporaryDir dir;
    const QString name = dir.filePath("tiny.bmp");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Declares 8192 * 32768 bytes, 256 MiB, while half of what the probe below reports is 128 MiB.
    f.write(TinyRleBmp(8192, 32768));
    f.close();
    EXPECT_THROW(LoadBmp8(name, [] { return uint64_t(256) << 20; }), TException);
}

TEST(BmpFile, FileErrors)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.bmp"));
    try {
        LoadBmp8(missing);
        FAIL();
    } catch (const TException& e) {
        // Only the start is compared, which leaves room for further text after the file name.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"%1\".").arg(missing))) << e.what();
    }
    EXPECT_THROW(ReadBmpInfoFromFile(missing), TException);

    const QString noDir = dir.filePath(QStringLiteral("no/such/dir/x.bmp"));
    EXPECT_THROW(SaveBmp8(RandomImage(2, 2, 1), noDir), TException);

    // A picture that is not 8-bit is refused and leaves an existing file as it was.
    const QString name = dir.filePath(QStringLiteral("keep.bmp"));
    SaveBmp8(RandomImage(3, 3, 5), name);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    // Closed before the refused save and opened again after it, so the second read sees whatever
    // file is then under that name.
    f.close();
    EXPECT_THROW(SaveBmp8(QImage(3, 3, QImage::Format_RGB32), name), TException);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Equal bytes show that the image format is checked before the target is truncated or
    // replaced.
    EXPECT_EQ(f.readAll(), before);
}

} // namespace
