// What the hostile inputs (tests/hostile_inputs.h) cost each file reader:
// the time of one read, which ends in a refusal for all but the sound
// files. Each benchmark makes only its own input, so that
//
//   /usr/bin/time -v build/bench/hostile_files_bench --benchmark_filter='^Sprite/RefusedFrame1G$'
//
// gives the peak memory of that read alone (the benchmark's own share is a
// few MB). Inputs that once blocked a reader for ever are worth running
// under `timeout` on an older build.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "formats/anchor_file.h"
#include "formats/bmp_file.h"
#include "formats/drs_file.h"
#include "formats/errors.h"
#include "formats/ini_file.h"
#include "formats/palette.h"
#include "formats/slp_file.h"
#include "formats/text_file.h"
#include "preview/unit_loader.h"
#include "tests/hostile_inputs.h"
#include "ui/sprite_limits.h"

namespace {

using namespace hostile;

// The folder is created on the first call and is shared by the made inputs and the file-backed
// store. As a function-local static it lasts until the process ends, so paths handed out earlier
// stay usable across benchmarks.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The input of a name, made on first use.
QString Input(const std::string& name)
{
    static std::map<std::string, QString> made;
    static std::unique_ptr<TSilentFifo> fifo;
    // The device already exists, so it needs neither a maker nor a place in the map.
    if (name == "Device")
        return QStringLiteral("/dev/zero");
    if (name == "Fifo") {
        if (!fifo)
            fifo = std::make_unique<TSilentFifo>(Folder().filePath(QStringLiteral("fifo")));
        return fifo->Path();
    }
    // A failed attempt is found here too, as an empty path, so a maker runs at most once per name.
    // Lines and Settings, for example, read the same LineBreaks63M file.
    if (auto it = made.find(name); it != made.end())
        return it->second;
    const QString p = Folder().filePath(QString::fromStdString(name));
    // Building this table writes nothing; only the maker picked below is called. The lambdas hold
    // p by reference, which is sound because the table does not outlive this call.
    const std::map<std::string, std::function<bool()>> makers = {
        {"LineBreaks63M", [&] { return MakeRun(p, '\r', 63 * MiB); }},
        {"Anchors13M", [&] { return MakeAnchorPoints(p, 13 * 1000 * 1000); }},
        {"RefusedFrame1G", [&] { return MakeSlpRefusedSecondFrame(p, GiB); }},
        {"RefusedFrame3G", [&] { return MakeSlpRefusedSecondFrame(p, 3 * GiB); }},
        {"SecondFrameAtEnd1G", [&] { return MakeSlpSecondFrameAtEnd(p, GiB); }},
        {"OneFrame1G", [&] { return MakeSlpTrailing(p, GiB); }},
        {"OneFrame6G", [&] { return MakeSlpTrailing(p, 6 * GiB); }},
        {"BmpInside1G", [&] { return MakeBmpInHugeFile(p, GiB); }},
        {"EmptyEntries1G", [&] { return MakeDrsEmptyEntries(p, GiB); }},
        {"HeaderOnly3G", [&] { return MakeDrsHeaderOnly(p, 3 * GiB); }},
    };
    // An unknown name and a maker that returns false end alike, in an empty path that the caller
    // must test for.
    const auto maker = makers.find(name);
    if (maker == makers.end() || !maker->second())
        return made[name] = QString();
    return made[name] = p;
}

void ReadRepeatedly(benchmark::State& state, const std::string& input, const std::function<void(const QString&)>& read)
{
    // The input is made before the timed loop, so the cost of writing a file of a gigabyte or more
    // stays out of the figures.
    const QString path = Input(input);
    if (path.isEmpty()) {
        state.SkipWithError("the input could not be made");
        return;
    }
    int refused = 0;
    for (auto _ : state) {
        try {
            read(path);
        } catch (const TException&) {
            ++refused;
        }
    }
    // This is the share of reads refused: with three iterations, three refusals give 1 and a file
    // that loads each time gives 0.
    state.counters["refused"] = double(refused) / double(state.iterations());
}

void Sprite(const QString& f)
{
    TSlpFile slp;
    slp.LoadFromFile(f);
}

void SpriteShowable(const QString& f) { CheckSpriteFileShowable(f); }

void Archive(const QString& f)
{
    TDrsFile drs(MemoryStoreEnvironment());
    drs.LoadFromFile(f);
}

// The store in a temporary file, as with little free memory.
void ArchiveFileStore(const QString& f)
{
    TStoreEnvironment env;
    env.DataFolder = Folder().filePath(QStringLiteral("store"));
    // Reporting no free memory is what selects the file store here, whatever the machine really
    // has.
    env.AvailPhysMem = [] { return uint64_t(0); };
    TDrsFile drs(env);
    drs.LoadFromFile(f);
}

void Lines(const QString& f) { ReadTextLines(f); }

// The constructor does the reading. The object needs its name: TIniFile(f); would declare a
// variable called f instead.
void Settings(const QString& f) { const TIniFile ini(f); }

void Anchors(const QString& f) { ReadAnchorFile(f); }

void PaletteFile(const QString& f)
{
    TAok_Palette pal{};
    LoadPaletteFromFile(pal, f);
}

void Bitmap(const QString& f) { LoadBmp8(f); }

void UnitState(const QString& f)
{
    TSlpFile slp;
    TRenderBmpList bmps;
    TxyList points;
    LoadUnitState(slp, f, bmps, points, {});
}

// Reader and Input, joined by a slash, form the benchmark's name, as in Sprite/RefusedFrame1G,
// which a filter matches. Input must also be a name that the function Input knows, or the case is
// skipped with an error.
struct TCase
{
    const char* Reader;
    void (*Read)(const QString&);
    const char* Input;
};

const TCase kCases[] = {
    {"Archive", Archive, "Device"},
    {"ArchiveFileStore", ArchiveFileStore, "Device"},
    {"Archive", Archive, "EmptyEntries1G"},
    {"Archive", Archive, "HeaderOnly3G"},
    {"Archive", Archive, "Fifo"},
    {"Sprite", Sprite, "RefusedFrame1G"},
    {"Sprite", Sprite, "RefusedFrame3G"},
    {"Sprite", Sprite, "SecondFrameAtEnd1G"},
    {"Sprite", Sprite, "OneFrame6G"},
    {"Sprite", Sprite, "Fifo"},
    {"SpriteShowable", SpriteShowable, "Fifo"},
    {"Lines", Lines, "LineBreaks63M"},
    {"Lines", Lines, "Fifo"},
    {"Settings", Settings, "LineBreaks63M"},
    {"Settings", Settings, "Fifo"},
    {"Anchors", Anchors, "Anchors13M"},
    {"Anchors", Anchors, "Fifo"},
    {"PaletteFile", PaletteFile, "Fifo"},
    {"Bitmap", Bitmap, "BmpInside1G"},
    {"Bitmap", Bitmap, "Fifo"},
    {"UnitState", UnitState, "OneFrame1G"},
    {"UnitState", UnitState, "Fifo"},
};

// The value is unused; its initialiser registers the cases before main runs, which is needed
// because main only parses the flags and runs what is registered. Registering makes no input, so
// cases left out by a filter cost no disk space.
const bool kRegistered = [] {
    for (const TCase& c : kCases) {
        const std::string input = c.Input;
        const auto read = c.Read;
        // The lambda copies the name and the function pointer, since it runs long after this loop
        // has ended. The fixed count of three keeps the library from choosing its own number of
        // repeats for such slow reads.
        benchmark::RegisterBenchmark((std::string(c.Reader) + "/" + c.Input).c_str(),
                                     [input, read](benchmark::State& s) { ReadRepeatedly(s, input, read); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // This must precede the run, as it takes the benchmark flags, the filter among them, from the
    // command line.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
