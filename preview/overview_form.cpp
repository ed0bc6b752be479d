// The Animation Preview window: its controls, actions, file fields with
// their open dialog and drops, the palette and player lists and the
// background colour.
#include "preview/overview_form.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "formats/language.h"
#include "platform/app_paths.h"
#include "ui/about_form.h"
#include "ui/animation_timer.h"
#include "ui/color_swatch_delegate.h"
#include "ui/color_value.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"
#include "ui/player_combo.h"

namespace {

// Fallback captions in state order: entry i belongs to field i and to language text 93 + i, so the
// order must not change on its own.
const char* const kStateTexts[kUnitStateCount] = {"站立", "移动", "攻击", "死亡", "尸体"};

} // namespace

// ---- The paint area ----

TPaintBox::TPaintBox(TOverviewForm* form, QWidget* parent) : QWidget(parent), FForm(form)
{
    // Qt no longer clears the area before a paint, so paintEvent has to cover the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
}

void TPaintBox::SetPicture(const QImage& picture)
{
    // QImage shares its pixels, so this assignment is cheap. update() only queues a repaint, and
    // several pictures set before the next paint cost one drawing.
    FPicture = picture;
    update();
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Before the first tick, and where a picture made for a smaller area
    // does not reach, the area shows the background colour.
    p.fillRect(rect(), ColorValueToQColor(FForm->bgColor));
    // Drawn unscaled from the top left corner; any zoom must already be in the picture.
    if (!FPicture.isNull())
        p.drawImage(0, 0, FPicture);
}

// The left button acts on the press, the right one on the release.
void TPaintBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Guard([&] { FForm->PaintBoxLeftDown(event->position().toPoint()); });
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        Guard([&] { FForm->PaintBoxRightUp(event->position().toPoint()); });
}

// ---- Creation and destruction ----

TOverviewForm::TOverviewForm(QWidget* parent) : QMainWindow(parent)
{
    // The widgets and the caption links between actions and buttons must exist before LandLanguage
    // sets the texts.
    InitForm();
    LandLanguage();
}

// The child widgets are destroyed later, by the base class, so the timers and the event filters
// are detached here while this class's members are still whole.
TOverviewForm::~TOverviewForm()
{
    Timer1->stop();
    MoveTimer->stop();
    for (QLineEdit* e : LabeledEdits)
        e->removeEventFilter(this);
}

// The order matters: CreateActions connects buttons that BuildLayout makes, and the list and
// colour calls at the end write into its combo boxes, Panel4 and PaintBox1.
void TOverviewForm::InitForm()
{
    setWindowTitle(AppTitle());
    BuildLayout();
    CreateActions();

    Timer1 = NewAnimationTimer(this, 80);
    connect(Timer1, &QTimer::timeout, this, Guarded(this, &TOverviewForm::PaintFrame));
    MoveTimer = NewAnimationTimer(this, 8);
    connect(MoveTimer, &QTimer::timeout, this, Guarded(this, &TOverviewForm::MoveTimerTimer));

    // Each field takes the files dropped on it; the window itself takes none.
    for (QLineEdit* e : LabeledEdits) {
        e->setAcceptDrops(true);
        // The filter sees a drag before the line edit does, which would otherwise insert the
        // dropped address as text.
        e->installEventFilter(this);
    }

    RefreshPlayerCombo();
    LoadPaletteList();
    SetBgColor(0x6A6F11);
}

// Builds the widgets and leaves most captions empty for LandLanguage. The left panel keeps its
// fixed width, so a wider window gives all the extra room to the paint area.
void TOverviewForm::BuildLayout()
{
    auto* central = new QWidget(this);
    auto* mainLayout = new QHBoxLayout(central);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    Panel1 = new QWidget(central);
    Panel1->setFixedWidth(321);
    auto* left = new QVBoxLayout(Panel1);
    left->setContentsMargins(8, 6, 8, 6);
    left->setSpacing(3);

    Label1 = new QLabel(Panel1);
    Label1->setWordWrap(true);
    left->addWidget(Label1);

    // One index ties together the label, field, button, action and unit state. Names and key
    // captions count from 1, so index 0 is LabeledEdit1 and (F1).
    for (int i = 0; i < kUnitStateCount; ++i) {
        EditLabels[size_t(i)] = new QLabel(Panel1);
        left->addWidget(EditLabels[size_t(i)]);
        auto* row = new QHBoxLayout;
        LabeledEdits[size_t(i)] = new QLineEdit(Panel1);
        LabeledEdits[size_t(i)]->setObjectName(QStringLiteral("LabeledEdit%1").arg(i + 1));
        EditLabels[size_t(i)]->setBuddy(LabeledEdits[size_t(i)]);
        FileButtons[size_t(i)] = new QPushButton(QStringLiteral("(F%1)").arg(i + 1), Panel1);
        // Without focus of its own, a clicked button leaves the cursor in the field being edited.
        FileButtons[size_t(i)]->setFocusPolicy(Qt::NoFocus);
        row->addWidget(LabeledEdits[size_t(i)], 1);
        row->addWidget(FileButtons[size_t(i)]);
        left->addLayout(row);
    }

    auto* grid = new QHBoxLayout;
    auto* palCol = new QVBoxLayout;
    Label2 = new QLabel(Panel1);
    ComboBox1 = new QComboBox(Panel1);
    palCol->addWidget(Label2);
    palCol->addWidget(ComboBox1);
    auto* playerCol = new QVBoxLayout;
    Label3 = new QLabel(Panel1);
    ComboBox2 = new QComboBox(Panel1);
    playerCol->addWidget(Label3);
    playerCol->addWidget(ComboBox2);
    grid->addLayout(palCol, 1);
    grid->addLayout(playerCol, 1);
    left->addSpacing(4);
    left->addLayout(grid);

    Label4 = new QLabel(Panel1);
    left->addWidget(Label4);
    auto* zoomRow = new QHBoxLayout;
    comboZoom = new QComboBox(Panel1);
    comboZoom->addItems({QStringLiteral("100%"), QStringLiteral("200%"), QStringLiteral("400%"),
                         QStringLiteral("600%")});
    comboZoom->setCurrentIndex(0);
    Panel4 = new QFrame(Panel1);
    Panel4->setFrameShape(QFrame::Box);
    Panel4->setFixedSize(28, 20);
    // The swatch shows its colour through the palette's Window role, which SetBgColor changes;
    // that role is painted only with the background fill turned on.
    Panel4->setAutoFillBackground(true);
    BitBtn9 = new QPushButton(Panel1);
    BitBtn9->setFocusPolicy(Qt::NoFocus);
    zoomRow->addWidget(comboZoom, 1);
    zoomRow->addWidget(Panel4);
    zoomRow->addWidget(BitBtn9);
    left->addLayout(zoomRow);

    CheckBox1 = new QCheckBox(Panel1);
    left->addWidget(CheckBox1);
    auto* buttons1 = new QHBoxLayout;
    BitBtn6 = new QPushButton(Panel1);
    BitBtn8 = new QPushButton(Panel1);
    buttons1->addWidget(BitBtn6);
    buttons1->addWidget(BitBtn8);
    left->addLayout(buttons1);
    auto* buttons2 = new QHBoxLayout;
    BitBtn7 = new QPushButton(Panel1);
    BitBtn10 = new QPushButton(Panel1);
    buttons2->addWidget(BitBtn7);
    buttons2->addWidget(BitBtn10);
    left->addLayout(buttons2);
    for (QPushButton* b : {BitBtn6, BitBtn7, BitBtn8, BitBtn10})
        b->setFocusPolicy(Qt::NoFocus);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setRange(0, 10);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(14);
    left->addWidget(ProgressBar1);
    left->addStretch(1);

    Panel2 = new QWidget(central);
    auto* right = new QVBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    Panel3 = new QLabel(Panel2);
    Panel3->setFixedHeight(25);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setFrameShape(QFrame::StyledPanel);
    PaintBox1 = new TPaintBox(this, Panel2);
    right->addWidget(Panel3);
    right->addWidget(PaintBox1, 1);

    mainLayout->addWidget(Panel1);
    mainLayout->addWidget(Panel2, 1);
    setCentralWidget(central);
    resize(792, 448);
}

// Keys and buttons both trigger the same QAction, so each command has one path to its handler.
// BitBtn10 and CheckBox1 have no action and are connected directly.
void TOverviewForm::CreateActions()
{
    auto make = [this](const QString& text, Qt::Key key) {
        auto* a = new QAction(text, this);
        if (key != Qt::Key_unknown)
            a->setShortcut(QKeySequence(key));
        // The keys work wherever the focus is in the window.
        a->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only once its action belongs to a widget; being a child object of the
        // window is not enough.
        addAction(a);
        return a;
    };
    const Qt::Key fileKeys[kUnitStateCount] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5};
    for (int i = 0; i < kUnitStateCount; ++i) {
        QAction* a = make(QStringLiteral("(F%1)").arg(i + 1), fileKeys[i]);
        a->setObjectName(QStringLiteral("Action%1").arg(i + 1));
        // The index is captured by value, because the lambda runs long after the loop variable is
        // gone.
        connect(a, &QAction::triggered, this, [this, i] { Guard([&] { Action1Execute(i); }); });
        connect(FileButtons[size_t(i)], &QPushButton::clicked, a, &QAction::trigger);
        FileActions[size_t(i)] = a;
    }
    actReload = make(QString(), Qt::Key_F8);
    connect(actReload, &QAction::triggered, this, Guarded(this, &TOverviewForm::actReloadExecute));
    actStop = make(QString(), Qt::Key_F9);
    connect(actStop, &QAction::triggered, this, Guarded(this, &TOverviewForm::actStopExecute));
    ActSelectBgColor = make(QString(), Qt::Key_F11);
    connect(ActSelectBgColor, &QAction::triggered, this, Guarded(this, &TOverviewForm::ActSelectBgColorExecute));
    actUnitDeath = make(QString(), Qt::Key_F12);
    connect(actUnitDeath, &QAction::triggered, this, Guarded(this, &TOverviewForm::actUnitDeathExecute));
    actExit = make(QStringLiteral("actExit"), Qt::Key_unknown);
    connect(actExit, &QAction::triggered, this, Guarded(this, &TOverviewForm::actExitExecute));

    // A button shows its action's caption and runs it.
    auto bind = [](QPushButton* b, QAction* a) {
        QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
        // The caption is copied on a change, not at binding time, so the button stays blank until
        // the action's text is next set, first by LandLanguage.
        QObject::connect(a, &QAction::changed, b, [b, a] { b->setText(a->text()); });
    };
    bind(BitBtn6, actReload);
    bind(BitBtn7, actStop);
    bind(BitBtn8, actUnitDeath);
    bind(BitBtn9, ActSelectBgColor);
    connect(BitBtn10, &QPushButton::clicked, this, Guarded(this, &TOverviewForm::BitBtn10Click));
    // clicked comes from the user only; calling setChecked from code does not run CheckBox1Click.
    connect(CheckBox1, &QCheckBox::clicked, this, Guarded(this, &TOverviewForm::CheckBox1Click));
}

// Only sets texts, so it can run again at any time. The number picks the text, and the Chinese
// literal is handed over as the default.
void TOverviewForm::LandLanguage()
{
    Label1->setText(GetLangText(92, QString::fromUtf8("添加组成一个单位的各个 SLP 文件,此处支持文件拖放.注意目前只支持陆上单位.")));
    for (int i = 0; i < kUnitStateCount; ++i)
        EditLabels[size_t(i)]->setText(GetLangText(93 + i, QString::fromUtf8(kStateTexts[i])));
    Panel3->setText(GetLangText(98, QString::fromUtf8("右键移动,左键攻击,F12 死亡")));
    Label2->setText(GetLangText(49, QString::fromUtf8("调色板")));
    Label3->setText(GetLangText(69, QString::fromUtf8("玩家颜色")));
    Label4->setText(GetLangText(31, QString::fromUtf8("缩放比例")));
    CheckBox1->setText(GetLangText(100, QString::fromUtf8("慢速")));
    actReload->setText(GetLangText(101, QString::fromUtf8("重新载入(F8)")));
    actUnitDeath->setText(GetLangText(102, QString::fromUtf8("死亡(F12)")));
    actStop->setText(GetLangText(103, QString::fromUtf8("停止(F9)")));
    ActSelectBgColor->setText(GetLangText(104, QString::fromUtf8("背景(F11)")));
    BitBtn10->setText(GetLangText(19, QString::fromUtf8("关于...")));
}

void TOverviewForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window gets a show event each time it reappears, but the settings are read for the first
    // one only. The flag is set before loading, so a show event arriving meanwhile cannot load
    // them twice.
    if (FShown)
        return;
    FShown = true;
    Guard([&] { LoadSettings(); });
}

// The settings are written as the window closes rather than when it is
// destroyed, so that a write error can still be shown.
void TOverviewForm::closeEvent(QCloseEvent* event)
{
    Stop();
    // A window never shown has not loaded its settings, so it does not write any. The second flag
    // is set before saving: a repeated close writes nothing more, even if the first attempt
    // failed.
    if (FShown && !FSettingsSaved) {
        FSettingsSaved = true;
        Guard([&] { SaveSettings(); });
    }
    // The close goes ahead whether or not the settings could be written.
    event->accept();
}

// ---- Actions ----

void TOverviewForm::Action1Execute(int Index)
{
    if (Index < 0 || Index >= kUnitStateCount)
        return;
    const QString f = GetOpenFileName(this, QString(), OpenDialogFileName, QStringLiteral("Slp file(*.slp)"));
    if (f.isEmpty())
        return;
    // One remembered name serves all the fields, so the next dialog starts from the last file
    // chosen for any state. A cancelled dialog leaves it alone.
    OpenDialogFileName = f;
    QLineEdit* e = LabeledEdits[size_t(Index)];
    // Only the field changes; no reload is started here. Moving the cursor to the end brings the
    // file name of a long path into view.
    e->setText(f);
    e->end(false);
}

void TOverviewForm::actReloadExecute()
{
    // A reload asked for from inside a running one waits for nothing and
    // changes nothing: the running one goes on and starts playback itself.
    if (FLoading)
        return;
    // Playback stops before the files are read again, and Render follows only when DoReLoad
    // reports success.
    Stop();
    if (DoReLoad())
        Render();
}

void TOverviewForm::actStopExecute() { Stop(); }

void TOverviewForm::ActSelectBgColorExecute()
{
    // The dialog gets the present colour to start from and replaces it on acceptance; on a cancel
    // nothing changes.
    QColor c = ColorValueToQColor(bgColor);
    if (!GetColorFromDialog(this, c))
        return;
    SetBgColor(QColorToColorValue(c));
    // The new colour is already set at this point. During playback the user is told that a reload
    // is needed before the background shows correctly.
    if (Runing)
        ShowNotice(this, GetLangText(91, QString::fromUtf8("你必须重新载入一次,才能正确的显示出背景.")));
}

void TOverviewForm::actUnitDeathExecute() { SetState(usDeath); }

void TOverviewForm::actExitExecute() { close(); }

void TOverviewForm::CheckBox1Click() { SetSlow(CheckBox1->isChecked()); }

void TOverviewForm::BitBtn10Click() { ShowAboutForm(); }

// ---- File fields, colours and lists ----

bool TOverviewForm::eventFilter(QObject* watched, QEvent* event)
{
    // Stays -1 for an object that is not one of the fields, whose events go on to the base class.
    int index = -1;
    for (int i = 0; i < kUnitStateCount; ++i)
        if (watched == LabeledEdits[size_t(i)])
            index = i;
    if (index < 0)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so this cast fits both cases.
        auto* e = static_cast<QDragMoveEvent*>(event);
        // A drag without addresses, such as plain text, falls through to the base class and
        // reaches the line edit as usual.
        if (!e->mimeData()->hasUrls())
            break;
        e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!e->mimeData()->hasUrls())
            break;
        e->acceptProposedAction();
        // The drop counts as handled even when DropOnEdit finds no local file, so a web address
        // leaves the field unchanged.
        Guard([&] { DropOnEdit(index, e->mimeData()->urls()); });
        return true;
    }
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The first local file wins: a drop of a web address, a.slp and b.slp puts a.slp in the field.
// False means that nothing was set.
bool TOverviewForm::DropOnEdit(int Index, const QList<QUrl>& urls)
{
    if (Index < 0 || Index >= kUnitStateCount)
        return false;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        QLineEdit* e = LabeledEdits[size_t(Index)];
        e->setText(url.toLocalFile());
        e->end(false);
        return true;
    }
    return false;
}

void TOverviewForm::SetBgColor(uint32_t Color)
{
    // Keeps the low 24 bits, so a resolved value of 0xFF6A6F11 is stored as 0x006A6F11.
    bgColor = ResolveColorValue(Color) & 0x00FFFFFFu;
    // Changing a copy of the swatch's own palette keeps its other colours.
    QPalette pal = Panel4->palette();
    pal.setColor(QPalette::Window, ColorValueToQColor(bgColor));
    Panel4->setPalette(pal);
    PaintBox1->update();
}

void TOverviewForm::LoadPaletteList()
{
    // Combo index i stands for palettelist[i], so the list and the box are refilled together. With
    // no palettes the box stays empty and its index is -1.
    palettelist = ListPaletteChoices(PaletteFolder(ExeDir()));
    ComboBox1->clear();
    for (const TPaletteChoice& c : palettelist)
        ComboBox1->addItem(c.Name);
    ComboBox1->setCurrentIndex(0);
}

void TOverviewForm::RefreshPlayerCombo()
{
    // Read before the refill, which can move the selection. An old index of 3 is kept while the
    // new list has at least 4 entries; the -1 of an empty box becomes 0.
    const int old = ComboBox2->currentIndex();
    SetColorSwatchStyle(ComboBox2, TSwatchStyle{5, 2, false});
    FillPlayerCombo(ComboBox2, false);
    ComboBox2->setCurrentIndex(old >= 0 && old < ComboBox2->count() ? old : 0);
}
