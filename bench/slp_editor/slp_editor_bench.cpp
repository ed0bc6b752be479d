// Opening a sprite of 2,000 frames of 96 x 96 (mixed commands) in the SLP
// Editor, every bitmap built, against the pure decoding of its frames, each
// measured once in a fresh process as a user meets it:
//   open:   TAdjustForm::LoadFile, the window shown (file read, rows
//           checked, frames decoded, 32-bit bitmaps built, list filled);
//   decode: TSlpFile::Draw of every frame of the loaded sprite;
//   plain:  the plain decoder of bench/slp_plain_decoder.h on every frame
//           of the file read whole.
// The memory is what the process holds after the open beyond what it held
// before, and its peak, over the bytes of the 32-bit bitmaps.
//
//   build/bench/slp_editor_bench            (runs itself 9 times per mode)
//
// This machine's speed drifts from minute to minute, so each round runs
// the two modes one after the other, and the ratio given is the median of
// the rounds' own ratios, beside the medians and best times of each mode.
//   build/bench/slp_editor_bench open|decode|plain|write <file>   (one run)
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/process_memory.h"
#include "bench/slp_bench_sprites.h"
#include "bench/slp_plain_decoder.h"
#include "formats/slp_file.h"
#include "slp_editor/adjust_form.h"
#include "slp_editor/slp_window_options.h"
#include "tests/formats/slp_test_bytes.h"
#include "ui/dialogs.h"

namespace {

constexpr int kFrames = 2000;
constexpr int kSide = 96;

using TClock = std::chrono::steady_clock;

void WriteSprite(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(BuildSlp(MixedFrames(kFrames, kSide, 7))) < 0)
        std::exit(1);
}

int RunOne(const QString& mode, const QString& file)
{
    if (mode == QLatin1String("write")) {
        WriteSprite(file);
        return 0;
    }
    if (mode == QLatin1String("plain")) {
        TPlainSprite plain = TPlainSprite::Read(file);
        const auto t0 = TClock::now();
        int64_t sum = 0;
        for (int i = 0; i < plain.Frames; ++i)
            sum += PlainDecode(plain, i, 0, 68)[0];
        std::printf("%.6f 0 %lld\n", std::chrono::duration<double>(TClock::now() - t0).count(), (long long)sum);
        return 0;
    }
    if (mode == QLatin1String("decode")) {
        TSlpFile slp;
        slp.LoadFromFile(file);
        const auto t0 = TClock::now();
        for (int i = 0; i < slp.Count(); ++i) {
            TListColorArray a = slp.Draw(i);
            if (a.Count() != kSide)
                return 1;
        }
        std::printf("%.6f 0 0\n", std::chrono::duration<double>(TClock::now() - t0).count());
        return 0;
    }
    SetMessageBoxHandler([](const TMessageBoxRequest& r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.Text));
        return QMessageBox::Ok;
    });
    CreateSLPWindowOptions();
    auto form = std::make_unique<TAdjustForm>();
    form->show();
    QApplication::processEvents();
    const double rss0 = ProcessStatusBytes("VmRSS:");
    const double hwm0 = ProcessStatusBytes("VmHWM:");
    const auto t0 = TClock::now();
    form->LoadFile(file);
    QApplication::processEvents();
    const double seconds = std::chrono::duration<double>(TClock::now() - t0).count();
    const double rss = ProcessStatusBytes("VmRSS:") - rss0;
    const double hwm = ProcessStatusBytes("VmHWM:") - std::max(hwm0, rss0);
    std::printf("%.6f %.0f %.0f\n", seconds, rss, std::max(hwm, rss));
    form.reset();
    FreeSLPWindowOptions();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3)
        return RunOne(args[1], args[2]);

    QTemporaryDir dir;
    // Not named .slp: the window would open a sprite named on its command
    // line at its first show, and the open measured would be the second.
    const QString file = dir.filePath(QStringLiteral("unit.sprite"));
    WriteSprite(file);
    const double bitmaps = double(kFrames) * kSide * kSide * 4;
    std::vector<double> open, decode, plain, rss, peak;
    constexpr int kRounds = 9;
    for (int round = 0; round < kRounds; ++round) {
        for (const char* mode : {"plain", "decode", "open"}) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), file});
            p.waitForFinished(-1);
            double s = 0, r = 0, h = 0;
            if (p.exitCode() != 0 ||
                std::sscanf(p.readAllStandardOutput().constData(), "%lf %lf %lf", &s, &r, &h) != 3) {
                std::fprintf(stderr, "%s failed: %s\n", mode, p.readAllStandardError().constData());
                return 1;
            }
            if (mode[0] == 'p') {
                plain.push_back(s);
            } else if (mode[0] == 'd') {
                decode.push_back(s);
            } else {
                open.push_back(s);
                rss.push_back(r);
                peak.push_back(h);
            }
        }
    }
    std::vector<double> ratio, ratioPlain;
    for (size_t i = 0; i < open.size(); ++i) {
        ratio.push_back(open[i] / decode[i]);
        ratioPlain.push_back(open[i] / plain[i]);
    }
    const auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("frames %d of %d x %d, bitmaps %.1f MB, %d rounds of fresh processes\n", kFrames, kSide, kSide,
                bitmaps / 1048576, kRounds);
    std::printf("plain decoder %8.1f ms median, %.1f ms best (bench/slp_plain_decoder.h)\n", Median(plain) * 1e3,
                best(plain) * 1e3);
    std::printf("pure decode   %8.1f ms median, %.1f ms best\n", Median(decode) * 1e3, best(decode) * 1e3);
    std::printf("editor open   %8.1f ms median, %.1f ms best\n", Median(open) * 1e3, best(open) * 1e3);
    std::printf("open / decode %8.2f median of the rounds (%.2f to %.2f); best open / best decode %.2f\n",
                Median(ratio), best(ratio), *std::max_element(ratio.begin(), ratio.end()), best(open) / best(decode));
    std::printf("open / plain  %8.2f median of the rounds (%.2f to %.2f)\n", Median(ratioPlain), best(ratioPlain),
                *std::max_element(ratioPlain.begin(), ratioPlain.end()));
    std::printf("memory held   %8.1f MB, %.2f x bitmaps\n", Median(rss) / 1048576, Median(rss) / bitmaps);
    std::printf("memory peak   %8.1f MB, %.2f x bitmaps\n", Median(peak) / 1048576, Median(peak) / bitmaps);
    return 0;
}
