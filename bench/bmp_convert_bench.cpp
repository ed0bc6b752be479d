// The bitmap converter's nearest-colour search: each distinct colour of a
// picture searched once, beside the plain search over 256 entries for every
// pixel, on 2048 x 2048 pictures of many and of few colours.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QRandomGenerator>

#include "formats/bmp_convert.h"

namespace {

constexpr int kSide = 2048;

// Many colours: every pixel random. Few colours: 64 colours in bands.
QImage MakePicture(bool many)
{
    QImage img(kSide, kSide, QImage::Format_RGB32);
    QRandomGenerator rng(42);
    QRgb few[64];
    for (QRgb& c : few)
        c = rng.generate() | 0xFF000000u;
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kSide; ++x)
            row[x] = many ? (rng.generate() | 0xFF000000u) : few[((x / 37) + (y / 23)) % 64];
    }
    return img;
}

const QImage& Picture(bool many)
{
    static const QImage manyPic = MakePicture(true);
    static const QImage fewPic = MakePicture(false);
    return many ? manyPic : fewPic;
}

void BM_ConvertCached(benchmark::State& state)
{
    const QImage& src = Picture(state.range(0) != 0);
    for (auto _ : state) {
        // A fresh search per run, as the converter makes one per run.
        TNearestColorSearch search(DefaultPalette);
        benchmark::DoNotOptimize(ConvertToPalette(src, search));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

void BM_ConvertPlain(benchmark::State& state)
{
    const QImage& src = Picture(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertToPalettePlain(src, DefaultPalette));
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

} // namespace

// Argument 1: many colours, 0: few colours.
BENCHMARK(BM_ConvertCached)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertPlain)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
