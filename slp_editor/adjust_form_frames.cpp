// The SLP Editor main window's frame operations: add, replace, delete,
// move, select all and trim. The commands are in the menus and the tool bar
// already; they stay disabled until their bodies are written here.
#include <QAction>

#include "slp_editor/adjust_form.h"
#include "ui/error_guard.h"

void TAdjustForm::InitFrameActions()
{
    const std::pair<QAction*, void (TAdjustForm::*)()> commands[] = {
        {actFrameNew, &TAdjustForm::actFrameNewExecute},
        {actFrameDelete, &TAdjustForm::actFrameDeleteExecute},
        {actFrameReplace, &TAdjustForm::actFrameReplaceExecute},
        {actSelectAll, &TAdjustForm::actSelectAllExecute},
        {actFrameUp, &TAdjustForm::actFrameUpExecute},
        {actFrameDown, &TAdjustForm::actFrameDownExecute},
        {actFrameClearSpace, &TAdjustForm::actFrameClearSpaceExecute},
    };
    for (const auto& [act, slot] : commands) {
        connect(act, &QAction::triggered, this, Guarded(this, slot));
        act->setEnabled(false);
    }
}

void TAdjustForm::actFrameNewExecute() {}
void TAdjustForm::actFrameDeleteExecute() {}
void TAdjustForm::actFrameReplaceExecute() {}
void TAdjustForm::actSelectAllExecute() {}
void TAdjustForm::actFrameUpExecute() {}
void TAdjustForm::actFrameDownExecute() {}
void TAdjustForm::actFrameClearSpaceExecute() {}
