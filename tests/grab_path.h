#pragma once
// Where the tests put the window grabs that a person looks at: a folder of
// their own under the system's temporary folder (or the folder named by
// ZP_GRAB_DIR), never the working folder the tests run in.

#include <QDir>
#include <QString>

inline QString GrabPath(const QString& name)
{
    QString dir = qEnvironmentVariable("ZP_GRAB_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("zorvel-pack-grabs"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}
