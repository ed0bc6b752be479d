#include "slp_editor/adjust_form.h"

#include "ui/dialogs.h"

TAdjustForm::TAdjustForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(AppTitle());
    resize(800, 600);
}

TAdjustForm::~TAdjustForm() = default;
