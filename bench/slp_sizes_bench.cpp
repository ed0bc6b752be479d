// Decoding speed at every frame size, as a ratio to the plain decoder of
// bench/slp_plain_decoder.h on the same frames in the same run: frames of
// side 4, 8, 16, 32 and 96 with the mixed commands of a shaded unit, and
// frames of 1024 with long runs, beside a memset of the same output.
//
//   build/bench/formats_bench --benchmark_filter=SlpSide --benchmark_counters_tabular=true
//
// Counters: x_plain is how many times faster than the plain decoder the
// product is (above 1 is faster); x_memset the product's time over a
// memset of its output, allocation included for both.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/slp_bench_sprites.h"
#include "bench/slp_plain_decoder.h"
#include "formats/slp_file.h"
#include "tests/formats/slp_test_bytes.h"

namespace {

// The mixed commands of MixedRow with margins and runs scaled to the width,
// so that small frames hold commands too.
TTestRow ScaledMixedRow(std::mt19937& rng, int width)
{
    std::uniform_int_distribution<int> pct(0, 99);
    std::uniform_int_distribution<int> byte(0, 255);
    const int margin = std::max(0, width / 8);
    const int runMax = std::max(1, std::min(16, width / 2));
    TTestRow row;
    row.Left = int16_t(std::uniform_int_distribution<int>(0, margin)(rng));
    int x = row.Left;
    std::vector<uint8_t>& c = row.Cmds;
    const int right = width - std::uniform_int_distribution<int>(0, margin)(rng);
    if (x < right) {
        c.push_back(0x4E);
        ++x;
    }
    while (x < right) {
        const int room = right - x;
        const int n = std::min(room, std::uniform_int_distribution<int>(1, runMax)(rng));
        const int k = pct(rng);
        if (k < 35) {
            c.push_back(uint8_t(n << 2));
            for (int i = 0; i < n; ++i)
                c.push_back(uint8_t(byte(rng)));
        } else if (k < 55) {
            c.push_back(uint8_t(std::min(n, 15) << 4 | 7));
            c.push_back(uint8_t(byte(rng)));
            x += std::min(n, 15) - n;
        } else if (k < 65) {
            c.push_back(uint8_t(n << 2 | 1));
        } else if (k < 75) {
            const int m = std::min(n, 15);
            c.push_back(uint8_t(m << 4 | 6));
            for (int i = 0; i < m; ++i)
                c.push_back(uint8_t(byte(rng) % 8));
            x += m - n;
        } else if (k < 82) {
            const int m = std::min(n, 15);
            c.push_back(uint8_t(m << 4 | 10));
            c.push_back(uint8_t(byte(rng) % 8));
            x += m - n;
        } else if (k < 94) {
            const int m = std::min(n, 15);
            c.push_back(uint8_t(m << 4 | 11));
            x += m - n;
        } else {
            c.push_back(0x4E);
            x += 1 - n;
        }
        x += n;
    }
    c.push_back(0x0F);
    return row;
}

// Long runs, as large pictures have them: fills and skips of 100 to 1000
// pixels and copies of 40 to 200.
TTestRow LongRunRow(std::mt19937& rng, int width)
{
    std::uniform_int_distribution<int> byte(0, 255);
    TTestRow row;
    int x = 0;
    std::vector<uint8_t>& c = row.Cmds;
    while (x < width) {
        const int k = std::uniform_int_distribution<int>(0, 2)(rng);
        if (k == 0) { // fill, in pieces of at most 255
            int n = std::min(width - x, std::uniform_int_distribution<int>(100, 1000)(rng));
            x += n;
            while (n > 0) {
                const int m = std::min(n, 255);
                c.push_back(0x07);
                c.push_back(uint8_t(m));
                c.push_back(uint8_t(byte(rng)));
                n -= m;
            }
        } else if (k == 1) { // long skip
            const int n = std::min(width - x, std::uniform_int_distribution<int>(100, 1000)(rng));
            c.push_back(uint8_t((n >> 8) << 4 | 3));
            c.push_back(uint8_t(n & 255));
            x += n;
        } else { // long copy
            const int n = std::min(width - x, std::uniform_int_distribution<int>(40, 200)(rng));
            c.push_back(uint8_t((n >> 8) << 4 | 2));
            c.push_back(uint8_t(n & 255));
            for (int i = 0; i < n; ++i)
                c.push_back(uint8_t(byte(rng)));
            x += n;
        }
    }
    c.push_back(0x0F);
    return row;
}

int FramesFor(int side)
{
    switch (side) {
    case 4:
        return 200000;
    case 8:
        return 50000;
    case 16:
        return 20000;
    case 32:
        return 5000;
    case 96:
        return 2000;
    default:
        return 20;
    }
}

const QByteArray& SideSprite(int side)
{
    static std::map<int, QByteArray> cache;
    auto it = cache.find(side);
    if (it == cache.end()) {
        std::mt19937 rng{unsigned(side)};
        std::vector<TTestFrame> frames(size_t(FramesFor(side)));
        for (TTestFrame& f : frames) {
            f.Width = side;
            for (int r = 0; r < side; ++r)
                f.Rows.push_back(side >= 1024 ? LongRunRow(rng, side) : ScaledMixedRow(rng, side));
        }
        it = cache.emplace(side, BuildSlp(frames)).first;
    }
    return it->second;
}

void BM_SlpSide(benchmark::State& state)
{
    const int side = int(state.range(0));
    TSlpFile slp;
    LoadSlpBytes(slp, SideSprite(side));
    slp.SetDrawMode(dmAll);
    slp.SetPlayerNumber(1);
    const int frames = slp.Count();
    const double pixels = double(frames) * side * side;
    // The two decoders agree on every value.
    for (int i = 0; i < std::min(frames, 50); ++i) {
        const TListColorArray a = slp.Draw(i);
        const std::vector<int16_t> b = PlainDecode(*slp.Items(i), 1, slp.RimColor(), slp.BgColor(), dmAll);
        if (side > 0 && std::memcmp(a[0], b.data(), b.size() * sizeof(int16_t)) != 0)
            state.SkipWithError("the decoders disagree");
    }
    double plain = 0, product = 0, fill = 0;
    for (auto _ : state) {
        plain = MinSeconds(
            [&] {
                for (int i = 0; i < frames; ++i) {
                    std::vector<int16_t> v = PlainDecode(*slp.Items(i), 1, 68, -1, dmAll);
                    benchmark::DoNotOptimize(v.data());
                }
            },
            5);
        product = MinSeconds(
            [&] {
                for (int i = 0; i < frames; ++i) {
                    TListColorArray a = slp.Draw(i);
                    benchmark::DoNotOptimize(a[0]);
                }
            },
            5);
        fill = MinSeconds(
            [&] {
                for (int i = 0; i < frames; ++i) {
                    const size_t n = size_t(side) * size_t(side);
                    std::unique_ptr<int16_t[]> v(new int16_t[n]);
                    std::memset(v.get(), 0xFF, n * sizeof(int16_t));
                    benchmark::DoNotOptimize(v.get());
                }
            },
            5);
    }
    state.counters["frames"] = frames;
    state.counters["plain_Gpx_s"] = pixels / plain / 1e9;
    state.counters["product_Gpx_s"] = pixels / product / 1e9;
    state.counters["x_plain"] = plain / product;
    state.counters["x_memset"] = product / fill;
}
BENCHMARK(BM_SlpSide)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(96)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
