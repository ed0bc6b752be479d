/*
 * Starts the suite's executable again with a switch that names the tool, puts shortcuts with the
 * same switch on the desktop, and opens the file-type dialog and a web link. The constructor makes
 * one QAction per command, builds buttons that mirror them, and only then has FormCreate fill in
 * the texts. A click goes from button to action to a guarded slot, then to RunTool or
 * CreateShortcutFor, which take switch and icon number from ToolOf. A failed start is raised
 * there, so the close() after it is not reached.
 */
#include "launcher/program_list_form.h"

#include <QAction>
#include <QEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QPushButton>
#include <QVBoxLayout>

#include "formats/draw_helpers.h"
#include "formats/language.h"
#include "launcher/options_form.h"
#include "launcher/runners.h"
#include "platform/app_icons.h"
#include "platform/app_paths.h"
#include "platform/process_start.h"
#include "platform/shell_open.h"
#include "platform/shortcuts.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"

#ifndef ZP_WEB_ADDRESS
#define ZP_WEB_ADDRESS "https://zorvel-pack.example.org"
#endif

namespace {

// The smallest size, not the exact one: the constructor takes the larger value in each direction,
// so a layout minimum of 320 x 240 gives 320 x 261.
const int kClientWidth = 296;
const int kClientHeight = 261;

struct TTool
{
    TAppKind Kind;
    const char* Switch;
    int IconIndex;
};

// Answers with the SLP Editor for every other kind, TAppKind::Launcher included, so the returned
// Kind can differ from the one asked for. Callers pass tool kinds only.
TTool ToolOf(TAppKind kind)
{
    switch (kind) {
    case TAppKind::DrsEditor: return {kind, "-app:DrsEditor", 2};
    case TAppKind::Overview: return {kind, "-app:Overview", 3};
    default: return {TAppKind::SlpEditor, "-app:SlpEditor", 1};
    }
}

QPixmap AppIcon(int index, int size)
{
    // The resource path resolves only once the images are registered; repeated calls do no further
    // work.
    InitAppResources();
    return QIcon(AppIconResource(index)).pixmap(size, size);
}

// The shortcut glyph: the tool's icon with the small arrow that marks a
// shortcut on every desktop.
QIcon ShortcutGlyph(int iconIndex)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The icon fills x 4 to 24 and y 0 to 20; the white box then covers its lower left part, so
    // the icon has to be drawn first.
    p.drawPixmap(4, 0, AppIcon(iconIndex, 20));
    const QRectF box(0.5, 12.5, 11, 11);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(box);
    QPainterPath arrow;
    arrow.moveTo(3, 21);
    arrow.quadTo(3, 16, 8.5, 16);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 160), 1.6));
    p.drawPath(arrow);
    p.setBrush(QColor(0, 0, 160));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(7, 13.2), QPointF(10.8, 16), QPointF(7, 18.8)}));
    return QIcon(pm);
}

// The file-type glyph: a page with a tick.
QIcon OptionsGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(2.5, 0.5), QPointF(10.5, 0.5), QPointF(13.5, 3.5), QPointF(13.5, 15.5),
                             QPointF(2.5, 15.5)}));
    p.drawPolyline(QPolygonF({QPointF(10.5, 0.5), QPointF(10.5, 3.5), QPointF(13.5, 3.5)}));
    p.setPen(QPen(QColor(0, 128, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(7.5, 12), QPointF(11.5, 6)}));
    return QIcon(pm);
}

QFrame* Bevel(QWidget* parent)
{
    auto* b = new QFrame(parent);
    b->setFrameShape(QFrame::HLine);
    b->setFrameShadow(QFrame::Sunken);
    return b;
}

// A push button that shows and runs an action, as the action's own
// buttons do; unlike a tool button it keeps the access key of its text.
QPushButton* Button(QWidget* parent, QAction* action, bool glyphOnly)
{
    auto* b = new QPushButton(parent);
    // Copies the action's state to the button, now and on every later change, so texts set after
    // the button was made still show. A glyph-only button has no text, so the tool tip also names
    // it for screen readers.
    const auto sync = [b, action, glyphOnly] {
        b->setText(glyphOnly ? QString() : action->text());
        b->setIcon(action->icon());
        b->setToolTip(glyphOnly ? action->toolTip() : QString());
        b->setAccessibleName(glyphOnly ? action->toolTip() : QString());
        b->setEnabled(action->isEnabled());
    };
    sync();
    QObject::connect(action, &QAction::changed, b, sync);
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    b->setAutoDefault(false);
    return b;
}

void SetLabelColour(QLabel* label, const QColor& colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

} // namespace

QString LauncherWebAddress() { return QStringLiteral(ZP_WEB_ADDRESS); }

void SetLauncherFont(QWidget* w)
{
    QFont f = w->font();
    // The first two names are one font, in Chinese and in English. The widget's earlier family
    // comes last, so it still serves where none of the others is installed.
    f.setFamilies({QString::fromUtf8("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("Noto Sans CJK SC"), f.family()});
    f.setPointSize(9);
    w->setFont(f);
}

TProgramListForm::TProgramListForm(QWidget* parent) : QWidget(parent)
{
    // Single border with system menu and minimise box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetLauncherFont(this);

    // The form owns the action. Its signal goes through Guarded, since an exception must not
    // escape from a slot into Qt's event loop.
    const auto makeAction = [this](void (TProgramListForm::*slot)()) {
        auto* a = new QAction(this);
        connect(a, &QAction::triggered, this, Guarded(this, slot));
        return a;
    };
    atRunSLP = makeAction(&TProgramListForm::atRunSLPExecute);
    atRunDrs = makeAction(&TProgramListForm::atRunDrsExecute);
    atRunOverview = makeAction(&TProgramListForm::atRunOverviewExecute);
    atSCSLP = makeAction(&TProgramListForm::atSCSLPExecute);
    atSCDRS = makeAction(&TProgramListForm::atSCDRSExecute);
    atSCOverview = makeAction(&TProgramListForm::atSCOverviewExecute);
    atOptions = makeAction(&TProgramListForm::atOptionsExecute);
    atExit = makeAction(&TProgramListForm::atExitExecute);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 6);
    outer->setSpacing(6);

    auto* heading = new QHBoxLayout;
    Image1 = new QLabel(this);
    Image1->setPixmap(AppIcon(0, 16));
    Image1->setFixedSize(16, 16);
    Label1 = new QLabel(this);
    heading->addWidget(Image1);
    heading->addWidget(Label1, 1);
    outer->addLayout(heading);

    Bevel2 = Bevel(this);
    outer->addWidget(Bevel2);

    auto* tools = new QGridLayout;
    tools->setHorizontalSpacing(4);
    tools->setVerticalSpacing(8);
    // One row per tool. The buttons are given by address because the loop creates them; the
    // actions are given by value and so must exist before this table is filled.
    struct
    {
        QPushButton** Run;
        QAction* RunAction;
        QPushButton** Shortcut;
        QAction* ShortcutAction;
        int Icon;
    } rows[] = {{&BitBtn1, atRunSLP, &BitBtn4, atSCSLP, 1},
                {&BitBtn2, atRunDrs, &BitBtn5, atSCDRS, 2},
                {&BitBtn3, atRunOverview, &BitBtn6, atSCOverview, 3}};
    int row = 0;
    for (const auto& r : rows) {
        r.RunAction->setIcon(QIcon(AppIcon(r.Icon, 32)));
        r.ShortcutAction->setIcon(ShortcutGlyph(r.Icon));
        *r.Run = Button(this, r.RunAction, false);
        (*r.Run)->setIconSize(QSize(32, 32));
        (*r.Run)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        (*r.Run)->setMinimumHeight(44);
        *r.Shortcut = Button(this, r.ShortcutAction, true);
        (*r.Shortcut)->setIconSize(QSize(24, 24));
        (*r.Shortcut)->setFixedSize(44, 44);
        tools->addWidget(*r.Run, row, 0);
        tools->addWidget(*r.Shortcut, row, 1);
        ++row;
    }
    outer->addLayout(tools);
    outer->addStretch(1);

    Bevel1 = Bevel(this);
    outer->addWidget(Bevel1);

    auto* exitRow = new QHBoxLayout;
    atOptions->setIcon(OptionsGlyph());
    BitBtn8 = Button(this, atOptions, true);
    BitBtn8->setIconSize(QSize(16, 16));
    BitBtn8->setFixedSize(28, 26);
    BitBtn7 = Button(this, atExit, false);
    BitBtn7->setMinimumSize(80, 26);
    exitRow->addWidget(BitBtn8);
    exitRow->addStretch(1);
    exitRow->addWidget(BitBtn7);
    outer->addLayout(exitRow);

    Label3 = new QLabel(this);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3->setCursor(Qt::PointingHandCursor);
    // Plain text in a QLabel has no click signal, so eventFilter watches the label's events to
    // make it act as a link.
    Label3->installEventFilter(this);
    SetLabelColour(Label3, Qt::black);
    outer->addWidget(Label3);

    // Comes after all actions and widgets exist, as it writes to them, and before the size is
    // fixed, as minimumSizeHint depends on the texts.
    FormCreate();

    // Fixed in size: the design size, or larger when the fonts need it.
    setFixedSize(minimumSizeHint().expandedTo(QSize(kClientWidth, kClientHeight)));
}

TProgramListForm::~TProgramListForm() = default;

// Command texts are set on the actions, and the buttons follow through the sync in Button. The
// tools' titles must be set before the shortcut tool tips, which are built from them.
void TProgramListForm::FormCreate()
{
    setWindowTitle(ApplicationTitle(TAppKind::Launcher));
    Label1->setText(GetLangText(210, QString::fromUtf8("选择要启动的程序.")));
    atExit->setText(GetLangText(211, QString::fromUtf8("退出(&X)")));
    atRunSLP->setText(ApplicationTitle(TAppKind::SlpEditor));
    atRunDrs->setText(ApplicationTitle(TAppKind::DrsEditor));
    atRunOverview->setText(ApplicationTitle(TAppKind::Overview));
    // The glyph-only buttons say what they do when the mouse rests on them.
    atSCSLP->setToolTip(ShortcutConfirmText(atRunSLP->text()));
    atSCDRS->setToolTip(ShortcutConfirmText(atRunDrs->text()));
    atSCOverview->setToolTip(ShortcutConfirmText(atRunOverview->text()));
    atOptions->setText(GetLangText(217, QString::fromUtf8("设置")));
    atOptions->setToolTip(atOptions->text());
    Label3->setText(LauncherWebAddress());
}

QString TProgramListForm::ShortcutConfirmText(const QString& title)
{
    return GetLangText(212, QString::fromUtf8("确定要建立 %s 的快捷方式到桌面?")).replace(QLatin1String("%s"), title);
}

void TProgramListForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again when a hidden window is shown, so only the first one centres it and a
    // window the user has moved stays put. Without a primary screen it is not moved at all.
    if (FCentred)
        return;
    FCentred = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

// Returning normally means the process was started; otherwise the reason StartProcess left in
// `error` is raised together with the tool's title.
void TProgramListForm::RunTool(TAppKind kind)
{
    const TTool tool = ToolOf(kind);
    QString error;
    if (!StartProcess(ExePath(), {QLatin1String(tool.Switch)}, ExeDir(), &error))
        RaiseError(RunFailedText(ApplicationTitle(kind), error));
}

void TProgramListForm::RunSlpEditor() { RunTool(TAppKind::SlpEditor); }
void TProgramListForm::RunDrsEditor() { RunTool(TAppKind::DrsEditor); }
void TProgramListForm::RunOverview() { RunTool(TAppKind::Overview); }

// A tool that could not be started is reported and the launcher stays, so
// the user can try again; otherwise the launcher's work is done.
void TProgramListForm::atRunSLPExecute()
{
    RunSlpEditor();
    // Closing the main window ends the launcher's event loop; the tool runs in a process of its
    // own.
    close();
}
void TProgramListForm::atRunDrsExecute()
{
    RunDrsEditor();
    close();
}
void TProgramListForm::atRunOverviewExecute()
{
    RunOverview();
    close();
}

// Anything but OK returns before a file is written. The title becomes a file name only through
// MakeValidFileName, and the error text takes both values in one arg call, so a "%2" inside the
// name is not filled in by mistake.
void TProgramListForm::CreateShortcutFor(TAppKind kind)
{
    const TTool tool = ToolOf(kind);
    const QString title = ApplicationTitle(kind);
    if (ShowMessageBox(this, ShortcutConfirmText(title), QMessageBox::Question,
                       QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    const QString linkName = MakeValidFileName(title);
    QString error;
    if (!CreateShortcut(ExePath(), linkName, QLatin1String(tool.Switch), tool.IconIndex, 0, &error))
        RaiseError(GetLangText(344, QString::fromUtf8("无法建立快捷方式 %1: %2")).arg(linkName, error));
    ShowNotice(this, QStringLiteral("OK"));
}

void TProgramListForm::CreateSCForSLPEditor() { CreateShortcutFor(TAppKind::SlpEditor); }
void TProgramListForm::CreateSCForDrsEditor() { CreateShortcutFor(TAppKind::DrsEditor); }
void TProgramListForm::CreateSCForOverview() { CreateShortcutFor(TAppKind::Overview); }

void TProgramListForm::atSCSLPExecute() { CreateSCForSLPEditor(); }
void TProgramListForm::atSCDRSExecute() { CreateSCForDrsEditor(); }
void TProgramListForm::atSCOverviewExecute() { CreateSCForOverview(); }

void TProgramListForm::atOptionsExecute() { ShowOptionsForm(); }

void TProgramListForm::atExitExecute() { close(); }

void TProgramListForm::Label3Click()
{
    if (!ShellOpen(LauncherWebAddress()))
        RaiseError(GetLangText(345, QString::fromUtf8("无法打开 %1")).arg(LauncherWebAddress()));
}

bool TProgramListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label3) {
        switch (event->type()) {
        case QEvent::Enter: SetLabelColour(Label3, Qt::blue); break;
        case QEvent::Leave: SetLabelColour(Label3, Qt::black); break;
        case QEvent::MouseButtonRelease:
            // Only a left release inside the label counts, so pressing on it and dragging off
            // cancels the click. Guard is needed because Label3Click can raise and is not called
            // through a guarded action.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                Label3->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                Guard([this] { Label3Click(); });
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
