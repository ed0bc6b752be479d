#pragma once
// Esc while a drop-down list is open. A window's Esc shortcut (Cancel,
// Close) would otherwise run as well: the shortcut is tried before the key
// reaches the list, so one Esc meant to close the list closed the whole
// window and lost what the user had chosen in it. With the guard installed,
// Esc closes only the open list (a combo box's list, a menu, any popup);
// with no list open, Esc does what the window says.

class QAction;

// Installs the guard for the whole application; later calls do nothing.
// The application object makes it at start-up.
void InstallPopupEscapeGuard();

// Esc as the shortcut of a window's Esc action, with the guard installed,
// so every window that closes on Esc leaves an open list alone.
void SetEscapeShortcut(QAction* action);
