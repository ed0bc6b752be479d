// Decoding speed at every frame size against the plain decoder of
// bench/slp_plain_decoder.h, on the same file in the same run: frames of
// side 4, 8, 16, 32 and 96 with the mixed commands of a shaded unit, and
// frames of 1024 with long runs. Both decode every frame of the file,
// dmAll with player 1: the plain decoder into its one buffer, the product
// through TSlpFile::Draw, each frame's result made and freed as a caller
// gets it. Neither time includes reading the file.
//
//   build/bench/slp_side_bench [rounds]        the table (default 9 rounds)
//   build/bench/slp_side_bench plain|product|memset SIDE [passes]
//                                              one decoder alone, for a profiler
//
// Pin it to one core (taskset -c N). Each round times the plain decoder
// and the product in turn, 5 passes over the file each, interleaved pass
// by pass and starting with the other one every round; the table gives
// the median over the rounds of each round's own ratio (time of plain over
// time of product: above 1 the product is faster), its range, and the
// product's time over a memset of the same output (allocation included).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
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

QByteArray SideSprite(int side)
{
    std::mt19937 rng{unsigned(side)};
    std::vector<TTestFrame> frames(size_t(FramesFor(side)));
    for (TTestFrame& f : frames) {
        f.Width = side;
        for (int r = 0; r < side; ++r)
            f.Rows.push_back(side >= 1024 ? LongRunRow(rng, side) : ScaledMixedRow(rng, side));
    }
    return BuildSlp(frames);
}

constexpr int kPasses = 5;
constexpr int kSides[] = {4, 8, 16, 32, 96, 1024};

using TClock = std::chrono::steady_clock;

struct TSide
{
    int Side;
    TSlpFile Slp;
    TPlainSprite Plain;
    explicit TSide(int side, const QString& file) : Side(side), Plain(TPlainSprite::Read(file))
    {
        Slp.LoadFromFile(file);
        Slp.SetDrawMode(dmAll);
        Slp.SetPlayerNumber(1);
    }
};

QString WriteSide(const QTemporaryDir& dir, int side)
{
    const QString file = dir.filePath(QStringLiteral("side%1.slp").arg(side));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(SideSprite(side)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
    return file;
}

// The two decoders agree on every value of every frame.
bool Agree(TSide& s)
{
    for (int i = 0; i < s.Slp.Count(); ++i) {
        const TListColorArray a = s.Slp.Draw(i);
        const int16_t* b = PlainDecode(s.Plain, i, 1, s.Slp.RimColor());
        const size_t n = size_t(a.Count()) * size_t(a.Width());
        if (n && std::memcmp(a[0], b, n * sizeof(int16_t)) != 0) {
            std::fprintf(stderr, "side %d, frame %d: the decoders disagree\n", s.Side, i);
            return false;
        }
    }
    return true;
}

__attribute__((noinline)) double PlainPass(TSide& s)
{
    const auto t0 = TClock::now();
    for (int i = 0; i < s.Plain.Frames; ++i) {
        const int16_t* v = PlainDecode(s.Plain, i, 1, 68);
        benchmark::DoNotOptimize(v);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(TClock::now() - t0).count();
}

__attribute__((noinline)) double ProductPass(TSide& s)
{
    const auto t0 = TClock::now();
    for (int i = 0; i < s.Slp.Count(); ++i) {
        TListColorArray a = s.Slp.Draw(i);
        benchmark::DoNotOptimize(a[0]);
    }
    return std::chrono::duration<double>(TClock::now() - t0).count();
}

// A memset of each frame's output into a buffer of its own, allocated for it.
__attribute__((noinline)) double MemsetPass(TSide& s)
{
    const size_t n = size_t(s.Side) * size_t(s.Side);
    const auto t0 = TClock::now();
    for (int i = 0; i < s.Slp.Count(); ++i) {
        std::unique_ptr<int16_t[]> v(new int16_t[n]);
        std::memset(v.get(), 0xFF, n * sizeof(int16_t));
        benchmark::DoNotOptimize(v.get());
    }
    return std::chrono::duration<double>(TClock::now() - t0).count();
}

int RunAlone(const std::string& which, int side, int passes)
{
    const QTemporaryDir dir;
    TSide s(side, WriteSide(dir, side));
    double t = 0;
    for (int p = 0; p < passes; ++p)
        t += which == "plain" ? PlainPass(s) : which == "memset" ? MemsetPass(s) : ProductPass(s);
    std::printf("%s, side %d, %d frames, %d passes: %.4f s\n", which.c_str(), side, s.Slp.Count(), passes, t);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3)
        return RunAlone(argv[1], std::atoi(argv[2]), argc >= 4 ? std::atoi(argv[3]) : kPasses);
    const int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 9;
    const QTemporaryDir dir;
    std::printf("Every frame decoded (dmAll, player 1), %d passes per decoder and round, %d rounds.\n"
                "x plain: time of the plain decoder over the product's (above 1 the product is faster).\n\n",
                kPasses, rounds);
    std::printf("| side | frames | plain Gpx/s | product Gpx/s | x plain, median (lowest-highest) | product / memset |\n"
                "|---|---|---|---|---|---|\n");
    bool ok = true;
    for (const int side : kSides) {
        TSide s(side, WriteSide(dir, side));
        if (!Agree(s)) {
            ok = false;
            continue;
        }
        std::vector<double> plain, product, memset, ratio, overMemset;
        for (int round = 0; round < rounds; ++round) {
            double a = 0, b = 0, m = 0;
            for (int p = 0; p < kPasses; ++p) {
                if ((round + p) % 2) {
                    a += PlainPass(s);
                    b += ProductPass(s);
                } else {
                    b += ProductPass(s);
                    a += PlainPass(s);
                }
                m += MemsetPass(s);
            }
            plain.push_back(a);
            product.push_back(b);
            memset.push_back(m);
            ratio.push_back(a / b);
            overMemset.push_back(b / m);
        }
        const double pixels = double(s.Slp.Count()) * side * side * kPasses;
        std::printf("| %d | %d | %.3f | %.3f | **%.2f** (%.2f-%.2f) | %.2f |\n", side, s.Slp.Count(),
                    pixels / Median(plain) / 1e9, pixels / Median(product) / 1e9, Median(ratio),
                    *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()),
                    Median(overMemset));
        std::fflush(stdout);
    }
    return ok ? 0 : 1;
}
