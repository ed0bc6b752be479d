#include "platform/process_start.h"

#include <QProcess>

namespace {
TProcessStartHandler& Handler()
{
    static TProcessStartHandler handler;
    return handler;
}
} // namespace

void SetProcessStartHandler(TProcessStartHandler handler) { Handler() = std::move(handler); }

bool StartProcess(const QString& program, const QStringList& arguments, const QString& workingDir,
                  QString* error)
{
    if (Handler()) {
        const bool ok = Handler()(program, arguments, workingDir);
        if (!ok && error)
            *error = QStringLiteral("The test refused to start it");
        return ok;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDir);
    // The tool is a window of its own: it needs no input from us, and what
    // it prints goes where ours goes.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}
