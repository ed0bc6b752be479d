/*
 * Shows one critical message box with an OK button for refused numbers.
 */
#include "slp_editor/number_text.h"

#include "formats/language.h"
#include "ui/dialogs.h"

void ShowNumberMessage(QWidget* parent)
{
    ShowMessageBox(parent, GetLangText(77, QString::fromUtf8("请重新输入一个正确的数值.")), QMessageBox::Critical,
                   QMessageBox::Ok);
}
