// Selecting every row of the DRS Editor's entry list in automatic preview
// mode, against filling and painting the same list, each measured once in a
// fresh process as a user meets it, on an archive of 100,000 entries:
//   fill:       RefreshListView and the list painted;
//   selectall:  the Edit menu's Select All, the list painted;
//   shiftclick: a click on the first row, then a Shift-click on the last
//               (only the Shift-click is timed), the list painted;
//   ctrla:      Ctrl+A pressed in the list, the list painted.
//
//   build/bench/drs_editor_select_bench [entries [rounds]]
//       (100,000 entries, 5 rounds; each round runs the four modes in turn)
//   build/bench/drs_editor_select_bench fill|selectall|shiftclick|ctrla <file>   (one run)
//
// The ratio given for each selection is the median of the rounds' own
// ratios to the fill of the same round, as this machine's speed drifts.
#include <QApplication>
#include <QBuffer>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "drs_editor/drs_editor_form.h"
#include "platform/store_environment.h"
#include "ui/dialogs.h"

namespace {

using TClock = std::chrono::steady_clock;

const char* const kModes[] = {"fill", "selectall", "shiftclick", "ctrla"};

TAOK_TableHeader Header(const char* ext)
{
    TAOK_TableHeader hd{};
    std::memcpy(hd.FileExt, ext, 4);
    return hd;
}

// An archive of `entries` empty entries over three tables.
void WriteArchive(const QString& path, int entries)
{
    TDrsFile drs(TStoreEnvironment{QString(), [] { return UINT64_MAX; }});
    for (const char* ext : {" pls", " vaw", "anib"})
        drs.AddTable(Header(ext));
    for (int i = 0; i < entries; ++i)
        drs.GetTable(i % 3)->AddEntries(TAOK_TableEntries{i, 0, 0});
    drs.SaveToFile(path);
}

double Time(const std::function<void()>& f)
{
    const auto t0 = TClock::now();
    f();
    return std::chrono::duration<double>(TClock::now() - t0).count();
}

int RunOne(const QString& mode, const QString& file)
{
    SetMessageBoxHandler([](const TMessageBoxRequest& r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.Text));
        return QMessageBox::Ok;
    });
    auto form = std::make_unique<TDrsEditorForm>();
    form->resize(900, 600);
    form->show();
    QApplication::processEvents();
    form->DoLoadFile(file);
    form->SetPlayMode(TDrsEditorForm::pdmAuto);
    QTableView* list = form->ListView;
    list->setFocus();
    QApplication::processEvents();
    const int rows = list->model()->rowCount();
    const auto paint = [&] {
        QApplication::processEvents();
        list->viewport()->repaint();
    };
    double seconds = 0;
    if (mode == QLatin1String("fill")) {
        seconds = Time([&] {
            form->RefreshListView();
            paint();
        });
    } else if (mode == QLatin1String("selectall")) {
        seconds = Time([&] {
            form->atSelectAll->trigger();
            paint();
        });
    } else if (mode == QLatin1String("shiftclick")) {
        const auto centre = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre(0));
        list->scrollToBottom();
        QApplication::processEvents();
        const QPoint last = centre(rows - 1);
        seconds = Time([&] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, last);
            paint();
        });
    } else if (mode == QLatin1String("ctrla")) {
        seconds = Time([&] {
            QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
            paint();
        });
    } else {
        return 2;
    }
    const int selected = int(form->SelectedRows().size());
    const bool ok = mode == QLatin1String("fill") ? rows == list->model()->rowCount() : selected == rows;
    if (!ok) {
        std::fprintf(stderr, "%s: %d of %d rows selected\n", qPrintable(mode), selected, rows);
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

double RunChild(const QString& mode, const QString& file)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {mode, file});
    p.waitForFinished(-1);
    double s = -1;
    if (p.exitCode() != 0 || std::sscanf(p.readAllStandardOutput().constData(), "%lf", &s) != 1) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(mode), p.readAllStandardError().constData());
        return -1;
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && !args[1].front().isDigit())
        return RunOne(args[1], args[2]);
    const int entries = args.size() > 1 ? args[1].toInt() : 100000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 5;

    QTemporaryDir dir;
    // Not named .drs: the window would open an archive named on its
    // command line at its first show.
    const QString file = dir.filePath(QStringLiteral("many.archive"));
    WriteArchive(file, entries);
    std::map<std::string, std::vector<double>> times, ratios;
    for (int round = 0; round < rounds; ++round) {
        double fill = 0;
        for (const char* mode : kModes) {
            const double s = RunChild(QString::fromLatin1(mode), file);
            if (s < 0)
                return 1;
            times[mode].push_back(s);
            if (std::strcmp(mode, "fill") == 0)
                fill = s;
            else
                ratios[mode].push_back(s / fill);
        }
    }
    std::printf("%d entries, %d rounds of fresh processes, automatic preview mode\n", entries, rounds);
    for (const char* mode : kModes) {
        const std::vector<double>& t = times[mode];
        std::printf("%-11s %9.1f ms median, %9.1f ms best", mode, Median(t) * 1e3,
                    *std::min_element(t.begin(), t.end()) * 1e3);
        if (std::strcmp(mode, "fill") != 0)
            std::printf(", %6.2f x the fill (median of the rounds)", Median(ratios[mode]));
        std::printf("\n");
    }
    return 0;
}
