#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "formats/bmp_file.h"

namespace {
TShellOpenHandler& Handler()
{
    static TShellOpenHandler handler;
    return handler;
}
} // namespace

void SetShellOpenHandler(TShellOpenHandler handler) { Handler() = std::move(handler); }

bool ShellOpen(const QString& target)
{
    if (Handler())
        return Handler()(target);
    // A path is a file, whatever characters it holds; anything else must be
    // a full address.
    const QUrl url = QFileInfo(target).isAbsolute() ? QUrl::fromLocalFile(target)
                                                    : QUrl(target, QUrl::StrictMode);
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool OpenBitmapWithAssociatedProgram(const QString& fileName)
{
    // The file itself, links resolved: what is checked is what is opened.
    const QString path = QFileInfo(fileName).canonicalFilePath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    try {
        ReadBmpInfoFromFile(path);
    } catch (const std::exception&) {
        return false;
    }
    return ShellOpen(path);
}
