/*
 * Runs a modal dialog that edits four trimming options and hands them back to the caller.
 * QueryCutImageConfig builds the form on the stack, loads the caller's values with Preset, and
 * reads the controls with GetResults only after OK. Combo positions stand for numbers, so a change
 * to the mapping in Preset needs the matching change in GetResults. The transparency combo shares
 * its items and their values with the new-frames dialog.
 */
#include "slp_editor/cut_image_config_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "formats/language.h"
#include "slp_editor/dialog_layout.h"
#include "slp_editor/frame_new_form.h"
#include "ui/player_combo.h"

TCutImageConfigForm::TCutImageConfigForm(QWidget* parent) : QDialog(parent)
{
    CheckBox1 = new QCheckBox(this);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    ComboBox1 = new QComboBox(this);
    Label3 = new QLabel(this);
    ComboBox2 = new QComboBox(this);
    CheckBox2 = new QCheckBox(this);
    btnok = new QPushButton(this);
    btncancel = new QPushButton(this);
    btnok->setDefault(true);
    // Cancel does not take over as the default button when it gets the focus; that stays OK.
    btncancel->setAutoDefault(false);

    FillPlayerCombo(ComboBox1, true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(CheckBox1, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Label3, 2, 1);
    grid->addWidget(ComboBox1, 3, 0);
    grid->addWidget(ComboBox2, 3, 1);
    grid->addWidget(CheckBox2, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    grid->addLayout(buttons, 5, 0, 1, 2);

    connect(btnok, &QPushButton::clicked, this, &QDialog::accept);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);

    LandLanguage();
    // Filled before the size is fixed, because FixDialogSize measures the layout's minimum with
    // the texts and combo items in place.
    FillTransparencyCombo(ComboBox2);
    FixDialogSize(this, QSize(399, 192));
}

void TCutImageConfigForm::LandLanguage()
{
    setWindowTitle(GetLangText(79, QString::fromUtf8("剪裁图像的配置")));
    CheckBox1->setText(GetLangText(80, QString::fromUtf8("保持图像的位置不变(将剪裁值计算到描点的值)")));
    Label1->setText(GetLangText(128, QString::fromUtf8("重编码参数")) + QLatin1Char(':'));
    Label2->setText(GetLangText(69, QString::fromUtf8("玩家颜色")));
    Label3->setText(GetLangText(88, QString::fromUtf8("透明色索引号")));
    CheckBox2->setText(GetLangText(70, QString::fromUtf8("自动添加边框颜色")));
    btnok->setText(GetLangText(73, QString::fromUtf8("确定(&O)")));
    btncancel->setText(GetLangText(74, QString::fromUtf8("取消")));
}

void TCutImageConfigForm::Preset(bool KeepPos, int Player, int bgColorIndex, bool NeedRim)
{
    CheckBox1->setChecked(KeepPos);
    CheckBox2->setChecked(NeedRim);
    // Item 0 stands for player -1, so player 2 selects item 3 and GetResults subtracts the one
    // again.
    ComboBox1->setCurrentIndex(Player + 1);
    // The positions follow FillTransparencyCombo: 255 selects item 2, -1 item 1 and -2 item 0.
    ComboBox2->setCurrentIndex(bgColorIndex == 255 ? 2 : bgColorIndex == -1 ? 1 : 0);
}

void TCutImageConfigForm::GetResults(bool& KeepPos, int& Player, int& bgColorIndex, bool& NeedRim) const
{
    KeepPos = CheckBox1->isChecked();
    NeedRim = CheckBox2->isChecked();
    Player = ComboBox1->currentIndex() - 1;
    bgColorIndex = TransparencyItemValue(ComboBox2->currentIndex());
}

bool QueryCutImageConfig(bool& KeepPos, int& Player, int& bgColorIndex, bool& NeedRim, QWidget* parent)
{
    TCutImageConfigForm form(parent);
    form.Preset(KeepPos, Player, bgColorIndex, NeedRim);
    // Cancelling returns before GetResults, so the caller's variables keep their values.
    if (form.exec() != QDialog::Accepted)
        return false;
    form.GetResults(KeepPos, Player, bgColorIndex, NeedRim);
    return true;
}
