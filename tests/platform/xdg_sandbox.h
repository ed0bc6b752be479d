#pragma once
// Points the home folder and every freedesktop folder variable into a
// temporary folder for the life of the object, so that shortcuts, file
// types and icons written by a test never reach the real user's folders.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <utility>
#include <vector>

class TXdgSandbox
{
public:
    TXdgSandbox()
    {
        for (const auto& [name, sub] : std::vector<std::pair<const char*, const char*>>{
                 {"HOME", "home"},
                 {"XDG_DATA_HOME", "home/.local/share"},
                 {"XDG_CONFIG_HOME", "home/.config"},
                 {"XDG_CACHE_HOME", "home/.cache"},
                 {"XDG_STATE_HOME", "home/.local/state"},
                 {"XDG_DATA_DIRS", "system/share"},
                 {"XDG_CONFIG_DIRS", "system/etc/xdg"}}) {
            FSaved.emplace_back(name, qgetenv(name));
            const QString path = Dir.filePath(QLatin1String(sub));
            QDir().mkpath(path);
            qputenv(name, QFile::encodeName(path));
        }
    }
    ~TXdgSandbox()
    {
        for (const auto& [name, value] : FSaved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    TXdgSandbox(const TXdgSandbox&) = delete;
    TXdgSandbox& operator=(const TXdgSandbox&) = delete;

    QString Home() const { return Dir.filePath(QStringLiteral("home")); }
    QString DataHome() const { return Home() + QStringLiteral("/.local/share"); }
    QString ConfigHome() const { return Home() + QStringLiteral("/.config"); }

    QTemporaryDir Dir;

private:
    std::vector<std::pair<const char*, QByteArray>> FSaved;
};

// Runs a freedesktop tool and gives its exit code (-1 when it could not
// run) and what it printed.
struct TToolResult
{
    int ExitCode = -1;
    QString Output;
};
inline TToolResult RunTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted() || !p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput())};
}

// Puts a folder of tools first on PATH for the life of the object.
class TToolsFirst
{
public:
    explicit TToolsFirst(const QString& folder) : FPath(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(folder) + ":" + FPath);
    }
    ~TToolsFirst() { qputenv("PATH", FPath); }
    TToolsFirst(const TToolsFirst&) = delete;
    TToolsFirst& operator=(const TToolsFirst&) = delete;

private:
    QByteArray FPath;
};

// A folder of the sandbox holding a tool `name` that prints `message` as
// its error and fails.
inline QString FailingTool(const TXdgSandbox& sandbox, const char* name, const char* message)
{
    const QString folder = sandbox.Dir.filePath(QStringLiteral("failing-tools"));
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + QLatin1String(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray("#!/bin/sh\necho '") + message + "' >&2\nexit 1\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

inline bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty(); }

// desktop-file-validate's verdict: true when it reports no error and no
// warning (hints are only advice).
inline testing::AssertionResult DesktopFileValid(const QString& fileName)
{
    const TToolResult r = RunTool(QStringLiteral("desktop-file-validate"), {fileName});
    if (r.ExitCode != 0 || r.Output.contains(QLatin1String("error:")) ||
        r.Output.contains(QLatin1String("warning:")))
        return testing::AssertionFailure() << "desktop-file-validate " << fileName.toStdString() << ": "
                                           << r.Output.toStdString();
    return testing::AssertionSuccess();
}
