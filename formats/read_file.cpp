/*
 * Checks a path with stat, opens it, checks the open descriptor again with fstat, and only then
 * hands it to the caller's QFile, so the file checked is the file read. Failures in opening go out
 * through RaiseError with the absolute path, while IsRegularFile just answers false.
 */
#include "formats/read_file.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/text_file.h"

namespace {

QString ShownName(const QString& fileName) { return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()); }

} // namespace

bool IsRegularFile(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st;
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString NotRegularFileText(const QString& fileName)
{
    return FileOpenErrorText(ShownName(fileName),
                             GetLangText(328, QString::fromUtf8("它不是普通文件(而是文件夹、管道或设备),不能读取.")));
}

void OpenFileToRead(QFile& file, QIODevice::OpenMode extra)
{
    const QString name = file.fileName();
    const QByteArray path = QFile::encodeName(name);
    struct stat st;
    // An empty name never reaches stat, so errno would be a leftover value; ENOENT is reported
    // instead.
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        RaiseError(FileOpenErrorText(ShownName(name), QString::fromLocal8Bit(std::strerror(path.isEmpty() ? ENOENT : errno))));
    if (!S_ISREG(st.st_mode))
        RaiseError(NotRegularFileText(name));
    // Not blocking on the open, and no terminal taken over, whatever the
    // name leads to by now.
    int fd = -1;
    // A signal can interrupt the open, so EINTR alone is retried.
    do
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        RaiseError(FileOpenErrorText(ShownName(name), QString::fromLocal8Bit(std::strerror(errno))));
    // QFile does not own fd yet, so it is closed by hand before raising.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        RaiseError(NotRegularFileText(name));
    }
    // Clears only the O_NONBLOCK bit, keeping the other status flags; if F_GETFL fails, the flags
    // stay untouched.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // QFile takes the descriptor over; it only refuses a mode it does not know.
    if (!file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle))
        RaiseError(FileOpenErrorText(ShownName(name), file.errorString()));
}
