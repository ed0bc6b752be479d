/*
 * Tests paths by their ending and by what exists on disk, and finds the first command-line
 * argument that passes both tests.
 */
#include "ui/document_files.h"

#include <QFileInfo>

bool HasFileExtension(const QString& path, QLatin1StringView ext)
{
    // Just the last path component counts: "a.slp/b" fails for ".slp", while a file named ".slp"
    // passes.
    return QFileInfo(path).fileName().endsWith(ext, Qt::CaseInsensitive);
}

bool IsDocumentFile(const QString& path, QLatin1StringView ext)
{
    return HasFileExtension(path, ext) && QFileInfo(path).isFile();
}

QString FirstDocumentArgument(const QStringList& args, QLatin1StringView ext)
{
    for (qsizetype i = 1; i < args.size(); ++i)
        if (IsDocumentFile(args[i], ext))
            return args[i];
    return QString();
}
