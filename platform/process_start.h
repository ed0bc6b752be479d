#pragma once
// Starting a program as a process of its own that outlives the caller: how
// the launcher runs the tools. The program gets its arguments as a list,
// never through a shell, so no character of a path or argument can change
// what runs.

#include <QString>
#include <QStringList>
#include <functional>

// Starts `program` with `arguments` in the folder `workingDir`. False, with
// the reason in `error` when given, when the program could not be started.
bool StartProcess(const QString& program, const QStringList& arguments, const QString& workingDir,
                  QString* error = nullptr);

// Tests replace the start: the handler gets the three values and answers in
// place of a real start; an empty handler restores it.
using TProcessStartHandler =
    std::function<bool(const QString& program, const QStringList& arguments, const QString& workingDir)>;
void SetProcessStartHandler(TProcessStartHandler handler);
