#pragma once
// The one place errors are shown. Qt does not carry exceptions through its
// event loop, so every slot, action and event handler that can fail runs its
// body through Guard(), which shows the error text in a message box with the
// application title as caption and swallows the silent abort.

#include <QApplication>
#include <QObject>
#include <QString>
#include <exception>
#include <utility>

#include "formats/errors.h"

// The text as the error box shows it: a full stop is added when the last
// character's code is above that of ".".
QString ErrorDisplayText(const QString& text);
// Shows the error box (stop icon, OK button).
void ShowErrorText(const QString& text);
// Shows what the exception currently being handled says; nothing for EAbort.
void ShowCurrentException() noexcept;

template <class F>
void Guard(F&& body) noexcept
{
    try {
        std::forward<F>(body)();
    } catch (...) {
        ShowCurrentException();
    }
}

// A slot for connect(): runs a member function of `obj` through the guard.
template <class T>
auto Guarded(T* obj, void (T::*method)())
{
    return [obj, method]() { Guard([&] { (obj->*method)(); }); };
}

// The application object: its notify() is the backstop for any exception
// that an event handler let through. It installs the guard that gives Esc
// to an open drop-down list first (ui/popup_escape.h).
class TApplication : public QApplication
{
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
