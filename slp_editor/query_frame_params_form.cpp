/*
 * Asks for a bitmap file and its encoding choices: rim, player and transparent colour index.
 * QueryFrameParams limits the player, seeds the dialog through Preset, runs it modally and lets
 * GetResults fill the caller's variables after OK. Preset and GetResults map between values and
 * combo positions in opposite directions, so both depend on the item order of the two lists filled
 * in the constructor.
 */
#include "slp_editor/query_frame_params_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "formats/language.h"
#include "slp_editor/dialog_layout.h"
#include "slp_editor/frame_new_form.h"
#include "ui/player_combo.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"

TQueryFrameParamsForm::TQueryFrameParamsForm(QWidget* parent) : QDialog(parent)
{
    LabeledEdit1Label = new QLabel(this);
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1Label->setBuddy(LabeledEdit1);
    BitBtn1 = new QPushButton(this);
    Label2 = new QLabel(this);
    ComboBox1 = new QComboBox(this);
    Label3 = new QLabel(this);
    ComboBox2 = new QComboBox(this);
    CheckBox1 = new QCheckBox(this);
    btnok = new QPushButton(this);
    btncancel = new QPushButton(this);
    btnok->setDefault(true);
    // Leaves OK as the button that Enter presses from the path edit.
    BitBtn1->setAutoDefault(false);
    btncancel->setAutoDefault(false);

    FillPlayerCombo(ComboBox1, true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(LabeledEdit1Label, 0, 0, 1, 4);
    grid->addWidget(LabeledEdit1, 1, 0, 1, 3);
    grid->addWidget(BitBtn1, 1, 3);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Label3, 2, 1);
    grid->addWidget(ComboBox1, 3, 0);
    grid->addWidget(ComboBox2, 3, 1);
    grid->addWidget(CheckBox1, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    grid->addLayout(buttons, 4, 0, 1, 4);
    grid->setColumnStretch(2, 1);

    connect(BitBtn1, &QPushButton::clicked, this, Guarded(this, &TQueryFrameParamsForm::BitBtn1Click));
    connect(btnok, &QPushButton::clicked, this, Guarded(this, &TQueryFrameParamsForm::btnokClick));
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);

    LandLanguage();
    // Both lists have to be filled by the end of the constructor, since Preset selects by position
    // and an empty combo has nothing to select.
    FillTransparencyCombo(ComboBox2);
    FixDialogSize(this, QSize(506, 150));
}

void TQueryFrameParamsForm::LandLanguage()
{
    setWindowTitle(GetLangText(128, QString::fromUtf8("重编码参数")));
    LabeledEdit1Label->setText(GetLangText(127, QString::fromUtf8("源文件")));
    BitBtn1->setText(GetLangText(117, QString::fromUtf8("浏览")));
    Label2->setText(GetLangText(69, QString::fromUtf8("玩家颜色")));
    Label3->setText(GetLangText(88, QString::fromUtf8("透明色索引号")));
    CheckBox1->setText(GetLangText(70, QString::fromUtf8("自动添加边框颜色")));
    btnok->setText(GetLangText(73, QString::fromUtf8("确定(&O)")));
    btncancel->setText(GetLangText(74, QString::fromUtf8("取消")));
}

// Turns the values into selections: a bgColorIndex of -2, -1 or 255 picks item 0, 1 or 2.
void TQueryFrameParamsForm::Preset(const QString& FileName, bool NeedRim, int Player, int bgColorIndex)
{
    // Values other than the three choices leave "无" selected.
    if (bgColorIndex == -2)
        ComboBox2->setCurrentIndex(0);
    else if (bgColorIndex == -1)
        ComboBox2->setCurrentIndex(1);
    else if (bgColorIndex == 255)
        ComboBox2->setCurrentIndex(2);
    LabeledEdit1->setText(FileName.trimmed());
    // Shifted by one because -1 takes the first item: player 0 selects item 1 and player 7 item 8.
    ComboBox1->setCurrentIndex(Player + 1);
    CheckBox1->setChecked(NeedRim);
}

// Reverses Preset: item 3 of the player list gives player 2. The path is trimmed the same way as
// in btnokClick, so the caller gets the path that was tested.
void TQueryFrameParamsForm::GetResults(QString& FileName, bool& NeedRim, int& Player, int& bgColorIndex) const
{
    FileName = LabeledEdit1->text().trimmed();
    NeedRim = CheckBox1->isChecked();
    Player = ComboBox1->currentIndex() - 1;
    bgColorIndex = TransparencyItemValue(ComboBox2->currentIndex());
}

void TQueryFrameParamsForm::BitBtn1Click()
{
    // An empty result leaves the typed path as it is; a chosen file replaces it with its absolute
    // path.
    const QString f = GetOpenFileName(this, QString(), QString(), QStringLiteral("bmp file(*.bmp)"));
    if (!f.isEmpty())
        LabeledEdit1->setText(QFileInfo(f).absoluteFilePath());
}

void TQueryFrameParamsForm::btnokClick()
{
    // Whether the file is a bitmap is the caller's test; here only that it exists.
    if (!QFileInfo(LabeledEdit1->text().trimmed()).isFile()) {
        // The dialog stays open with the focus on the path, so the other choices are kept for
        // another try.
        LabeledEdit1->setFocus();
        ShowMessageBox(this, GetLangText(89, QString::fromUtf8("无效的文件路径.")), QMessageBox::Critical,
                       QMessageBox::Ok);
        return;
    }
    accept();
}

bool QueryFrameParams(QString& FileName, bool& NeedRim, int& Player, int& bgColorIndex, QWidget* parent)
{
    TQueryFrameParamsForm form(parent);
    // Done before Preset, which turns the player into an item index and needs this range; 9
    // becomes 7.
    Player = std::clamp(Player, -1, 7);
    form.Preset(FileName, NeedRim, Player, bgColorIndex);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.GetResults(FileName, NeedRim, Player, bgColorIndex);
    return true;
}
