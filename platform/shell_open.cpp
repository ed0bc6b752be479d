#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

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
