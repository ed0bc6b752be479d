// The preview of a large "bina" entry in the DRS Editor, each entry once in
// a fresh process, as a user meets it when the selection reaches the row:
// the time from the start of the preview to the text box painted, and the
// peak memory the preview added.
//   breaks:  20 MiB of line breaks;
//   oneline: 20,000,000 bytes on one line;
//   gbk:     20,000,000 bytes that are no legacy-code-page text, on one line;
//   lines:   100 MiB of 80-character lines.
//
// With --edit, each entry is also opened in the text editor from its
// preview and returned unchanged (the editor takes the whole entry): the
// time and peak memory of that, beside the memory the window reckons it
// needs before it agrees to the edit.
//
//   build/bench/drs_editor_bina_bench [--edit] [kind...]     (all four by default)
//   build/bench/drs_editor_bina_bench run|edit <kind> <file> (one run)
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "bench/process_memory.h"
#include "drs_editor/drs_editor_form.h"
#include "drs_editor/text_editor_form.h"
#include "drs_editor/text_limits.h"
#include "tests/formats/drs_test_util.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"

namespace {

using TClock = std::chrono::steady_clock;

QByteArray EntryOf(const QString& kind)
{
    if (kind == QLatin1String("breaks"))
        return QByteArray(20 << 20, '\n');
    if (kind == QLatin1String("oneline"))
        return QByteArray(20000000, 'a');
    if (kind == QLatin1String("gbk"))
        return QByteArray(20000000, '\xFF');
    const QByteArray line = QByteArray(79, 'x') + '\n';
    QByteArray b;
    b.reserve(100 << 20);
    while (b.size() < (100 << 20))
        b += line;
    return b;
}

int RunOne(const QString& mode, const QString& kind, const QString& file)
{
    QString said;
    SetMessageBoxHandler([&](const TMessageBoxRequest& r) {
        said = r.Text;
        return QMessageBox::Ok;
    });
    TDrsEditorForm form;
    form.resize(900, 600);
    form.show();
    QApplication::processEvents();
    form.DoLoadFile(file);
    form.SelectSingleRow(0);
    QApplication::processEvents();
    const double rss0 = ProcessStatusBytes("VmRSS:");
    const auto t0 = TClock::now();
    form.PreviewListItem(0);
    QApplication::processEvents();
    form.Memo_ShowBin->viewport()->repaint();
    double seconds = std::chrono::duration<double>(TClock::now() - t0).count();
    double peak = ProcessStatusBytes("VmHWM:") - rss0;
    long long chars = form.Memo_ShowBin->toPlainText().size();
    if (mode == QLatin1String("edit")) {
        // The editor returns at once: what is measured is taking the whole
        // entry in and handing it back.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* editor = qobject_cast<TTextEditorForm*>(QApplication::activeModalWidget())) {
                chars = editor->Text().size();
                editor->atSaveAndResult->trigger();
            }
        });
        poll.start(1);
        const double rss1 = ProcessStatusBytes("VmRSS:");
        const auto t1 = TClock::now();
        // A refused edit shows its message (on the error output here).
        Guard([&] { form.btn_EditDataClick(); });
        seconds = std::chrono::duration<double>(TClock::now() - t1).count();
        peak = ProcessStatusBytes("VmHWM:") - rss1;
        std::printf("%.3f %.0f %lld %.0f\n%s\n", seconds, peak, chars,
                    double(TextEditMemory(TextShapeOf(EntryOf(kind)))), qPrintable(said));
        return 0;
    }
    std::printf("%.3f %.0f %lld 0\n", seconds, peak, chars);
    return form.CurPlayer == TDrsEditorForm::pdtBIN ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && (args[1] == QLatin1String("run") || args[1] == QLatin1String("edit")))
        return RunOne(args[1], args[2], args[3]);
    QStringList kinds = args.mid(1);
    const bool edit = kinds.removeAll(QStringLiteral("--edit")) > 0;
    if (kinds.isEmpty())
        kinds = {QStringLiteral("breaks"), QStringLiteral("oneline"), QStringLiteral("gbk"),
                 QStringLiteral("lines")};
    QTemporaryDir dir;
    for (const QString& kind : kinds) {
        // Not named .drs: the window would open an archive named on its
        // command line at its first show.
        const QString file = dir.filePath(kind + QStringLiteral(".archive"));
        const QByteArray entry = EntryOf(kind);
        {
            QFile f(file);
            const QByteArray archive = drs_test::Build(dftAOE, {{drs_test::Ext4("anib"), {{1, entry}}}});
            if (!f.open(QIODevice::WriteOnly) || f.write(archive) != archive.size())
                return 1;
        }
        for (const char* mode : {"run", "edit"}) {
            if (mode[0] == 'e' && !edit)
                continue;
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), kind, file});
            p.waitForFinished(-1);
            double s = 0, peak = 0, need = 0;
            long long chars = 0;
            const QByteArray out = p.readAllStandardOutput();
            if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
                std::sscanf(out.constData(), "%lf %lf %lld %lf", &s, &peak, &chars, &need) != 4) {
                std::printf("%-8s %s failed: %s\n", qPrintable(kind), mode,
                            p.readAllStandardError().constData());
                continue;
            }
            if (mode[0] == 'r')
                std::printf(
                    "%-8s entry %9lld bytes: preview %8.3f s, peak %8.1f MB added, %lld characters shown\n",
                    qPrintable(kind), (long long)entry.size(), s, peak / 1048576, chars);
            else
                std::printf("%-8s   edit whole: %8.3f s, peak %8.1f MB added (reckoned %.1f MB), %lld "
                            "characters%s%s\n",
                            qPrintable(kind), s, peak / 1048576, need / 1048576, chars,
                            out.contains('\n') && out.indexOf('\n') + 1 < out.size() - 1 ? "; refused: " : "",
                            out.mid(out.indexOf('\n') + 1).trimmed().constData());
        }
        QFile::remove(file);
    }
    return 0;
}
