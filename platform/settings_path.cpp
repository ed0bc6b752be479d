#include "platform/settings_path.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

#include "platform/app_paths.h"

QString UserSettingsDir()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative path.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("zorvel-pack/");
}

QString SettingsFilePath(const QString& name)
{
    const QString exeDir = ExeDir();
    const QByteArray native = QFile::encodeName(exeDir);
    // access() rather than QFileInfo::isWritable(): it asks the kernel, which
    // also knows about read-only mounts.
    if (QFileInfo(exeDir).isDir() && ::access(native.constData(), W_OK) == 0)
        return exeDir + name;
    const QString dir = UserSettingsDir();
    QDir().mkpath(dir);
    return dir + name;
}
