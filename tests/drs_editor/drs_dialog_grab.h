#pragma once
// Pictures of the DRS Editor's dialogs for a person to look at: the dialog
// is shown, checked for squeezed controls and saved as grab-<name>.png in
// the current folder.

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdio>

#include <gtest/gtest.h>

inline void GrabDrsDialog(QWidget* w, const char* name)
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
    const QString out = QDir::current().absoluteFilePath(QStringLiteral("grab-%1.png").arg(QLatin1String(name)));
    EXPECT_TRUE(w->grab().save(out));
    std::printf("%s grabbed to %s\n", name, qPrintable(out));
    w->hide();
}
