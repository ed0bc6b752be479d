// Frame encoding throughput: a set of 2,000 sprite-like 96 x 96 pictures
// encoded with an outline, fill commands and player colours, as the SLP
// Editor imports them.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QRandomGenerator>
#include <vector>

#include "formats/slp_encoder.h"

namespace {

constexpr int kFrames = 2000;
constexpr int kSide = 96;

// A figure of an ellipse with bands of equal colour, speckled areas and
// player shades on background 255. It keeps two pixels off every edge, so
// the outline border never grows the picture and the set can be encoded
// again and again unchanged.
QImage MakeFigure(QRandomGenerator& rng)
{
    QImage img(kSide, kSide, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(255u);
    const int cx = 30 + rng.bounded(36);
    const int cy = 30 + rng.bounded(36);
    const int rx = 12 + rng.bounded(std::min(cx, kSide - 1 - cx) - 13);
    const int ry = 12 + rng.bounded(std::min(cy, kSide - 1 - cy) - 13);
    const int band = 40 + rng.bounded(100);
    for (int y = 0; y < kSide; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < kSide; ++x) {
            const double dx = double(x - cx) / rx;
            const double dy = double(y - cy) / ry;
            if (dx * dx + dy * dy > 1.0)
                continue;
            if (x < cx - rx / 3)
                row[x] = uchar(16 + (x + y) % 8); // player shades
            else if (y < cy)
                row[x] = uchar(band + (x / 6) % 4); // runs for fills
            else
                row[x] = uchar(144 + rng.bounded(100)); // noise for copies
        }
    }
    return img;
}

void BM_EncodeFrameSet(benchmark::State& state)
{
    QRandomGenerator rng(42);
    std::vector<QImage> frames;
    frames.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i)
        frames.push_back(MakeFigure(rng));
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (QImage& img : frames) {
            bool isShadow = false;
            const auto frame = TSlpFrameBuilder::EncodeFrame(img, true, 0, 255, true, isShadow);
            bytes += frame->Datas().size();
            benchmark::DoNotOptimize(frame.get());
        }
    }
    const double pixels = double(kFrames) * kSide * kSide;
    state.counters["pixels/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["frames/s"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cmd_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeFrameSet)->Unit(benchmark::kMillisecond);

} // namespace
