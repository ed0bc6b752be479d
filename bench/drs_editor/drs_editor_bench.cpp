// The DRS Editor's window against the archive model it shows.
//   Open: a 500 MB archive of 2,000 entries opened through the window
//   (DoLoadFile, lists filled and painted) and by the model alone
//   (TDrsFile::LoadFromFile), alternately; "ratio" is the window's median
//   over the model's.
//   Fill: the entry list of 100,000 entries filled and painted
//   (RefreshListView) against reading the same archive's records into a
//   model; "ratio" is the fill's median over the reading's.
//   build/bench/drs_editor_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

#include "bench/bench_timing.h"
#include "drs_editor/drs_editor_form.h"
#include "platform/store_environment.h"
#include "ui/dialogs.h"

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

TAOK_TableHeader Header(const char* ext)
{
    TAOK_TableHeader hd{};
    std::memcpy(hd.FileExt, ext, 4);
    return hd;
}

// Writes an archive of `entries` entries of `size` bytes over three tables.
void WriteArchive(const QString& path, int entries, int size)
{
    TDrsFile drs(TStoreEnvironment{QString(), [] { return UINT64_MAX; }});
    for (const char* ext : {" pls", " vaw", "anib"})
        drs.AddTable(Header(ext));
    QByteArray block(size, '\0');
    for (int i = 0; i < entries; ++i) {
        for (int k = 0; k < size; k += 4096)
            block[k] = char(i * 31 + k);
        int64_t offset = 0;
        if (size > 0) {
            QBuffer buf(&block);
            buf.open(QIODevice::ReadOnly);
            offset = int64_t(drs.AddData(buf).Offset);
        }
        drs.GetTable(i % 3)->AddEntries(TAOK_TableEntries{i, offset, size});
    }
    drs.SaveToFile(path);
    ::sync();
}

struct TDir
{
    QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/drs_editor_bench-XXXXXX")};
};

TDir& Folder()
{
    static TDir d;
    return d;
}

void BM_OpenThroughWindow(benchmark::State& state)
{
    const QString path = Folder().Dir.filePath(QStringLiteral("big.drs"));
    WriteArchive(path, 2000, 250000);
    TDrsEditorForm form;
    form.show();
    QApplication::processEvents();
    // One round each to warm the page cache.
    form.DoLoadFile(path);
    {
        TDrsFile drs(SystemStoreEnvironment());
        drs.LoadFromFile(path);
    }
    std::vector<double> window, model;
    for (auto _ : state) {
        {
            auto drs = std::make_unique<TDrsFile>(SystemStoreEnvironment());
            const auto start = TClock::now();
            drs->LoadFromFile(path);
            model.push_back(SecondsSince(start));
        }
        form.DoNew();
        const auto start = TClock::now();
        form.DoLoadFile(path);
        form.ListView->viewport()->repaint();
        const double s = SecondsSince(start);
        window.push_back(s);
        state.SetIterationTime(s);
        if (form.DrsFile->GetEntriesCount() != 2000)
            state.SkipWithError("the archive did not load");
    }
    state.counters["window_ms"] = Median(window) * 1000;
    state.counters["model_ms"] = Median(model) * 1000;
    state.counters["ratio"] = Median(window) / Median(model);
}

void BM_FillList(benchmark::State& state)
{
    const QString path = Folder().Dir.filePath(QStringLiteral("many.drs"));
    WriteArchive(path, 100000, 0);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    TDrsEditorForm form;
    form.show();
    form.DoLoadFile(path);
    QApplication::processEvents();
    std::vector<double> fill, read;
    for (auto _ : state) {
        {
            TDrsFile drs(TStoreEnvironment{QString(), [] { return UINT64_MAX; }});
            QBuffer buf(&bytes);
            buf.open(QIODevice::ReadOnly);
            const auto start = TClock::now();
            drs.LoadFromStream(buf);
            read.push_back(SecondsSince(start));
        }
        const auto start = TClock::now();
        form.RefreshListView();
        form.ListView->viewport()->repaint();
        const double s = SecondsSince(start);
        fill.push_back(s);
        state.SetIterationTime(s);
        if (form.ListView->model()->rowCount() != 100000)
            state.SkipWithError("the list did not fill");
    }
    state.counters["fill_ms"] = Median(fill) * 1000;
    state.counters["read_ms"] = Median(read) * 1000;
    state.counters["ratio"] = Median(fill) / Median(read);
}

} // namespace

BENCHMARK(BM_OpenThroughWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_FillList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    // Nothing here is asked; a question would mean the run went wrong.
    SetMessageBoxHandler([](const TMessageBoxRequest&) { return QMessageBox::No; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
