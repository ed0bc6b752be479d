#include "formats/slp_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <exception>
#include <memory>
#include <vector>
#include <cerrno>
#include <cstring>

#if defined(__unix__)
#include <unistd.h>
#endif

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/parallel_work.h"
#include "formats/read_file.h"
#include "formats/slp_commands.h"
#include "formats/slp_decoder.h"
#include "formats/slp_row_check.h"
#include "formats/save_file.h"
#include "formats/stream_io.h"

using namespace slp_rows;

namespace {

constexpr char kVersion[4] = {'2', '.', '0', 'N'};
// Both comments are exactly 24 bytes with their zero padding.
constexpr char kCommentAoe2[24] = "ArtDesk 1.00 SLP Writer";
constexpr char kCommentAoe1[24] = "RGE RLE shape file\0\0\0\0\0";
constexpr int64_t kHeaderSize = 32;
constexpr int64_t kFrameInfoSize = 32;
// Offsets in the file are 32-bit, so no sprite may grow past this.
constexpr int64_t kMaxFileSize = 0xFFFFFFFFLL;

QString FormatErrorText()
{
    return QString::fromUtf8("不正确的文件类型.或文件已损坏.") + QStringLiteral("\r\n\r\n(Incorrect file type or file is corrupted.)");
}

// Damage found in the structure of a file: the user sees the file-type
// message first, then what exactly is wrong.
[[noreturn]] void RaiseDamaged(const QString& detail)
{
    RaiseError(FormatErrorText() + QStringLiteral("\r\n\r\n") + detail);
}

// Offsets in a sprite are 32-bit: data past them belongs to no frame that
// a file can describe, and a sprite holding it could never be saved again.
[[noreturn]] void RaiseTooLarge()
{
    RaiseDamaged(GetLangText(364, QString::fromUtf8("文件大于 4 GB,超出了 SLP 文件 32 位偏移所能描述的范围.")));
}

TFileVersion DetectFlavour(const char* comment)
{
    if (std::memcmp(comment, kCommentAoe2, 23) == 0)
        return fvAoe2;
    if (std::memcmp(comment, kCommentAoe1, 24) == 0)
        return fvAoe1;
    return fvUnknow;
}

TfFrameInfo ParseFrameInfo(const uint8_t* p)
{
    TfFrameInfo fi;
    fi.cmd_Table_Offset = GetLE32(p);
    fi.OutLine_Table_Offset = GetLE32(p + 4);
    fi.Palette_Offset = GetLE32(p + 8);
    fi.properties = GetLE32(p + 12);
    fi.Width = int32_t(GetLE32(p + 16));
    fi.Height = int32_t(GetLE32(p + 20));
    fi.HotspotX = int32_t(GetLE32(p + 24));
    fi.HotspotY = int32_t(GetLE32(p + 28));
    return fi;
}

void PutFrameInfo(uint8_t* p, const TfFrameInfo& fi)
{
    PutLE32(p, fi.cmd_Table_Offset);
    PutLE32(p + 4, fi.OutLine_Table_Offset);
    PutLE32(p + 8, fi.Palette_Offset);
    PutLE32(p + 12, fi.properties);
    PutLE32(p + 16, uint32_t(fi.Width));
    PutLE32(p + 20, uint32_t(fi.Height));
    PutLE32(p + 24, uint32_t(fi.HotspotX));
    PutLE32(p + 28, uint32_t(fi.HotspotY));
}

void Seek(QIODevice& s, qint64 pos)
{
    if (!s.seek(pos))
        RaiseError(SStreamReadError);
}

// The load error for a row fault that the row check found in frame `index`.
// The check rejects what the decoder cannot draw, so that drawing a loaded
// frame never fails on its data. Only rows that drawing reads are looked
// at: rows marked empty, and all rows of a frame without width, are kept as
// they are.
void RaiseRowFault(const TRowFault& fault, int index)
{
    if (fault.StartsOutside)
        RaiseDamaged(GetLangText(291, QString::fromUtf8("帧 %1, 行 %2: 该行的起点在帧的命令数据之外."))
                         .arg(index)
                         .arg(fault.Row));
    RaiseDamaged(GetLangText(292, QString::fromUtf8("帧 %1, 行 %2: 该行的命令超出了帧的命令数据的末尾."))
                     .arg(index)
                     .arg(fault.Row));
}

// Command data of a sprite per thread that reads its frames: below this a
// thread costs more than it saves.
constexpr int64_t kBytesPerLoadThread = int64_t(2) << 20;
// Frames of a file are read one by one when their blocks average at least
// this; smaller ones would cost a system call each for a few bytes, and
// the file is read whole instead.
constexpr int64_t kFrameReadBytes = 4096;
// Bytes no frame uses that reading a sprite whole may take along beside
// twice those the frames use: a gap of this size costs less than the
// system calls it saves.
constexpr int64_t kWholeReadSlack = int64_t(1) << 20;

} // namespace

void FillInt16(int16_t* d, size_t n, int16_t v) { Fill16(d, int64_t(n), v); }

// --- Blocks of decoded values ---------------------------------------------

namespace {

// Sizes of 64 bytes to 4 KB, in powers of two; a thread keeps at most
// kKeptValueBytes of freed blocks. Under AddressSanitizer every block goes
// to the allocator, which then still sees each use after free.
constexpr int kValueClasses = 7;
constexpr size_t kLargestKeptBlock = size_t(64) << (kValueClasses - 1);
constexpr size_t kKeptValueBytes = size_t(64) << 10;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepValueBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepValueBlocks = false;
#else
constexpr bool kKeepValueBlocks = true;
#endif
#else
constexpr bool kKeepValueBlocks = true;
#endif

struct TKeptValueBlocks
{
    void* Head[kValueClasses] = {};
    size_t Bytes = 0;
    bool Gone = false; // the thread is ending: blocks go straight back
    ~TKeptValueBlocks()
    {
        Gone = true;
        for (void*& head : Head)
            while (head) {
                void* const next = *static_cast<void**>(head);
                ::operator delete(head);
                head = next;
            }
    }
};
thread_local TKeptValueBlocks tKeptValueBlocks;

int ValueClass(size_t bytes) { return bytes <= 64 ? 0 : int(std::bit_width(bytes - 1)) - 6; }

} // namespace

void* TakeValueBlock(const size_t bytes)
{
    if (!kKeepValueBlocks || bytes > kLargestKeptBlock)
        return ::operator new(bytes);
    const int c = ValueClass(bytes);
    TKeptValueBlocks& kept = tKeptValueBlocks;
    if (void* const p = kept.Head[c]) {
        kept.Head[c] = *static_cast<void**>(p);
        kept.Bytes -= size_t(64) << c;
        return p;
    }
    return ::operator new(size_t(64) << c);
}

void GiveValueBlock(void* const p, const size_t bytes) noexcept
{
    if (!kKeepValueBlocks || bytes > kLargestKeptBlock) {
        ::operator delete(p);
        return;
    }
    const int c = ValueClass(bytes);
    TKeptValueBlocks& kept = tKeptValueBlocks;
    const size_t size = size_t(64) << c;
    if (kept.Gone || kept.Bytes + size > kKeptValueBytes) {
        ::operator delete(p);
        return;
    }
    *static_cast<void**>(p) = kept.Head[c];
    kept.Head[c] = p;
    kept.Bytes += size;
}

// --- TSlpFrame ----------------------------------------------------------

TfRowEdge TSlpFrame::GetRowEdge(int index) const
{
    if (index < 0 || size_t(index) >= FRowEdgeList.size())
        RaiseError(SRangeError);
    return FRowEdgeList[size_t(index)];
}

void TSlpFrame::ReSetHotspot(int x, int y)
{
    FFrameInfo.HotspotX = x;
    FFrameInfo.HotspotY = y;
}

TListColorArray TSlpFrame::Draw(int player, int rimColor, int bgColor, TDrawMode mode)
{
    if (player < 0 || player > 7)
        RaiseError("Error In TSlpFrame.Draw: Param of Player");
    const int width = FFrameInfo.Width;
    const int height = FFrameInfo.Height;
    // Loaded frames were refused at load when too wide; this also bounds
    // frames made in memory.
    if (width > kMaxFrameWidth)
        RaiseError(GetLangText(293, QString::fromUtf8("帧宽 %1 像素;宽度超过 %2 像素的帧无法绘制."))
                       .arg(width)
                       .arg(kMaxFrameWidth));
    const int16_t bg = int16_t(bgColor);
    if (width < 1 || height < 1)
        return TListColorArray(height, width, bg);
    // Loaded frames passed these checks at load; frames made in memory are
    // held to them here, so a faulty one gives an error, never a stray read.
    if (FRowEdgeList.size() < size_t(height) || FCmdDatas.size() < size_t(height) * 4)
        RaiseError(DrawDamagedText(int(std::min(FRowEdgeList.size(), FCmdDatas.size() / 4))));

    // Frames made in memory are checked once, at their first drawing.
    if (!FRowsChecked) {
        TRowFault fault;
        const TRowsFound found = FindRowFault(FFrameInfo, FRowEdgeList, FCmdDatas, fault);
        if (fault.Row >= 0)
            RaiseError(DrawDamagedText(fault.Row));
        FRowsChecked = true;
        FRowsShared = found.Shared;
        FRowsOutline = found.Outline;
    }

    TListColorArray result(height, width);
    DecodeRows(FCmdDatas, FRowEdgeList.data(), FFrameInfo.cmd_Table_Offset, width, height, {player, rimColor, bg, mode},
               FRowsShared, result[0]);
    if (FRowsOutline)
        FHaveMask = true;
    return result;
}

// --- TSlpFile -----------------------------------------------------------

TSlpFile::TSlpFile() : FPalette(DefaultPalette) {}

TSlpFile::~TSlpFile() { Clear(); }

void TSlpFile::Clear() { FList.clear(); }

// Where a sprite's bytes come from: a buffer in memory, parsed in place, or
// a file read a piece at a time straight into the frames, so that the file
// is copied once. A piece past the end of the data or a failed read raises
// the stream read error.
struct TSlpFile::TSource
{
    int64_t Size = 0;
    const uint8_t* Bytes = nullptr; // the whole data, when in memory
    int Fd = -1;                    // else the file, read at given positions

    // The n bytes at pos: in place when in memory, else read into buf.
    const uint8_t* Get(int64_t pos, int64_t n, std::vector<uint8_t>& buf) const
    {
        if (Bytes) {
            Check(pos, n);
            return Bytes + pos;
        }
        buf.resize(size_t(n));
        Read(pos, n, buf.data());
        return buf.data();
    }
    void Read(int64_t pos, int64_t n, uint8_t* out) const
    {
        Check(pos, n);
        if (n == 0)
            return;
        if (Bytes) {
            std::memcpy(out, Bytes + pos, size_t(n));
            return;
        }
#if defined(__unix__)
        while (n > 0) {
            const ssize_t got = pread(Fd, out, size_t(n), off_t(pos));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                RaiseError(SStreamReadError);
            out += got, pos += got, n -= got;
        }
#else
        RaiseError(SStreamReadError);
#endif
    }
    void Check(int64_t pos, int64_t n) const
    {
        if (pos < 0 || n < 0 || pos > Size || n > Size - pos)
            RaiseError(SStreamReadError);
    }
};

void TSlpFile::LoadFromFile(const QString& f)
{
    QFile file(f);
    OpenFileToRead(file);
    LoadFromStream(file);
}

void TSlpFile::LoadFromStream(QIODevice& s)
{
    Clear();
#if defined(__unix__)
    // A file is read a piece at a time straight into the frames, and only
    // the pieces the frames use.
    if (auto* file = qobject_cast<QFileDevice*>(&s); file && !s.isSequential() && file->handle() >= 0) {
        if (file->isWritable() && !file->flush())
            RaiseError(SStreamWriteError);
        TSource src;
        src.Size = file->size();
        src.Fd = file->handle();
        LoadFromSource(src);
        return;
    }
#endif
    // Other streams are read whole and parsed in memory, where every
    // offset is checked against the data; a buffer is parsed in place.
    QByteArray owned;
    const QByteArray* bytes = nullptr;
    if (auto* buffer = qobject_cast<QBuffer*>(&s); buffer && buffer->isReadable()) {
        bytes = &buffer->buffer();
    } else {
        if (!s.isSequential())
            Seek(s, 0);
        // What is no sprite is refused on its header, before a file of
        // any size is read whole.
        const QByteArray head = s.peek(kHeaderSize);
        if (head.size() == kHeaderSize)
            ReadHeader(reinterpret_cast<const uint8_t*>(head.constData()));
        if (!s.isSequential()) {
            if (s.size() > kMaxFileSize)
                RaiseTooLarge();
            owned = s.readAll();
            if (owned.size() != s.size())
                RaiseError(SStreamReadError);
        } else {
            // A stream without a size is read no further than a sprite
            // can reach.
            char piece[65536];
            for (;;) {
                const qint64 n = s.read(piece, qint64(sizeof piece));
                if (n < 0)
                    RaiseError(SStreamReadError);
                if (n == 0)
                    break;
                owned.append(piece, qsizetype(n));
                if (owned.size() > kMaxFileSize)
                    RaiseTooLarge();
            }
        }
        bytes = &owned;
    }
    TSource src;
    src.Size = bytes->size();
    src.Bytes = reinterpret_cast<const uint8_t*>(bytes->constData());
    LoadFromSource(src);
}

std::optional<std::vector<TfFrameInfo>> TSlpFile::PeekFrameInfos(QIODevice& s)
{
    if (s.isSequential())
        return std::nullopt;
    const qint64 keep = s.pos();
    const int64_t size = s.size();
    Seek(s, 0);
    const QByteArray head = s.read(kHeaderSize);
    if (head.size() != kHeaderSize) {
        Seek(s, keep);
        RaiseDamaged(QString::fromLatin1(SStreamReadError));
    }
    TSlpFile probe;
    probe.ReadHeader(reinterpret_cast<const uint8_t*>(head.constData()));
    std::vector<TfFrameInfo> infos;
    const int64_t count = probe.FHD.NumFrames;
    if (count > 0) {
        if (kHeaderSize + kFrameInfoSize * count > size) {
            Seek(s, keep);
            RaiseDamaged(GetLangText(296, QString::fromUtf8("%1 帧的帧表超出了数据的末尾.")).arg(count));
        }
        const QByteArray table = s.read(kFrameInfoSize * count);
        Seek(s, keep);
        if (table.size() != kFrameInfoSize * count)
            RaiseDamaged(QString::fromLatin1(SStreamReadError));
        infos.reserve(size_t(count));
        for (int64_t i = 0; i < count; ++i)
            infos.push_back(ParseFrameInfo(reinterpret_cast<const uint8_t*>(table.constData()) + i * kFrameInfoSize));
    } else {
        Seek(s, keep);
    }
    return infos;
}

void TSlpFile::ReadHeader(const uint8_t* const data)
{
    std::memcpy(FHD.Version, data, 4);
    FHD.NumFrames = int32_t(GetLE32(data + 4));
    std::memcpy(FHD.Comment, data + 8, 24);
    FFileVersion = DetectFlavour(FHD.Comment);
    if (std::memcmp(FHD.Version, kVersion, 4) != 0 || FFileVersion == fvUnknow)
        RaiseError(FormatErrorText());
}

void TSlpFile::LoadFromSource(const TSource& src)
{
    const int64_t size = src.Size;
    // Too short to hold a header is damage like any other.
    if (size < kHeaderSize)
        RaiseDamaged(QString::fromLatin1(SStreamReadError));
    std::vector<uint8_t> headBuf;
    ReadHeader(src.Get(0, kHeaderSize, headBuf));
    if (FHD.NumFrames < 1)
        return;
    if (size > kMaxFileSize)
        RaiseTooLarge();

    const int64_t count = FHD.NumFrames;
    if (kHeaderSize + kFrameInfoSize * count > size)
        RaiseDamaged(GetLangText(296, QString::fromUtf8("%1 帧的帧表超出了数据的末尾.")).arg(count));
    std::vector<uint8_t> tableBuf;
    const uint8_t* const table = src.Get(kHeaderSize, kFrameInfoSize * count, tableBuf);
    const auto info = [&](int64_t i) { return ParseFrameInfo(table + i * kFrameInfoSize); };

    FList.reserve(size_t(count));
    // The frames' places are checked in order, up to the first that is
    // damaged; the frames before it are then read and their rows checked
    // on a few threads when the sprite is large, and kept in order up to
    // the first damaged one, so that the frames read before the damage
    // stay and the damage named is the first, as if read one by one.
    struct TPlace
    {
        TfFrameInfo Info;
        int64_t Start, Stop;
    };
    std::vector<TPlace> places;
    places.reserve(size_t(count));
    std::exception_ptr placeFault;
    // Blocks of sound files lie one after another, or overlap at most by a
    // frame's tables. Blocks that span the same data over and over would
    // each fit, but together need memory growing with the square of the
    // file's size.
    int64_t blockBytes = 0;
    // The end of the last byte that a frame accepted so far reads.
    int64_t usedEnd = kHeaderSize + kFrameInfoSize * count;
    for (int64_t i = 0; i < count && !placeFault; ++i) try {
        const TfFrameInfo fi = info(i);
        const int index = int(i);
        if (fi.Height < 0)
            RaiseDamaged(GetLangText(297, QString::fromUtf8("帧 %1 的高度为负数 (%2).")).arg(index).arg(fi.Height));
        if (fi.Width > kMaxFrameWidth)
            RaiseDamaged(GetLangText(294, QString::fromUtf8("帧 %1 宽 %2 像素;宽度超过 %3 像素的帧无法绘制."))
                             .arg(index)
                             .arg(fi.Width)
                             .arg(kMaxFrameWidth));
        // The command block runs up to the next frame's row-edge table, or
        // for the last frame to the end of the data, so that whatever lies
        // between is kept and written back.
        const int64_t start = fi.cmd_Table_Offset;
        const int64_t stop = i + 1 < count ? int64_t(info(i + 1).OutLine_Table_Offset) : size;
        if (start > size || stop > size || stop < start)
            RaiseDamaged(GetLangText(298, QString::fromUtf8("帧 %1: 其命令数据的位置无效.")).arg(index));
        const int64_t edgeBytes = int64_t(fi.Height) * 4;
        if (int64_t(fi.OutLine_Table_Offset) + edgeBytes > size)
            RaiseDamaged(GetLangText(299, QString::fromUtf8("帧 %1: 其行边缘表超出了数据的末尾.")).arg(index));
        if (stop - start < edgeBytes)
            RaiseDamaged(GetLangText(300, QString::fromUtf8("帧 %1: 其行偏移表超出了其命令数据.")).arg(index));
        blockBytes += stop - start;
        if (blockBytes > 2 * size)
            RaiseDamaged(GetLangText(301, QString::fromUtf8("帧 %1: 各帧的命令数据将超过数据大小的两倍.")).arg(index));

        usedEnd = std::max({usedEnd, stop, int64_t(fi.OutLine_Table_Offset) + edgeBytes});
        places.push_back({fi, start, stop});
    } catch (...) {
        placeFault = std::current_exception();
    }

    const int n = int(places.size());
    // Where the frames are read from: the file a frame at a time, or, for
    // small frames, at once everything up to the last byte a frame reads
    // (the frames after a damaged one read nothing). That is done only
    // when the frames use most of what it holds: bytes that lie between
    // the frames' tables and blocks, however many, are never read.
    const TSource* from = &src;
    TSource whole;
    std::vector<uint8_t> wholeBytes;
    int64_t usedBytes = kHeaderSize + kFrameInfoSize * count;
    for (const TPlace& pl : places)
        usedBytes += (pl.Stop - pl.Start) + int64_t(pl.Info.Height) * 4;
    if (!src.Bytes && blockBytes < int64_t(n) * kFrameReadBytes && usedEnd <= 2 * usedBytes + kWholeReadSlack) {
        wholeBytes.resize(size_t(usedEnd));
        src.Read(0, usedEnd, wholeBytes.data());
        whole.Size = usedEnd;
        whole.Bytes = wholeBytes.data();
        from = &whole;
    }
    std::vector<std::unique_ptr<TSlpFrame>> frames(static_cast<size_t>(n));
    std::vector<TRowFault> faults(static_cast<size_t>(n));
    std::vector<std::exception_ptr> failed(static_cast<size_t>(n));
    std::atomic<int> next{0};
    const auto work = [&] {
        constexpr int kStep = 16;
        std::vector<uint8_t> edgeBuf;
        for (int first = next.fetch_add(kStep); first < n; first = next.fetch_add(kStep)) {
            for (int i = first; i < std::min(first + kStep, n); ++i) {
                try {
                    const TPlace& pl = places[size_t(i)];
                    const TfFrameInfo& fi = pl.Info;
                    auto frame = std::make_unique<TSlpFrame>();
                    frame->FFrameInfo = fi;
                    frame->FCmdDatas.resize(size_t(pl.Stop - pl.Start));
                    from->Read(pl.Start, pl.Stop - pl.Start, frame->FCmdDatas.data());
                    frame->FRowEdgeList.resize(size_t(fi.Height));
                    const uint8_t* e = from->Get(fi.OutLine_Table_Offset, int64_t(fi.Height) * 4, edgeBuf);
                    for (size_t r = 0; r < frame->FRowEdgeList.size(); ++r)
                        frame->FRowEdgeList[r] = {int16_t(GetLE16(e + r * 4)), int16_t(GetLE16(e + r * 4 + 2))};
                    const TRowsFound found =
                        FindRowFault(fi, frame->FRowEdgeList, frame->FCmdDatas, faults[size_t(i)]);
                    frame->FRowsChecked = true;
                    frame->FRowsShared = found.Shared;
                    frame->FRowsOutline = found.Outline;
                    frame->FHaveMask = fi.properties == 24;
                    frames[size_t(i)] = std::move(frame);
                } catch (...) {
                    failed[size_t(i)] = std::current_exception();
                }
            }
        }
    };
    RunOnThreads(ThreadsFor(blockBytes, kBytesPerLoadThread), work);
    for (int i = 0; i < n; ++i) {
        if (failed[size_t(i)])
            std::rethrow_exception(failed[size_t(i)]);
        if (faults[size_t(i)].Row >= 0)
            RaiseRowFault(faults[size_t(i)], i);
        FList.push_back(std::move(frames[size_t(i)]));
    }
    if (placeFault)
        std::rethrow_exception(placeFault);
}

void TSlpFile::SaveToFile(const QString& f)
{
    SaveFileWith(f, [this](QIODevice& file) { SaveToStream(file); });
}

void TSlpFile::UpdateOffsets()
{
    if (FList.empty())
        return;
    // Check everything before changing anything, so that a refused save
    // leaves the frames as they were.
    int64_t position = kHeaderSize + kFrameInfoSize * int64_t(FList.size());
    for (size_t i = 0; i < FList.size(); ++i) {
        const TSlpFrame& fr = *FList[i];
        const int64_t height = fr.FFrameInfo.Height;
        if (height < 0 || fr.FRowEdgeList.size() < size_t(height) || fr.FCmdDatas.size() < size_t(height) * 4)
            RaiseError(GetLangText(302, QString::fromUtf8("帧 %1 无法保存: 其数据不一致.")).arg(i));
        position += height * 4 + int64_t(fr.FCmdDatas.size());
        if (position > kMaxFileSize)
            RaiseError(GetLangText(303, QString::fromUtf8("SLP 文件无法保存: 文件将大于 4 GB.")));
    }
    position = kHeaderSize + kFrameInfoSize * int64_t(FList.size());
    for (auto& fr : FList) {
        TfFrameInfo& fi = fr->FFrameInfo;
        const uint32_t oldOffset = fi.cmd_Table_Offset;
        fi.OutLine_Table_Offset = uint32_t(position);
        fi.cmd_Table_Offset = uint32_t(position + int64_t(fi.Height) * 4);
        position = int64_t(fi.cmd_Table_Offset) + int64_t(fr->FCmdDatas.size());
        // Rows marked empty may hold any value; the 32-bit wrap keeps them
        // as they were relative to the block, like every other row.
        uint8_t* table = fr->FCmdDatas.data();
        for (int r = 0; r < fi.Height; ++r)
            PutLE32(table + size_t(r) * 4, GetLE32(table + size_t(r) * 4) - oldOffset + fi.cmd_Table_Offset);
    }
}

void TSlpFile::SaveToStream(QIODevice& s)
{
    UpdateOffsets();
    std::memcpy(FHD.Version, kVersion, 4);
    FHD.NumFrames = int32_t(FList.size());
    std::memcpy(FHD.Comment, FFileVersion == fvAoe1 ? kCommentAoe1 : kCommentAoe2, 24);

    // Gathered into chunks so that the device sees few large writes.
    constexpr size_t kChunk = 1 << 20;
    std::vector<uint8_t> out;
    out.reserve(kChunk);
    const auto put = [&](const uint8_t* p, size_t n) {
        if (out.size() + n > kChunk && !out.empty()) {
            WriteExact(s, out.data(), qint64(out.size()));
            out.clear();
        }
        if (n >= kChunk)
            WriteExact(s, p, qint64(n));
        else
            out.insert(out.end(), p, p + n);
    };

    uint8_t h[kHeaderSize];
    std::memcpy(h, FHD.Version, 4);
    PutLE32(h + 4, uint32_t(FHD.NumFrames));
    std::memcpy(h + 8, FHD.Comment, 24);
    put(h, sizeof h);
    for (const auto& fr : FList) {
        uint8_t rec[kFrameInfoSize];
        PutFrameInfo(rec, fr->FFrameInfo);
        put(rec, sizeof rec);
    }
    std::vector<uint8_t> edges;
    for (const auto& fr : FList) {
        const size_t height = size_t(fr->FFrameInfo.Height);
        edges.resize(height * 4);
        for (size_t r = 0; r < height; ++r) {
            PutLE16(edges.data() + r * 4, uint16_t(fr->FRowEdgeList[r].Left));
            PutLE16(edges.data() + r * 4 + 2, uint16_t(fr->FRowEdgeList[r].Right));
        }
        put(edges.data(), edges.size());
        put(fr->FCmdDatas.data(), fr->FCmdDatas.size());
    }
    WriteExact(s, out.data(), qint64(out.size()));
}

void TSlpFile::LoadPaletteFormFile(const QString& f) { LoadPaletteFromFile(FPalette, f); }

void TSlpFile::LoadPaletteFormSL(const QStringList& SL) { LoadPaletteFromLines(FPalette, SL); }

QList<QRgb> TSlpFile::CreatePaletteHandle() const { return PaletteToColorTable(FPalette); }

TListColorArray TSlpFile::Draw(int FrameIndex)
{
    CheckIndex(FrameIndex);
    return FList[size_t(FrameIndex)]->Draw(FPlayerNumber, FRimColor, FBgColor, FDrawMode);
}

void TSlpFile::FrameDelete(int Index)
{
    CheckIndex(Index);
    FList.erase(FList.begin() + Index);
}

void TSlpFile::FrameMove(int CurIndex, int NewIndex)
{
    if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count())
        RaiseError("FrameError: Index Error");
    const auto cur = FList.begin() + CurIndex;
    const auto dst = FList.begin() + NewIndex;
    if (CurIndex < NewIndex)
        std::rotate(cur, cur + 1, dst + 1);
    else
        std::rotate(dst, cur, cur + 1);
}

TSlpFrame* TSlpFile::GetItem(int index) const
{
    CheckIndex(index);
    return FList[size_t(index)].get();
}

void TSlpFile::SetBgColor(int v) { FBgColor = std::clamp(v, -1, 255); }

void TSlpFile::SetRimColor(int v) { FRimColor = std::clamp(v, 0, 255); }

void TSlpFile::SetPlayerNumber(int v) { FPlayerNumber = std::clamp(v, -1, 7); }

void TSlpFile::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        RaiseError(ListIndexError(index));
}
