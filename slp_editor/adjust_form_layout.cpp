// The SLP Editor main window's face: actions with their shortcuts, menus,
// tool bar, control panel, display, frame list, status bar and captions.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "formats/language.h"
#include "slp_editor/adjust_form.h"
#include "ui/error_guard.h"
#include "ui/tool_icons.h"

namespace {

// Tool-bar pictures, drawn here so that the editor needs no image files.
enum class TIcon
{
    // Each value needs a case of its own in MakeIcon: the switch has no default, so a value
    // without one yields a fully transparent icon. The order of the values carries no meaning;
    // CreateActions pairs them with actions by name.
    Up, Down, Left, Right, InputPoint,
    FrameNew, FrameDelete, FrameReplace, SelectAll, FrameUp, FrameDown, ClearSpace,
    CreateBmp, Gif, ChangeBmp, Terrain, CutJoiner
};

// (dx, dy) must have length 1 for `size` to be the height of the triangle. It runs opposite to the
// way the arrow points, so an arrow pointing up passes (0, 1). The painter's pen and brush are
// left changed.
void DrawArrow(QPainter& p, QPointF tip, qreal dx, qreal dy, qreal size, const QColor& c)
{
    // A filled triangle with its tip at `tip`; (dx, dy) points from the tip
    // to the middle of its base.
    const QPointF back(tip.x() + dx * size, tip.y() + dy * size);
    // The direction turned by a quarter, so the base stands square to the axis and is 1.6 times
    // `size` wide. Tip (8, 2), direction (0, 1) and size 6 give back = (8, 8) and side = (-4.8,
    // 0), hence base corners at (3.2, 8) and (12.8, 8).
    const QPointF side(-dy * size * 0.8, dx * size * 0.8);
    QPolygonF tri{tip, back + side, back - side};
    p.setPen(QPen(c.darker(140), 1));
    p.setBrush(c);
    p.drawPolygon(tri);
}

// The ellipse is placed by fractions of `r`: a sheet at (1.5, 1.5) of 10 x 12 gets one at (4, 3.9)
// of 5 x 7.2. The painter is left with no pen and a blue brush, so a caller must set a pen before
// it draws lines on top.
void DrawFrameSheet(QPainter& p, QRectF r)
{
    // A small framed picture standing for one sprite frame.
    p.setPen(QPen(QColor(70, 70, 90), 1));
    p.setBrush(QColor(250, 250, 255));
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 150, 220));
    p.drawEllipse(QRectF(r.left() + r.width() * 0.25, r.top() + r.height() * 0.2, r.width() * 0.5,
                         r.height() * 0.6));
}

// Draws in 16 x 16 coordinates, the icon size CreateToolBar sets, so the pictures are shown there
// without scaling. Later shapes cover earlier ones, which makes the order of the calls inside a
// case part of the picture.
QIcon MakeIcon(TIcon kind)
{
    QPixmap pm(16, 16);
    // A new pixmap starts with undefined contents; without the fill, whatever the picture leaves
    // bare would show garbage instead of the button behind it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(50, 60, 80);
    const QColor green(40, 160, 60), red(210, 50, 40), blue(40, 100, 200), yellow(235, 190, 60);
    switch (kind) {
    // The head ends at y = 8 (tip 2 plus size 6) and the shaft starts there, 3 wide and centred on
    // x = 8. The next three cases are the same arrow mirrored or turned, so a change to one
    // belongs in all four.
    case TIcon::Up: DrawArrow(p, {8, 2}, 0, 1, 6, green); p.fillRect(QRectF(6.5, 8, 3, 6), green); break;
    case TIcon::Down: DrawArrow(p, {8, 14}, 0, -1, 6, green); p.fillRect(QRectF(6.5, 2, 3, 6), green); break;
    case TIcon::Left: DrawArrow(p, {2, 8}, 1, 0, 6, green); p.fillRect(QRectF(8, 6.5, 6, 3), green); break;
    case TIcon::Right: DrawArrow(p, {14, 8}, -1, 0, 6, green); p.fillRect(QRectF(2, 6.5, 6, 3), green); break;
    case TIcon::InputPoint: {
        p.setPen(QPen(red, 1.5));
        p.drawLine(QPointF(2, 4), QPointF(14, 12));
        p.drawLine(QPointF(2, 12), QPointF(14, 4));
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 3, 3);
        break;
    }
    // The five frame commands share the sheet in the upper left, x 1.5 to 11.5 and y 1.5 to 13.5.
    // The mark that tells them apart is drawn afterwards, towards the right or lower right, so
    // that it lies over the sheet.
    case TIcon::FrameNew:
    case TIcon::FrameDelete:
    case TIcon::FrameReplace:
    case TIcon::FrameUp:
    case TIcon::FrameDown: {
        DrawFrameSheet(p, QRectF(1.5, 1.5, 10, 12));
        if (kind == TIcon::FrameNew) {
            p.setPen(QPen(green, 2.2));
            p.drawLine(QPointF(12, 8), QPointF(12, 15));
            p.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
        } else if (kind == TIcon::FrameDelete) {
            p.setPen(QPen(red, 2.2));
            p.drawLine(QPointF(9, 9), QPointF(15, 15));
            p.drawLine(QPointF(9, 15), QPointF(15, 9));
        } else if (kind == TIcon::FrameReplace) {
            p.setPen(QPen(blue, 1.6));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // The arc starts at 30 degrees and sweeps 270, which leaves a gap at the right; the
            // small arrowhead sits at the starting end, near (14.5, 9.8).
            p.drawArc(QRectF(8, 8, 7, 7), 30 * 16, 270 * 16);
            DrawArrow(p, {15, 10}, 0, -1, 2.5, blue);
        } else if (kind == TIcon::FrameUp) {
            DrawArrow(p, {12.5, 7}, 0, 1, 6, blue);
        } else {
            DrawArrow(p, {12.5, 15}, 0, -1, 6, blue);
        }
        break;
    }
    case TIcon::SelectAll: {
        p.setPen(QPen(ink, 1, Qt::DashLine));
        p.setBrush(QColor(58, 109, 167, 60));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(58, 109, 167));
        p.drawRect(QRectF(4, 4, 3, 3));
        p.drawRect(QRectF(9, 4, 3, 3));
        p.drawRect(QRectF(4, 9, 3, 3));
        p.drawRect(QRectF(9, 9, 3, 3));
        break;
    }
    case TIcon::ClearSpace: {
        p.setPen(QPen(ink, 2));
        p.drawLine(QPointF(4, 1), QPointF(4, 12));
        p.drawLine(QPointF(4, 12), QPointF(15, 12));
        p.drawLine(QPointF(1, 4), QPointF(12, 4));
        p.drawLine(QPointF(12, 4), QPointF(12, 15));
        // The lines above are 2 wide and centred on 4 and 12, so they cover 3 to 5 and 11 to 13.
        // The blue square from 5 to 11 therefore fills the space between them exactly.
        p.fillRect(QRectF(5, 5, 6, 6), QColor(90, 150, 220));
        break;
    }
    case TIcon::CreateBmp: {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(170, 210, 250));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawPolygon(QPolygonF{{2, 13}, {6, 7}, {9, 10}, {11, 8}, {14, 13}});
        p.setBrush(yellow);
        p.drawEllipse(QPointF(11, 5.5), 1.6, 1.6);
        break;
    }
    case TIcon::Gif: {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(40, 40, 50));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        // Film holes along the top and bottom edges, 3.3 apart: they start at x = 2.5, 5.8, 9.1
        // and 12.4. The last ends at 14, just inside the frame's edge at 14.5.
        for (int i = 0; i < 4; ++i) {
            p.drawRect(QRectF(2.5 + i * 3.3, 3.3, 1.6, 1.4));
            p.drawRect(QRectF(2.5 + i * 3.3, 11.3, 1.6, 1.4));
        }
        p.setBrush(QColor(250, 150, 60));
        p.drawRect(QRectF(3, 6, 4, 4));
        p.setBrush(QColor(90, 190, 250));
        p.drawRect(QRectF(9, 6, 4, 4));
        break;
    }
    case TIcon::ChangeBmp: {
        const QColor cs[4] = {red, green, blue, yellow};
        p.setPen(QPen(ink, 1));
        // i % 2 is the column and i / 2 the row. The step of 7 against a size of 6 leaves a gap of
        // one; i = 3 lands at (8.5, 8.5).
        for (int i = 0; i < 4; ++i) {
            p.setBrush(cs[i]);
            p.drawRect(QRectF(1.5 + (i % 2) * 7, 1.5 + (i / 2) * 7, 6, 6));
        }
        break;
    }
    case TIcon::Terrain: {
        p.setPen(QPen(green.darker(150), 1));
        p.setBrush(QColor(120, 180, 80));
        p.drawPolygon(QPolygonF{{8, 3}, {15, 8}, {8, 13}, {1, 8}});
        // Both lines join the midpoints of opposite sides of the diamond, (4.5, 5.5) being halfway
        // between (1, 8) and (8, 3). They cut it into four smaller diamonds.
        p.drawLine(QPointF(4.5, 5.5), QPointF(11.5, 10.5));
        p.drawLine(QPointF(11.5, 5.5), QPointF(4.5, 10.5));
        break;
    }
    case TIcon::CutJoiner: {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(250, 250, 255));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(QColor(250, 0, 250), 1));
        p.drawLine(QPointF(8, 2), QPointF(8, 14));
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 150, 220));
        // One dot in the middle of each quarter cut by the two lines: centres at 5 and 11 in both
        // directions, since the step is 6.
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(5 + (i % 2) * 6, 5 + (i / 2) * 6), 1.8, 1.8);
        break;
    }
    }
    return QIcon(pm);
}

// The label is returned without text; LandLanguage fills it in.
QLabel* MakeHeading(QWidget* parent)
{
    // Headings of the control panel: bold and greyed.
    auto* label = new QLabel(parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    // Disabling the label is what greys it: the style then draws it in its disabled text colour,
    // so no colour is fixed here.
    label->setEnabled(false);
    return label;
}

QToolButton* MakeButton(QAction* action, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    // The button takes its text, tool-tip, checked and enabled state from the action and follows
    // later changes. LandLanguage therefore captions the actions alone, and a press on the button
    // runs the same slot as the menu item or shortcut.
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

QFrame* MakeSwatch(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::Box);
    f->setFrameShadow(QFrame::Plain);
    // A plain frame leaves its inside unpainted. With auto fill it paints its palette's background
    // colour, so the swatch is recoloured through its palette.
    f->setAutoFillBackground(true);
    f->setFixedSize(22, 22);
    return f;
}

} // namespace

// Has to run before the menus, the tool bar and the control panel are built, because they take the
// action pointers set here, and before LandLanguage, which writes through them. The actions are
// made without captions.
void TAdjustForm::CreateActions()
{
    // `act` is a reference to the member pointer, so the call itself fills the member. An empty
    // key sequence, K(), leaves the action without a shortcut.
    auto make = [this](QAction*& act, const char* name, const QKeySequence& key, void (TAdjustForm::*slot)()) {
        act = new QAction(this);
        act->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            act->setShortcut(key);
        connect(act, &QAction::triggered, this, Guarded(this, slot));
        addAction(act); // shortcuts work whether or not a menu shows the action
    };
    using K = QKeySequence;
    make(actNew, "actNew", K(Qt::CTRL | Qt::Key_N), &TAdjustForm::actNewExecute);
    make(actOpen, "actOpen", K(Qt::CTRL | Qt::Key_O), &TAdjustForm::actOpenExecute);
    make(actSave, "actSave", K(Qt::CTRL | Qt::Key_S), &TAdjustForm::actSaveExecute);
    make(actSaveAs, "actSaveAs", K(Qt::SHIFT | Qt::CTRL | Qt::Key_S), &TAdjustForm::actSaveAsExecute);
    make(actClose, "actClose", K(Qt::CTRL | Qt::Key_F4), &TAdjustForm::actCloseExecute);
    make(actShowPrimary, "actShowPrimary", K(), &TAdjustForm::actShowPrimaryExecute);
    make(actShowRim, "actShowRim", K(), &TAdjustForm::actShowRimExecute);
    make(actShowALL, "actShowALL", K(), &TAdjustForm::actShowALLExecute);
    make(actSelectBgColor, "actSelectBgColor", K(), &TAdjustForm::actSelectBgColorExecute);
    make(actSelectPointColor, "actSelectPointColor", K(), &TAdjustForm::actSelectPointColorExecute);
    make(actViewNormal, "actViewNormal", K(Qt::Key_F5), &TAdjustForm::actViewNormalExecute);
    make(actViewSize2, "actViewSize2", K(Qt::Key_F6), &TAdjustForm::actViewSize2Execute);
    make(actViewsize4, "actViewsize4", K(Qt::Key_F7), &TAdjustForm::actViewsize4Execute);
    make(actViewsize6, "actViewsize6", K(Qt::Key_F8), &TAdjustForm::actViewsize6Execute);
    make(actRenderNow, "actRenderNow", K(Qt::Key_F3), &TAdjustForm::actRenderNowExecute);
    make(actStopNow, "actStopNow", K(Qt::Key_F4), &TAdjustForm::actStopNowExecute);
    make(actShowAbout, "actShowAbout", K(), &TAdjustForm::actShowAboutExecute);

    // The commands of the frame, anchor, export and tool topics are made
    // here so that menus and tool bar hold them; their own files connect
    // them to their bodies.
    auto plain = [this](QAction*& act, const char* name, const QKeySequence& key) {
        // Nothing is connected here, so the action does nothing when triggered until a method such
        // as InitFrameActions or InitExportActions connects it. Those read the member pointers and
        // must therefore run after this method.
        act = new QAction(this);
        act->setObjectName(QLatin1String(name));
        act->setShortcut(key);
        addAction(act);
    };
    plain(actAdjustLeft, "actAdjustLeft", K(Qt::CTRL | Qt::Key_Left));
    plain(actAdjustTop, "actAdjustTop", K(Qt::CTRL | Qt::Key_Up));
    plain(actAdjustRight, "actAdjustRight", K(Qt::CTRL | Qt::Key_Right));
    plain(actAdjustdown, "actAdjustdown", K(Qt::CTRL | Qt::Key_Down));
    plain(actDoInputPoint, "actDoInputPoint", K(Qt::CTRL | Qt::Key_I));
    plain(actLoadAnchor, "actLoadAnchor", K(Qt::CTRL | Qt::Key_Insert));
    plain(actSaveAnchor, "actSaveAnchor", K(Qt::CTRL | Qt::Key_Home));
    plain(actFrameNew, "actFrameNew", K(Qt::SHIFT | Qt::Key_N));
    plain(actFrameDelete, "actFrameDelete", K(Qt::SHIFT | Qt::Key_Delete));
    plain(actFrameReplace, "actFrameReplace", K(Qt::SHIFT | Qt::Key_R));
    plain(actSelectAll, "actSelectAll", K(Qt::CTRL | Qt::Key_A));
    plain(actFrameUp, "actFrameUp", K(Qt::CTRL | Qt::Key_PageUp));
    plain(actFrameDown, "actFrameDown", K(Qt::CTRL | Qt::Key_PageDown));
    // Ctrl+C is bound to the trim command here, not to a copy. A copy command added later would
    // need another key, since two actions with one shortcut in the same window make it ambiguous
    // and neither is triggered.
    plain(actFrameClearSpace, "actFrameClearSpace", K(Qt::CTRL | Qt::Key_C));
    plain(actCreateBmp, "actCreateBmp", K(Qt::CTRL | Qt::Key_M));
    plain(actToGifForm, "actToGifForm", K(Qt::Key_F12));
    plain(actShowChangeBmp, "actShowChangeBmp", K(Qt::Key_F11));
    plain(atShowTerrainManagerForm, "atShowTerrainManagerForm", K(Qt::Key_F10));
    plain(actDialogCutJoinerForm, "actDialogCutJoinerForm", K(Qt::Key_F9));

    // Each group shows exactly one pressed button.
    auto group = [this](std::initializer_list<QAction*> acts) {
        auto* g = new QActionGroup(this);
        g->setExclusive(true);
        for (QAction* a : acts) {
            // An action that is not checkable ignores setChecked, so the groups must be made
            // before the starting choices are set below.
            a->setCheckable(true);
            g->addAction(a);
        }
        return g;
    };
    DrawModeGroup = group({actShowPrimary, actShowRim, actShowALL});
    ZoomGroup = group({actViewNormal, actViewSize2, actViewsize4, actViewsize6});
    RunGroup = group({actRenderNow, actStopNow});
    // setChecked emits toggled but not triggered, and the slots hang on triggered. The starting
    // choices therefore press the buttons without running the commands; the window's own state has
    // to agree with them: primary view, normal size, stopped.
    actShowPrimary->setChecked(true);
    actViewNormal->setChecked(true);
    actStopNow->setChecked(true);

    // The pictures every tool shares, then the editor's own.
    const std::pair<QAction*, TToolIcon> shared[] = {
        {actNew, TToolIcon::New}, {actOpen, TToolIcon::Open}, {actSave, TToolIcon::Save},
        {actSaveAs, TToolIcon::SaveAs}, {actShowAbout, TToolIcon::About}, {actClose, TToolIcon::Exit},
        {actRenderNow, TToolIcon::Play}, {actStopNow, TToolIcon::Stop},
    };
    for (const auto& [act, icon] : shared)
        act->setIcon(ToolIcon(icon));
    // The tool bar shows icons only, so an action placed on it needs a picture from this table or
    // the shared one; without one Qt falls back to the action's text. Actions left out of both
    // tables, such as the zoom steps, appear only as text.
    const std::pair<QAction*, TIcon> icons[] = {
        {actAdjustTop, TIcon::Up}, {actAdjustdown, TIcon::Down}, {actAdjustLeft, TIcon::Left},
        {actAdjustRight, TIcon::Right}, {actDoInputPoint, TIcon::InputPoint}, {actFrameNew, TIcon::FrameNew},
        {actFrameDelete, TIcon::FrameDelete}, {actFrameReplace, TIcon::FrameReplace},
        {actSelectAll, TIcon::SelectAll}, {actFrameUp, TIcon::FrameUp}, {actFrameDown, TIcon::FrameDown},
        {actFrameClearSpace, TIcon::ClearSpace}, {actCreateBmp, TIcon::CreateBmp}, {actToGifForm, TIcon::Gif},
        {actShowChangeBmp, TIcon::ChangeBmp}, {atShowTerrainManagerForm, TIcon::Terrain},
        {actDialogCutJoinerForm, TIcon::CutJoiner},
    };
    for (const auto& [act, icon] : icons)
        act->setIcon(MakeIcon(icon));
}

// Menus are created with empty titles, which LandLanguage sets. It needs the actions with their
// icons already in place, since N3 copies the one of actNew, and it must run before CreateToolBar,
// which attaches dropDownMenu.
void TAdjustForm::CreateMenus()
{
    QMenuBar* bar = menuBar();
    N1 = bar->addMenu(QString());
    N1->setObjectName(QStringLiteral("N1"));
    // The File menu's New item has a caption of its own, so it is an item
    // of its own that runs actNew and shows its shortcut.
    N3 = new QAction(this);
    N3->setObjectName(QStringLiteral("N3"));
    N3->setIcon(actNew->icon());
    // Triggering actNew rather than calling its slot keeps a single path for the command: its
    // guard applies, and a disabled actNew stays without effect.
    connect(N3, &QAction::triggered, actNew, &QAction::trigger);
    // Being a separate action, N3 does not follow actNew by itself. The signal comes for a change
    // of any property, and setting an unchanged enabled state again does nothing.
    connect(actNew, &QAction::changed, N3, [this] { N3->setEnabled(actNew->isEnabled()); });
    N1->addAction(N3);
    N1->addAction(actOpen);
    // Left empty here; UpdateRecordFileMenu clears it and fills it with the recent files, together
    // with dropDownMenu, so both hold the same entries.
    N17 = N1->addMenu(QString());
    N17->setObjectName(QStringLiteral("N17"));
    N1->addSeparator();
    N1->addAction(actSave);
    N1->addAction(actSaveAs);
    N1->addSeparator();
    N1->addAction(actClose);

    // Used for the Edit menu and for the frame list's context menu. Both hold the same action
    // objects, so captions, icons and enabled states agree without further work.
    auto frameItems = [this](QMenu* m) {
        m->addAction(actFrameNew);
        m->addAction(actFrameDelete);
        m->addAction(actFrameReplace);
        m->addAction(actSelectAll);
        m->addSeparator();
        m->addAction(actFrameUp);
        m->addAction(actFrameDown);
        m->addSeparator();
        m->addAction(actFrameClearSpace);
    };
    F1 = bar->addMenu(QString());
    F1->setObjectName(QStringLiteral("F1"));
    frameItems(F1);

    N11 = bar->addMenu(QString());
    N11->setObjectName(QStringLiteral("N11"));
    N11->addAction(actAdjustTop);
    N11->addAction(actAdjustdown);
    N11->addAction(actAdjustLeft);
    N11->addAction(actAdjustRight);
    N11->addSeparator();
    N11->addAction(actDoInputPoint);
    N11->addSeparator();
    N11->addAction(actLoadAnchor);
    N11->addAction(actSaveAnchor);

    T1 = bar->addMenu(QString());
    T1->setObjectName(QStringLiteral("T1"));
    T1->addAction(actCreateBmp);
    T1->addAction(actToGifForm);
    T1->addAction(actShowChangeBmp);
    T1->addAction(atShowTerrainManagerForm);
    T1->addAction(actDialogCutJoinerForm);

    N2 = bar->addMenu(QString());
    N2->setObjectName(QStringLiteral("N2"));
    N2->addAction(actShowAbout);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    frameItems(PopupMenu1);

    // A menu apart from N17, though it has the same entries, because it hangs on the tool bar's
    // open button.
    dropDownMenu = new QMenu(this);
    dropDownMenu->setObjectName(QStringLiteral("dropDownMenu"));
}

// Relies on CreateActions for the actions and on CreateMenus for dropDownMenu, which is handed to
// the open button.
void TAdjustForm::CreateToolBar()
{
    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setMovable(false);
    ToolBar2->setFloatable(false);
    ToolBar2->setIconSize(QSize(16, 16));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Otherwise a right click would reach the main window's standard menu, which can hide tool
    // bars, and this window offers no command of its own here to bring one back.
    ToolBar2->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar2);

    ToolBar2->addAction(actNew);
    ToolBar2->addAction(actOpen);
    // The open button drops down the recent files.
    btnOpenTool = qobject_cast<QToolButton*>(ToolBar2->widgetForAction(actOpen));
    if (btnOpenTool) {
        btnOpenTool->setMenu(dropDownMenu);
        // Splits the button: the arrow beside it opens the recent files, while the button itself
        // still runs actOpen.
        btnOpenTool->setPopupMode(QToolButton::MenuButtonPopup);
    }
    ToolBar2->addAction(actSave);
    ToolBar2->addAction(actSaveAs);
    ToolBar2->addSeparator();
    for (QAction* a : {actAdjustTop, actAdjustdown, actAdjustLeft, actAdjustRight, actDoInputPoint})
        ToolBar2->addAction(a);
    ToolBar2->addSeparator();
    for (QAction* a : {actFrameNew, actFrameDelete, actFrameReplace, actSelectAll, actFrameUp, actFrameDown,
                       actFrameClearSpace})
        ToolBar2->addAction(a);
    ToolBar2->addSeparator();
    for (QAction* a : {actCreateBmp, actToGifForm, actShowChangeBmp, atShowTerrainManagerForm,
                       actDialogCutJoinerForm})
        ToolBar2->addAction(a);
    ToolBar2->addSeparator();
    ToolBar2->addAction(actShowAbout);
    ToolBar2->addAction(actClose);
    // Runs after the last action is added, since it can only size buttons that exist. Separators
    // are widgets too and are left out, because a minimum width of 27 would turn them into wide
    // gaps.
    for (QAction* a : ToolBar2->actions())
        if (QWidget* w = ToolBar2->widgetForAction(a); w && !a->isSeparator())
            w->setMinimumSize(27, 22);
}

// Builds the panel from top to bottom, in the order of the calls that add to `v`. Captions come
// from the actions or from LandLanguage, and both combo boxes are left empty here.
// CreateCentralArea calls it and then places Panel1 in the window.
void TAdjustForm::CreateControlPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMinimumWidth(109);
    Panel1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* v = new QVBoxLayout(Panel1);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(4);

    lbl1 = MakeHeading(Panel1);
    v->addWidget(lbl1);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(2);
    btnPrimary = MakeButton(actShowPrimary, Panel1);
    btnShowRim = MakeButton(actShowRim, Panel1);
    btnALL = MakeButton(actShowALL, Panel1);
    modes->addWidget(btnPrimary);
    modes->addWidget(btnShowRim);
    modes->addWidget(btnALL);
    v->addLayout(modes);

    // Swatch and button are passed as references to the member pointers, so each call fills two
    // members and adds one row to the panel.
    auto swatchRow = [&](QFrame*& swatch, QToolButton*& button, QAction* act) {
        auto* h = new QHBoxLayout;
        h->setSpacing(4);
        swatch = MakeSwatch(Panel1);
        button = MakeButton(act, Panel1);
        h->addWidget(swatch);
        h->addWidget(button);
        v->addLayout(h);
    };
    swatchRow(Panel4, btnSelectBgColor, actSelectBgColor);
    swatchRow(Panel5, btnSelectPointColor, actSelectPointColor);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    v->addWidget(ComboBox1);
    // `activated` is sent when the user picks an entry, not when code fills the box or sets its
    // index. Filling or restoring it therefore does not run the handler; the same holds for
    // ComboBox2.
    connect(ComboBox1, &QComboBox::activated, this, Guarded(this, &TAdjustForm::ComboBox1Select));

    Label1 = new QLabel(Panel1);
    v->addSpacing(2);
    v->addWidget(Label1);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The width comes from the eight characters set below and not from the longest entry, so a
    // long name in the list cannot widen the panel.
    ComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox2->setMinimumContentsLength(8);
    v->addWidget(ComboBox2);
    connect(ComboBox2, &QComboBox::activated, this, Guarded(this, &TAdjustForm::ComboBox2Select));

    v->addSpacing(6);
    lbl2 = MakeHeading(Panel1);
    v->addWidget(lbl2);
    auto* zoom = new QGridLayout;
    zoom->setSpacing(2);
    BtnViewNormal = MakeButton(actViewNormal, Panel1);
    btnViewSize2 = MakeButton(actViewSize2, Panel1);
    btnViewSize4 = MakeButton(actViewsize4, Panel1);
    btnViewSize6 = MakeButton(actViewsize6, Panel1);
    zoom->addWidget(BtnViewNormal, 0, 0);
    zoom->addWidget(btnViewSize2, 0, 1);
    zoom->addWidget(btnViewSize4, 1, 0);
    zoom->addWidget(btnViewSize6, 1, 1);
    v->addLayout(zoom);

    v->addSpacing(6);
    lbl3 = MakeHeading(Panel1);
    v->addWidget(lbl3);
    auto* run = new QHBoxLayout;
    run->setSpacing(2);
    btnPlay = MakeButton(actRenderNow, Panel1);
    btnStop = MakeButton(actStopNow, Panel1);
    // Replaces the text-only style MakeButton gave these two; the pictures are the Play and Stop
    // icons CreateActions put on the actions.
    btnPlay->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnStop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    run->addWidget(btnPlay);
    run->addWidget(btnStop);
    v->addLayout(run);

    lbl4 = new QLabel(Panel1);
    v->addWidget(lbl4);
    TrackBar2 = new QSlider(Qt::Horizontal, Panel1);
    TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
    // Five positions, two on either side of a middle value of 0, with a step of 1 for keys and for
    // page moves alike.
    TrackBar2->setRange(-2, 2);
    TrackBar2->setPageStep(1);
    TrackBar2->setSingleStep(1);
    TrackBar2->setTickPosition(QSlider::TicksBelow);
    TrackBar2->setTickInterval(1);
    TrackBar2->setValue(0);
    v->addWidget(TrackBar2);
    // Unlike the combo boxes' signal, valueChanged is also sent when code moves the slider.
    // Connecting after setValue keeps the handler from running while the window is still being
    // built.
    connect(TrackBar2, &QSlider::valueChanged, this, Guarded(this, &TAdjustForm::TrackBar2Change));
    v->addStretch(1);
}

void TAdjustForm::CreateCentralArea()
{
    // Comes first because Panel1 is added to the central layout at the end of this method.
    CreateControlPanel();

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Sunken);
    Panel2->setLineWidth(1);
    auto* displayLayout = new QVBoxLayout(Panel2);
    displayLayout->setContentsMargins(0, 0, 0, 0);
    Image1 = new TDisplayImage(this, Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    displayLayout->addWidget(Image1);
    // Events for Panel2 pass through the window's eventFilter before the panel itself handles
    // them.
    Panel2->installEventFilter(this);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* listLayout = new QVBoxLayout(Panel3);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listbox = new QListWidget(Panel3);
    listbox->setObjectName(QStringLiteral("listbox"));
    listbox->setFrameShape(QFrame::NoFrame);
    // Allows several selected frames at once, which the delete, move, trim and export commands
    // rely on when they read SelectedFrames.
    listbox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Frames differ in height. With uniform sizes the list would measure one item and use its size
    // for all the others.
    listbox->setUniformItemSizes(false);
    // Scrolling by item would jump a whole frame at a time, which is hard to follow with tall
    // pictures.
    listbox->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    listbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // wide frames are cut off
    listbox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listbox->setItemDelegate(new TFrameListDelegate(this, listbox));
    listbox->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the position arrives in the coordinates of its viewport, so it is the
    // viewport that maps it to the screen.
    connect(listbox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(listbox->viewport()->mapToGlobal(pos)); });
    // A click or a key that moves the current item shows that frame. A
    // click on the item that is already current shows it too: after frames
    // were moved the display may still hold the frame that was there before.
    connect(listbox, &QListWidget::currentRowChanged, this, Guarded(this, &TAdjustForm::listboxClick));
    // A click that also changes the current row sends both signals, so listboxClick can run twice
    // for one click and has to give the same result the second time.
    connect(listbox, &QAbstractItemView::clicked, this, Guarded(this, &TAdjustForm::listboxClick));
    listLayout->addWidget(listbox, 1);
    Panel6 = new QLabel(QStringLiteral("0"), Panel3);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setAlignment(Qt::AlignCenter);
    Panel6->setFrameShape(QFrame::Panel);
    Panel6->setFrameShadow(QFrame::Raised);
    Panel6->setMinimumHeight(19);
    listLayout->addWidget(Panel6);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Neither side can be dragged shut; the frame list stops at the minimum width of 60 set below.
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(Panel2);
    Splitter1->addWidget(Panel3);
    // When the window is resized, the display takes the extra width and the frame list keeps its
    // own.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Panel3->setMinimumWidth(60);
    // Needs both panels in the splitter already. Qt shares out the real width in proportion when
    // the sum, 556 + 153 = 709, differs from it.
    Splitter1->setSizes({556, 153});

    auto* central = new QWidget(this);
    auto* h = new QHBoxLayout(central);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // Adding the widgets to this layout moves them from the window to `central`, which the window
    // then owns as its central widget.
    h->addWidget(Panel1);
    h->addWidget(Splitter1, 1);
    setCentralWidget(central);
}

void TAdjustForm::CreateStatusBar()
{
    statusBar1 = statusBar();
    statusBar1->setObjectName(QStringLiteral("statusBar1"));
    const int widths[4] = {460, 140, 100, 50};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(statusBar1);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(3, 0, 3, 0);
        // File names are shown as they are, never read as rich text.
        label->setTextFormat(Qt::PlainText);
        // Panel 0 is more than a display: GetFileName reads the open document's path back from its
        // text, and saving uses it unchanged. It must hold the exact path or nothing, never a
        // shortened or decorated one; when it is empty, DoSave asks for a name.
        StatusPanels[i] = label;
    }
    // A long path must not widen the window: panel 0 takes what is left.
    StatusPanels[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The ignored size policy would let the panel shrink to nothing in a narrow window; the
    // minimum keeps part of the path visible.
    StatusPanels[0]->setMinimumWidth(120);
    statusBar1->addWidget(StatusPanels[0], 1);
    for (int i = 1; i < 4; ++i) {
        StatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar1->addWidget(StatusPanels[i]);
    }
}

// Writes through the pointers made by the Create methods, so it must run after all of them. It
// replaces whole texts and adds to none, so running it again simply puts the current texts in
// place.
void TAdjustForm::LandLanguage()
{
    struct TCaption
    {
        QAction* Action;
        int Number;
        // UTF-8 bytes, decoded with fromUtf8 when the table is read; handed to GetLangText as the
        // built-in wording for that number.
        const char* BuiltIn;
        // Set for captions whose text comes without its dots, so that they are added after the
        // lookup: built-in text 249 becomes "分割合并帧...". Where the dots are part of the text
        // itself, as in 17, it must stay false or they would appear twice.
        bool Dots;
    };
    const TCaption captions[] = {
        {actOpen, 15, "打开", false},
        {actSave, 16, "保存", false},
        {actSaveAs, 17, "另存为...", false},
        {actClose, 20, "退出", false},
        {actAdjustLeft, 21, "左移", false},
        {actAdjustTop, 22, "上移", false},
        {actAdjustRight, 23, "右移", false},
        {actAdjustdown, 24, "下移", false},
        {actDoInputPoint, 76, "输入描点...", false},
        {actLoadAnchor, 223, "载入描点...", false},
        {actSaveAnchor, 224, "保存描点...", false},
        {actShowPrimary, 26, "主体", false},
        {actShowRim, 27, "边框", false},
        {actShowALL, 28, "全部", false},
        {actSelectBgColor, 29, "背景", false},
        {actSelectPointColor, 30, "指针", false},
        {actViewNormal, 32, "标准", false},
        {actViewSize2, 33, "两倍", false},
        {actViewsize4, 34, "四倍", false},
        {actViewsize6, 35, "六倍", false},
        {actRenderNow, 37, "播放", false},
        {actStopNow, 38, "停止", false},
        {actFrameNew, 56, "新建帧", false},
        {actFrameDelete, 55, "删除帧", false},
        {actFrameReplace, 126, "替换帧", false},
        {actSelectAll, 86, "全选", false},
        {actFrameUp, 57, "上移帧", false},
        {actFrameDown, 58, "下移帧", false},
        {actFrameClearSpace, 78, "剪裁空白像素...", false},
        {actCreateBmp, 53, "提取位图", false},
        {actToGifForm, 18, "生成 GIF...", false},
        {actShowChangeBmp, 106, "位图格式转换...", false},
        {atShowTerrainManagerForm, 236, "地形图分合工具", true},
        {actDialogCutJoinerForm, 249, "分割合并帧", true},
        {actShowAbout, 19, "关于...", false},
    };
    // actNew keeps its own caption; its menu item and tool-tip take text 65.
    actNew->setText(QStringLiteral("新建(&N)"));
    for (const TCaption& c : captions) {
        QString text = GetLangText(c.Number, QString::fromUtf8(c.BuiltIn));
        if (c.Dots)
            text += QStringLiteral("...");
        c.Action->setText(text);
        // Set explicitly so that the tip equals the caption, dots included; the tip Qt derives by
        // itself drops them. Buttons made from the action take over both.
        c.Action->setToolTip(text);
    }
    const QString newText = GetLangText(65, QStringLiteral("新建"));
    actNew->setToolTip(newText);
    // A menu shows what follows the tab in its shortcut column, so the item reads like one with
    // Ctrl+N. N3 is not given the shortcut itself: actNew has it already, and a second owner would
    // make the key ambiguous.
    N3->setText(newText + QLatin1Char('\t') + actNew->shortcut().toString(QKeySequence::NativeText));

    lbl1->setText(GetLangText(25, QStringLiteral("显示参数")));
    lbl2->setText(GetLangText(31, QStringLiteral("缩放比例")));
    lbl3->setText(GetLangText(36, QStringLiteral("测试控制")));
    lbl4->setText(GetLangText(39, QStringLiteral("速度")));
    Label1->setText(GetLangText(49, QStringLiteral("调色板")));
    // The letter after "&" opens the menu together with Alt, so the letters of the five menu bar
    // titles should differ: F, E, A, T and H in the built-in texts.
    N1->setTitle(GetLangText(59, QStringLiteral("文件(&F)")));
    F1->setTitle(GetLangText(60, QStringLiteral("编辑(&E)")));
    N11->setTitle(GetLangText(61, QStringLiteral("校调(&A)")));
    T1->setTitle(GetLangText(62, QStringLiteral("工具(&T)")));
    N2->setTitle(GetLangText(149, QStringLiteral("帮助(&H)")));
    N17->setTitle(GetLangText(64, QStringLiteral("最近的文件")));
}
