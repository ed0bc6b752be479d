#include "formats/save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/read_file.h"
#include "formats/text_file.h"

namespace {

[[noreturn]] void RaiseCreateError(const QString& fileName, const QString& reason)
{
    RaiseError(FileCreateErrorText(QFileInfo(fileName).absoluteFilePath(), reason));
}

// Takes what a save writes and keeps only how long it is.
class TCountingDevice : public QIODevice
{
public:
    TCountingDevice() { open(QIODevice::WriteOnly); }
    qint64 size() const override { return FEnd; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override
    {
        FEnd = std::max(FEnd, pos() + len);
        return len;
    }

private:
    qint64 FEnd = 0;
};

QString Megabytes(qint64 bytes) { return QString::number((bytes + 1048575) / 1048576); }

[[noreturn]] void RaiseNoRoom(const QString& fileName, qint64 need, qint64 room)
{
    RaiseError(GetLangText(307, QString::fromUtf8("磁盘空间不足,无法保存: 新文件需要 %1 MB,磁盘上只有 %2 MB 可用. 文件没有被改变: "))
                   .arg(Megabytes(need), Megabytes(room)) +
               QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
}

// True when the folder of an existing file is what stops a temporary file:
// the user may not create files there. The file itself may still be
// writable, and is then written in place.
bool FolderRefusesNewFiles(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    if (!IsRegularFile(target))
        return false;
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    return ::access(folder.constData(), W_OK) != 0 && errno == EACCES;
}

// Writes over the old file where no temporary file can be made. The old
// bytes are gone once the first new byte is written, so nothing is written
// before the disk has room for the whole new file: its size is counted
// first, and the room is taken from the file system before the write.
void SaveInPlace(const QString& fileName, const std::function<void(QIODevice&)>& write)
{
    TCountingDevice counter;
    write(counter);
    const qint64 need = counter.size();

    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        RaiseCreateError(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    QFile file;
    // QFile takes the descriptor over; it only refuses a mode it does not know.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        RaiseCreateError(fileName, file.errorString());
    struct stat st;
    struct statvfs vfs;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        RaiseCreateError(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    // The blocks the old file holds are reused; only a file with no other
    // name gives them back.
    const qint64 held = st.st_nlink <= 1 ? qint64(st.st_blocks) * 512 : 0;
    if (::fstatvfs(fd, &vfs) == 0) {
        const qint64 free = qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
        if (need > held + free)
            RaiseNoRoom(fileName, need, held + free);
    }
    // Taking the room beforehand, past the file's end and without changing
    // its size, is what makes sure: a file system that cannot do it relies
    // on the count above.
    if (need > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(need)) != 0 && errno == ENOSPC) {
        [[maybe_unused]] const int released = ::ftruncate(fd, st.st_size); // gives back what was taken
        RaiseNoRoom(fileName, need, held + (::fstatvfs(fd, &vfs) == 0 ? qint64(vfs.f_bavail) * qint64(vfs.f_frsize) : 0));
    }
    write(file);
    if (!file.flush() || ::ftruncate(fd, off_t(file.pos())) != 0 || ::fdatasync(fd) != 0)
        RaiseCreateError(fileName, QString::fromLocal8Bit(std::strerror(errno)));
}

void SaveDurable(const QString& fileName, const std::function<void(QIODevice&)>& write)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (!FolderRefusesNewFiles(fileName))
            RaiseCreateError(fileName, file.errorString());
        SaveInPlace(fileName, write);
        return;
    }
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
