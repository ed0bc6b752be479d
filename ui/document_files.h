#pragma once
// Which files a tool takes as its document when they are dropped on its
// window or named on its command line.

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

// True when the file name ends in `ext` (".slp", ".drs"), in any case of letters.
bool HasFileExtension(const QString& path, QLatin1StringView ext);

// True when `path` is an existing file with that extension.
bool IsDocumentFile(const QString& path, QLatin1StringView ext);

// The first argument after the program's own name that is such a file, or "".
QString FirstDocumentArgument(const QStringList& args, QLatin1StringView ext);
