/*
 * Decides where a window with saved bounds goes. RestoreWindowBounds gathers the screens and a
 * minimum size; FitWindowBounds does the arithmetic on plain values and takes the first screen
 * that shows enough of the title.
 */
#include "ui/window_bounds.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// How much of the title area must be on a screen for the window to count
// as reachable: enough to see it and drag it back.
constexpr int kGrabWidth = 100;
constexpr int kGrabHeight = 24;

QSize Bounded(int width, int height, const QRect& screen, const QSize& minSize)
{
    // The lower bound is capped at the screen's size because std::clamp needs low <= high: a
    // minimum of 200 on a screen 150 wide gives 150.
    const int w = std::clamp(width, std::min(minSize.width(), screen.width()), screen.width());
    const int h = std::clamp(height, std::min(minSize.height(), screen.height()), screen.height());
    return QSize(w, h);
}

} // namespace

QRect FitWindowBounds(int left, int top, int width, int height, const QList<QRect>& screens, const QSize& minSize)
{
    if (screens.isEmpty())
        return QRect(0, 0, std::max(width, minSize.width()), std::max(height, minSize.height()));
    // 64-bit sums, so that a far-off position cannot wrap.
    for (const QRect& s : screens) {
        const QSize size = Bounded(width, height, s, minSize);
        const long long grabLeft = std::max<long long>(left, s.left());
        const long long grabRight = std::min<long long>((long long)left + size.width(), (long long)s.left() + s.width());
        // The whole grab height must fit, so a top even one pixel above the screen fails.
        const bool titleOnScreen = top >= s.top() && (long long)top + kGrabHeight <= (long long)s.top() + s.height();
        // At left 1850, a window 800 wide shows 70 columns on a screen from 0 to 1920, fewer than
        // 100, so that screen is passed over. A window narrower than 100 must fit across entirely.
        if (titleOnScreen && grabRight - grabLeft >= std::min(kGrabWidth, size.width()))
            return QRect(left, top, size.width(), size.height());
    }
    const QRect& first = screens.first();
    const QSize size = Bounded(width, height, first, minSize);
    return QRect(first.left() + (first.width() - size.width()) / 2, first.top() + (first.height() - size.height()) / 2,
                 size.width(), size.height());
}

void RestoreWindowBounds(QWidget& window, int left, int top, int width, int height)
{
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    // The primary screen is already in front, because the fallback centres on the first entry.
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            screens.append(s->availableGeometry());
    // A widget without a layout can report an invalid hint of -1 x -1; expandedTo raises it to 200
    // x 150.
    const QSize minSize = window.minimumSizeHint().expandedTo(QSize(200, 150));
    window.setGeometry(FitWindowBounds(left, top, width, height, screens, minSize));
}
