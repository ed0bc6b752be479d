/*
 * Checks the limits that decide whether a sprite can be shown: the size of a single frame, and the
 * memory needed for the bitmaps of all frames together. SpriteHead builds the smallest data the
 * check accepts, and MemoryOverride fixes the free memory so that results do not depend on the
 * machine. ErrorOf turns a thrown error into text to compare.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <cstring>

#include "formats/errors.h"
#include "platform/memory_status.h"
#include "ui/sprite_limits.h"
#include "tests/error_text.h"

namespace {

// A sprite of the given frame sizes: header and frame table only, which is
// all the check reads.
QByteArray SpriteHead(const std::vector<std::pair<int, int>>& sizes)
{
    // A 32-byte header, then 32 bytes per frame; whatever is not set below stays zero.
    QByteArray b(32 + 32 * int(sizes.size()), '\0');
    std::memcpy(b.data(), "2.0N", 4);
    const int32_t n = int32_t(sizes.size());
    std::memcpy(b.data() + 4, &n, 4);
    // 23 characters and the closing zero fill the header from offset 8 to 32.
    std::memcpy(b.data() + 8, "ArtDesk 1.00 SLP Writer", 24);
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Width is at offset 16 of a record and height at 20, so frame 1 has its width at byte 32
        // + 32 + 16 = 80.
        std::memcpy(b.data() + 32 + 32 * i + 16, &sizes[i].first, 4);
        std::memcpy(b.data() + 32 + 32 * i + 20, &sizes[i].second, 4);
    }
    return b;
}

// Sets the free memory for one scope; the destructor clears it even when an ASSERT returns early.
struct MemoryOverride
{
    explicit MemoryOverride(uint64_t bytes) { SetAvailPhysMemOverride([bytes] { return bytes; }); }
    ~MemoryOverride() { SetAvailPhysMemOverride({}); }
};

TEST(SpriteLimits, FrameSizes)
{
    struct Case
    {
        // Two limits meet here: 4096 x 4096 = 16777216 pixels, and a width of 8192. So 4097 x 4096
        // fails on area, and 8193 x 1 on width alone.
        int w, h;
        bool showable;
    } cases[] = {{4096, 4096, true}, {4097, 4096, false}, {8192, 2048, true}, {8193, 1, false},
                 {0, 5, true},       {-3, 5, true},       {5, -1, false},     {1, 16777216, true},
                 {1, 16777217, false}};
    for (const Case& c : cases)
        EXPECT_EQ(FrameShowable(c.w, c.h), c.showable) << c.w << " x " << c.h;
}

TEST(SpriteLimits, RefusesOnFrameRecordsAndNamesFrameAndFile)
{
    // 1 TiB free, so only the frame size can cause a refusal.
    MemoryOverride mem(uint64_t(1) << 40);
    QByteArray bytes = SpriteHead({{10, 10}, {5000, 4000}});
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A position other than 0 shows that the check finds the header by itself and then restores
    // the position.
    buffer.seek(7);
    const QString e = ErrorOf([&] { CheckSpriteShowable(buffer, "unit.slp"); });
    EXPECT_EQ(e, QString::fromUtf8("解码 SLP 图像出错!\r\n\r\n(unit.slp: 帧 1 为 5000 x 4000 像素,太大,无法显示.)"));
    EXPECT_EQ(buffer.pos(), 7); // the caller's position is kept
    QByteArray fine = SpriteHead({{10, 10}, {4096, 4096}});
    QBuffer ok(&fine);
    ok.open(QIODevice::ReadOnly);
    EXPECT_NO_THROW(CheckSpriteShowable(ok));
}

TEST(SpriteLimits, RefusesBitmapsOverHalfTheFreeMemory)
{
    // 64 frames of 4096 x 4096 at 4 bytes a pixel: 4 GiB of bitmaps.
    const std::vector<std::pair<int, int>> sizes(64, {4096, 4096});
    QByteArray bytes = SpriteHead(sizes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    {
        MemoryOverride mem(uint64_t(8) << 30);
        EXPECT_NO_THROW(CheckSpriteShowable(buffer));
    }
    {
        // Two bytes less makes half of it one byte short of the 4 GiB needed. The message still
        // rounds to 8192 MB.
        MemoryOverride mem((uint64_t(8) << 30) - 2);
        const QString e = ErrorOf([&] { CheckSpriteShowable(buffer, "big.slp"); });
        EXPECT_EQ(e, QString::fromUtf8("解码 SLP 图像出错!\r\n\r\n"
                                       "(big.slp: 其 64 帧的位图需要 4096 MB,超过了可用内存的一半 (可用 8192 MB).)"));
    }
    {
        MemoryOverride unknown(0); // a probe that cannot be read refuses nothing
        EXPECT_NO_THROW(CheckSpriteShowable(buffer));
    }
}

TEST(SpriteLimits, BadHeadersAreFormatErrors)
{
    QByteArray shortData("2.0N", 4);
    QBuffer a(&shortData);
    a.open(QIODevice::ReadOnly);
    EXPECT_TRUE(ErrorOf([&] { CheckSpriteShowable(a); }).contains("Stream read error"));

    // Two records need 32 + 64 = 96 bytes, but 72 are left, so the table ends inside the second
    // one.
    QByteArray cut = SpriteHead({{1, 1}, {1, 1}}).left(32 + 40);
    QBuffer b(&cut);
    b.open(QIODevice::ReadOnly);
    EXPECT_TRUE(ErrorOf([&] { CheckSpriteShowable(b); }).contains(QString::fromUtf8("2 帧的帧表超出了数据的末尾.")));

    QByteArray other = SpriteHead({{1, 1}});
    other[0] = 'X';
    QBuffer c(&other);
    c.open(QIODevice::ReadOnly);
    EXPECT_FALSE(ErrorOf([&] { CheckSpriteShowable(c); }).isEmpty());

    EXPECT_TRUE(ErrorOf([] { CheckSpriteFileShowable("/nonexistent/x.slp"); }).contains("Cannot open file"));
}

} // namespace
