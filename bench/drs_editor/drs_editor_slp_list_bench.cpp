// The SLP list window over an archive that is tiny on disk but costly to
// show: all entries of its SLP table point at the same sprite of one frame
// of 8192 x 255 pixels, so each thumbnail would take 8 MB. Each size is run
// once in a fresh process, as a user meets it; the figures are the time of
// the whole run and the peak memory it added, against the memory that was
// free when it began.
//
//   build/bench/drs_editor_slp_list_bench [entries...]   (200 and 2000 by default)
//   build/bench/drs_editor_slp_list_bench run <file>     (one run)
//
// ZP_BENCH_FREE_MB=1024 makes the window see that much free memory (a
// memory ceiling for the run); run the old code under `ulimit -v` as well,
// so that it cannot take the machine's memory.
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "bench/process_memory.h"
#include "drs_editor/show_slp_list_form.h"
#include "formats/drs_file.h"
#include "platform/memory_status.h"
#include "platform/store_environment.h"
#include "tests/drs_editor/shared_bytes_archive.h"
#include "ui/dialogs.h"

namespace {

using TClock = std::chrono::steady_clock;

int RunOne(const QString& file)
{
    const uint64_t ceiling = qEnvironmentVariableIntValue("ZP_BENCH_FREE_MB");
    if (ceiling != 0)
        SetAvailPhysMemOverride([ceiling] { return ceiling << 20; });
    QString message;
    SetMessageBoxHandler([&](const TMessageBoxRequest& r) {
        message = r.Text;
        return QMessageBox::Ok;
    });
    TDrsFile drs(SystemStoreEnvironment());
    drs.LoadFromFile(file);
    TShowSlpListForm form;
    form.DrsFile = &drs;
    form.SetPalettes({TPaletteChoice{QStringLiteral("AOE2"), QString()}}, 0);
    const double rss0 = ProcessStatusBytes("VmRSS:");
    const double free0 = double(GetAvailPhysMem());
    const auto t0 = TClock::now();
    form.ReRun();
    while (form.IsRunning())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const double seconds = std::chrono::duration<double>(TClock::now() - t0).count();
    const double peak = ProcessStatusBytes("VmHWM:") - rss0;
    int thumbnails = 0;
    for (int i = 0; i < form.BmpList.Count(); ++i)
        if (form.BmpList.Items(i)->width() == kMaxFrameWidth)
            ++thumbnails;
    // The numbers, then what the window said, if anything.
    std::printf("%.3f %.0f %.0f %d %d\n%s\n", seconds, peak, free0, form.ListBox1->count(), thumbnails,
                qPrintable(message));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("run"))
        return RunOne(args[2]);
    QList<int> sizes;
    for (int i = 1; i < args.size(); ++i)
        sizes << args[i].toInt();
    if (sizes.isEmpty())
        sizes = {200, 2000};
    QTemporaryDir dir;
    for (int n : sizes) {
        const QString file = dir.filePath(QStringLiteral("shared-%1.drs").arg(n));
        const QByteArray bytes = preview_test::SharedBytesSlpArchive(n);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
        f.close();
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("run"), file});
        p.waitForFinished(-1);
        double s = 0, peak = 0, free = 0;
        int rows = 0, thumbs = 0;
        const QByteArray out = p.readAllStandardOutput();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
            std::sscanf(out.constData(), "%lf %lf %lf %d %d", &s, &peak, &free, &rows, &thumbs) != 5) {
            std::printf("%5d entries, file %6lld bytes: the run failed (exit %d)\n", n,
                        (long long)bytes.size(), p.exitCode());
            continue;
        }
        const QByteArray said = out.mid(out.indexOf('\n') + 1).trimmed();
        std::printf("%5d entries, file %6lld bytes: %7.2f s, peak %8.1f MB added (%.1f MB free at start), "
                    "%d rows, %d thumbnails%s%s\n",
                    n, (long long)bytes.size(), s, peak / 1048576, free / 1048576, rows, thumbs,
                    said.isEmpty() ? "" : "; ", said.constData());
    }
    return 0;
}
