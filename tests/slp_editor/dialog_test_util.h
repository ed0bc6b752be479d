#pragma once
// Helpers for the frame dialog tests: record message boxes, answer file
// dialogs and drive a modal dialog from inside its event loop.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "tests/dialog_answers.h"
#include "tests/grab_dialog.h"
#include "ui/dialogs.h"

// Runs `act` on the modal dialog of type T once its event loop is running.
template <class T>
void WhenModal(std::function<void(T*)> act)
{
    QTimer::singleShot(0, [act] {
        T* form = qobject_cast<T*>(QApplication::activeModalWidget());
        if (form)
            act(form);
        else if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
}

