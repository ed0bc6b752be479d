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

// The same answers as NearestPaletteIndex, each distinct colour searched
// only once: answers are kept in a table of all 2^24 colours, allocated on
// first use and zeroed lazily by the system, so a picture of few colours
// costs few searches and a small one little memory. The search itself looks
// only at the entries that can be nearest to some colour of the colour's
// cell of 16 x 16 x 16 colours, which gives the same entry.
class TNearestColorSearch
{
public:
    explicit TNearestColorSearch(const TAok_Palette& pal);
    ~TNearestColorSearch();
    TNearestColorSearch(const TNearestColorSearch&) = delete;
    TNearestColorSearch& operator=(const TNearestColorSearch&) = delete;

    const TAok_Palette& Palette() const { return FPalette; }
    uint8_t Find(QRgb color)
    {
        const uint32_t key = color & 0xFFFFFFu;
        if (FTable) {
            const uint16_t known = FTable[key];
            if (known != 0)
                return uint8_t(known - 1);
        }
        return Search(key);
    }

private:
    uint8_t Search(uint32_t key);

    struct TFree
    {
        void operator()(uint16_t* p) const;
    };
    TAok_Palette FPalette;
    // Per cell of 16 x 16 x 16 colours, made on first use: the entries,
    // in index order, that some colour of the cell may have as nearest.
    const std::vector<uint8_t>& Candidates(int cell);
    std::vector<std::vector<uint8_t>> FCandidates;
    std::vector<bool> FCandidatesMade;
    // Entry c holds index + 1 of colour c's answer, 0 while it is unknown.
    std::unique_ptr<uint16_t[], TFree> FTable;
};

// The picture on the search's palette: QImage::Format_Indexed8 of the same
// size whose colour table is that palette. Raises when the picture cannot
// be allocated.
QImage ConvertToPalette(const QImage& src, TNearestColorSearch& search);
// The same with NearestPaletteIndex for every pixel: the reference that the
// cached search must agree with.
QImage ConvertToPalettePlain(const QImage& src, const TAok_Palette& pal);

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
