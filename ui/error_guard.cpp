/*
 * Turns exceptions into error boxes. Guard() and TApplication::notify() catch whatever escapes and
 * call ShowCurrentException(), which picks the text by exception type.
 */
#include "ui/error_guard.h"

#include <new>

#include "formats/language.h"
#include "ui/dialogs.h"
#include "ui/popup_escape.h"

QString ErrorDisplayText(const QString& text)
{
    // "Failed" gains a stop; "Failed." and "Failed!" stay, since "!" has a lower code.
    if (!text.isEmpty() && text.back().unicode() > u'.')
        return text + QLatin1Char('.');
    return text;
}

void ShowErrorText(const QString& text)
{
    ShowMessageBox(QApplication::activeWindow(), ErrorDisplayText(text), QMessageBox::Critical, QMessageBox::Ok);
}

void ShowCurrentException() noexcept
{
    try {
        try {
            // Rethrows to learn the type, so it must run inside a catch block; with no active
            // exception the program terminates.
            throw;
        } catch (const EAbort&) {
        } catch (const TException& e) {
            ShowErrorText(e.Message());
        } catch (const std::bad_alloc&) {
            ShowErrorText(OutOfMemoryText());
        } catch (const std::exception& e) {
            ShowErrorText(QString::fromUtf8(e.what()));
        } catch (...) {
            ShowErrorText(GetLangText(340, QString::fromUtf8("未知错误")));
        }
    } catch (...) {
        // Showing the box failed itself; nothing more can be done here.
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Runs after the base constructor, because the guard needs qApp.
    InstallPopupEscapeGuard();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        // Reports the event as not handled.
        return false;
    }
}
