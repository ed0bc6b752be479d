#pragma once
// Keys pressed as the keyboard gives them: to an open popup's focus widget
// while a popup is open, else to the focus widget of the active window; the
// window's shortcuts are tried first, as for a real key.

#include <QApplication>
#include <QTest>
#include <QWidget>

inline QWidget* KeyboardTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

// False when nothing can take the key.
inline bool PressKey(Qt::Key key)
{
    QWidget* to = KeyboardTarget();
    if (!to)
        return false;
    QTest::keyClick(to, key);
    return true;
}

// The offscreen platform leaves a closed popup the active window; a window
// system gives the activation back to the window under it.
inline bool ReactivateAfterPopup(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}
