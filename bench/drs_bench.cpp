// Opening and saving a large DRS archive (2,000 entries, 500 MB) with the
// store in memory and in a temporary file, against a plain read-and-write
// copy of the same file measured in the same run. The "ratio" counter is the
// median time of an open or save divided by the median time of a copy. A save also
// syncs the new file to disk before it replaces the old one, which a plain
// copy does not; "ratio_synced" compares with a copy that syncs as well.
//   build/bench/formats_bench --benchmark_filter=Drs --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

#include "bench/bench_timing.h"
#include "formats/drs_file.h"

namespace {

constexpr int kEntries = 2000;
constexpr int kEntrySize = 250000; // 2,000 entries of 250,000 bytes: 500 MB

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// The archive on disk, made once by the writer and removed at exit.
struct TFixture
{
    QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/drs_bench-XXXXXX")};
    QString Source = Dir.filePath(QStringLiteral("big.drs"));
    QString Target = Dir.filePath(QStringLiteral("saved.drs"));
    QString StoreFolder = Dir.filePath(QStringLiteral("Zorvel Pack"));
    double CopySeconds = 0;
    double SyncedCopySeconds = 0;

    TFixture()
    {
        TDrsFile drs(MemoryStoreEnvironment());
        const char* exts[] = {" pls", " vaw", "anib"};
        for (const char* ext : exts) {
            TAOK_TableHeader hd{};
            std::memcpy(hd.FileExt, ext, 4);
            drs.AddTable(hd);
        }
        QByteArray block(kEntrySize, '\0');
        for (int i = 0; i < kEntries; ++i) {
            for (int k = 0; k < kEntrySize; k += 4096)
                block[k] = char(i * 31 + k);
            QBuffer buf(&block);
            buf.open(QIODevice::ReadOnly);
            const _TOffset at = drs.AddData(buf);
            drs.GetTable(i % 3)->AddEntries(TAOK_TableEntries{i, int64_t(at.Offset), int32_t(at.Size)});
        }
        drs.SaveToFile(Source);
        Settle();
        // The copy is the yardstick, measured while the source is in the
        // page cache as it is for every measurement after it.
        // Two rounds to warm up, so the yardstick is not the slowest copy.
        for (int i = 0; i < 2; ++i)
            PlainCopy(false), PlainCopy(true);
        std::vector<double> plain, synced;
        for (int i = 0; i < 5; ++i) {
            plain.push_back(PlainCopy(false));
            synced.push_back(PlainCopy(true));
        }
        CopySeconds = Median(plain);
        SyncedCopySeconds = Median(synced);
    }

    // The machine is shared, so single runs stray; medians are compared.
        // Reads the archive and writes its bytes to another file.
    double PlainCopy(bool synced) const
    {
        const auto start = TClock::now();
        QFile in(Source), out(Target);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        std::vector<char> buf(size_t(4) << 20);
        for (;;) {
            const qint64 n = in.read(buf.data(), qint64(buf.size()));
            if (n < 0)
                std::abort();
            if (n == 0)
                break;
            if (out.write(buf.data(), n) != n)
                std::abort();
        }
        if (synced && (!out.flush() || ::fdatasync(out.handle()) != 0))
            std::abort();
        out.close();
        const double seconds = SecondsSince(start);
        QFile::remove(Target);
        Settle();
        return seconds;
    }

    // Each measurement starts with nothing left to write back, so the
    // writing of one does not slow down the next.
    static void Settle() { ::sync(); }

    TStoreEnvironment Env(bool toFile) const
    {
        return TStoreEnvironment{StoreFolder, [toFile] { return toFile ? uint64_t(0) : UINT64_MAX; }};
    }
};

TFixture& Fixture()
{
    static TFixture fixture;
    return fixture;
}

void Report(benchmark::State& state, const std::vector<double>& seconds)
{
    const double median = Median(seconds);
    state.counters["ratio"] = median / Fixture().CopySeconds;
    state.counters["ratio_synced"] = median / Fixture().SyncedCopySeconds;
    state.counters["median_ms"] = median * 1000;
    state.counters["copy_ms"] = Fixture().CopySeconds * 1000;
    state.counters["synced_copy_ms"] = Fixture().SyncedCopySeconds * 1000;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kEntries) * kEntrySize);
}

void BM_DrsPlainCopy(benchmark::State& state)
{
    TFixture& f = Fixture();
    std::vector<double> times;
    for (auto _ : state) {
        const double s = f.PlainCopy(state.range(0) != 0);
        state.SetIterationTime(s);
        times.push_back(s);
    }
    Report(state, times);
}

void BM_DrsOpen(benchmark::State& state)
{
    TFixture& f = Fixture();
    const bool toFile = state.range(0) != 0;
    std::vector<double> times;
    for (auto _ : state) {
        auto drs = std::make_unique<TDrsFile>(f.Env(toFile));
        const auto start = TClock::now();
        drs->LoadFromFile(f.Source);
        const double s = SecondsSince(start);
        if (drs->GetEntriesCount() != kEntries || drs->Handle()->IsFileBacked() != toFile)
            state.SkipWithError("the archive did not load as expected");
        drs.reset(); // freeing the store is not part of opening
        TFixture::Settle();
        state.SetIterationTime(s);
        times.push_back(s);
    }
    Report(state, times);
}

void BM_DrsSave(benchmark::State& state)
{
    TFixture& f = Fixture();
    const bool toFile = state.range(0) != 0;
    TDrsFile drs(f.Env(toFile));
    drs.LoadFromFile(f.Source);
    TFixture::Settle();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = TClock::now();
        drs.SaveToFile(f.Target);
        const double s = SecondsSince(start);
        QFile::remove(f.Target);
        TFixture::Settle();
        state.SetIterationTime(s);
        times.push_back(s);
    }
    Report(state, times);
}

} // namespace

BENCHMARK(BM_DrsPlainCopy)->ArgName("synced")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DrsOpen)->ArgName("file")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DrsSave)->ArgName("file")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
