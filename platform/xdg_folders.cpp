#include "platform/xdg_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// The rules ignore a relative path.
QString AbsoluteFromEnv(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::cleanPath(!value.isEmpty() && QDir::isAbsolutePath(value) ? value : fallback);
}

} // namespace

QString XdgDataHome() { return AbsoluteFromEnv("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")); }

QString XdgConfigHome() { return AbsoluteFromEnv("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")); }

QStringList XdgDataDirs()
{
    QStringList dirs;
    for (const QString& d : qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            dirs << QDir::cleanPath(d);
    if (dirs.isEmpty())
        dirs << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
    return dirs;
}

QString DesktopFolder()
{
    // Qt reads user-dirs.dirs (under $XDG_CONFIG_HOME) the way the
    // xdg-user-dirs tools write it, with ~/Desktop as the fallback.
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}
