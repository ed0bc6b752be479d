/*
 * Builds and runs a modal dialog with one check box for each of two file associations, .drs and
 * .slp. Opening it reads the present registrations into the boxes and into a remembered baseline.
 * Confirming applies just the boxes that differ from that baseline, and cancelling changes no
 * registration. Both buttons go through actions, so a click and a shortcut end in the same
 * handler.
 */
#include "launcher/options_form.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

#include "formats/errors.h"
#include "formats/language.h"
#include "launcher/program_list_form.h"
#include "platform/file_associations.h"
#include "ui/error_guard.h"
#include "ui/popup_escape.h"

namespace {
// Lower bounds for the window: a longer translated text can make it larger.
const int kClientWidth = 402;
const int kClientHeight = 149;
} // namespace

TOptionsForm::TOptionsForm(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetLauncherFont(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->setSpacing(6);
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    outer->addWidget(Label1);
    checkbox_Drs = new QCheckBox(this);
    CheckBox_slp = new QCheckBox(this);
    outer->addWidget(checkbox_Drs);
    outer->addWidget(CheckBox_slp);
    outer->addStretch(1);

    atOK = new QAction(this);
    atCancel = new QAction(this);
    SetEscapeShortcut(atCancel);
    // A shortcut works only while its action belongs to a widget, so the dialog itself must hold
    // this one.
    addAction(atCancel);
    connect(atOK, &QAction::triggered, this, Guarded(this, &TOptionsForm::atOKExecute));
    connect(atCancel, &QAction::triggered, this, Guarded(this, &TOptionsForm::atCancelExecute));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(this);
    BitBtn2 = new QPushButton(this);
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    // Without this, the button would become the default on gaining focus, and Enter would cancel
    // instead of confirm.
    BitBtn2->setAutoDefault(false);
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setMinimumSize(88, 25);
        buttons->addWidget(b);
    }
    connect(BitBtn1, &QPushButton::clicked, atOK, &QAction::trigger);
    connect(BitBtn2, &QPushButton::clicked, atCancel, &QAction::trigger);
    outer->addLayout(buttons);

    // Must come before the size is fixed, because the hint depends on the texts set here.
    FormCreate();
    // Takes the larger value per dimension: a hint of 450 by 120 gives 450 by 149.
    setFixedSize(minimumSizeHint().expandedTo(QSize(kClientWidth, kClientHeight)));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

TOptionsForm::~TOptionsForm() = default;

void TOptionsForm::FormCreate()
{
    ReadState();
    setWindowTitle(GetLangText(217, QString::fromUtf8("设置")));
    Label1->setText(GetLangText(
        218, QString::fromUtf8("注意: Vista 以上 Windiws 版本需要以\"管理员身份\"运行该程序才能顺利进行设置.")));
    checkbox_Drs->setText(GetLangText(219, QString::fromUtf8("设置文件关联: *.drs")));
    CheckBox_slp->setText(GetLangText(220, QString::fromUtf8("设置文件关联: *.slp")));
    BitBtn1->setText(GetLangText(221, QString::fromUtf8("确定(&O)")));
    BitBtn2->setText(GetLangText(222, QString::fromUtf8("取消(Esc)")));
}

void TOptionsForm::ReadState()
{
    FSlpWas = IsSlpAssociated();
    FDrsWas = IsDrsAssociated();
    CheckBox_slp->setChecked(FSlpWas);
    checkbox_Drs->setChecked(FDrsWas);
}

void TOptionsForm::atOKExecute()
{
    // A box the user left alone is not applied: unticked does not mean
    // "remove" for a registration that is not ours, and ticked need not
    // rewrite one that is in place.
    QStringList failures;
    // Runs one change and collects its error text, so a failure for .slp does not keep .drs from
    // being tried.
    const auto apply = [&](bool was, bool want, bool (*associate)(QString*), bool (*unassociate)(QString*)) {
        if (want == was)
            return;
        QString error;
        if (!(want ? associate : unassociate)(&error))
            failures << error;
    };
    apply(FSlpWas, CheckBox_slp->isChecked(), &AssociateSlp, &UnassociateSlp);
    apply(FDrsWas, checkbox_Drs->isChecked(), &AssociateDrs, &UnassociateDrs);
    if (!failures.isEmpty()) {
        // One change may have succeeded while the other failed, so boxes and baseline are both
        // read afresh; a later OK then compares with what is really registered.
        ReadState();
        RaiseError(failures.join(QLatin1Char('\n')));
    }
    accept();
}

void TOptionsForm::atCancelExecute() { reject(); }

bool ShowOptionsForm()
{
    const auto form = std::make_unique<TOptionsForm>();
    // True means OK was accepted, even when no box had changed.
    return form->exec() == QDialog::Accepted;
}
