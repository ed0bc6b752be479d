// The SLP Editor main window's tool windows: the bitmap converter, the
// terrain tool and the frame joiner and cutter. The commands are in the
// menus and the tool bar already; they stay disabled until the windows
// exist.
#include <QAction>

#include "slp_editor/adjust_form.h"
#include "ui/error_guard.h"

void TAdjustForm::InitToolActions()
{
    const std::pair<QAction*, void (TAdjustForm::*)()> commands[] = {
        {actShowChangeBmp, &TAdjustForm::actShowChangeBmpExecute},
        {atShowTerrainManagerForm, &TAdjustForm::atShowTerrainManagerFormExecute},
        {actDialogCutJoinerForm, &TAdjustForm::actDialogCutJoinerFormExecute},
    };
    for (const auto& [act, slot] : commands) {
        connect(act, &QAction::triggered, this, Guarded(this, slot));
        act->setEnabled(false);
    }
}

void TAdjustForm::actShowChangeBmpExecute() {}
void TAdjustForm::atShowTerrainManagerFormExecute() {}
void TAdjustForm::actDialogCutJoinerFormExecute() {}
