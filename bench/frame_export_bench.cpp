// The SLP Editor's bitmap export and GIF of 2,000 frames of 96 x 96, each
// beside writing the same bytes plainly:
// - the export (own size and aligned) through the suite's atomic writer;
//   the same work with the files written plainly; as many plain files of
//   the same sizes; and those files through the atomic writer alone, in
//   the batch mode the export uses;
// - the GIF (every frame drawn on the common canvas, copied as the maker
//   keeps it, encoded and saved) beside one plain file of the pictures' raw
//   pixels and one of as many bytes as the GIF file.
//
// Run each in a fresh process, e.g.
//   build/bench/formats_bench --benchmark_filter='^BM_Gif$'

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "formats/bmp_file.h"
#include "formats/frame_export.h"
#include "formats/gif_writer.h"
#include "formats/save_file.h"
#include "formats/slp_file.h"

namespace {

constexpr int kFrames = 2000;
constexpr int kSide = 96;

// A figure on background 255 that wanders a little from frame to frame, as
// an animation's frames do, with its anchor near its feet.
QImage MakeFigure(QRandomGenerator& rng, int i)
{
    QImage img(kSide, kSide, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(255u);
    const int cx = 40 + (i % 16), cy = 44 + (i % 9);
    const int rx = 20 + rng.bounded(8), ry = 26 + rng.bounded(8);
    for (int y = 0; y < kSide; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < kSide; ++x) {
            const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
            if (dx * dx + dy * dy > 1.0)
                continue;
            if (x < cx - rx / 3)
                row[x] = uchar(16 + (x + y) % 8);
            else if (y < cy)
                row[x] = uchar(40 + (x / 6) % 4);
            else
                row[x] = uchar(144 + rng.bounded(100));
        }
    }
    return img;
}

struct TSprite
{
    TSlpFile Slp;
    std::vector<TExportFrame> Frames;
    TSprite()
    {
        QRandomGenerator rng(7);
        for (int i = 0; i < kFrames; ++i) {
            bool shadow = false;
            QImage img = MakeFigure(rng, i);
            Slp.FrameAdd(shadow, img, false, -1, 255, true);
            Slp.Items(i)->ReSetHotspot(48 + (i % 5), 90 + (i % 3));
            const TfFrameInfo& fi = Slp.Items(i)->FrameInfo();
            Frames.push_back(TExportFrame{i, QPoint(fi.HotspotX, fi.HotspotY)});
        }
    }
};

TSprite& Sprite()
{
    static TSprite sprite;
    return sprite;
}

// A fresh folder per run, so every run creates its files.
struct TOutDir
{
    QTemporaryDir Dir;
    QString Path() const { return Dir.path() + QLatin1Char('/'); }
};

void PlainWrite(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("plain write failed");
}

// The sizes of the files an export wrote, for the plain twin.
std::vector<qint64> FileSizes(const QString& dir)
{
    std::vector<qint64> sizes;
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files, QDir::Name))
        sizes.push_back(fi.size());
    return sizes;
}

void Export(benchmark::State& state, bool aligned)
{
    TSprite& s = Sprite();
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto out = std::make_unique<TOutDir>();
        state.ResumeTiming();
        if (aligned)
            ExportFramesAligned(s.Slp, s.Frames, out->Path(), QStringLiteral("unit"), 0, 0);
        else
            ExportFramesOwnSize(s.Slp, s.Frames, out->Path(), QStringLiteral("unit"), 0);
        state.PauseTiming();
        bytes = 0;
        for (qint64 n : FileSizes(out->Path()))
            bytes += n;
        out.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["files"] = kFrames;
}

// The export's own work (decoding, drawing, the bitmap files' bytes) with
// the files written plainly instead of through the atomic writer: what the
// export costs beside the writer's durability.
void BM_ExportOwnSizePlainWrites(benchmark::State& state)
{
    TSprite& s = Sprite();
    const QList<QRgb> colors = s.Slp.CreatePaletteHandle();
    for (auto _ : state) {
        state.PauseTiming();
        auto out = std::make_unique<TOutDir>();
        state.ResumeTiming();
        for (const TExportFrame& f : s.Frames) {
            const TfFrameInfo& info = s.Slp.Items(f.Index)->FrameInfo();
            QImage bmp = NewIndexedBitmap(std::max(info.Width, 1), std::max(info.Height, 1), colors);
            DrawOwnSizeFrame(bmp, s.Slp, f.Index, 0);
            PlainWrite(ExportBmpFileName(out->Path(), f.Index, QStringLiteral("unit")), EncodeBmp8(bmp));
        }
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
}

void BM_ExportAlignedPlainWrites(benchmark::State& state)
{
    TSprite& s = Sprite();
    const TFrameCanvas place = AlignedExportCanvas(s.Slp, s.Frames, 0);
    QImage canvas = NewIndexedBitmap(int(place.Width), int(place.Height), s.Slp.CreatePaletteHandle());
    for (auto _ : state) {
        state.PauseTiming();
        auto out = std::make_unique<TOutDir>();
        state.ResumeTiming();
        for (const TExportFrame& f : s.Frames) {
            DrawCanvasFrame(canvas, place, s.Slp, f, 0);
            PlainWrite(ExportBmpFileName(out->Path(), f.Index, QStringLiteral("unit")), EncodeBmp8(canvas));
        }
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
}

// Writes the files plainly, or through the suite's atomic writer in its
// batch mode, as the export does.
void TwinFiles(benchmark::State& state, bool aligned, bool atomic)
{
    TSprite& s = Sprite();
    std::vector<qint64> sizes;
    {
        TOutDir probe;
        if (aligned)
            ExportFramesAligned(s.Slp, s.Frames, probe.Path(), QStringLiteral("unit"), 0, 0);
        else
            ExportFramesOwnSize(s.Slp, s.Frames, probe.Path(), QStringLiteral("unit"), 0);
        sizes = FileSizes(probe.Path());
    }
    std::vector<QByteArray> contents;
    qint64 bytes = 0;
    for (qint64 n : sizes) {
        contents.emplace_back(n, 'x');
        bytes += n;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto out = std::make_unique<TOutDir>();
        state.ResumeTiming();
        for (size_t i = 0; i < contents.size(); ++i) {
            const QString name = out->Path() + QString::number(i) + QStringLiteral(".bin");
            if (atomic)
                SaveFileBytes(name, contents[i], TSaveMode::Batch);
            else
                PlainWrite(name, contents[i]);
        }
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["files"] = double(contents.size());
}

void BM_ExportOwnSize(benchmark::State& state) { Export(state, false); }
void BM_PlainFilesOwnSize(benchmark::State& state) { TwinFiles(state, false, false); }
void BM_AtomicFilesOwnSize(benchmark::State& state) { TwinFiles(state, false, true); }
void BM_ExportAligned(benchmark::State& state) { Export(state, true); }
void BM_PlainFilesAligned(benchmark::State& state) { TwinFiles(state, true, false); }
void BM_AtomicFilesAligned(benchmark::State& state) { TwinFiles(state, true, true); }

// The GIF command's pictures and the maker's save: every frame drawn on the
// common canvas and copied (the maker keeps its own), then the file.
QByteArray MakeGif(TSprite& s, std::vector<TGifImage>& images)
{
    const TFrameCanvas place = GifCanvas(s.Slp, s.Frames);
    QImage canvas = NewIndexedBitmap(int(place.Width), int(place.Height), s.Slp.CreatePaletteHandle());
    images.clear();
    images.reserve(s.Frames.size());
    for (const TExportFrame& f : s.Frames) {
        DrawCanvasFrame(canvas, place, s.Slp, f, kGifFillIndex);
        TGifImage g;
        g.Bitmap = canvas.copy();
        g.Delay = 10;
        g.TransparentIndex = kGifFillIndex;
        images.push_back(std::move(g));
    }
    return EncodeGif(images, 0);
}

void BM_Gif(benchmark::State& state)
{
    TSprite& s = Sprite();
    std::vector<TGifImage> images;
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto out = std::make_unique<TOutDir>();
        state.ResumeTiming();
        const QByteArray gif = MakeGif(s, images);
        SaveFileBytes(out->Path() + QStringLiteral("unit.gif"), gif);
        state.PauseTiming();
        bytes = gif.size();
        images.clear();
        out.reset();
        state.ResumeTiming();
    }
    const TFrameCanvas place = GifCanvas(s.Slp, s.Frames);
    state.counters["bytes"] = double(bytes);
    state.counters["raw_bytes"] = double(place.Width * place.Height * kFrames);
}

void PlainOneFile(benchmark::State& state, qint64 size)
{
    const QByteArray contents(size, 'x');
    for (auto _ : state) {
        state.PauseTiming();
        auto out = std::make_unique<TOutDir>();
        state.ResumeTiming();
        PlainWrite(out->Path() + QStringLiteral("unit.bin"), contents);
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(size);
}

void BM_PlainGifRawPixels(benchmark::State& state)
{
    TSprite& s = Sprite();
    const TFrameCanvas place = GifCanvas(s.Slp, s.Frames);
    PlainOneFile(state, place.Width * place.Height * kFrames);
}

void BM_PlainGifFileBytes(benchmark::State& state)
{
    TSprite& s = Sprite();
    std::vector<TGifImage> images;
    PlainOneFile(state, MakeGif(s, images).size());
}

BENCHMARK(BM_ExportOwnSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportOwnSizePlainWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFilesOwnSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtomicFilesOwnSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAligned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAlignedPlainWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFilesAligned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtomicFilesAligned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGifRawPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGifFileBytes)->Unit(benchmark::kMillisecond);

} // namespace
