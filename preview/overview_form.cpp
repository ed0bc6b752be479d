#include "preview/overview_form.h"

#include "ui/dialogs.h"

TOverviewForm::TOverviewForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(AppTitle());
    resize(800, 600);
}

TOverviewForm::~TOverviewForm() = default;
