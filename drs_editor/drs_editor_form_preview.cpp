// The DRS Editor main window's entry previews: SLP animation, WAV playback,
// text and palette views with their editors, and the SLP list window.
#include "drs_editor/drs_editor_form.h"

void TDrsEditorForm::InitPreviewActions() {}

void TDrsEditorForm::RenderSlpFrames() {}
