#include "slp_editor/export_bmp_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "formats/language.h"
#include "slp_editor/dialog_layout.h"
#include "slp_editor/number_text.h"
#include "formats/text_utils.h"
#include "ui/color_swatch_delegate.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"

namespace {

// Styles that open a combo box's list as a menu over the box show as many
// items as the screen holds and ignore the number of visible items; the
// colour list of 256 entries is meant to show 20 at a time.
class TListPopupStyle : public QProxyStyle
{
public:
    // Based on a fresh copy of the application's style, so the box looks
    // like every other one.
    TListPopupStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Zero asks for the scrolling list instead of the menu. The other hints go on to the base
        // style, so nothing else about the box changes.
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TExportBmpForm::TExportBmpForm(QWidget* parent) : QDialog(parent)
{
    Label1 = new QLabel(this);
    ShellModel = new QFileSystemModel(this);
    ShellModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    // Refreshing on every change of the disk is not wanted here.
    ShellModel->setOption(QFileSystemModel::DontWatchForChanges);
    ShellModel->setRootPath(QString());
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setModel(ShellModel);
    ShellTreeView1->setHeaderHidden(true);
    for (int c = 1; c < ShellModel->columnCount(); ++c)
        ShellTreeView1->hideColumn(c);
    ShellTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    CheckBox1 = new QCheckBox(this);
    LabeledEdit1Label = new QLabel(this);
    LabeledEdit1 = new QLineEdit(QStringLiteral("0"), this);
    LabeledEdit1Label->setBuddy(LabeledEdit1);
    Label2 = new QLabel(this);
    Combo_ColorSelect = new QComboBox(this);
    auto* popupStyle = new TListPopupStyle;
    popupStyle->setParent(Combo_ColorSelect);
    Combo_ColorSelect->setStyle(popupStyle);
    Combo_ColorSelect->setMaxVisibleItems(20);
    SetColorSwatchStyle(Combo_ColorSelect, TSwatchStyle{25, 2, false, true});
    btnok = new QPushButton(this);
    btncancel = new QPushButton(this);
    btnok->setDefault(true);
    btncancel->setAutoDefault(false);

    auto* main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(ShellTreeView1, 1);
    main->addWidget(CheckBox1);
    main->addWidget(LabeledEdit1Label);
    main->addWidget(LabeledEdit1);
    main->addWidget(Label2);
    main->addWidget(Combo_ColorSelect);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    main->addLayout(buttons);

    connect(CheckBox1, &QCheckBox::clicked, this, Guarded(this, &TExportBmpForm::CheckBox1Click));
    // A folder is chosen by selecting it. The tree makes a row its current
    // one when it takes the focus, and that row is the root: it must not
    // count as the user's choice.
    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded(this, &TExportBmpForm::ShellTreeView1Change));
    // The folders' listings arrive from the model's thread after the tree
    // was opened, and each moves the rows: the home folder is brought back
    // into view after every change until the user scrolls, folds a folder
    // or selects one.
    FFollowHomeTimer = new QTimer(this);
    FFollowHomeTimer->setSingleShot(true);
    FFollowHomeTimer->setInterval(0);
    connect(FFollowHomeTimer, &QTimer::timeout, this, [this] {
        if (FFollowingHome)
            ShowHomeFolder();
    });
    const auto follow = [this] {
        if (FFollowingHome)
            FFollowHomeTimer->start();
    };
    connect(ShellModel, &QFileSystemModel::directoryLoaded, this, follow);
    connect(ShellModel, &QAbstractItemModel::rowsInserted, this, follow);
    connect(ShellModel, &QAbstractItemModel::layoutChanged, this, follow);
    const auto stop = [this] { FFollowingHome = false; };
    connect(ShellTreeView1->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, stop);
    connect(ShellTreeView1->horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, stop);
    connect(ShellTreeView1, &QTreeView::collapsed, this, stop);
    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, stop);
    ShowHomeFolder();
    connect(btnok, &QPushButton::clicked, this, Guarded(this, &TExportBmpForm::btnokClick));
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);

    LandLanguage();
    FixDialogSize(this, QSize(368, 448));
}

void TExportBmpForm::LandLanguage()
{
    setWindowTitle(GetLangText(81, QString::fromUtf8("输出位图的配置")));
    Label1->setText(GetLangText(82, QString::fromUtf8("输出目录")));
    CheckBox1->setText(GetLangText(83, QString::fromUtf8("增加底色以保持图像描点一致")));
    LabeledEdit1Label->setText(GetLangText(84, QString::fromUtf8("更多额外的底色像素")));
    Label2->setText(GetLangText(225, QString::fromUtf8("位图底色")));
    btnok->setText(GetLangText(73, QString::fromUtf8("确定(&O)")));
    btncancel->setText(GetLangText(74, QString::fromUtf8("取消")));
}

void TExportBmpForm::Preset(bool NeedSpace, int Added, int BgIdx, const TAok_Palette& APalette)
{
    CheckBox1->setChecked(NeedSpace);
    LabeledEdit1->setText(QString::number(Added));
    // setChecked does not emit clicked, so CheckBox1Click does not run here and the edit's state
    // is set directly.
    LabeledEdit1->setEnabled(NeedSpace);
    Palette = APalette;
    // Emptying the combo first keeps each item's position equal to its palette index when Preset
    // is called again.
    Combo_ColorSelect->clear();
    for (int i = 0; i < 256; ++i) {
        const _tagRGB& c = Palette[size_t(i)];
        // Red goes into the low byte, green into the next and blue into the third: R=16, G=32,
        // B=48 gives 16 + 8192 + 3145728 = 3153936.
        AddColorItem(Combo_ColorSelect, QString::number(i), c.R + c.G * 256 + c.B * 65536);
    }
    // An index outside the palette selects nothing.
    Combo_ColorSelect->setCurrentIndex(BgIdx >= 0 && BgIdx <= 255 ? BgIdx : -1);
}

QString TExportBmpForm::SelectedPath() const
{
    const QModelIndexList rows = ShellTreeView1->selectionModel()->selectedRows();
    if (rows.isEmpty() || !rows.first().isValid())
        return QString();
    return ShellModel->filePath(rows.first());
}

void TExportBmpForm::SelectFolder(const QString& path)
{
    const QModelIndex index = ShellModel->index(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    ShellTreeView1->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ShellTreeView1->scrollTo(index);
}

void TExportBmpForm::ShowHomeFolder()
{
    const QModelIndex home = ShellModel->index(QDir::cleanPath(QDir::homePath()));
    if (!home.isValid())
        return;
    for (QModelIndex up = home; up.isValid(); up = up.parent())
        ShellTreeView1->expand(up);
    ShellTreeView1->scrollTo(home, QAbstractItemView::PositionAtCenter);
}

void TExportBmpForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Laid out only now: scrolled again with the tree's real height.
    if (FFollowingHome)
        FFollowHomeTimer->start();
}

void TExportBmpForm::GetResults(QString& Dir, bool& NeedSpace, int& Added, int& BgIdx) const
{
    NeedSpace = CheckBox1->isChecked();
    // After acceptance this text has already passed btnokClick as a whole number of zero or more.
    // The amount is handed out even when the box is not ticked, so the caller has to look at
    // NeedSpace too.
    int v = 0;
    TryStrToInt(LabeledEdit1->text(), v);
    Added = v;
    Dir = SelectedPath();
    // The caller can append a file name directly: "C:/out" becomes "C:/out/", while a drive root
    // such as "C:/" already ends in a slash and stays as it is.
    if (!Dir.isEmpty() && !Dir.endsWith(QLatin1Char('/')))
        Dir += QLatin1Char('/');
    // With nothing selected currentIndex is -1, which the clamp turns into 0. A preset index of
    // 300 that the user leaves alone therefore comes back as 0.
    BgIdx = std::clamp(Combo_ColorSelect->currentIndex(), 0, 255);
}

void TExportBmpForm::CheckBox1Click() { LabeledEdit1->setEnabled(CheckBox1->isChecked()); }

void TExportBmpForm::ShellTreeView1Change()
{
    const QString path = SelectedPath();
    btnok->setEnabled(!path.isEmpty() && QFileInfo(path).isDir());
}

void TExportBmpForm::btnokClick()
{
    // The trimmed text is written back so that GetResults later converts the same characters that
    // were checked here.
    const QString text = LabeledEdit1->text().trimmed();
    LabeledEdit1->setText(text);
    int v = 0;
    if (!TryStrToInt(text, v) || v < 0) {
        // A disabled edit cannot take the focus; the box that enables it can.
        if (LabeledEdit1->isEnabled())
            LabeledEdit1->setFocus();
        else
            CheckBox1->setFocus();
        ShowNumberMessage(this);
        return;
    }
    // Before the first folder is chosen the button is enabled, and a folder
    // can vanish after it was chosen: without an existing folder the files
    // would land wherever the program happens to run.
    const QString path = SelectedPath();
    // Both failure branches return without accept, so the dialog stays open with the user's
    // entries intact.
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        ShellTreeView1->setFocus();
        ShowMessageBox(this, GetLangText(89, QString::fromUtf8("无效的文件路径.")), QMessageBox::Critical,
                       QMessageBox::Ok);
        return;
    }
    accept();
}

bool QueryExportBmp(QString& Dir, bool& NeedSpace, int& Added, int& BgIdx, const TAok_Palette& Palette,
                    QWidget* parent)
{
    TExportBmpForm form(parent);
    form.Preset(NeedSpace, Added, BgIdx, Palette);
    // The caller's variables are written only past this point; cancelling leaves them unchanged.
    if (form.exec() != QDialog::Accepted)
        return false;
    form.GetResults(Dir, NeedSpace, Added, BgIdx);
    return true;
}
