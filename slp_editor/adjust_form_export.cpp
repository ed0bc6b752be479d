// The SLP Editor main window's bitmap export and GIF command. The commands
// are in the menus and the tool bar already; they stay disabled until their
// bodies are written here.
#include <QAction>

#include "slp_editor/adjust_form.h"
#include "ui/error_guard.h"

void TAdjustForm::InitExportActions()
{
    const std::pair<QAction*, void (TAdjustForm::*)()> commands[] = {
        {actCreateBmp, &TAdjustForm::actCreateBmpExecute},
        {actToGifForm, &TAdjustForm::actToGifFormExecute},
    };
    for (const auto& [act, slot] : commands) {
        connect(act, &QAction::triggered, this, Guarded(this, slot));
        act->setEnabled(false);
    }
}

void TAdjustForm::actCreateBmpExecute() {}
void TAdjustForm::actToGifFormExecute() {}
