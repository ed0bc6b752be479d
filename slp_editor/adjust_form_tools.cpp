// The SLP Editor main window's tool windows: the bitmap converter, the
// terrain tool and the frame joiner and cutter.
#include <QAction>

#include "slp_editor/adjust_form.h"
#include "slp_editor/convert_form.h"
#include "slp_editor/frames_cut_joiner.h"
#include "slp_editor/terrain_manager_form.h"
#include "ui/error_guard.h"

void TAdjustForm::InitToolActions()
{
    const std::pair<QAction*, void (TAdjustForm::*)()> commands[] = {
        {actShowChangeBmp, &TAdjustForm::actShowChangeBmpExecute},
        {atShowTerrainManagerForm, &TAdjustForm::atShowTerrainManagerFormExecute},
        {actDialogCutJoinerForm, &TAdjustForm::actDialogCutJoinerFormExecute},
    };
    for (const auto& [act, slot] : commands)
        connect(act, &QAction::triggered, this, Guarded(this, slot));
}

void TAdjustForm::actShowChangeBmpExecute() { ShowConvertForm(this); }
void TAdjustForm::atShowTerrainManagerFormExecute() { ShowTerrainManagerForm(this); }
void TAdjustForm::actDialogCutJoinerFormExecute() { ShowFramesCutJoiner(SlpFile.get(), xyList.get(), this); }
