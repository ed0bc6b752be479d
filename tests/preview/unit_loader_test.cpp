/*
 * Builds small SLP unit files in a temporary folder, loads them and checks the bitmaps, hotspots
 * and error texts that come back. Load runs LoadUnitState with its own TSlpFile and leaves the
 * results in a TLoaded, while ErrorOf turns an exception into text that can be compared. The
 * loader cases cover how five stored facings become eight, and the later ones cover the size and
 * memory checks and the file name added to errors. The free-memory override is global state, so
 * the case that sets it also clears it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "formats/errors.h"
#include "formats/palette.h"
#include "platform/memory_status.h"
#include "preview/unit_loader.h"
#include "unit_test_util.h"

namespace {

// An empty result means that nothing was thrown. Catching std::exception rather than only the
// program's own type lets std::bad_alloc come back as text too.
QString ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Overwrites the size of frame `index` in an SLP file's frame table.
void PatchFrameSize(const QString& path, int index, int32_t width, int32_t height)
{
    // The sizes sit at 32 + 32 * index + 16 and + 20, so frame 1 has its width at byte 80 and its
    // height at byte 84. Only these fields change; the frame's encoded pixels keep their old size.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    qToLittleEndian(width, b.data() + 32 + 32 * index + 16);
    qToLittleEndian(height, b.data() + 32 + 32 * index + 20);
    // readAll leaves the position at the end, so without this seek the patched copy would be
    // appended instead of overwriting the file.
    f.seek(0);
    f.write(b);
}

struct TLoaded
{
    TRenderBmpList Bmps;
    TxyList Points;
    int Steps = 0;
};

void Load(const QString& path, TLoaded& out, const TAok_Palette& pal = DefaultPalette)
{
    // The sprite lives only for this call, so the bitmaps and points checked afterwards must not
    // depend on it.
    TSlpFile slp;
    slp.SetPalette(pal);
    LoadUnitState(slp, path, out.Bmps, out.Points, [&] { ++out.Steps; });
}

TEST(LoadUnitState, EightBlocksWithTheRightSideMirroredFromTheLeft)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("walk.slp");
    WriteNumberedUnitFile(path, 12); // n = 2; frames 10 and 11 are never used
    TLoaded u;
    Load(path, u);
    EXPECT_EQ(u.Bmps.TrendSize(), 2);
    ASSERT_EQ(u.Bmps.Count(), 16);
    ASSERT_EQ(u.Points.Count(), 16);
    // The callback runs twice for 16 bitmaps, so a step is not a single bitmap.
    EXPECT_EQ(u.Steps, 2);
    // Blocks 0 to 4: the file's frames in order.
    for (int i = 0; i < 10; ++i) {
        const QImage* b = u.Bmps.Items(i);
        EXPECT_EQ(b->size(), QSize(10 + i, 6)) << i;
        EXPECT_EQ(b->format(), QImage::Format_Indexed8);
        EXPECT_EQ(b->pixelIndex(0, 0), 200) << i;
        EXPECT_EQ(b->pixelIndex(1, 0), 20 + i) << i;
        EXPECT_EQ(u.Points.Items(i), QPoint(i, 2)) << i;
    }
    // Blocks 5 to 7 mirror blocks 1 to 3: item 5n + j is item n + j turned.
    for (int j = 0; j < 6; ++j) {
        // For j = 0 the source is 12 wide with hotspot x 2. Its copy has the marked left column at
        // x = 11 and its hotspot at 12 - 2 - 1 = 9.
        const QImage* src = u.Bmps.Items(2 + j);
        const QImage* b = u.Bmps.Items(10 + j);
        ASSERT_EQ(b->size(), src->size()) << j;
        EXPECT_EQ(b->pixelIndex(b->width() - 1, 3), 200) << j;
        EXPECT_EQ(b->pixelIndex(0, 3), 22 + j) << j;
        EXPECT_EQ(b->colorTable(), src->colorTable());
        EXPECT_EQ(u.Points.Items(10 + j), QPoint(src->width() - (2 + j) - 1, 2)) << j;
    }
}

TEST(LoadUnitState, AFiftyWideFrameWithHotspotTwentyMirrorsToTwentyNine)
{
    EXPECT_EQ(MirrorHotspot(QPoint(20, 7), 50), QPoint(29, 7));
    EXPECT_EQ(MirrorHotspot(QPoint(-5, 1), 50), QPoint(54, 1)) << "outside the frame, same rule";
    EXPECT_EQ(MirrorHotspot(QPoint(60, 1), 50), QPoint(-11, 1));

    QTemporaryDir dir;
    const QString path = dir.filePath("stand.slp");
    WriteUnitFile(path, 5, [](int i) { return TTestFrame{SolidPicture(50, 4, 30 + i, 1), 20, 3}; });
    TLoaded u;
    Load(path, u);
    ASSERT_EQ(u.Points.Count(), 8);
    EXPECT_EQ(u.Points.Items(1), QPoint(20, 3));
    for (int b = 5; b < 8; ++b)
        EXPECT_EQ(u.Points.Items(b), QPoint(29, 3)) << b;
}

TEST(LoadUnitState, FrameCountsDecideTheFacingLength)
{
    QTemporaryDir dir;
    // The facing length is the frame count divided by 5, rounded down: 7 frames give 1, and the
    // two left over add no bitmaps.
    const struct
    {
        int Frames;
        int N;
    } cases[] = {{5, 1}, {7, 1}, {10, 2}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("u%1.slp").arg(c.Frames));
        WriteNumberedUnitFile(path, c.Frames);
        TLoaded u;
        Load(path, u);
        EXPECT_EQ(u.Bmps.TrendSize(), c.N);
        EXPECT_EQ(u.Bmps.Count(), 8 * c.N);
    }
    const QString four = dir.filePath("four.slp");
    WriteNumberedUnitFile(four, 4);
    TLoaded u;
    EXPECT_EQ(ErrorOf([&] { Load(four, u); }), QString::fromUtf8("不支持帧总数小于 5 的文件:") + four);
    EXPECT_EQ(u.Bmps.Count(), 0);
}

TEST(LoadUnitState, UndrawnPixelsAndIndex255ShowTheBackgroundEntry)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("u.slp");
    WriteUnitFile(path, 5, [](int) {
        QImage img = SolidPicture(6, 3, 40, 40);
        img.setPixel(2, 1, 255); // transparent in the picture: drawn as nothing
        return TTestFrame{img, 0, 0};
    });
    // Entry 255 gets a colour of its own, so the last check shows that the bitmap's colour table
    // comes from the palette handed to Load.
    TAok_Palette pal = DefaultPalette;
    pal[255] = _tagRGB{17, 111, 106};
    TLoaded u;
    Load(path, u, pal);
    const QImage* b = u.Bmps.Items(0);
    EXPECT_EQ(b->pixelIndex(2, 1), 255);
    EXPECT_EQ(b->pixelIndex(3, 1), 40);
    EXPECT_EQ(QColor(b->color(255)), QColor(17, 111, 106));
}

TEST(CheckUnitFilesShowable, ARefusedFileNamesItselfBeforeAnythingIsDecoded)
{
    QTemporaryDir dir;
    QStringList names;
    for (int s = 0; s < 5; ++s) {
        names << dir.filePath(QStringLiteral("state %1.slp").arg(s));
        WriteNumberedUnitFile(names.last(), 5);
    }
    EXPECT_EQ(ErrorOf([&] { CheckUnitFilesShowable(names); }), QString());

    // Only the frame table claims 5000 x 4000, so the refusal has to come from the declared size.
    // Loading the file on its own must refuse it as well.
    PatchFrameSize(names[2], 1, 5000, 4000);
    const QString e = ErrorOf([&] { CheckUnitFilesShowable(names); });
    EXPECT_TRUE(e.contains(names[2] + QString::fromUtf8(": 帧 1 为 5000 x 4000"))) << e.toStdString();
    TLoaded u;
    const QString e2 = ErrorOf([&] { Load(names[2], u); });
    EXPECT_TRUE(e2.contains(names[2])) << e2.toStdString();
    EXPECT_EQ(u.Bmps.Count(), 0) << "refused before the first bitmap";

    // Together the files need more than half of what is free: the file
    // that tips the sum over is named.
    WriteNumberedUnitFile(names[2], 5);
    // One file needs (10 + 11 + 12 + 13 + 14) * 6 = 360 bytes for its own frames and 36 * 6 = 216
    // for the mirrored ones, 576 together.
    uint64_t one = 0;
    for (int i = 0; i < 5; ++i)
        one += uint64_t(10 + i) * 6;
    one += uint64_t(11 + 12 + 13) * 6; // the mirrored copies
    // Free memory becomes 3457 bytes, half of which holds three files (1728) but not four (2304).
    // The fourth file, names[3], is therefore the one reported.
    SetAvailPhysMemOverride([one] { return 2 * one * 3 + 1; });
    const QString e3 = ErrorOf([&] { CheckUnitFilesShowable(names); });
    SetAvailPhysMemOverride({});
    EXPECT_TRUE(e3.contains(names[3] + QString::fromUtf8(": 该单位到此文件为止的位图需要"))) << e3.toStdString();
}

TEST(NamingUnitFile, AddsTheFileOnceAndReportsMemoryByIt)
{
    const QString name = QStringLiteral("/units/archer attack.slp");
    EXPECT_EQ(ErrorOf([&] { NamingUnitFile(name, [] { RaiseError(QStringLiteral("Stream read error")); }); }),
              QStringLiteral("Stream read error\r\n\r\n(/units/archer attack.slp)"));
    // This message already contains the file name, so it has to pass through unchanged.
    const QString already = QStringLiteral("Cannot open file \"/units/archer attack.slp\". No such file");
    EXPECT_EQ(ErrorOf([&] { NamingUnitFile(name, [&] { RaiseError(already); }); }), already);
    EXPECT_EQ(ErrorOf([&] { NamingUnitFile(name, [] { throw std::bad_alloc(); }); }),
              QString::fromUtf8("内存不足.\r\n\r\n(/units/archer attack.slp)"));
    EXPECT_EQ(ErrorOf([&] { NamingUnitFile(name, [] {}); }), QString());
}

} // namespace
