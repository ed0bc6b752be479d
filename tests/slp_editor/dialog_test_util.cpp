#include "dialog_test_util.h"

#include <QDir>

void GrabWhenAsked(QWidget* w, const char* name)
{
    const QString dir = qEnvironmentVariable("ZP_GRAB_DIR");
    if (dir.isEmpty())
        return;
    w->show();
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(QLatin1String(name) + QLatin1String(".png")));
}
