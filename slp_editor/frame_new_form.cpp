/*
 * Lets the user gather bitmap files, by file dialog or by dropping them, and choose how they
 * become new frames. QueryNewFrames drives it: Preset turns the caller's values into combo
 * positions, exec runs the dialog, and GetResults turns the positions back into values after OK.
 * Both directions rely on the fixed order of the combo entries. The file name last used for adding
 * is read from SLPWindowOptions by the constructor and put back by the destructor.
 */
#include "slp_editor/frame_new_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "formats/language.h"
#include "slp_editor/slp_window_options.h"
#include "ui/player_combo.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"
#include "ui/popup_escape.h"

// The order of the entries is a contract with TransparencyItemValue and with Preset: position 0 is
// none, 1 is detection, 2 is index 255. A new entry has to be added in all three places.
void FillTransparencyCombo(QComboBox* combo)
{
    combo->clear();
    combo->addItem(GetLangText(271, QString::fromUtf8("无")));
    combo->addItem(GetLangText(87, QString::fromUtf8("自动获取")));
    combo->addItem(QStringLiteral("255"));
    combo->setCurrentIndex(0);
}

// Gives -2 for none, -1 for detection and 255 for itself. A combo without a selection reports
// position -1, which falls to the default and so counts as none.
int TransparencyItemValue(int item)
{
    switch (item) {
    case 1: return -1;
    case 2: return 255;
    default: return -2;
    }
}

TFrameNewForm::TFrameNewForm(QWidget* parent) : QDialog(parent)
{
    Label1 = new QLabel(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Label2 = new QLabel(this);
    ComboBox1 = new QComboBox(this);
    Label3 = new QLabel(this);
    ComboBox2 = new QComboBox(this);
    CheckBox1 = new QCheckBox(this);
    btnAdd = new QPushButton(this);
    btnDelete = new QPushButton(this);
    btnOK = new QPushButton(this);
    BtnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    // Keeps Enter on the OK button: an auto-default button would take over as the default when it
    // gets the focus.
    for (QPushButton* b : {btnAdd, btnDelete, BtnCancel})
        b->setAutoDefault(false);

    // Player numbers sit one position further down in this combo, since its first entry stands for
    // -1; Preset and GetResults add and subtract that one.
    FillPlayerCombo(ComboBox1, true);

    auto* playerBox = new QVBoxLayout;
    playerBox->addWidget(Label2);
    playerBox->addWidget(ComboBox1);
    auto* transparentBox = new QVBoxLayout;
    transparentBox->addWidget(Label3);
    transparentBox->addWidget(ComboBox2);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(playerBox);
    bottom->addLayout(transparentBox);
    bottom->addWidget(CheckBox1, 0, Qt::AlignBottom);
    bottom->addStretch(1);
    for (QPushButton* b : {btnAdd, btnDelete, btnOK, BtnCancel})
        bottom->addWidget(b, 0, Qt::AlignBottom);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(ListBox1, 1);
    main->addLayout(bottom);

    Action1 = new QAction(this);
    SetEscapeShortcut(Action1);
    addAction(Action1);
    connect(Action1, &QAction::triggered, this, &QDialog::reject);
    connect(btnAdd, &QPushButton::clicked, this, Guarded(this, &TFrameNewForm::btnAddClick));
    connect(btnDelete, &QPushButton::clicked, this, Guarded(this, &TFrameNewForm::btnDeleteClick));
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TFrameNewForm::btnOKClick));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    LandLanguage();
    if (SLPWindowOptions)
        OpenDialog1FileName = SLPWindowOptions->OptionsAddFrameFileName();
    FillTransparencyCombo(ComboBox2);
    // Without this Qt delivers no drag or drop events to the dialog.
    setAcceptDrops(true);
    resize(683, 385);
}

// Also runs after a cancel, so the last picked file name is remembered even if no frames were
// made.
TFrameNewForm::~TFrameNewForm()
{
    if (SLPWindowOptions)
        SLPWindowOptions->SetOptionsAddFrameFileName(OpenDialog1FileName);
}

void TFrameNewForm::LandLanguage()
{
    setWindowTitle(GetLangText(56, QString::fromUtf8("新建帧")));
    Label1->setText(GetLangText(68, QString::fromUtf8("导入位图文件,作为 SLP 的帧.")));
    Label2->setText(GetLangText(69, QString::fromUtf8("玩家颜色")));
    Label3->setText(GetLangText(88, QString::fromUtf8("透明色索引号")));
    CheckBox1->setText(GetLangText(70, QString::fromUtf8("自动添加边框颜色")));
    btnAdd->setText(GetLangText(71, QString::fromUtf8("添加(&A)")));
    btnDelete->setText(GetLangText(72, QString::fromUtf8("删除(&D)")));
    btnOK->setText(GetLangText(73, QString::fromUtf8("确定(&O)")));
    BtnCancel->setText(GetLangText(74, QString::fromUtf8("取消")));
}

// Needs both combos filled, which the constructor has done. Player -1 selects position 0 and
// player 7 position 8.
void TFrameNewForm::Preset(bool NeedRim, int Player, int bgColorIndex)
{
    CheckBox1->setChecked(NeedRim);
    ComboBox1->setCurrentIndex(Player + 1);
    // Anything but "none" and 255, also a hand-edited value, means detection.
    ComboBox2->setCurrentIndex(bgColorIndex == -2 ? 0 : bgColorIndex == 255 ? 2 : 1);
}

// Replaces whatever Files held and keeps the order of the list. Meant for an accepted dialog,
// where btnOKClick has made sure that at least one file is listed.
void TFrameNewForm::GetResults(QStringList& Files, bool& NeedRim, int& Player, int& bgColorIndex) const
{
    NeedRim = CheckBox1->isChecked();
    Player = ComboBox1->currentIndex() - 1;
    Files.clear();
    for (int i = 0; i < ListBox1->count(); ++i)
        Files << ListBox1->item(i)->text();
    bgColorIndex = TransparencyItemValue(ComboBox2->currentIndex());
}

void TFrameNewForm::btnAddClick()
{
    const QStringList files =
        GetOpenFileNames(this, QString(), OpenDialog1FileName, QStringLiteral("bmp file(*.bmp)"));
    if (files.isEmpty())
        return;
    OpenDialog1FileName = files.first();
    // Paths are not compared with those already listed, so a bitmap added twice is handed back
    // twice.
    for (const QString& f : files)
        ListBox1->addItem(QFileInfo(f).absoluteFilePath());
}

void TFrameNewForm::btnDeleteClick()
{
    // Single selection mode allows one selected item at most, so the first is the only one.
    // Deleting a QListWidgetItem also removes it from its list.
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (!selected.isEmpty())
        delete selected.first();
}

void TFrameNewForm::btnOKClick()
{
    // An empty list keeps the dialog open, so a caller that gets true also gets at least one file.
    if (ListBox1->count() == 0) {
        ShowMessageBox(this, GetLangText(67, QString::fromUtf8("空白的列表,请先添加文件.")),
                       QMessageBox::Information, QMessageBox::Ok);
        return;
    }
    accept();
}

// Takes over existing files with the bmp extension in any case and passes over the rest without a
// message: "A.BMP" is added, "a.bmp.txt" is not, nor is a folder named "x.bmp".
void TFrameNewForm::DropFiles(const QStringList& names)
{
    for (const QString& name : names) {
        const QFileInfo fi(name);
        if (fi.isFile() && fi.suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
            ListBox1->addItem(fi.absoluteFilePath());
    }
}

// Accepts any drag that carries URLs, without looking at the files; the sorting out waits until
// the drop.
void TFrameNewForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFrameNewForm::dropEvent(QDropEvent* event)
{
    // Qt calls this handler directly, not through a Guarded slot, so errors have to be caught here
    // before they reach the event loop.
    Guard([&] {
        QStringList names;
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                names << url.toLocalFile();
        DropFiles(names);
    });
    event->acceptProposedAction();
}

// The reference parameters serve as input and output. They are written only after OK; on cancel
// the caller's values stay untouched and false is returned.
bool QueryNewFrames(QStringList& Files, bool& NeedRim, int& Player, int& bgColorIndex, const TAok_Palette&,
                    QWidget* parent)
{
    TFrameNewForm form(parent);
    form.Preset(NeedRim, Player, bgColorIndex);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.GetResults(Files, NeedRim, Player, bgColorIndex);
    return true;
}
