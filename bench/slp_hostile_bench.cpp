// What hostile layouts of SLP rows cost beside an ordinary sprite of the
// same file size: loading (which checks every row) and drawing every frame.
// The hostile frames are 8192 pixels wide with rows that all lead into one
// long list of commands: at the same start, at staggered starts, left of the
// frame and past its right edge; and a frame of 32767 rows marked empty.
//
//   build/bench/formats_bench --benchmark_filter=SlpHostile --benchmark_counters_tabular=true
//
// Counters: x_load is the hostile load time over the ordinary one; x_draw
// the draw time over the ordinary one; x_draw_per_value the same for the
// time per value produced (a hostile frame of 8192 x 32000 produces far
// more values than the ordinary sprite of its size); x_memset the draw
// time over a memset of its output.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/slp_bench_sprites.h"
#include "formats/slp_file.h"
#include "tests/formats/slp_test_bytes.h"

namespace {

constexpr int kWidth = 8192;
constexpr int kRows = 32000;
constexpr int kList = 32700;

enum THostile
{
    hSharedStart,
    hStaggered,
    hStaggeredLeftOfFrame,
    hStaggeredPastRight,
    hEmptyRows,
};

const char* const kNames[] = {"SharedStart", "Staggered", "StaggeredLeftOfFrame", "StaggeredPastRight",
                              "EmptyRows32767"};

// One frame kWidth wide whose rows all start in one list of kList commands
// of one byte (`cmd`), at `start(r)` into it, from column `left`.
QByteArray OneList(uint8_t cmd, int16_t left, const std::function<uint32_t(int)>& start)
{
    std::vector<uint8_t> list(kList, cmd);
    list.push_back(0x0F);
    TTestFrame frame{kWidth, {TTestRow{list, left}}};
    frame.Rows.resize(kRows, TTestRow{{}, left});
    QByteArray b = BuildSlp({frame});
    const uint32_t table = GetLE32At(b, FrameInfoPos(0) + kCmdOffsetField);
    const uint32_t first = GetLE32At(b, table);
    for (int r = 1; r < kRows; ++r)
        PutLE32At(b, table + 4 * uint32_t(r), first + start(r));
    return b;
}

QByteArray HostileBytes(THostile h)
{
    switch (h) {
    case hSharedStart: // commands that write nothing
        return OneList(0x2E, 0, [](int) { return 0u; });
    case hStaggered:
        return OneList(0x2E, 0, [](int r) { return uint32_t(r % kList); });
    case hStaggeredLeftOfFrame: // skips of one pixel, from 30000 pixels left of the frame
        return OneList(0x05, -30000, [](int r) { return uint32_t(r % kList); });
    case hStaggeredPastRight: // skips of one pixel, four times the frame's width
        return OneList(0x05, 0, [](int r) { return uint32_t(r % kList); });
    case hEmptyRows: {
        TTestFrame frame{kWidth, {}};
        frame.Rows.resize(32767, TTestRow{{0x0F}, kEmptyRowEdge});
        return BuildSlp({frame});
    }
    }
    return {};
}

// Frames of 96 x 96 of the ordinary mix until the file is as large.
QByteArray OrdinaryBytes(qsizetype size)
{
    const QByteArray unit = BuildSlp(MixedFrames(100, 96, 5));
    const qsizetype per = unit.size() / 100;
    return BuildSlp(MixedFrames(int(std::max<qsizetype>(1, (size + per / 2) / per)), 96, 5));
}

struct TCost
{
    double Load = 0;
    double Draw = 0;
    double Values = 0;
};

TCost Measure(const QByteArray& bytes, int reps)
{
    TCost c;
    c.Load = MinSeconds(
        [&] {
            TSlpFile slp;
            LoadSlpBytes(slp, bytes);
            benchmark::DoNotOptimize(slp.Count());
        },
        reps);
    TSlpFile slp;
    LoadSlpBytes(slp, bytes);
    for (int i = 0; i < slp.Count(); ++i)
        c.Values += double(std::max(0, slp.Items(i)->FrameInfo().Width)) * slp.Items(i)->FrameInfo().Height;
    c.Draw = MinSeconds(
        [&] {
            for (int i = 0; i < slp.Count(); ++i) {
                TListColorArray a = slp.Draw(i);
                benchmark::DoNotOptimize(a[0]);
            }
        },
        reps);
    return c;
}

void BM_SlpHostile(benchmark::State& state)
{
    const THostile h = THostile(state.range(0));
    const QByteArray hostile = HostileBytes(h);
    const QByteArray ordinary = OrdinaryBytes(hostile.size());
    TCost hc, oc;
    for (auto _ : state) {
        hc = Measure(hostile, 3);
        oc = Measure(ordinary, 5);
    }
    std::vector<int16_t> out(size_t(hc.Values));
    const double fill = MinSeconds(
        [&] {
            std::vector<int16_t> fresh(out.size());
            std::memset(fresh.data(), 0xFF, fresh.size() * sizeof(int16_t));
            benchmark::DoNotOptimize(fresh.data());
        },
        3);
    state.SetLabel(kNames[h]);
    state.counters["file_KB"] = double(hostile.size()) / 1024;
    state.counters["ordinary_KB"] = double(ordinary.size()) / 1024;
    state.counters["load_ms"] = hc.Load * 1e3;
    state.counters["draw_ms"] = hc.Draw * 1e3;
    state.counters["x_load"] = hc.Load / oc.Load;
    state.counters["x_draw"] = hc.Draw / oc.Draw;
    state.counters["x_draw_per_value"] = (hc.Draw / hc.Values) / (oc.Draw / oc.Values);
    state.counters["x_memset"] = hc.Draw / fill;
}
BENCHMARK(BM_SlpHostile)
    ->DenseRange(hSharedStart, hEmptyRows)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
