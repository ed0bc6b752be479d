#pragma once

#include <QList>
#include <QRect>

class QWidget;

// Where a window restored from saved bounds should go so that it can be
// seen and grabbed: the saved bounds when enough of the title area lies on
// one of the screens, else the same size (cut to the screen) centred on
// the first screen. Sizes are kept between `minSize` and the screen's.
// The numbers come from a settings file and may be anything.
QRect FitWindowBounds(int left, int top, int width, int height, const QList<QRect>& screens, const QSize& minSize);

// Applies saved bounds to a top-level window through FitWindowBounds, with
// the available areas of the screens Qt knows.
void RestoreWindowBounds(QWidget& window, int left, int top, int width, int height);
