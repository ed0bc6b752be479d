// The DRS Editor main window's archive editing operations: adding,
// replacing, writing out and deleting entries, changing IDs, and adding,
// editing, deleting and clearing tables.
#include "drs_editor/drs_editor_form.h"

void TDrsEditorForm::InitEditActions() {}
