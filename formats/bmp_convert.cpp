#include "formats/bmp_convert.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "formats/bmp_file.h"
#include "formats/errors.h"
#include "formats/read_file.h"

namespace {

constexpr size_t kColorCount = size_t(1) << 24;
// The nearest-colour search's cells: kCellSide colours along each channel.
constexpr int kCellShift = 3;
constexpr int kCellSide = 1 << kCellShift;
constexpr int kCellsPerAxis = 256 >> kCellShift;
constexpr int kCellCount = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis;

[[noreturn]] void NotValid(const QString& why) { RaiseError(BmpNotValidText(why)); }

// Qt's reader refuses pictures above an allocation limit of its own, lower
// than the pictures the header check lets through; it is raised for one
// read and put back.
class TAllocationLimit
{
public:
    explicit TAllocationLimit(int megabytes) : FOld(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~TAllocationLimit() { QImageReader::setAllocationLimit(FOld); }

private:
    int FOld;
};

QImage NewIndexedPicture(int w, int h, const TAok_Palette& pal)
{
    QImage out(w, h, QImage::Format_Indexed8);
    if (out.isNull())
        RaiseError(PictureMemoryText(w, h));
    out.setColorTable(PaletteToColorTable(pal));
    return out;
}

// The picture's pixels as 32-bit colours, for the pictures that have no
// colour table.
QImage AsRgb32(const QImage& src)
{
    if (src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32)
        return src;
    // Straight alpha keeps the colour channels as they are stored.
    QImage out = src.convertToFormat(src.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        RaiseError(PictureMemoryText(src.width(), src.height()));
    return out;
}

template <class FindIndex>
QImage Convert(const QImage& src, const TAok_Palette& pal, FindIndex&& find)
{
    if (src.isNull())
        RaiseError(QStringLiteral("invalid bitmap file"));
    const int w = src.width();
    const int h = src.height();
    QImage out = NewIndexedPicture(w, h, pal);
    if (src.format() == QImage::Format_Indexed8) {
        // Indices beyond the colour table read as black, as they draw.
        const QList<QRgb> table = src.colorTable();
        uint8_t lut[256];
        for (int i = 0; i < 256; ++i)
            lut[i] = find(i < table.size() ? table[i] : qRgb(0, 0, 0));
        for (int y = 0; y < h; ++y) {
            const uchar* s = src.constScanLine(y);
            uchar* d = out.scanLine(y);
            for (int x = 0; x < w; ++x)
                d[x] = lut[s[x]];
        }
        return out;
    }
    const QImage rgb = AsRgb32(src);
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* d = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            d[x] = find(s[x]);
    }
    return out;
}

} // namespace

QImage LoadBmpAnyDepth(const QString& fileName, const TFreeMemoryProbe& freeMemory)
{
    const TBmpInfo info = ReadBmpInfoFromFile(fileName);
    if (info.BitCount == 8)
        return LoadBmp8(fileName, freeMemory);
    // Read as 32-bit colours, whatever the depth.
    CheckBmpFitsInMemory(info, 4, freeMemory);
    // An uncompressed picture holds all of its rows: a short file that
    // claims a large picture is refused before its picture is allocated.
    if (info.Compression == kBmpRgb || info.Compression == kBmpBitfields) {
        const qint64 rowBits = qint64(info.Width) * std::max(info.BitCount, 1);
        const qint64 needed = (rowBits + 31) / 32 * 4 * (info.Height - 1) + (rowBits + 7) / 8;
        if (QFileInfo(fileName).size() - qint64(info.PixelOffset) < needed)
            NotValid(BmpPixelsEndEarlyText());
    }
    // Other depths go to Qt's bitmap reader, and only to that one: a file
    // of another format named .bmp is no bitmap. The header check above
    // bounds the picture to kMaxBmpPixels, which the limit lets through.
    QImage img;
    {
        const TAllocationLimit limit(int(kMaxBmpPixels * 4 / (1024 * 1024)) + 1);
        QFile file(fileName);
        OpenFileToRead(file);
        QImageReader reader(&file, "bmp");
        reader.setAutoDetectImageFormat(false);
        img = reader.read();
        if (img.isNull())
            NotValid(reader.errorString());
    }
    if (img.format() == QImage::Format_Indexed8)
        return img;
    if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB) {
        QImage indexed = img.convertToFormat(QImage::Format_Indexed8);
        if (indexed.isNull())
            NotValid(OutOfMemoryText());
        return indexed;
    }
    if (img.format() == QImage::Format_RGB32)
        return img;
    // Qt keeps the colour channels of straight alpha as they are stored.
    QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        NotValid(OutOfMemoryText());
    return rgb;
}

int NearestPaletteIndex(const TAok_Palette& pal, QRgb color)
{
    const int r = qRed(color);
    const int g = qGreen(color);
    const int b = qBlue(color);
    int best = 0;
    int bestDistance = 3 * 255 * 255 + 1;
    for (int i = 0; i < 256; ++i) {
        const int dr = int(pal[size_t(i)].R) - r;
        const int dg = int(pal[size_t(i)].G) - g;
        const int db = int(pal[size_t(i)].B) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void TNearestColorSearch::TFree::operator()(uint16_t* p) const { std::free(p); }

TNearestColorSearch::TNearestColorSearch(const TAok_Palette& pal)
    : FPalette(pal), FCandidates(kCellCount), FCandidatesMade(kCellCount, false)
{
}

TNearestColorSearch::~TNearestColorSearch() = default;

const std::vector<uint8_t>& TNearestColorSearch::Candidates(int cell)
{
    std::vector<uint8_t>& list = FCandidates[size_t(cell)];
    if (FCandidatesMade[size_t(cell)])
        return list;
    const int lo[3] = {cell / (kCellsPerAxis * kCellsPerAxis) * kCellSide, cell / kCellsPerAxis % kCellsPerAxis * kCellSide,
                       cell % kCellsPerAxis * kCellSide};
    // Squared distances from an entry to the nearest and to the farthest
    // colour of the cell, channel by channel.
    auto nearFar = [&](const _tagRGB& e, int& nearD, int& farD) {
        const int v[3] = {e.R, e.G, e.B};
        nearD = farD = 0;
        for (int k = 0; k < 3; ++k) {
            const int a = lo[k];
            const int b = lo[k] + kCellSide - 1;
            const int n = v[k] < a ? a - v[k] : v[k] > b ? v[k] - b : 0;
            const int f = std::max(std::abs(v[k] - a), std::abs(v[k] - b));
            nearD += n * n;
            farD += f * f;
        }
    };
    // Every colour of the cell has an entry within `bound`; an entry
    // farther than that from the whole cell is never nearest, nor tied.
    int bound = INT_MAX;
    for (const _tagRGB& e : FPalette) {
        int n = 0, f = 0;
        nearFar(e, n, f);
        bound = std::min(bound, f);
    }
    for (int i = 0; i < 256; ++i) {
        int n = 0, f = 0;
        nearFar(FPalette[size_t(i)], n, f);
        if (n <= bound)
            list.push_back(uint8_t(i));
    }
    FCandidatesMade[size_t(cell)] = true;
    return list;
}

uint8_t TNearestColorSearch::Search(uint32_t key)
{
    if (!FTable) {
        // calloc of this size maps fresh zero pages: only the pages of the
        // colours a picture uses are ever touched.
        FTable.reset(static_cast<uint16_t*>(std::calloc(kColorCount, sizeof(uint16_t))));
        if (!FTable)
            RaiseError(OutOfMemoryText());
    }
    const int r = qRed(key);
    const int g = qGreen(key);
    const int b = qBlue(key);
    const int cell = ((r >> kCellShift) * kCellsPerAxis + (g >> kCellShift)) * kCellsPerAxis + (b >> kCellShift);
    int best = 0;
    int bestDistance = INT_MAX;
    // In index order with a strict test: of equal distances the lowest
    // index, as the plain search.
    for (const uint8_t i : Candidates(cell)) {
        const _tagRGB& e = FPalette[i];
        const int dr = int(e.R) - r;
        const int dg = int(e.G) - g;
        const int db = int(e.B) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    FTable[key] = uint16_t(best + 1);
    return uint8_t(best);
}

QImage ConvertToPalette(const QImage& src, TNearestColorSearch& search)
{
    return Convert(src, search.Palette(), [&](QRgb c) { return search.Find(c); });
}

QImage ConvertToPalettePlain(const QImage& src, const TAok_Palette& pal)
{
    return Convert(src, pal, [&](QRgb c) { return uint8_t(NearestPaletteIndex(pal, c)); });
}

QString NumberedFileName(const QString& name, const std::function<bool(const QString&)>& taken)
{
    if (!taken(name))
        return name;
    const int sep = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = name;
    QString ext;
    if (dot > sep) {
        base = name.left(dot);
        ext = name.mid(dot);
    }
    // Every name is free long before the counter could wrap: each try is
    // one file that exists.
    for (long long n = 1;; ++n) {
        const QString candidate = base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + ext;
        if (!taken(candidate))
            return candidate;
    }
}

QString NumberedFileName(const QString& name)
{
    return NumberedFileName(name, [](const QString& f) { return QFileInfo::exists(f); });
}

QString ConvertTargetName(const QString& file, const QString& outputFolder)
{
    QString dir = outputFolder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir + QFileInfo(file).fileName();
}

namespace {

// One spelling per file: the resolved path where the file exists, the
// cleaned absolute path where it does not (yet).
QString FileKey(const QString& f)
{
    const QFileInfo info(f);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

bool SameFile(const QString& a, const QString& b) { return FileKey(a) == FileKey(b); }

int CountSourceReplacements(const QStringList& files, const QString& outputFolder)
{
    int n = 0;
    for (const QString& f : files)
        if (QFileInfo(f).isFile() && SameFile(f, ConvertTargetName(f, outputFolder)))
            ++n;
    return n;
}

TBmpConvertResult RunBmpConvert(const TBmpConvertRun& run, const TAok_Palette& pal)
{
    TBmpConvertResult result;
    TNearestColorSearch search(pal);
    QSet<QString> sources;
    for (const QString& f : run.Files)
        sources.insert(FileKey(f));
    QSet<QString> written;
    for (const QString& f : run.Files) {
        QString target;
        try {
            const QImage out = ConvertToPalette(LoadBmpAnyDepth(f, run.FreeMemory), search);
            const QString own = FileKey(f);
            const QString plain = ConvertTargetName(f, run.OutputFolder);
            // A name is free to overwrite when it is no output of this run,
            // no other listed file, and its own source only when allowed;
            // the numbered names must also be free of existing files.
            auto reserved = [&](const QString& name) {
                const QString key = FileKey(name);
                if (written.contains(key))
                    return true;
                if (key == own)
                    return !run.ReplaceSources;
                return sources.contains(key);
            };
            if (run.Numbered)
                target = NumberedFileName(plain, [&](const QString& name) {
                    return reserved(name) || QFileInfo::exists(name);
                });
            else if (reserved(plain))
                target = NumberedFileName(plain, [&](const QString& name) {
                    return name == plain || reserved(name) || QFileInfo::exists(name);
                });
            else
                target = plain;
            SaveBmp8(out, target);
            written.insert(FileKey(target));
        } catch (const std::exception&) {
            // A file that fails is counted and the run goes on.
            ++result.Failures;
            target.clear();
        }
        result.Targets << target;
    }
    return result;
}
