/*
 * Both save paths share one contract: the caller's `write` receives an open device and reports
 * failure by throwing. SaveFileBytes wraps a byte array in such a callback, and SaveFileWith picks
 * the path by mode. The batch path chooses its method from what stands at the target and may hand
 * over to the durable one.
 */
#include "formats/save_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/errors.h"
#include "formats/text_file.h"

namespace {

[[noreturn]] void RaiseCreateError(const QString& fileName, const QString& reason)
{
    RaiseError(FileCreateErrorText(QFileInfo(fileName).absoluteFilePath(), reason));
}

void SaveDurable(const QString& fileName, const std::function<void(QIODevice&)>& write)
{
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        RaiseCreateError(fileName, file.errorString());
    // A throw here skips commit(), and the QSaveFile destructor then drops the temporary file.
    write(file);
    if (!file.commit())
        RaiseCreateError(fileName, file.errorString());
}

// A new file is written where it will stay and removed again when the write
// fails; an existing one is replaced by a renamed temporary file carrying its
// permissions. Where no temporary file can be made, the durable path (with
// its write in place) takes over.
void SaveBatch(const QString& fileName, const std::function<void(QIODevice&)>& write)
{
    const QFileInfo info(fileName);
    // exists() follows links, so a dangling link looks absent; the second test keeps it out of the
    // NewOnly branch.
    if (!info.exists() && !info.isSymLink()) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            RaiseCreateError(fileName, file.errorString());
        try {
            write(file);
            // Writes are buffered, so a full disk may show only at this flush.
            if (!file.flush())
                RaiseCreateError(fileName, file.errorString());
        } catch (...) {
            file.close();
            file.remove();
            throw;
        }
        file.close();
        if (file.error() != QFileDevice::NoError) {
            // Copied first because remove() resets the file's error.
            const QString reason = file.errorString();
            file.remove();
            RaiseCreateError(fileName, reason);
        }
        return;
    }
    if (info.isSymLink() || !info.isFile()) {
        SaveDurable(fileName, write);
        return;
    }
    // Same folder as the target, since a rename cannot cross file systems.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        SaveDurable(fileName, write);
        return;
    }
    write(temp);
    if (!temp.flush())
        RaiseCreateError(fileName, temp.errorString());
    // Temporary files are created for the owner alone.
    temp.setPermissions(info.permissions());
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(info.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0)
        RaiseCreateError(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    // After the rename the temporary name is no longer this object's to delete.
    temp.setAutoRemove(false);
}

} // namespace

void SaveFileWith(const QString& fileName, const std::function<void(QIODevice&)>& write, TSaveMode mode)
{
    if (mode == TSaveMode::Batch)
        SaveBatch(fileName, write);
    else
        SaveDurable(fileName, write);
}

void SaveFileBytes(const QString& fileName, const QByteArray& bytes, TSaveMode mode)
{
    SaveFileWith(
        fileName,
        [&](QIODevice& f) {
            // Catches both a short count and the -1 of a failed write.
            if (f.write(bytes) != bytes.size())
                RaiseError(SStreamWriteError);
        },
        mode);
}
