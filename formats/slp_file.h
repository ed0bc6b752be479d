#pragma once
// The SLP sprite model: a file of run-length-encoded frames of palette
// indices, read and written byte for byte, decoded row by row into palette
// indices and encoded from 8-bit bitmaps.

#include <QImage>
#include <QIODevice>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "formats/palette.h"

#pragma pack(push, 1)
// The 32-byte file header.
struct TfHeader
{
    char Version[4];
    int32_t NumFrames;
    char Comment[24];
};

// The 32-byte frame information record.
struct TfFrameInfo
{
    uint32_t cmd_Table_Offset;
    uint32_t OutLine_Table_Offset;
    uint32_t Palette_Offset;
    uint32_t properties;
    int32_t Width;
    int32_t Height;
    int32_t HotspotX;
    int32_t HotspotY;
};

// Transparent pixels before the first and after the last drawn pixel of a row.
struct TfRowEdge
{
    int16_t Left;
    int16_t Right;
};
#pragma pack(pop)
static_assert(sizeof(TfHeader) == 32 && sizeof(TfFrameInfo) == 32 && sizeof(TfRowEdge) == 4);

using TfRowEdgeArray = std::vector<TfRowEdge>;
using TCharArray = std::vector<uint8_t>;

// A row edge whose Left holds this value marks a row with nothing drawn.
constexpr int16_t kEmptyRowEdge = -32768;
// The widest frame a decoded row can hold.
constexpr int kMaxFrameWidth = 8192;
// The value shadow pixels decode to.
constexpr int kShadowIndex = 131;

enum TDrawMode
{
    dmOnlyPrimary = 0,
    dmOnlyRim = 1,
    dmAll = 2
};

enum TFileVersion
{
    fvUnknow = 0,
    fvAoe2 = 1,
    fvAoe1 = 2
};

// Fills n 16-bit values with v, in vector-wide stores.
void FillInt16(int16_t* d, size_t n, int16_t v);

// Memory for the values of decoded frames. Blocks of up to 4 KB (small
// frames) come from a few freed ones that each thread keeps, so that
// decoding many small frames one after another costs no allocation each.
void* TakeValueBlock(size_t bytes);
void GiveValueBlock(void* p, size_t bytes) noexcept;

// Leaves the values of a vector uninitialised when it grows, for buffers
// that are filled right after; its memory comes from TakeValueBlock.
template <class T>
struct TNoInitAllocator : std::allocator<T>
{
    using value_type = T;
    T* allocate(size_t n) { return static_cast<T*>(TakeValueBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { GiveValueBlock(p, n * sizeof(T)); }
    template <class U>
    struct rebind
    {
        using other = TNoInitAllocator<U>;
    };
    TNoInitAllocator() = default;
    template <class U>
    TNoInitAllocator(const TNoInitAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};

// A decoded frame (or a rim mask): one row of signed 16-bit values per frame
// row. Each row holds exactly Width() values, the frame's own width; a value
// above -1 is a palette index, anything else means nothing is drawn.
class TListColorArray
{
public:
    TListColorArray() = default;
    TListColorArray(int rows, int width, int16_t fill) : TListColorArray(rows, width)
    {
        FillInt16(FData.data(), FData.size(), fill);
    }
    // Values past the last row that the decoder may write and rewrite: its
    // vector stores then need no care at the frame's end.
    static constexpr int kSpare = 16;
    int Count() const { return FRows; }
    int Width() const { return FWidth; }
    bool IsEmpty() const { return FRows == 0; }
    int16_t* operator[](int row) { return FData.data() + size_t(row) * size_t(FWidth); }
    const int16_t* operator[](int row) const { return FData.data() + size_t(row) * size_t(FWidth); }

private:
    friend class TSlpFrame;
    // Values left unset: the decoder writes every one of them. Debug builds
    // fill them with a marker, so that a value the decoder misses shows.
    TListColorArray(int rows, int width)
        : FRows(rows < 0 ? 0 : rows), FWidth(width < 0 ? 0 : width), FData(size_t(FRows) * size_t(FWidth) + kSpare)
    {
#ifndef NDEBUG
        FillInt16(FData.data(), FData.size(), kUnsetMarker);
#endif
    }
    static constexpr int16_t kUnsetMarker = 0x5A5A;

    int FRows = 0;
    int FWidth = 0;
    std::vector<int16_t, TNoInitAllocator<int16_t>> FData;
};

class TSlpFile;

// One frame exactly as the file stores it.
class TSlpFrame
{
public:
    TSlpFrame() = default;

    bool HaveMask() const { return FHaveMask; }
    const TfFrameInfo& FrameInfo() const { return FFrameInfo; }
    // The command block: the row offset table followed by the command data.
    const TCharArray& Datas() const { return FCmdDatas; }
    const TfRowEdgeArray& RowEdges() const { return FRowEdgeList; }
    TfRowEdge GetRowEdge(int index) const;
    void ReSetHotspot(int x, int y);

private:
    friend class TSlpFile;
    friend class TSlpFrameBuilder;

    // Decodes the frame; sets FHaveMask when an outline command is met.
    TListColorArray Draw(int player, int rimColor, int bgColor, TDrawMode mode);

    TfFrameInfo FFrameInfo{};
    bool FHaveMask = false;
    TfRowEdgeArray FRowEdgeList;
    TCharArray FCmdDatas;
    // What the row check found, kept so that it runs once per frame: rows
    // known to end inside the block; rows that share command data, which
    // are drawn without walking what they share again; an outline command
    // on some drawn row (only looked for when rows share data).
    bool FRowsChecked = false;
    bool FRowsShared = false;
    bool FRowsOutline = false;
};

// One SLP sprite: header, owned frames, palette and drawing settings.
class TSlpFile
{
public:
    TSlpFile();
    ~TSlpFile();
    TSlpFile(const TSlpFile&) = delete;
    TSlpFile& operator=(const TSlpFile&) = delete;

    // Frees the frames; header, flavour, palette and settings stay.
    void Clear();
    void LoadFromFile(const QString& f);
    // Replaces the frames with those of the SLP data that fills the stream
    // from its first byte to its end. Every offset, count and size is
    // checked against the data, and every row that drawing reads must end
    // inside its frame's command block, so a loaded frame always draws. A
    // damaged file raises a TException naming the frame and row; the frames
    // read before the damage stay.
    void LoadFromStream(QIODevice& s);
    // The frame records of the SLP data in a stream, read without its frame
    // data, so that a caller can refuse a sprite too large to show before
    // it is loaded. Raises the format error for a header of neither flavour
    // or a frame table past the end; nullopt for a sequential device, whose
    // records cannot be read without consuming it. The position is kept.
    static std::optional<std::vector<TfFrameInfo>> PeekFrameInfos(QIODevice& s);
    // Writes through a temporary file renamed over the target, so a failed
    // save leaves the old file as it was.
    void SaveToFile(const QString& f);
    // Lays the frames out one after another, rebasing their offsets, and
    // writes the sprite at the stream's position.
    void SaveToStream(QIODevice& s);

    void LoadPaletteFormFile(const QString& f);
    void LoadPaletteFormSL(const QStringList& SL);
    // The palette as the colour table of an 8-bit QImage.
    QList<QRgb> CreatePaletteHandle() const;

    // Decodes a frame with the file's player, rim colour, background value
    // and draw mode; player colours may exceed 255 (player 7).
    TListColorArray Draw(int FrameIndex);

    // Encodes an 8-bit bitmap into a new frame and appends it. The bitmap
    // grows by the rim border when a rim is asked for.
    void FrameAdd(bool& IsShadow, QImage& bmp, bool NeedRim, int Player, int bgColorIndex, bool HighLevel);
    void FrameDelete(int Index);
    void FrameMove(int CurIndex, int NewIndex);
    // Encodes the bitmap into the place of frame Index, keeping its anchor.
    void FrameReplace(int Index, QImage& bmp, bool NeedRim, int Player, int bgColorIndex, bool HighLevel);

    TSlpFrame* GetItem(int index) const;
    TSlpFrame* Items(int index) const { return GetItem(index); }
    int Count() const { return int(FList.size()); }

    const TAok_Palette& Palette() const { return FPalette; }
    void SetPalette(const TAok_Palette& p) { FPalette = p; }
    TFileVersion FileVersion() const { return FFileVersion; }
    void SetFileVersion(TFileVersion v) { FFileVersion = v; }
    TDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode m) { FDrawMode = m; }
    int BgColor() const { return FBgColor; }
    void SetBgColor(int v);
    int RimColor() const { return FRimColor; }
    void SetRimColor(int v);
    int PlayerNumber() const { return FPlayerNumber; }
    void SetPlayerNumber(int v);
    const TfHeader& Header() const { return FHD; }

private:
    // Takes the 32-byte header into FHD and FFileVersion; raises the format
    // error when it is of neither flavour.
    void ReadHeader(const uint8_t* data);
    struct TSource;
    void LoadFromSource(const TSource& src);
    void UpdateOffsets();
    void CheckIndex(int index) const;

    std::vector<std::unique_ptr<TSlpFrame>> FList;
    int FPlayerNumber = 0;
    int FRimColor = 68;
    int FBgColor = -1;
    TDrawMode FDrawMode = dmOnlyPrimary;
    TfHeader FHD{};
    TFileVersion FFileVersion = fvUnknow;
    TAok_Palette FPalette;
};
