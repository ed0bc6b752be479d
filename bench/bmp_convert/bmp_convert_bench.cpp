// The bitmap converter's whole command (RunBmpConvert: each bitmap file
// read, matched to the palette without dithering, written as an 8-bit
// bitmap) on three cases: a photo-like 2048 x 2048 picture of about 1.8
// million colours, a 2048 x 2048 picture of 64 colours in bands, and 200
// photo-like files of 96 x 96. Every case is converted onto the built-in
// palette into an empty folder, as a user's run meets it.
//
//   build/bench/bmp_convert_bench [rounds]      the table (default 7 rounds)
//   build/bench/bmp_convert_bench write DIR     the pictures and the palette
//   build/bench/bmp_convert_bench run DIR CASE OUT
//                                               one whole command, in seconds,
//                                               after an untimed one
//
// bench/bmp_convert/bmp_convert_pillow.py runs this program and Pillow's
// quantize on the same pictures, in turn, so that both figures come from
// one run.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "formats/bmp_convert.h"
#include "formats/palette.h"

namespace {

using TClock = std::chrono::steady_clock;

const char* const kCases[] = {"photo", "colours64", "small200"};

// A smooth picture with a little noise on every channel, as a photo has:
// about 1.8 million distinct colours at 2048 x 2048.
QImage PhotoPicture(int w, int h, double phase, unsigned seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-3, 3);
    const auto channel = [&](double t) { return std::clamp(int(std::lround(t)) + noise(rng), 0, 255); };
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double u = x / 2048.0 + phase, v = y / 2048.0 + phase * 0.7;
            const double r = 128 + 90 * std::sin(6.1 * u + 1.3 * std::sin(4.2 * v)) + 30 * std::sin(17 * u * v + 2);
            const double g = 128 + 80 * std::sin(5.3 * v + 0.7) * std::cos(3.1 * u) + 35 * std::sin(11 * (u - v));
            const double b = 120 + 100 * std::cos(4.7 * (u + v) + std::sin(9 * u)) + 20 * std::sin(23 * v);
            const int cr = channel(r), cg = channel(g), cb = channel(b);
            row[x] = qRgb(cr, cg, cb);
        }
    }
    return img;
}

// 64 colours in diagonal bands.
QImage BandsPicture(int side)
{
    QImage img(side, side, QImage::Format_RGB32);
    std::mt19937 rng(42);
    QRgb few[64];
    for (QRgb& c : few)
        c = QRgb(rng()) | 0xFF000000u;
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < side; ++x)
            row[x] = few[((x / 37) + (y / 23)) % 64];
    }
    return img;
}

void Save(const QImage& img, const QString& file)
{
    if (!img.save(file, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
}

// Each case in a folder of its own, and the palette as 768 bytes of red,
// green and blue.
void WritePictures(const QString& dir)
{
    for (const char* c : kCases)
        QDir(dir).mkpath(QString::fromLatin1(c));
    Save(PhotoPicture(2048, 2048, 0, 7), dir + QStringLiteral("/photo/photo.bmp"));
    Save(BandsPicture(2048), dir + QStringLiteral("/colours64/bands.bmp"));
    for (int i = 0; i < 200; ++i)
        Save(PhotoPicture(96, 96, i * 0.37, unsigned(100 + i)),
             dir + QStringLiteral("/small200/unit%1.bmp").arg(i, 3, 10, QLatin1Char('0')));
    QFile pal(dir + QStringLiteral("/palette.rgb"));
    if (!pal.open(QIODevice::WriteOnly))
        std::exit(1);
    for (const _tagRGB& e : DefaultPalette) {
        const char rgb[3] = {char(e.R), char(e.G), char(e.B)};
        pal.write(rgb, 3);
    }
}

QStringList CaseFiles(const QString& dir, const char* name)
{
    QDir d(dir + QLatin1Char('/') + QString::fromLatin1(name));
    QStringList files;
    for (const QString& f : d.entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name))
        files << d.filePath(f);
    return files;
}

// One whole command into the empty folder `out`, in seconds.
double RunCase(const QString& dir, const char* name, const QString& out)
{
    TBmpConvertRun run;
    run.Files = CaseFiles(dir, name);
    run.OutputFolder = out;
    const auto t0 = TClock::now();
    const TBmpConvertResult result = RunBmpConvert(run, DefaultPalette);
    const double s = std::chrono::duration<double>(TClock::now() - t0).count();
    if (result.Failures != 0) {
        std::fprintf(stderr, "%d files failed\n", result.Failures);
        std::exit(1);
    }
    return s;
}

int Distinct(const QImage& img)
{
    std::vector<bool> seen(size_t(1) << 24);
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const uint32_t c = row[x] & 0xFFFFFFu;
            if (!seen[c]) {
                seen[c] = true;
                ++n;
            }
        }
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("write")) {
        WritePictures(args[2]);
        return 0;
    }
    if (args.size() == 5 && args[1] == QLatin1String("run")) {
        // The converter runs inside the editor, whose code is loaded and
        // bound by then: one run into a scratch folder first, untimed.
        const std::string name = args[3].toStdString();
        {
            QTemporaryDir scratch;
            RunCase(args[2], name.c_str(), scratch.path());
        }
        std::printf("%.6f\n", RunCase(args[2], name.c_str(), args[4]));
        return 0;
    }
    const int rounds = args.size() >= 2 ? std::max(1, args[1].toInt()) : 7;
    QTemporaryDir dir;
    WritePictures(dir.path());
    std::printf("Whole command onto the built-in palette, %d rounds, each into an empty folder.\n\n", rounds);
    std::printf("| case | pixels | colours | median ms | lowest-highest ms | conversion alone, ms |\n|---|---|---|---|---|---|\n");
    for (const char* name : kCases) {
        const QStringList files = CaseFiles(dir.path(), name);
        std::vector<double> times, alone;
        for (int round = 0; round < rounds; ++round) {
            const QString out = dir.filePath(QStringLiteral("out%1").arg(round));
            QDir().mkpath(out);
            times.push_back(RunCase(dir.path(), name, out));
            QDir(out).removeRecursively();
        }
        // The matching alone, on the pictures already in memory.
        std::vector<QImage> pictures;
        int64_t pixels = 0;
        for (const QString& f : files) {
            pictures.push_back(LoadBmpAnyDepth(f));
            pixels += int64_t(pictures.back().width()) * pictures.back().height();
        }
        for (int round = 0; round < rounds; ++round) {
            const auto t0 = TClock::now();
            TNearestColorSearch search(DefaultPalette);
            for (const QImage& p : pictures) {
                const QImage out = ConvertToPalette(p, search);
                if (out.isNull())
                    return 1;
            }
            alone.push_back(std::chrono::duration<double>(TClock::now() - t0).count());
        }
        std::printf("| %s | %lld | %d | %.1f | %.1f-%.1f | %.1f |\n", name, (long long)pixels,
                    pictures.size() == 1 ? Distinct(pictures[0]) : -1, Median(times) * 1e3,
                    *std::min_element(times.begin(), times.end()) * 1e3,
                    *std::max_element(times.begin(), times.end()) * 1e3, Median(alone) * 1e3);
        std::fflush(stdout);
    }
    return 0;
}
