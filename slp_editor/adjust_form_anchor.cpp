// The SLP Editor main window's anchor editing: nudges, typed anchors, the
// Ctrl-drag on the display and anchor files. The commands are in the menus
// and the tool bar already; they stay disabled until their bodies are
// written here.
#include <QAction>

#include "slp_editor/adjust_form.h"
#include "ui/error_guard.h"

void TAdjustForm::InitAnchorActions()
{
    const std::pair<QAction*, void (TAdjustForm::*)()> commands[] = {
        {actAdjustLeft, &TAdjustForm::actAdjustLeftExecute},
        {actAdjustRight, &TAdjustForm::actAdjustRightExecute},
        {actAdjustTop, &TAdjustForm::actAdjustTopExecute},
        {actAdjustdown, &TAdjustForm::actAdjustdownExecute},
        {actDoInputPoint, &TAdjustForm::actDoInputPointExecute},
        {actLoadAnchor, &TAdjustForm::actLoadAnchorExecute},
        {actSaveAnchor, &TAdjustForm::actSaveAnchorExecute},
    };
    for (const auto& [act, slot] : commands) {
        connect(act, &QAction::triggered, this, Guarded(this, slot));
        act->setEnabled(false);
    }
}

void TAdjustForm::actAdjustLeftExecute() {}
void TAdjustForm::actAdjustRightExecute() {}
void TAdjustForm::actAdjustTopExecute() {}
void TAdjustForm::actAdjustdownExecute() {}
void TAdjustForm::actDoInputPointExecute() {}
void TAdjustForm::actLoadAnchorExecute() {}
void TAdjustForm::actSaveAnchorExecute() {}

void TAdjustForm::Image1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TAdjustForm::Image1MouseMove(Qt::KeyboardModifiers, int, int) {}
void TAdjustForm::Image1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { MouseAdjust.Down = false; }
