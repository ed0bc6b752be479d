/*
 * Finds the executable's path and folder; SetExeDirOverride replaces the folder for ExeDir through
 * one shared static string, while ExePath still reports the real file.
 */
#include "platform/app_paths.h"

#include <QFileInfo>

namespace {
QString& Override()
{
    static QString dir;
    return dir;
}
} // namespace

QString ExePath()
{
    // Works before any application object exists, unlike
    // QCoreApplication::applicationFilePath().
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ExeDir()
{
    QString dir = Override().isEmpty() ? QFileInfo(ExePath()).absolutePath() : Override();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

void SetExeDirOverride(const QString& dir) { Override() = dir; }
