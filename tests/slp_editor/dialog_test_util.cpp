#include "dialog_test_util.h"

#include "tests/grab_path.h"

#include <QDir>
#include <QLayout>
#include <cstdio>

#include <gtest/gtest.h>

void GrabDialog(QWidget* w, const char* name)
{
    w->show();
    QApplication::processEvents();
    // Every control gets at least the room its text asks for.
    for (QWidget* child : w->findChildren<QWidget*>()) {
        if (!child->isVisible() || child->parentWidget() != w)
            continue;
        SCOPED_TRACE(child->metaObject()->className());
        EXPECT_GE(child->width(), child->minimumSizeHint().width());
        EXPECT_GE(child->height(), child->minimumSizeHint().height());
    }
    // A picture for a person to look at.
    const QString out = GrabPath(QStringLiteral("grab-%1.png").arg(QLatin1String(name)));
    EXPECT_TRUE(w->grab().save(out));
    std::printf("%s grabbed to %s\n", name, qPrintable(out));
    w->hide();
}
