// The frame joiner and cutter on a sprite of 2,000 frames of 96 x 96 (mixed
// commands), each beside the plain code a user would write for the same
// work, every measurement in a fresh process:
//   decode: TSlpFile::Draw of every frame of the loaded sprite;
//   join:   JoinFrames of those frames into one grid picture (what the
//           join button does before it writes the file);
//   encode: TSlpFile::FrameAdd of every cell of the joined picture, the
//           cells copied out beforehand (the cutter's own settings: rim,
//           player 1, automatic transparency);
//   cut:    the cut button of the window on an editor holding no frames:
//           the picture read from its file, its lines looked for, every
//           cell encoded into the editor's sprite and the editor's frame
//           list rebuilt.
//
//   build/bench/frames_cut_joiner_bench          (9 rounds of each)
//   build/bench/frames_cut_joiner_bench MODE DIR (one run)
//
// This machine's speed drifts from minute to minute, so each round runs the
// four one after the other, and each ratio is the median of the rounds'
// own ratios, beside the medians and best times.
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/slp_bench_sprites.h"
#include "formats/bmp_file.h"
#include "formats/frame_grid.h"
#include "formats/slp_file.h"
#include "formats/xy_list.h"
#include "slp_editor/adjust_form.h"
#include "slp_editor/frames_cut_joiner.h"
#include "slp_editor/slp_window_options.h"
#include "tests/formats/slp_test_bytes.h"
#include "ui/dialogs.h"

namespace {

constexpr int kFrames = 2000;
constexpr int kSide = 96;
constexpr int kPerRow = 45;

using TClock = std::chrono::steady_clock;

double Since(TClock::time_point t0) { return std::chrono::duration<double>(TClock::now() - t0).count(); }

QString SpriteFile(const QString& dir) { return dir + QStringLiteral("/unit.sprite"); }
QString GridFile(const QString& dir) { return dir + QStringLiteral("/grid.bmp"); }

void LoadSprite(const QString& dir, TSlpFile& slp, TxyList& anchors)
{
    slp.LoadFromFile(SpriteFile(dir));
    for (int i = 0; i < slp.Count(); ++i) {
        const TfFrameInfo& fi = slp.Items(i)->FrameInfo();
        anchors.Add(QPoint(fi.HotspotX, fi.HotspotY));
    }
}

int Write(const QString& dir)
{
    QFile f(SpriteFile(dir));
    if (!f.open(QIODevice::WriteOnly) || f.write(BuildSlp(MixedFrames(kFrames, kSide, 7))) < 0)
        return 1;
    f.close();
    TSlpFile slp;
    TxyList anchors;
    LoadSprite(dir, slp, anchors);
    SaveBmp8(JoinFrames(slp, anchors, kPerRow, QPoint(0, 0), 252, -1), GridFile(dir));
    return 0;
}

int RunOne(const QString& mode, const QString& dir)
{
    if (mode == QLatin1String("write"))
        return Write(dir);
    if (mode == QLatin1String("decode") || mode == QLatin1String("join")) {
        TSlpFile slp;
        TxyList anchors;
        LoadSprite(dir, slp, anchors);
        const auto t0 = TClock::now();
        if (mode == QLatin1String("decode")) {
            for (int i = 0; i < slp.Count(); ++i)
                if (slp.Draw(i).Count() != kSide)
                    return 1;
        } else if (JoinFrames(slp, anchors, kPerRow, QPoint(0, 0), 252, -1).isNull()) {
            return 1;
        }
        std::printf("%.6f\n", Since(t0));
        return 0;
    }
    if (mode == QLatin1String("encode")) {
        const QImage grid = LoadBmp8(GridFile(dir));
        const int rows = (kFrames + kPerRow - 1) / kPerRow;
        const int cw = grid.width() / kPerRow, ch = grid.height() / rows;
        std::vector<QImage> cells;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < kPerRow; ++c)
                cells.push_back(grid.copy(c * cw, r * ch, cw, ch));
        TSlpFile slp;
        const auto t0 = TClock::now();
        for (QImage& cell : cells) {
            bool shadow = false;
            slp.FrameAdd(shadow, cell, true, 0, -1, true);
        }
        std::printf("%.6f\n", Since(t0));
        return slp.Count() == int(cells.size()) ? 0 : 1;
    }
    // The window's cut.
    SetMessageBoxHandler([](const TMessageBoxRequest& r) {
        if (r.Text != QLatin1String("OK"))
            std::fprintf(stderr, "%s\n", qPrintable(r.Text));
        return QMessageBox::Ok;
    });
    CreateSLPWindowOptions();
    auto editor = std::make_unique<TAdjustForm>();
    auto form = std::make_unique<TFramesCutJoiner>();
    form->SlpFile = editor->SlpFile.get();
    form->xyList = editor->xyList.get();
    form->Father = editor.get();
    form->FillColorCombos();
    form->EditBmpLoad->setText(GridFile(dir));
    form->EditLineJioner->setText(QString::number((kFrames + kPerRow - 1) / kPerRow));
    form->EditRowJoiner->setText(QString::number(kPerRow));
    const auto t0 = TClock::now();
    form->BitBtn6Click();
    const double seconds = Since(t0);
    const int count = editor->SlpFile->Count();
    form.reset();
    editor.reset();
    FreeSLPWindowOptions();
    std::printf("%.6f\n", seconds);
    return count > 0 ? 0 : 1;
}

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3)
        return RunOne(args[1], args[2]);

    QTemporaryDir dir;
    const auto run = [&](const char* mode, double& seconds) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), dir.path()});
        p.waitForFinished(-1);
        if (p.exitCode() != 0 || std::sscanf(p.readAllStandardOutput().constData(), "%lf", &seconds) != 1) {
            std::fprintf(stderr, "%s failed: %s\n", mode, p.readAllStandardError().constData());
            return false;
        }
        return true;
    };
    if (RunOne(QStringLiteral("write"), dir.path()) != 0)
        return 1;
    const char* const modes[] = {"decode", "join", "encode", "cut"};
    std::map<std::string, std::vector<double>> times;
    constexpr int kRounds = 9;
    for (int round = 0; round < kRounds; ++round)
        for (const char* mode : modes) {
            double s = 0;
            if (!run(mode, s))
                return 1;
            times[mode].push_back(s);
        }
    const auto ratio = [&](const char* a, const char* b) {
        std::vector<double> r;
        for (int i = 0; i < kRounds; ++i)
            r.push_back(times[a][size_t(i)] / times[b][size_t(i)]);
        return r;
    };
    std::printf("frames %d of %d x %d, %d per row, %d rounds of fresh processes\n", kFrames, kSide, kSide, kPerRow,
                kRounds);
    for (const char* mode : modes)
        std::printf("%-7s %8.1f ms median, %.1f ms best\n", mode, Median(times[mode]) * 1e3, Best(times[mode]) * 1e3);
    const std::vector<double> join = ratio("join", "decode"), cut = ratio("cut", "encode");
    std::printf("join / decode %6.2f median of the rounds (%.2f to %.2f)\n", Median(join), Best(join),
                *std::max_element(join.begin(), join.end()));
    std::printf("cut / encode  %6.2f median of the rounds (%.2f to %.2f)\n", Median(cut), Best(cut),
                *std::max_element(cut.begin(), cut.end()));
    return 0;
}
