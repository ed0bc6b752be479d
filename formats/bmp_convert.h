#pragma once
// Bitmaps of any colour depth turned into 8-bit pictures on a chosen
// palette: every pixel takes the index of the nearest palette colour, with
// no dithering.

#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "formats/bmp_file.h"
#include "formats/palette.h"

// Loads a Windows bitmap file of any depth: an 8-bit file as
// QImage::Format_Indexed8 with its own palette (exact indices), any other
// depth as QImage::Format_RGB32 (an alpha channel is dropped). The headers
// are checked first, so a damaged or oversized file is refused before any
// pixel is read, and so is one whose picture would take more than half of
// the free memory; a file that is no bitmap, or one the reader cannot
// decode, raises TException.
QImage LoadBmpAnyDepth(const QString& fileName, const TFreeMemoryProbe& freeMemory = {});

// The index of the palette colour nearest to `color` (its alpha ignored):
// the smallest sum of squared differences of red, green and blue; of equal
// distances the lowest index. A colour that is in the palette maps to the
// first entry holding it. This is the plain search over all 256 entries.
int NearestPaletteIndex(const TAok_Palette& pal, QRgb color);

// The same answers as NearestPaletteIndex, fast enough for pictures of
// millions of colours. Colours are taken in cells of 8 x 8 x 8: the first
// colour met in a cell has the answers of all 512 colours of the cell
// worked out at once, from the few entries that can be nearest to some
// colour of the cell, so that every other pixel is a table lookup. Room
// for the answers of all cells (16 MB) is set aside at first use and
// touched cell by cell, so a picture of few colours costs little memory.
class TNearestColorSearch
{
public:
    explicit TNearestColorSearch(const TAok_Palette& pal);
    ~TNearestColorSearch();
    TNearestColorSearch(const TNearestColorSearch&) = delete;
    TNearestColorSearch& operator=(const TNearestColorSearch&) = delete;

    const TAok_Palette& Palette() const { return FPalette; }
    uint8_t Find(QRgb color) { return Answer(Key(uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color))); }
    // Find for n pixels of 32-bit colours (the alpha ignored).
    void FindRow(const QRgb* src, uint8_t* dst, int n);
    // Find for n pixels of three bytes each, blue, green and red, as a
    // 24-bit bitmap stores them.
    void FindRowBgr(const uint8_t* src, uint8_t* dst, int n);

private:
    // A colour as its cell (the top 5 bits of red, green and blue) above 9
    // bits of its place in the cell (the low 3 bits of each), taken from a
    // table per channel.
    uint32_t Key(uint8_t r, uint8_t g, uint8_t b) const { return FKeyParts[0][r] + FKeyParts[1][g] + FKeyParts[2][b]; }
    uint8_t Answer(uint32_t key)
    {
        uint32_t at = FCellAt[key >> 9];
        if (at == 0)
            at = MakeCell(key >> 9);
        return FAnswers[at + (key & 511)];
    }
    // The row loop of FindRow and FindRowBgr: key(x) gives pixel x's key.
    template <class KeyOf>
    void FindKeys(int n, uint8_t* dst, KeyOf&& key);
    // Works out the answers of the cell's colours; returns where they
    // start in FAnswers.
    uint32_t MakeCell(uint32_t cell);
    // Palette entries by index and by channel, each channel padded to a
    // whole number of vectors.
    struct TEntries
    {
        std::vector<uint8_t> Index;
        std::vector<int16_t> R, G, B;
        void Assign(const TAok_Palette& pal, const uint8_t* index, int n);
    };
    // The entries, in index order, that may be nearest to some colour of
    // the cube of `side` colours from `lo`, chosen from `from`, into `out`;
    // returns how many.
    static int Candidates(const int lo[3], int side, const TEntries& from, uint8_t* out);

    struct TFree
    {
        void operator()(uint8_t* p) const;
    };
    TAok_Palette FPalette;
    uint32_t FKeyParts[3][256];
    // Per cell, where its answers start in FAnswers; 0 while not made.
    // Cells take their places in the order they are met, so that the
    // memory touched is what the cells made take.
    std::vector<uint32_t> FCellAt;
    std::unique_ptr<uint8_t[], TFree> FAnswers;
    uint32_t FNextAt = 0;
    // The candidates of each block of 4 x 4 x 4 cells, which those of its
    // cells are picked from; made on first use.
    std::vector<TEntries> FBlockCandidates;
    TEntries FAllEntries;
    std::vector<bool> FBlockMade;
};

// The picture on the search's palette: QImage::Format_Indexed8 of the same
// size whose colour table is that palette. Raises when the picture cannot
// be allocated.
QImage ConvertToPalette(const QImage& src, TNearestColorSearch& search);
// The same with NearestPaletteIndex for every pixel: the reference that the
// fast search must agree with.
QImage ConvertToPalettePlain(const QImage& src, const TAok_Palette& pal);
// A bitmap file of any depth on the search's palette: what
// ConvertToPalette(LoadBmpAnyDepth(fileName), search) gives, with the rows
// of an uncompressed 24-bit file matched as they are read, without a
// 32-bit picture between.
// The picture is checked against half of the free memory before it is
// made, as LoadBmpAnyDepth checks its own.
QImage LoadBmpOnPalette(const QString& fileName, TNearestColorSearch& search,
                        const TFreeMemoryProbe& freeMemory = {});

// The numbered form of a file name: the name itself when `taken` says it is
// free, else base + "(" + n + ")" + extension for the first n = 1, 2, ...
// that is free. The extension is the part from the last "." after the last
// folder separator ("x.y.bmp" gives "x.y(1).bmp"); a name without one is
// numbered at its end.
QString NumberedFileName(const QString& name, const std::function<bool(const QString&)>& taken);
// The same with "taken" meaning that a file or folder of that name exists.
QString NumberedFileName(const QString& name);

// One run of the bitmap converter over a list of files.
struct TBmpConvertRun
{
    QStringList Files;       // the bitmaps to convert, by full path
    QString OutputFolder;    // with or without a final separator
    bool Numbered = false;   // give new names instead of overwriting
    // Whether a file may be replaced by its own converted form (the output
    // folder being its folder and Numbered off). Without that it is
    // written under a numbered name.
    bool ReplaceSources = false;
    // The free memory that each file's declared picture is checked against
    // before it is decoded.
    TFreeMemoryProbe FreeMemory;
};

// What a run did: how many entries failed, and where each converted entry
// was written (empty for a failure), in list order.
struct TBmpConvertResult
{
    int Failures = 0;
    QStringList Targets;
};

// The output name an entry gets before numbering: the output folder and the
// file's own name.
QString ConvertTargetName(const QString& file, const QString& outputFolder);
// Whether the same file is meant (paths compared after resolving them).
bool SameFile(const QString& a, const QString& b);
// How many entries would be written over their own source file when
// overwriting: those the user must agree to before ReplaceSources is set.
int CountSourceReplacements(const QStringList& files, const QString& outputFolder);

// Converts every file of the run onto the palette and saves it as an 8-bit
// bitmap; a file that cannot be read, converted or written is skipped and
// counted. No output is ever written over another listed file, over an
// output of the same run (two inputs of one name are both kept, the later
// one numbered) or, unless ReplaceSources, over its own source: such an
// output gets a numbered name instead.
TBmpConvertResult RunBmpConvert(const TBmpConvertRun& run, const TAok_Palette& pal);
