/*
 * Loads, edits, draws and saves SLP sprites through TSlpFile, using sprites built in memory.
 * BuildSlp turns TTestFrame descriptions into file bytes, LoadSlpBytes and SaveSlpBytes pass bytes
 * through the class, and ErrorOf turns a thrown exception into text that can be compared. Many
 * tests share the three-frame sprite of BaseFrames: damage cases patch single fields of its bytes,
 * and save tests compare the output with a fresh BuildSlp. The expected offsets, block sizes and
 * error rows follow from that sprite's exact layout, so changing its rows or frame sizes changes
 * what those tests must expect.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formats/errors.h"
#include "formats/slp_file.h"
#include "tests/formats/sequential_device.h"
#include "tests/formats/slp_test_bytes.h"
#include "tests/error_text.h"
#include "tests/file_bytes.h"

namespace {

using TBytes = std::vector<uint8_t>;

// A wrong version or an unknown comment in the header gives exactly this text. Short or damaged
// data appends a detail through Damaged, so a comparison also shows which check refused the file.
const QString kFormatError =
    QString::fromUtf8("不正确的文件类型.或文件已损坏.") + QStringLiteral("\r\n\r\n(Incorrect file type or file is corrupted.)");
QString Damaged(const QString& detail) { return kFormatError + QStringLiteral("\r\n\r\n") + detail; }
// Frame and row numbers in these messages count from 0: the first row of the third frame is frame
// 2, row 0.
QString RowStartsOutside(int frame, int row)
{
    return QString::fromUtf8("帧 %1, 行 %2: 该行的起点在帧的命令数据之外.").arg(frame).arg(row);
}
QString RowRunsPastTheEnd(int frame, int row)
{
    return QString::fromUtf8("帧 %1, 行 %2: 该行的命令超出了帧的命令数据的末尾.").arg(frame).arg(row);
}

// Runs f and returns the text of the TException it throws ("" for none).
// Three frames of different sizes, one row marked empty, anchors 1..3.
std::vector<TTestFrame> BaseFrames()
{
    // In bytes: the frame table ends at 32 + 3 * 32 = 128. Frame 0 has its row edges at 128 and
    // its command block at 136, frame 1 at 150 and 158, frame 2 at 172 and 176, and the file ends
    // at 184. In the first row 0x0C copies three pixels (0x0C >> 2) and the right edge of 1
    // completes the width of 4. In frame 1, 0x37 fills three pixels in a frame two wide, so
    // clipping is exercised too.
    return {
        TTestFrame{4, {TTestRow{{0x0C, 1, 2, 3, 0x0F}, 0, 1}, TTestRow{{0x0F}, kEmptyRowEdge, 0}}, 1, 11},
        TTestFrame{2, {TTestRow{{0x37, 9, 0x0F}}, TTestRow{{0x05, 0x2B, 0x0F}, 0, 0}}, 2, 12, 24, 7},
        TTestFrame{3, {TTestRow{{0x4E, 0x16, 5, 0x0F}, 1, 0}}, 3, 13},
    };
}

// The same sprite with `gap` extra bytes between the frame table and the
// first row-edge table, all offsets moved along: a file not in the layout
// this suite writes.
QByteArray WithGapAfterFrameTable(const QByteArray& bytes, int gap)
{
    const int frames = int(GetLE32At(bytes, 4));
    const int dataStart = 32 + 32 * frames;
    QByteArray out = bytes.left(dataStart) + QByteArray(gap, '\x55') + bytes.mid(dataStart);
    for (int i = 0; i < frames; ++i) {
        const int info = FrameInfoPos(i);
        // Out already contains the gap, so the moved position is the one to use for finding the
        // row offsets below; the old one would point gap bytes too early.
        const uint32_t cmd = GetLE32At(out, info + kCmdOffsetField) + uint32_t(gap);
        PutLE32At(out, info + kCmdOffsetField, cmd);
        PutLE32At(out, info + kOutlineOffsetField, GetLE32At(out, info + kOutlineOffsetField) + uint32_t(gap));
        // Row offsets count from the start of the file, not from the command block, so each one
        // has to move by the gap as well.
        const uint32_t height = GetLE32At(out, info + kHeightField);
        for (uint32_t r = 0; r < height; ++r)
            PutLE32At(out, cmd + 4 * r, GetLE32At(out, cmd + 4 * r) + uint32_t(gap));
    }
    return out;
}

TEST(SlpFile, StartsEmptyWithItsInitialSettings)
{
    TSlpFile slp;
    EXPECT_EQ(slp.Count(), 0);
    EXPECT_EQ(slp.PlayerNumber(), 0);
    EXPECT_EQ(slp.RimColor(), 68);
    EXPECT_EQ(slp.BgColor(), -1);
    EXPECT_EQ(slp.DrawMode(), dmOnlyPrimary);
    EXPECT_EQ(slp.FileVersion(), fvUnknow);
    EXPECT_EQ(slp.Palette(), DefaultPalette);
    // Comparing the raw 32 bytes catches a stray value in any field of the header.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&slp.Header()), 32), QByteArray(32, '\0'));
    EXPECT_EQ(slp.CreatePaletteHandle(), PaletteToColorTable(DefaultPalette));
}

// One setter call and the value the matching getter must return afterwards. Set and Get are stored
// as functions so that one loop can cover three different properties.
struct TClampCase
{
    const char* Name;
    std::function<void(TSlpFile&, int)> Set;
    std::function<int(const TSlpFile&)> Get;
    int Value;
    int Stored;
};

const auto kSetPlayer = [](TSlpFile& f, int v) { f.SetPlayerNumber(v); };
const auto kGetPlayer = [](const TSlpFile& f) { return f.PlayerNumber(); };
const auto kSetBg = [](TSlpFile& f, int v) { f.SetBgColor(v); };
const auto kGetBg = [](const TSlpFile& f) { return f.BgColor(); };
const auto kSetRim = [](TSlpFile& f, int v) { f.SetRimColor(v); };
const auto kGetRim = [](const TSlpFile& f) { return f.RimColor(); };

TEST(SlpFile, SettersClampTheirValues)
{
    // Each range is tried at or beyond its ends: the player stays in -1..7, the background in
    // -1..255 and the rim colour in 0..255. Only the rim colour has no -1, so -3 becomes 0 there,
    // while a player of -5 becomes -1.
    const TClampCase cases[] = {
        {"Player12", kSetPlayer, kGetPlayer, 12, 7}, {"Player8", kSetPlayer, kGetPlayer, 8, 7},
        {"Player7", kSetPlayer, kGetPlayer, 7, 7},   {"Player-1", kSetPlayer, kGetPlayer, -1, -1},
        {"Player-5", kSetPlayer, kGetPlayer, -5, -1}, {"Bg300", kSetBg, kGetBg, 300, 255},
        {"Bg255", kSetBg, kGetBg, 255, 255},         {"Bg-1", kSetBg, kGetBg, -1, -1},
        {"Bg-2", kSetBg, kGetBg, -2, -1},            {"Rim-3", kSetRim, kGetRim, -3, 0},
        {"Rim256", kSetRim, kGetRim, 256, 255},      {"Rim68", kSetRim, kGetRim, 68, 68},
    };
    for (const TClampCase& c : cases) {
        TSlpFile slp;
        c.Set(slp, c.Value);
        EXPECT_EQ(c.Get(slp), c.Stored) << c.Name;
    }
}

// --- header and flavour -------------------------------------------------

struct THeaderCase
{
    const char* Name;
    QByteArray Version;
    QByteArray Comment;
    int32_t NumFrames;
    bool Loads;
    // The flavour expected after the load, whether it succeeds or not. It is taken from the
    // comment alone, so version "2.0n" with a known comment is refused but still reports fvAoe2.
    TFileVersion Flavour;
};

// The explicit length of 24 keeps the trailing zero bytes; built from the bare literal, the array
// would stop at the first one.
const QByteArray kAoe2Comment("ArtDesk 1.00 SLP Writer\0", 24);
const QByteArray kAoe1Comment("RGE RLE shape file\0\0\0\0\0\0", 24);

TEST(SlpFileHeader, FlavourAndVersionRules)
{
    // The two flavours differ in how strict the comment is: the last byte of the fvAoe2 comment
    // may hold anything, while all six padding bytes of the fvAoe1 comment must be zero.
    const THeaderCase cases[] = {
        {"Aoe2", "2.0N", kAoe2Comment, 0, true, fvAoe2},
        {"Aoe2TwentyFourthByteIgnored", "2.0N", QByteArray("ArtDesk 1.00 SLP WriterX", 24), 0, true, fvAoe2},
        {"Aoe1", "2.0N", kAoe1Comment, 0, true, fvAoe1},
        {"Aoe1PaddingMustBeZero", "2.0N", QByteArray("RGE RLE shape file\0\0\0\0\0\1", 24), 0, false, fvUnknow},
        {"UnknownComment", "2.0N", QByteArray(24, 'x'), 0, false, fvUnknow},
        {"VersionCaseCounts", "2.0n", kAoe2Comment, 0, false, fvAoe2},
        {"OtherVersion", "2.1N", kAoe1Comment, 0, false, fvAoe1},
        {"NegativeFrameCountIsNoFrames", "2.0N", kAoe2Comment, -7, true, fvAoe2},
    };
    for (const THeaderCase& c : cases) {
        // Version (4 bytes), frame count (4) and comment (24) make exactly the 32 bytes of a
        // header. With no frame table behind them, these bytes suffice only because no case asks
        // for a frame.
        QByteArray bytes = c.Version + QByteArray(4, '\0') + c.Comment;
        PutLE32At(bytes, 4, uint32_t(c.NumFrames));
        TSlpFile slp;
        LoadSlpBytes(slp, BuildSlp(BaseFrames())); // frames that the load must replace
        const QString err = ErrorOf([&] { LoadSlpBytes(slp, bytes); });
        EXPECT_EQ(err, c.Loads ? QString() : kFormatError) << c.Name;
        EXPECT_EQ(slp.Count(), 0) << c.Name;
        EXPECT_EQ(slp.FileVersion(), c.Flavour) << c.Name;
        // The header is kept as read even when it is refused, and a frame count of -7 stays -7 in
        // it although Count() is 0.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&slp.Header()), 32), bytes) << c.Name;
    }
}

TEST(SlpFileHeader, SavingWritesTheCleanCommentOfTheFlavour)
{
    QByteArray bytes = BuildSlp(BaseFrames());
    // Byte 31 is the last of the header and of the comment. Loading ignores it, and saving must
    // write it as zero again.
    bytes[8 + 23] = 'X';
    TSlpFile slp;
    LoadSlpBytes(slp, bytes);
    bytes[8 + 23] = '\0';
    EXPECT_EQ(SaveSlpBytes(slp), bytes);

    // Changing the flavour affects only the header comment; frames and offsets are saved as
    // before.
    slp.SetFileVersion(fvAoe1);
    EXPECT_EQ(SaveSlpBytes(slp), BuildSlp(BaseFrames(), fvAoe1));
}

TEST(SlpFileHeader, SpriteWithoutFramesSavesAs32Bytes)
{
    // A sprite that was never given a flavour is written as fvAoe2.
    for (TFileVersion v : {fvUnknow, fvAoe2, fvAoe1}) {
        TSlpFile slp;
        slp.SetFileVersion(v);
        EXPECT_EQ(SaveSlpBytes(slp), SlpHeaderBytes(0, v == fvAoe1 ? fvAoe1 : fvAoe2)) << v;
        EXPECT_EQ(slp.Header().NumFrames, 0);
    }
}

// --- loading and saving -------------------------------------------------

TEST(SlpFileLoad, HoldsTheFramesAsStored)
{
    TSlpFile slp;
    const QByteArray bytes = BuildSlp(BaseFrames());
    LoadSlpBytes(slp, bytes);
    ASSERT_EQ(slp.Count(), 3);
    const TSlpFrame* f1 = slp.Items(1);
    EXPECT_EQ(f1->FrameInfo().Width, 2);
    EXPECT_EQ(f1->FrameInfo().Height, 2);
    EXPECT_EQ(f1->FrameInfo().HotspotX, 2);
    EXPECT_EQ(f1->FrameInfo().HotspotY, 12);
    EXPECT_EQ(f1->FrameInfo().properties, 24u);
    EXPECT_EQ(f1->FrameInfo().Palette_Offset, 7u);
    EXPECT_EQ(f1->FrameInfo().OutLine_Table_Offset, GetLE32At(bytes, FrameInfoPos(1) + kOutlineOffsetField));
    EXPECT_EQ(f1->FrameInfo().cmd_Table_Offset, GetLE32At(bytes, FrameInfoPos(1) + kCmdOffsetField));
    // The block is the row offset table followed by the commands.
    const uint32_t cmd = f1->FrameInfo().cmd_Table_Offset;
    // Frame 1 has two rows, so the block is 2 * 4 bytes of row offsets plus 3 + 3 bytes of
    // commands, 14 in all.
    EXPECT_EQ(f1->Datas(), TCharArray(bytes.begin() + cmd, bytes.begin() + cmd + 8 + 6));
    EXPECT_EQ(slp.Items(0)->GetRowEdge(1).Left, kEmptyRowEdge);
    EXPECT_EQ(slp.Items(0)->GetRowEdge(0).Right, 1);
    // Frame 0 has two rows, so 2 is the first index past the end.
    EXPECT_EQ(ErrorOf([&] { slp.Items(0)->GetRowEdge(2); }), SRangeError);
    EXPECT_EQ(ErrorOf([&] { slp.Items(0)->GetRowEdge(-1); }), SRangeError);
}

TEST(SlpFileLoad, ReadsFromTheStartOfTheStream)
{
    QBuffer buf;
    buf.setData(BuildSlp(BaseFrames()));
    buf.open(QIODevice::ReadOnly);
    // Position 40 lies inside the frame table; a load starting there would find no header.
    buf.seek(40);
    TSlpFile slp;
    slp.LoadFromStream(buf);
    EXPECT_EQ(slp.Count(), 3);
}

TEST(SlpFileLoad, ReadsSequentialDevicesToTheirEnd)
{
    // A sequential device cannot seek or tell its full size in advance, so the load has to read
    // until nothing more comes. The tail proves that it did: it ends up in the last frame's
    // command block and is saved again.
    TSequentialDevice dev(BuildSlp(BaseFrames(), fvAoe2, "tail"));
    TSlpFile slp;
    slp.LoadFromStream(dev);
    EXPECT_EQ(slp.Count(), 3);
    EXPECT_EQ(SaveSlpBytes(slp), BuildSlp(BaseFrames(), fvAoe2, "tail"));
}

// A device far larger than any sprite, e.g. a big file of another kind
// opened by mistake: its first 32 bytes are no sprite header.
class THugeDevice : public QIODevice
{
public:
    explicit THugeDevice(QByteArray head) : FHead(std::move(head)) { open(QIODevice::ReadOnly); }
    // One tebibyte, so a load that fetched everything before checking the header could not finish.
    qint64 size() const override { return qint64(1) << 40; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, size() - pos());
        // Bytes beyond the given head are made up as zeros, so the claimed size needs no memory.
        for (qint64 i = 0; i < n; ++i)
            data[i] = pos() + i < FHead.size() ? FHead[pos() + i] : '\0';
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray FHead;
};

TEST(SlpFileLoad, RefusesWhatIsNoSpriteBeforeReadingItWhole)
{
    QByteArray wrongVersion = BuildSlp(BaseFrames());
    // Only the version is spoilt here; the comment stays valid, which is why this head still
    // yields a flavour below.
    wrongVersion[3] = 'n';
    for (const QByteArray& head : {QByteArray(64, 'x'), wrongVersion}) {
        THugeDevice dev(head);
        TSlpFile slp;
        // Loading a good sprite first shows that a refused load also drops the frames held before.
        LoadSlpBytes(slp, BuildSlp(BaseFrames()));
        EXPECT_EQ(ErrorOf([&] { slp.LoadFromStream(dev); }), kFormatError);
        EXPECT_EQ(slp.Count(), 0);
        EXPECT_EQ(slp.FileVersion(), head == wrongVersion ? fvAoe2 : fvUnknow);
    }
}

TEST(SlpFileSave, RoundTripsOwnFilesByteForByte)
{
    std::vector<TTestFrame> frames = BaseFrames();
    // Bytes between the commands of frame 0 and the row edges of frame 1. No row refers to them,
    // yet they must survive a round trip.
    frames[0].Extra = QByteArray("between", 7);
    for (TFileVersion v : {fvAoe2, fvAoe1}) {
        const QByteArray bytes = BuildSlp(frames, v, QByteArray("after the last frame", 20));
        TSlpFile slp;
        LoadSlpBytes(slp, bytes);
        EXPECT_EQ(SaveSlpBytes(slp), bytes);
        // Saving rewrites the offsets held in the frames, so a second save must give the same
        // bytes as the first.
        EXPECT_EQ(SaveSlpBytes(slp), bytes);
        // Extra bytes belong to the command block of the frame before them.
        EXPECT_EQ(slp.Items(0)->Datas().size(), size_t(8 + 6 + 7));
        EXPECT_EQ(slp.Items(2)->Datas().size(), size_t(4 + 4 + 20));
    }
}

TEST(SlpFileSave, LaysOutFramesAfterOneAnotherAndRebasesRowOffsets)
{
    const QByteArray own = BuildSlp(BaseFrames());
    TSlpFile slp;
    LoadSlpBytes(slp, WithGapAfterFrameTable(own, 24));
    // Drawn before saving, because saving changes the row offsets inside the frame. Comparing it
    // with a drawing made afterwards shows that the new offsets still lead to the same commands.
    const TListColorArray before = slp.Draw(1);
    const QByteArray saved = SaveSlpBytes(slp);
    // The gap is gone: saving packs the frames by its own rules instead of keeping the offsets it
    // loaded, so the output equals the sprite without a gap.
    EXPECT_EQ(saved, own);

    // Spelled out: row edges at 32 + 32 * count, the row offset table right
    // after them, the next frame right after the command data.
    uint32_t pos = 32 + 32 * 3;
    // For frame 0 this gives row edges at 128 and commands at 128 + 2 * 4 = 136; its block of 14
    // bytes then puts the row edges of frame 1 at 150.
    for (int i = 0; i < 3; ++i) {
        const TfFrameInfo& fi = slp.Items(i)->FrameInfo();
        EXPECT_EQ(fi.OutLine_Table_Offset, pos);
        EXPECT_EQ(fi.cmd_Table_Offset, pos + 4 * uint32_t(fi.Height));
        EXPECT_EQ(GetLE32At(saved, FrameInfoPos(i) + kCmdOffsetField), fi.cmd_Table_Offset);
        // The first entry of the row offset table must point just behind the table, where the
        // commands of row 0 start.
        EXPECT_EQ(GetLE32(slp.Items(i)->Datas().data()), fi.cmd_Table_Offset + 4 * uint32_t(fi.Height));
        pos = fi.cmd_Table_Offset + uint32_t(slp.Items(i)->Datas().size());
    }
    const TListColorArray after = slp.Draw(1);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(std::vector<int16_t>(before[r], before[r] + 2), std::vector<int16_t>(after[r], after[r] + 2));
}

TEST(SlpFileSave, WritesAnchorsAndKeepsOtherFieldsOfTheRecord)
{
    TSlpFile slp;
    LoadSlpBytes(slp, BuildSlp(BaseFrames()));
    // A negative anchor checks that the value is stored as signed. The whole file is compared
    // below, so a change to any other field would show.
    slp.Items(2)->ReSetHotspot(-4, 40);
    std::vector<TTestFrame> frames = BaseFrames();
    frames[2].HotspotX = -4;
    frames[2].HotspotY = 40;
    EXPECT_EQ(SaveSlpBytes(slp), BuildSlp(frames));
}

// A device that accepts a few bytes and then refuses to write.
class TFailingDevice : public QIODevice
{
public:
    explicit TFailingDevice(qint64 room) : FRoom(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override
    {
        // A write that does not fit is refused whole and leaves the remaining room untouched, so a
        // smaller write could still succeed afterwards.
        if (len > FRoom)
            return -1;
        FRoom -= len;
        return len;
    }

private:
    qint64 FRoom;
};

TEST(SlpFileSave, AFailedWriteIsReported)
{
    TSlpFile slp;
    LoadSlpBytes(slp, BuildSlp(BaseFrames()));
    const qint64 size = BuildSlp(BaseFrames()).size();
    // The room ends before the first byte, at byte 40 within the frame table, and one byte short
    // of the end. The last case fails if an error in the final write goes unnoticed.
    for (qint64 room : {qint64(0), qint64(40), size - 1}) {
        TFailingDevice dev(room);
        EXPECT_EQ(ErrorOf([&] { slp.SaveToStream(dev); }), SStreamWriteError) << room;
    }
}

TEST(SlpFileSave, FilesAreReplacedWholeAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sprite.slp");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Longer than the 184 bytes of the sprite, so old content left behind the new would show
        // in the comparison.
        f.write(QByteArray(5000, 'z'));
    }
    TSlpFile slp;
    LoadSlpBytes(slp, BuildSlp(BaseFrames()));
    slp.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), BuildSlp(BaseFrames()));

    TSlpFile again;
    again.LoadFromFile(path);
    EXPECT_EQ(again.Count(), 3);
    EXPECT_EQ(again.FileVersion(), fvAoe2);
}

TEST(SlpFileSave, MissingFoldersAndFilesGiveErrors)
{
    QTemporaryDir dir;
    TSlpFile slp;
    const QString missing = dir.filePath("no/such/folder/sprite.slp");
    // Saving does not create folders; it fails and leaves nothing behind.
    EXPECT_TRUE(ErrorOf([&] { slp.SaveToFile(missing); }).startsWith("Cannot create file \""));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(ErrorOf([&] { slp.LoadFromFile(dir.filePath("none.slp")); }).startsWith("Cannot open file \""));
}

// --- damaged files ------------------------------------------------------

struct TDamageCase
{
    const char* Name;
    // A function rather than finished bytes, so each file is built only when its case runs.
    std::function<QByteArray()> Bytes;
    QString Error;
    int FramesLeft; // frames completed before the damage
};

QByteArray Base() { return BuildSlp(BaseFrames()); }
QByteArray BaseWith(int frame, int field, uint32_t value)
{
    QByteArray b = Base();
    PutLE32At(b, FrameInfoPos(frame) + field, value);
    return b;
}
// Reads a field of the undamaged sprite, so that a case can place a damaged offset relative to a
// real one.
uint32_t BaseField(int frame, int field) { return GetLE32At(Base(), FrameInfoPos(frame) + field); }
// Moves the start of one row by delta bytes. The sum is formed in 64 bits, so a negative delta
// works before the result is cut back to 32 bits.
QByteArray BaseRowOffset(int frame, int row, int64_t delta)
{
    QByteArray b = Base();
    const uint32_t at = BaseField(frame, kCmdOffsetField) + 4 * uint32_t(row);
    PutLE32At(b, at, uint32_t(GetLE32At(b, at) + delta));
    return b;
}
// Frames without rows whose command blocks all span the same stretch of
// data: each block runs from the common row offset table to the next
// frame's row-edge table, which lies at the end of the data. Taken one by
// one every block fits, but together they would need the data many times.
QByteArray OverlappingBlocks()
{
    constexpr int kFrames = 1000;
    QByteArray b = SlpHeaderBytes(kFrames);
    b.append(QByteArray(32 * kFrames, '\0'));
    const uint32_t start = uint32_t(b.size());
    b.append(QByteArray(65536, '\x0F'));
    for (int i = 0; i < kFrames; ++i) {
        // The blocks are 65536 bytes each in a file of 32 + 32000 + 65536 = 97568. Two of them
        // make 131072, below twice the file size (195136); the third brings 196608 and goes over,
        // so frame 2 is the one refused.
        PutLE32At(b, FrameInfoPos(i) + kCmdOffsetField, start);
        PutLE32At(b, FrameInfoPos(i) + kOutlineOffsetField, uint32_t(b.size()));
    }
    return b;
}
// A frame one pixel wide whose 2000 rows all start at one list of 8000
// commands that draw nothing: each row is sound, but drawing would read
// the list 2000 times over.
QByteArray RowsSharingALongList()
{
    // Read row by row, the list would cost 2000 * 8000 = 16 million commands for a frame of 2000
    // pixels.
    constexpr int kRows = 2000;
    TBytes list(8000, 0x2E);
    list.push_back(0x0F);
    TTestFrame frame{1, {TTestRow{list}}};
    frame.Rows.resize(kRows); // rows without commands of their own
    QByteArray b = BuildSlp({frame});
    const uint32_t table = GetLE32At(b, FrameInfoPos(0) + kCmdOffsetField);
    // Row 0 keeps its own offset, and the others are pointed at the same list by copying it.
    for (int r = 1; r < kRows; ++r)
        PutLE32At(b, table + 4 * uint32_t(r), GetLE32At(b, table));
    return b;
}
QByteArray OneRow(const TBytes& cmds) { return BuildSlp({TTestFrame{4, {TTestRow{cmds}}}}); }

TEST(SlpFileDamage, BadFilesGiveClearErrorsAndKeepCompletedFrames)
{
    // A block ends where the next frame's row edges begin, so a bad row-edge offset in frame 1 is
    // reported for frame 0. RowOffsetTableDoesNotFit leaves frame 0 the bytes 136 to 140, too few
    // for two offsets of 4 bytes. In frame 2 the commands start at 180: moved by -5 they start at
    // 175, before the block at 176, and moved by 4 they start at 184, its end. FrameTableCut keeps
    // 101 bytes where three frames need 128. In CopyPastTheBlock 0xFC asks for 63 pixels with four
    // bytes left.
    const TDamageCase cases[] = {
        {"EmptyStream", [] { return QByteArray(); }, Damaged(SStreamReadError), 0},
        {"TruncatedHeader", [] { return Base().left(10); }, Damaged(SStreamReadError), 0},
        {"FrameTablePastEnd", [] { QByteArray b = Base(); PutLE32At(b, 4, 1000000); return b; },
         Damaged(QString::fromUtf8("1000000 帧的帧表超出了数据的末尾.")), 0},
        {"FrameTableCut", [] { return Base().left(32 + 64 + 5); },
         Damaged(QString::fromUtf8("3 帧的帧表超出了数据的末尾.")), 0},
        {"NegativeHeight", [] { return BaseWith(1, kHeightField, uint32_t(-1)); },
         Damaged(QString::fromUtf8("帧 1 的高度为负数 (-1).")), 1},
        {"WiderThan8192", [] { return BaseWith(2, kWidthField, 8193); },
         Damaged(QString::fromUtf8("帧 2 宽 8193 像素;宽度超过 8192 像素的帧无法绘制.")), 2},
        {"AbsurdHeight", [] { return BaseWith(2, kHeightField, 0x7FFFFFFF); },
         Damaged(QString::fromUtf8("帧 2: 其行边缘表超出了数据的末尾.")), 2},
        {"CommandTablePastEnd", [] { return BaseWith(2, kCmdOffsetField, uint32_t(Base().size() + 10)); },
         Damaged(QString::fromUtf8("帧 2: 其命令数据的位置无效.")), 2},
        {"NextRowEdgeTablePastEnd", [] { return BaseWith(1, kOutlineOffsetField, 0xFFFFFFF0u); },
         Damaged(QString::fromUtf8("帧 0: 其命令数据的位置无效.")), 0},
        {"CommandDataEndsBeforeItStarts",
         [] { return BaseWith(2, kOutlineOffsetField, BaseField(1, kCmdOffsetField) - 4); },
         Damaged(QString::fromUtf8("帧 1: 其命令数据的位置无效.")), 1},
        {"RowOffsetTableDoesNotFit",
         [] { return BaseWith(1, kOutlineOffsetField, BaseField(0, kCmdOffsetField) + 4); },
         Damaged(QString::fromUtf8("帧 0: 其行偏移表超出了其命令数据.")), 0},
        {"RowStartsBeforeTheBlock", [] { return BaseRowOffset(2, 0, -5); },
         Damaged(RowStartsOutside(2, 0)), 2},
        {"RowStartsInsideTheRowOffsetTable", [] { return BaseRowOffset(0, 0, -4); },
         Damaged(RowStartsOutside(0, 0)), 0},
        {"RowStartsAfterTheBlock", [] { return BaseRowOffset(2, 0, 4); },
         Damaged(RowStartsOutside(2, 0)), 2},
        {"RowWithoutEnd", [] { return Base().chopped(1); },
         Damaged(RowRunsPastTheEnd(2, 0)), 2},
        {"CopyPastTheBlock", [] { return OneRow({0xFC, 1, 2, 3, 0x0F}); },
         Damaged(RowRunsPastTheEnd(0, 0)), 0},
        {"LongCountMissing", [] { return OneRow({0x04, 1, 0x12}); },
         Damaged(RowRunsPastTheEnd(0, 0)), 0},
        {"FillColourMissing", [] { return OneRow({0x27}); },
         Damaged(RowRunsPastTheEnd(0, 0)), 0},
        {"OutlineCountMissing", [] { return OneRow({0x5E}); },
         Damaged(RowRunsPastTheEnd(0, 0)), 0},
        {"CommandBlocksOverlapOverAndOver", [] { return OverlappingBlocks(); },
         Damaged(QString::fromUtf8("帧 2: 各帧的命令数据将超过数据大小的两倍.")), 2},
    };
    // A file is read a piece at a time, a stream whole: both meet the
    // damage alike.
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.slp");
    for (const TDamageCase& c : cases) {
        const QByteArray bytes = c.Bytes();
        WriteFileBytes(path, bytes);
        for (const bool fromFile : {false, true}) {
            TSlpFile slp;
            // The sprite loaded first has three frames, so a count of FramesLeft means that the
            // old frames went and only those read before the damage remain.
            LoadSlpBytes(slp, BuildSlp(BaseFrames()));
            EXPECT_EQ(ErrorOf([&] { fromFile ? slp.LoadFromFile(path) : LoadSlpBytes(slp, bytes); }), c.Error)
                << c.Name << (fromFile ? " (file)" : "");
            EXPECT_EQ(slp.Count(), c.FramesLeft) << c.Name;
            // What stayed can be drawn and saved.
            for (int i = 0; i < slp.Count(); ++i)
                slp.Draw(i);
            SaveSlpBytes(slp);
        }
    }
}

// Rows that share one list far longer than their pixels need are sound:
// they load and draw like a row of their own each, and a damaged row among
// them is named.
TEST(SlpFileDamage, RowsSharingALongListLoadAndDraw)
{
    TSlpFile slp;
    LoadSlpBytes(slp, RowsSharingALongList());
    ASSERT_EQ(slp.Count(), 1);
    // The shared commands draw nothing, so the only pixel of each row must keep this background
    // colour.
    slp.SetBgColor(7);
    const TListColorArray a = slp.Draw(0);
    ASSERT_EQ(a.Count(), 2000);
    for (int r = 0; r < a.Count(); ++r)
        ASSERT_EQ(a[r][0], 7) << r;
    EXPECT_EQ(SaveSlpBytes(slp), RowsSharingALongList());

    QByteArray b = RowsSharingALongList();
    const uint32_t table = GetLE32At(b, FrameInfoPos(0) + kCmdOffsetField);
    // The list begins with 8000 commands that draw nothing, so index 8000 is its closing 0x0F.
    // Overwritten, the list runs off the block, and row 0 is named as the first of all the rows
    // that use it.
    b[qsizetype(GetLE32At(b, table)) + 8000] = '\x2E'; // the list's end of row
    EXPECT_EQ(ErrorOf([&] { LoadSlpBytes(slp, b); }),
              Damaged(RowRunsPastTheEnd(0, 0)));
    b = RowsSharingALongList();
    // Position 3 lies in the file header, outside any command block. Only row 1500 is changed, so
    // exactly that row must be named although its neighbours share one list.
    PutLE32At(b, table + 4 * 1500, 3);
    EXPECT_EQ(ErrorOf([&] { LoadSlpBytes(slp, b); }),
              Damaged(RowStartsOutside(0, 1500)));
}

// A frame of negative width harms nothing: its rows hold no values.
TEST(SlpFileLoad, FrameOfNegativeWidthLoadsDrawsAsBackgroundAndSavesBack)
{
    // The row edges and commands stay as they were; only the stored width is negative. It is kept
    // as -3 in the record and counts as 0 for drawing.
    const QByteArray bytes = BaseWith(0, kWidthField, uint32_t(-3));
    TSlpFile slp;
    LoadSlpBytes(slp, bytes);
    ASSERT_EQ(slp.Count(), 3);
    EXPECT_EQ(slp.Items(0)->FrameInfo().Width, -3);
    const TListColorArray a = slp.Draw(0);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Width(), 0);
    EXPECT_EQ(SaveSlpBytes(slp), bytes);
}

TEST(SlpFileDamage, BadRowsOfFramesThatNothingDrawsAreKept)
{
    // Drawing reads neither rows marked empty nor rows of a frame without
    // width, so whatever they hold loads and is written back.
    const QByteArray bytes = BuildSlp({TTestFrame{3, {TTestRow{{0xFC, 0x12}, kEmptyRowEdge}}},
                                       TTestFrame{0, {TTestRow{{0x12}}}}});
    TSlpFile slp;
    LoadSlpBytes(slp, bytes);
    EXPECT_EQ(slp.Count(), 2);
    EXPECT_EQ(SaveSlpBytes(slp), bytes);
}

TEST(SlpFileDamage, FrameOf8192PixelsLoadsAndDraws)
{
    TSlpFile slp;
    // The left edge of 0x1000 skips 4096 pixels. 0xF3 0xFE skips 15 * 256 + 254 = 4094 more, its
    // high nibble being the upper part of the count and the next byte the lower.
    LoadSlpBytes(slp, BuildSlp({TTestFrame{8192, {TTestRow{{0xF3, 0xFE, 0x04, 7, 0x04, 8, 0x04, 9, 0x0F}, 0x1000}}}}));
    const TListColorArray a = slp.Draw(0);
    // 4096 + 4094 = 8190; the third copied pixel falls outside the frame.
    EXPECT_EQ(a[0][8189], -1);
    EXPECT_EQ(a[0][8190], 7);
    EXPECT_EQ(a[0][8191], 8);
}

// --- frame list operations ----------------------------------------------

std::vector<int> Anchors(const TSlpFile& slp)
{
    // The anchors serve as names for the frames: FourFrames gives frame i the anchor i, so this
    // list shows the current order.
    std::vector<int> out;
    for (int i = 0; i < slp.Count(); ++i)
        out.push_back(slp.Items(i)->FrameInfo().HotspotX);
    return out;
}

QByteArray FourFrames()
{
    // The single pixel of frame i also has colour i, so a drawing tells which frame it came from.
    std::vector<TTestFrame> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(TTestFrame{1, {TTestRow{{0x04, uint8_t(i), 0x0F}}}, i});
    return BuildSlp(frames);
}

TEST(SlpFileFrames, MoveTakesOutAndInserts)
{
    // New is a position in the list after the frame has been taken out. Moving 1 to 2 turns
    // 0,1,2,3 into 0,2,3 and then into 0,2,1,3. With four frames the highest target is therefore
    // 3, and a refused move leaves the order alone.
    struct
    {
        int Cur, New;
        std::vector<int> Order;
        QString Error;
    } const cases[] = {
        {0, 3, {1, 2, 3, 0}, {}},
        {3, 0, {3, 0, 1, 2}, {}},
        {1, 2, {0, 2, 1, 3}, {}},
        {2, 1, {0, 2, 1, 3}, {}},
        {2, 2, {0, 1, 2, 3}, {}},
        {0, 4, {0, 1, 2, 3}, "FrameError: Index Error"},
        {-1, 0, {0, 1, 2, 3}, "FrameError: Index Error"},
        {4, 0, {0, 1, 2, 3}, "FrameError: Index Error"},
    };
    for (const auto& c : cases) {
        TSlpFile slp;
        LoadSlpBytes(slp, FourFrames());
        EXPECT_EQ(ErrorOf([&] { slp.FrameMove(c.Cur, c.New); }), c.Error) << c.Cur << "->" << c.New;
        EXPECT_EQ(Anchors(slp), c.Order) << c.Cur << "->" << c.New;
    }
}

TEST(SlpFileFrames, DeleteAndIndexErrors)
{
    TSlpFile slp;
    LoadSlpBytes(slp, FourFrames());
    slp.FrameDelete(1);
    EXPECT_EQ(Anchors(slp), (std::vector<int>{0, 2, 3}));
    // Drawing agrees with the new order: index 1 now gives the pixel of the former frame 2.
    EXPECT_EQ(slp.Draw(1)[0][0], 2);

    // Three frames are left, so 3 is the first index out of range although it was valid before the
    // deletion.
    EXPECT_EQ(ErrorOf([&] { slp.FrameDelete(3); }), "List index out of bounds (3)");
    EXPECT_EQ(ErrorOf([&] { slp.FrameDelete(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(ErrorOf([&] { slp.GetItem(5); }), "List index out of bounds (5)");
    EXPECT_EQ(ErrorOf([&] { slp.Draw(3); }), "List index out of bounds (3)");
    EXPECT_EQ(Anchors(slp), (std::vector<int>{0, 2, 3}));

    // The index error comes before the player error.
    slp.SetPlayerNumber(-1);
    EXPECT_EQ(ErrorOf([&] { slp.Draw(7); }), "List index out of bounds (7)");
}

TEST(SlpFileFrames, ClearKeepsHeaderFlavourAndSettings)
{
    TSlpFile slp;
    LoadSlpBytes(slp, BuildSlp(BaseFrames(), fvAoe1));
    slp.SetPlayerNumber(3);
    slp.SetDrawMode(dmAll);
    slp.Clear();
    EXPECT_EQ(slp.Count(), 0);
    EXPECT_EQ(slp.FileVersion(), fvAoe1);
    // The header still shows the count from the file while Count() is already 0; saving is what
    // brings the two together.
    EXPECT_EQ(slp.Header().NumFrames, 3);
    EXPECT_EQ(slp.PlayerNumber(), 3);
    EXPECT_EQ(slp.DrawMode(), dmAll);
}

TEST(SlpFile, PaletteHandleFollowsThePalette)
{
    TSlpFile slp;
    // A copy, so changing an entry leaves DefaultPalette untouched for other tests.
    TAok_Palette p = DefaultPalette;
    p[5] = {1, 2, 3};
    slp.SetPalette(p);
    EXPECT_EQ(slp.CreatePaletteHandle()[5], qRgb(1, 2, 3));
    EXPECT_EQ(slp.CreatePaletteHandle().size(), 256);
}

// --- fuzz seeds ---------------------------------------------------------

// The seed files of the SLP fuzz target are written by this generator when
// ZP_WRITE_SLP_SEEDS is set; every seed must load and round trip.
std::vector<std::pair<QString, QByteArray>> FuzzSeeds()
{
    // Between them the rows use short counts from the command byte, counts from a following byte,
    // and counts of zero. 0x0C copies three pixels, 0x02 0x03 copies three by the long form, and
    // 0x13 0x01 skips 256 + 1 = 257, far past the width of 24. The last row starts at a left edge
    // of -3 and asks for more pixels than fit, so both sides have to be clipped.
    std::vector<TTestFrame> all{TTestFrame{
        24,
        {
            TTestRow{{0x0C, 1, 2, 3, 0x01, 0x05, 0x09, 0x0D, 0x10, 4, 5, 6, 7, 0x0F}},
            TTestRow{{0x02, 0x03, 1, 2, 3, 0x13, 0x01, 0x02, 0x00, 0x0F}, 2},
            TTestRow{{0x26, 1, 2, 0x06, 3, 4, 5, 6, 0x37, 9, 0x07, 0x00, 8, 0x2A, 3, 0x0A, 2, 4, 0x0F}},
            TTestRow{{0x2B, 0x0B, 3, 0x0E, 0x1E, 0x2E, 0x3E, 0x4E, 0x6E, 0x5E, 2, 0x7E, 0, 0x8E, 0xFE, 0x0F}},
            TTestRow{{0x0F}, kEmptyRowEdge},
            TTestRow{{0x16, 200, 0x1A, 255, 0x07, 40, 1, 0x0F}, -3},
        },
        5, 3, 24}};
    std::vector<TTestFrame> base = BaseFrames();
    base[1].Extra = "gap";
    return {
        {"base.slp", BuildSlp(BaseFrames())},
        {"every_command.slp", BuildSlp(all)},
        {"aoe1_trailer.slp", BuildSlp(base, fvAoe1, "trailer")},
        {"no_frames.slp", SlpHeaderBytes(0)},
    };
}

TEST(SlpFuzzSeeds, LoadAndRoundTrip)
{
    const QDir dir(QStringLiteral(ZP_TEST_DATA "/../../fuzz/corpus/slp_fuzz"));
    // Writing comes first, so a run that generates the seeds also checks them below. Without the
    // variable the files must already be in the folder.
    if (qEnvironmentVariableIsSet("ZP_WRITE_SLP_SEEDS")) {
        QDir().mkpath(dir.path());
        for (const auto& [name, bytes] : FuzzSeeds()) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
    }
    // Everything in the folder is tested, not just the generated seeds, so a file added there by
    // hand must load and round trip as well.
    const QStringList names = dir.entryList(QDir::Files);
    EXPECT_GE(names.size(), 4);
    for (const QString& name : names) {
        TSlpFile slp;
        slp.LoadFromFile(dir.filePath(name));
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(SaveSlpBytes(slp), f.readAll()) << name.toStdString();
        for (int i = 0; i < slp.Count(); ++i)
            slp.Draw(i);
    }
}

} // namespace

// A sprite large enough to be read on several threads names its first
// damaged frame, keeps the frames before it, and draws them as they were.
TEST(SlpFileDamage, ALargeSpriteNamesItsFirstDamagedFrame)
{
    // Each row takes 2 + 200 + 1 = 203 bytes, which makes 400 * 60 * 203 = 4,872,000 bytes of
    // commands alone, above the 4 MiB (4,194,304) asserted below.
    std::vector<TTestFrame> frames(400);
    for (size_t k = 0; k < frames.size(); ++k) {
        TTestFrame& f = frames[k];
        f.Width = 200;
        for (int r = 0; r < 60; ++r) {
            TTestRow row;
            // 0x02 copies pixels by the long form: a high nibble of 0 and a next byte of 200 give
            // 200 pixels, the full width.
            row.Cmds = {0x02, 200};
            for (int i = 0; i < 200; ++i)
                row.Cmds.push_back(uint8_t(k + size_t(r) + size_t(i)));
            row.Cmds.push_back(0x0F);
            f.Rows.push_back(row);
        }
    }
    const QByteArray sound = BuildSlp(frames);
    ASSERT_GT(sound.size(), 4 << 20);
    QByteArray bytes = sound;
    // The first row of three frames gets an offset far beyond the file. Frame 150 must be named
    // even if another thread meets the damage in 151 or 300 sooner, so the result may not depend
    // on which one finishes first.
    for (int k : {300, 150, 151})
        PutLE32At(bytes, GetLE32At(bytes, FrameInfoPos(k) + kCmdOffsetField), 0xFFFFFF00u);
    TSlpFile slp;
    EXPECT_EQ(ErrorOf([&] { LoadSlpBytes(slp, bytes); }),
              Damaged(RowStartsOutside(150, 0)));
    ASSERT_EQ(slp.Count(), 150);
    QTemporaryDir dir;
    TSlpFile fromFile;
    WriteFileBytes(dir.filePath("damaged.slp"), bytes);
    EXPECT_EQ(ErrorOf([&] { fromFile.LoadFromFile(dir.filePath("damaged.slp")); }),
              Damaged(RowStartsOutside(150, 0)));
    EXPECT_EQ(fromFile.Count(), 150);
    TSlpFile whole;
    WriteFileBytes(dir.filePath("sound.slp"), sound);
    // The undamaged sprite gives the reference for the 150 frames that were kept, and checks that
    // a large file survives a round trip.
    whole.LoadFromFile(dir.filePath("sound.slp"));
    ASSERT_EQ(whole.Count(), 400);
    EXPECT_EQ(SaveSlpBytes(whole), sound);
    for (int i = 0; i < slp.Count(); ++i) {
        const TListColorArray a = slp.Draw(i);
        const TListColorArray b = whole.Draw(i);
        // One comparison covers all 60 rows from the first row's pointer, which relies on the rows
        // lying one after another in memory without gaps.
        ASSERT_EQ(std::memcmp(a[0], b[0], 200 * 60 * sizeof(int16_t)), 0) << "frame " << i;
    }
}
