#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QFileInfo>

#include "formats/bmp_file.h"

namespace {

TShellOpenHandler& Handler()
{
    static TShellOpenHandler handler;
    return handler;
}

} // namespace

void SetShellOpenHandler(TShellOpenHandler handler) { Handler() = std::move(handler); }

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
    const QUrl url = QUrl::fromLocalFile(path);
    if (Handler())
        return Handler()(url);
    return QDesktopServices::openUrl(url);
}
