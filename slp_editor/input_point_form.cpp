/*
 * Asks the user for a point in a small modal dialog with two text fields and hands back two
 * integers. QueryInputPoint drives it: it fills the fields from the caller's values, runs the
 * dialog, and copies the form's numbers out only after an accepted close. The form's own x and y
 * therefore serve as working values that a cancelled run simply discards.
 */
#include "slp_editor/input_point_form.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "formats/language.h"
#include "slp_editor/dialog_layout.h"
#include "slp_editor/number_text.h"
#include "formats/text_utils.h"
#include "ui/error_guard.h"
#include "ui/popup_escape.h"

TInputPointForm::TInputPointForm(QWidget* parent) : QDialog(parent)
{
    LabeledEdit1Label = new QLabel(QStringLiteral("X"), this);
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit2Label = new QLabel(QStringLiteral("Y"), this);
    LabeledEdit2 = new QLineEdit(this);
    LabeledEdit1Label->setBuddy(LabeledEdit1);
    LabeledEdit2Label->setBuddy(LabeledEdit2);
    btnok = new QPushButton(this);
    btncancel = new QPushButton(this);
    // Enter in either edit presses this button, so a point can be typed and confirmed from the
    // keyboard.
    btnok->setDefault(true);
    btncancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(LabeledEdit1Label, 0, 0);
    grid->addWidget(LabeledEdit1, 0, 1);
    grid->addWidget(LabeledEdit2Label, 1, 0);
    grid->addWidget(LabeledEdit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    grid->addLayout(buttons, 2, 0, 1, 2);

    Action1 = new QAction(this);
    SetEscapeShortcut(Action1);
    addAction(Action1);
    connect(Action1, &QAction::triggered, this, &QDialog::reject);
    connect(btnok, &QPushButton::clicked, this, Guarded(this, &TInputPointForm::btnokClick));
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);

    setWindowTitle(GetLangText(85, QString::fromUtf8("输入描点")));
    btnok->setText(GetLangText(73, QString::fromUtf8("确定(&O)")));
    btncancel->setText(GetLangText(74, QString::fromUtf8("取消")));
    FixDialogSize(this, QSize(306, 128));
}

void TInputPointForm::Preset(int X, int Y)
{
    x = X;
    y = Y;
    LabeledEdit1->setText(QString::number(x));
    LabeledEdit2->setText(QString::number(y));
}

void TInputPointForm::btnokClick()
{
    int v = 0;
    if (!TryStrToInt(LabeledEdit1->text().trimmed(), v)) {
        LabeledEdit1->setFocus();
        ShowNumberMessage(this);
        return;
    }
    // Stored before Y is read, so a bad Y leaves the new x in the form. The caller sees nothing of
    // it, because its variables are written only after accept().
    x = v;
    if (!TryStrToInt(LabeledEdit2->text().trimmed(), v)) {
        LabeledEdit2->setFocus();
        ShowNumberMessage(this);
        return;
    }
    y = v;
    accept();
}

bool QueryInputPoint(int& X, int& Y, QWidget* parent)
{
    TInputPointForm form(parent);
    form.Preset(X, Y);
    // Cancel, Escape and closing the window all end here, with the caller's X and Y untouched.
    if (form.exec() != QDialog::Accepted)
        return false;
    X = form.x;
    Y = form.y;
    return true;
}
