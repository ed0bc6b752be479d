// Speed of the SLP model: decoding a sprite of 2,000 frames of 96 x 96
// pixels with mixed commands, measured against a plain fill of the same
// amount of output; loading and saving a sprite of about 50 MB, measured
// against reading and writing the same bytes raw.
//
//   build/bench/formats_bench --benchmark_filter=Slp --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "formats/slp_file.h"
#include "bench/bench_timing.h"
#include "bench/slp_bench_sprites.h"
#include "tests/formats/slp_test_bytes.h"

namespace {

constexpr int kFrames = 2000;
constexpr int kSide = 96;
constexpr int64_t kPixels = int64_t(kFrames) * kSide * kSide;

const QByteArray& DecodeSprite()
{
    static const QByteArray bytes = BuildSlp(MixedFrames(kFrames, kSide, 7));
    return bytes;
}

// About 50 MB of the same mix, in frames of 96 x 96.
const QByteArray& BigSprite()
{
    static const QByteArray bytes = [] {
        const QByteArray unit = BuildSlp(MixedFrames(200, kSide, 11));
        const int per = int(unit.size() / 200);
        return BuildSlp(MixedFrames(50 * 1000 * 1000 / per, kSide, 11));
    }();
    return bytes;
}

// The plain fill of the whole output at once: as memset (-1 is all ones),
// and as the plain loop std::fill_n on 16-bit values.
double FillSeconds(bool loop)
{
    static std::vector<int16_t> out(static_cast<size_t>(kPixels));
    return MinSeconds(
        [&] {
            if (loop)
                std::fill_n(out.data(), out.size(), int16_t(-1));
            else
                std::memset(out.data(), 0xFF, out.size() * sizeof(int16_t));
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        },
        20);
}

void BM_SlpDecode2000Frames(benchmark::State& state)
{
    TSlpFile slp;
    LoadSlpBytes(slp, DecodeSprite());
    slp.SetDrawMode(TDrawMode(state.range(0)));
    slp.SetPlayerNumber(1);
    const double fill = FillSeconds(false);
    const double fillLoop = FillSeconds(true);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < slp.Count(); ++i) {
            TListColorArray a = slp.Draw(i);
            benchmark::DoNotOptimize(a[0]);
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["px"] = benchmark::Counter(double(kPixels), benchmark::Counter::kIsIterationInvariantRate);
    // Decoding time as a multiple of filling the same output.
    state.counters["x_memset"] = total / double(state.iterations()) / fill;
    state.counters["x_fill_n"] = total / double(state.iterations()) / fillLoop;
}
BENCHMARK(BM_SlpDecode2000Frames)->Arg(dmOnlyPrimary)->Arg(dmOnlyRim)->Arg(dmAll)->Unit(benchmark::kMillisecond);

// The yardstick: the same number of 16-bit values filled in one go.
void BM_SlpFillSameOutput(benchmark::State& state)
{
    std::vector<int16_t> out(static_cast<size_t>(kPixels));
    for (auto _ : state) {
        std::memset(out.data(), 0xFF, out.size() * sizeof(int16_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["px"] = benchmark::Counter(double(kPixels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SlpFillSameOutput)->Unit(benchmark::kMillisecond);

void BM_SlpFillNSameOutput(benchmark::State& state)
{
    std::vector<int16_t> out(static_cast<size_t>(kPixels));
    for (auto _ : state) {
        std::fill_n(out.data(), out.size(), int16_t(-1));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["px"] = benchmark::Counter(double(kPixels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SlpFillNSameOutput)->Unit(benchmark::kMillisecond);

// The same fill frame by frame into one frame-sized buffer that stays in the
// cache, the kindest possible case for a fill.
void BM_SlpFillFrameByFrame(benchmark::State& state)
{
    std::vector<int16_t> out(static_cast<size_t>(kSide * kSide));
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            std::memset(out.data(), 0xFF, out.size() * sizeof(int16_t));
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    state.counters["px"] = benchmark::Counter(double(kPixels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SlpFillFrameByFrame)->Unit(benchmark::kMillisecond);

struct TBigFiles
{
    QTemporaryDir Dir;
    QString Source = Dir.filePath("big.slp");
    QString Target = Dir.filePath("out.slp");
    TBigFiles()
    {
        QFile f(Source);
        f.open(QIODevice::WriteOnly);
        f.write(BigSprite());
    }
};
TBigFiles& BigFiles()
{
    static TBigFiles files;
    return files;
}

double RawReadSeconds(const QString& path)
{
    return MinSeconds(
        [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            QByteArray all = f.readAll();
            benchmark::DoNotOptimize(all.data());
        },
        10);
}

void BM_SlpLoad50MB(benchmark::State& state)
{
    TBigFiles& files = BigFiles();
    const double raw = RawReadSeconds(files.Source);
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        TSlpFile slp;
        const auto t0 = std::chrono::steady_clock::now();
        slp.LoadFromFile(files.Source);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        frames = slp.Count();
    }
    state.counters["bytes"] = benchmark::Counter(double(BigSprite().size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["frames"] = frames;
    state.counters["x_raw_read"] = total / double(state.iterations()) / raw;
}
BENCHMARK(BM_SlpLoad50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SlpSave50MB(benchmark::State& state)
{
    TBigFiles& files = BigFiles();
    TSlpFile slp;
    slp.LoadFromFile(files.Source);
    const QByteArray& bytes = BigSprite();
    const double rawWrite = MinSeconds(
        [&] {
            QFile f(files.Target);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(bytes);
        },
        5);
    const double rawSafeWrite = MinSeconds(
        [&] {
            QSaveFile f(files.Target);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            f.commit();
        },
        5);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        slp.SaveToFile(files.Target);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["bytes"] = benchmark::Counter(double(bytes.size()), benchmark::Counter::kIsIterationInvariantRate);
    // Against a plain QFile write of the same bytes, and against the same
    // bytes written through QSaveFile as the save does.
    state.counters["x_raw_write"] = total / double(state.iterations()) / rawWrite;
    state.counters["x_raw_savefile"] = total / double(state.iterations()) / rawSafeWrite;
}
BENCHMARK(BM_SlpSave50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// Serialising alone, into memory.
void BM_SlpSaveToStream50MB(benchmark::State& state)
{
    TSlpFile slp;
    LoadSlpBytes(slp, BigSprite());
    for (auto _ : state) {
        QByteArray out;
        out.reserve(BigSprite().size());
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        slp.SaveToStream(buf);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = benchmark::Counter(double(BigSprite().size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SlpSaveToStream50MB)->Unit(benchmark::kMillisecond);

} // namespace
