#pragma once
// A picture of a dialog for a person to look at: the dialog is shown, every
// control of it is checked for the room its text asks for, and the picture is
// saved as grab-<name>.png in the tests' folder of grabs.

#include <QApplication>
#include <QWidget>
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/grab_path.h"

inline void GrabDialog(QWidget* w, const char* name)
{
    w->show();
    QApplication::processEvents();
    for (QWidget* child : w->findChildren<QWidget*>()) {
        if (!child->isVisible() || child->window() != w)
            continue;
        SCOPED_TRACE(child->metaObject()->className());
        EXPECT_GE(child->width(), child->minimumSizeHint().width());
        EXPECT_GE(child->height(), child->minimumSizeHint().height());
    }
    const QString out = GrabPath(QStringLiteral("grab-%1.png").arg(QLatin1String(name)));
    EXPECT_TRUE(w->grab().save(out));
    std::printf("%s grabbed to %s\n", name, qPrintable(out));
    w->hide();
}
