#include "drs_editor/drs_editor_form.h"

#include "ui/dialogs.h"

TDrsEditorForm::TDrsEditorForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(AppTitle());
    resize(800, 600);
}

TDrsEditorForm::~TDrsEditorForm() = default;
