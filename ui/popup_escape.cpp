#include "ui/popup_escape.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

// Claims Esc for an open popup: the shortcut override taken here means no
// shortcut runs, and the key press then goes to the popup, which closes.
class TPopupEscapeFilter : public QObject
{
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget()) {
            auto* key = static_cast<QKeyEvent*>(e);
            if (key->key() == Qt::Key_Escape) {
                key->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }
};

QPointer<TPopupEscapeFilter> GFilter;

} // namespace

void InstallPopupEscapeGuard()
{
    if (GFilter || !qApp)
        return;
    // Owned by the application, so it goes with it.
    GFilter = new TPopupEscapeFilter(qApp);
    qApp->installEventFilter(GFilter);
}

void SetEscapeShortcut(QAction* action)
{
    InstallPopupEscapeGuard();
    action->setShortcut(QKeySequence(Qt::Key_Escape));
}
