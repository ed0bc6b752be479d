// The DRS Editor main window's face: actions with their shortcuts, menus,
// tool bar, the table and entry lists, the right panel with its fields, the
// preview panels, the status bar and the captions.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "drs_editor/drs_editor_form.h"
#include "drs_editor/drs_entry_list_model.h"
#include "drs_editor/drs_table_list_model.h"
#include "formats/language.h"
#include "ui/error_guard.h"
#include "ui/tool_icons.h"

namespace {

// Captions are UTF-8 literals that stand until LandLanguage replaces them. With withIcon false the
// icon argument is ignored, so callers pass TToolIcon::New merely as a filler. The owner deletes
// the action; nothing is connected here, so a new action stays without effect until a connect
// names it.
QAction* MakeAction(QObject* owner, const char* builtIn, TToolIcon icon, bool withIcon = true)
{
    auto* a = new QAction(QString::fromUtf8(builtIn), owner);
    if (withIcon)
        a->setIcon(ToolIcon(icon));
    return a;
}

// setDefaultAction ties the button to the action: a click triggers it, and the button follows its
// text, icon, tool tip and enabled state. That is why LandLanguage can translate these buttons by
// touching the action alone.
QToolButton* ActionButton(QAction* a, QWidget* parent, Qt::ToolButtonStyle style = Qt::ToolButtonTextOnly)
{
    auto* b = new QToolButton(parent);
    b->setDefaultAction(a);
    b->setToolButtonStyle(style);
    return b;
}

} // namespace

// Runs before the other Create methods, because menus, tool bar and buttons store these pointers
// when they are built. Connections are spread out: document, search, go and select-all actions are
// wired at the end of this method, the focus actions in CreateRightPanel, and the editing and
// preview ones in InitEditActions and InitPreviewActions.
void TDrsEditorForm::CreateActions()
{
    atNew = MakeAction(this, "新建(&N)", TToolIcon::New);
    atNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    atOpen = MakeAction(this, "打开(&O)", TToolIcon::Open);
    atOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    atSave = MakeAction(this, "保存(&S)", TToolIcon::Save);
    atSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    atSaveAs = MakeAction(this, "另存为...", TToolIcon::SaveAs);
    atExit = MakeAction(this, "退出(&X)", TToolIcon::Exit);
    atExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    atAdd = MakeAction(this, "添加文件(&A)", TToolIcon::AddFile);
    // Ctrl+F adds files here. The search keys are F2 for the field, F3 for down and F4 for up.
    atAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    atDelete = MakeAction(this, "删除文件(&D)", TToolIcon::DeleteFile);
    atDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    atReplace = MakeAction(this, "替换文件(&R)", TToolIcon::ReplaceFile);
    atReplace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    atExtract = MakeAction(this, "提取文件(&E)", TToolIcon::ExtractFile);
    atExtract->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    atSelectAll = MakeAction(this, "全选", TToolIcon::New, false);
    atClear = MakeAction(this, "清空(&C)", TToolIcon::New, false);
    atAddTable = MakeAction(this, "添加表格", TToolIcon::AddTable);
    atEditTable = MakeAction(this, "编辑表格", TToolIcon::EditTable);
    atDeleteTable = MakeAction(this, "删除表格", TToolIcon::DeleteTable);

    atViewListRich = MakeAction(this, "列表预览 SLP 文件", TToolIcon::SlpList);
    atAutoPlay = MakeAction(this, "自动播放", TToolIcon::AutoPlay);
    atCustomPlay = MakeAction(this, "双击播放", TToolIcon::CustomPlay);
    PlayModeGroup = new QActionGroup(this);
    // Exclusive, so checking one play mode unchecks the other and one of the two stays checked.
    PlayModeGroup->setExclusive(true);
    for (QAction* a : {atAutoPlay, atCustomPlay}) {
        a->setCheckable(true);
        PlayModeGroup->addAction(a);
    }
    // Matches the initial PlayDataMode, pdmAuto. It is set before InitPreviewActions connects the
    // two actions, so this first check starts no handler; changing the default means changing both
    // places.
    atAutoPlay->setChecked(true);

    atCreateAndShowPaletteForm = MakeAction(this, "调色板编辑器(&P)", TToolIcon::PaletteEditor);
    atShowAbout = MakeAction(this, "关于(&A)", TToolIcon::About);

    // The key name is the whole caption, because BitBtn3 and BitBtn4 show it as their text. These
    // two actions have no row in LandLanguage, so they read the same in every language.
    atSearchDown = MakeAction(this, "F3", TToolIcon::New, false);
    atSearchDown->setShortcut(QKeySequence(Qt::Key_F3));
    atSearchUp = MakeAction(this, "F4", TToolIcon::New, false);
    atSearchUp->setShortcut(QKeySequence(Qt::Key_F4));
    atGo = MakeAction(this, "跳转", TToolIcon::New, false);
    atChangeID = MakeAction(this, "更新", TToolIcon::New, false);
    // This and the next three actions have no caption, menu item or button; they exist to carry
    // the keys F6, F2, F7 and F8. The labels in CreateRightPanel name those keys in their text, so
    // a changed key needs its label changed too, in both the built-in and the translated captions.
    atBeginSelectCSV_InCombo = MakeAction(this, "", TToolIcon::New, false);
    atBeginSelectCSV_InCombo->setShortcut(QKeySequence(Qt::Key_F6));
    atFocusToSearchEdit = MakeAction(this, "", TToolIcon::New, false);
    atFocusToSearchEdit->setShortcut(QKeySequence(Qt::Key_F2));
    atFocusToGoIDEdit = MakeAction(this, "", TToolIcon::New, false);
    atFocusToGoIDEdit->setShortcut(QKeySequence(Qt::Key_F7));
    atFocusToChangeIDEdit = MakeAction(this, "", TToolIcon::New, false);
    atFocusToChangeIDEdit->setShortcut(QKeySequence(Qt::Key_F8));

    atMusicPlay = MakeAction(this, "播放", TToolIcon::Play);
    atMusicPause = MakeAction(this, "暂停", TToolIcon::Pause);
    atMusicStop = MakeAction(this, "停止", TToolIcon::Stop);

    // Every shortcut works anywhere in the window, also for the actions that
    // have no menu item or button.
    for (QAction* a : {atNew, atOpen, atSave, atSaveAs, atExit, atAdd, atDelete, atReplace, atExtract, atSelectAll,
                       atClear, atAddTable, atEditTable, atDeleteTable, atViewListRich, atAutoPlay, atCustomPlay,
                       atCreateAndShowPaletteForm, atShowAbout, atSearchDown, atSearchUp, atGo, atChangeID,
                       atBeginSelectCSV_InCombo, atFocusToSearchEdit, atFocusToGoIDEdit, atFocusToChangeIDEdit,
                       atMusicPlay, atMusicPause, atMusicStop}) {
        a->setShortcutContext(Qt::WindowShortcut);
        // A shortcut is live only while its action belongs to some widget. Adding it to the window
        // itself covers the caption-less focus actions, which would otherwise never fire. A new
        // action with a shortcut but no menu item has to join this list.
        addAction(a);
    }

    // The handlers may leave by exception, for instance when CheckSave aborts the operation, so
    // each is connected through the guard instead of directly.
    connect(atNew, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::atNewExecute));
    connect(atOpen, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::atOpenExecute));
    connect(atSave, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::atSaveExecute));
    connect(atSaveAs, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::atSaveAsExecute));
    connect(atExit, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::atExitExecute));
    connect(atShowAbout, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::atShowAboutExecute));
    connect(atSelectAll, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::atSelectAllExecute));
    connect(atGo, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::DoGo));
    connect(atSearchDown, &QAction::triggered, this, [this] {
        // One Guard spans both calls: if CheckSearchText throws, the search after it is skipped.
        Guard([&] {
            CheckSearchText();
            DoSearchDown();
        });
    });
    connect(atSearchUp, &QAction::triggered, this, [this] {
        Guard([&] {
            CheckSearchText();
            DoSearchUp();
        });
    });
}

// Needs the actions from CreateActions and has to precede CreateToolBar, which hangs DropDownMenu
// on the open button. The same QAction objects go into several menus, so a caption or enabled
// state set once shows in all of them.
void TDrsEditorForm::CreateMenus()
{
    F1 = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    F1->addAction(atNew);
    F1->addAction(atOpen);
    MenuItem_HotFile = F1->addMenu(QStringLiteral("最近的文件"));
    F1->addSeparator();
    F1->addAction(atSave);
    F1->addAction(atSaveAs);
    F1->addSeparator();
    F1->addAction(atExit);

    E1 = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    for (QAction* a : {atAdd, atDelete, atReplace, atExtract})
        E1->addAction(a);
    E1->addSeparator();
    E1->addAction(atSelectAll);
    E1->addAction(atClear);
    E1->addSeparator();
    for (QAction* a : {atAddTable, atEditTable, atDeleteTable})
        E1->addAction(a);

    N1 = menuBar()->addMenu(QStringLiteral("查看(&V)"));
    N1->addAction(atViewListRich);
    N1->addSeparator();
    N1->addAction(atAutoPlay);
    N1->addAction(atCustomPlay);

    N10 = menuBar()->addMenu(QStringLiteral("工具(&T)"));
    N10->addAction(atCreateAndShowPaletteForm);

    N2 = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    N2->addAction(atShowAbout);

    // These three menus hang on no menu bar. DropDownMenu opens from the tool bar, the other two
    // from context-menu requests in CreateLeftArea; the window as parent deletes them.
    DropDownMenu = new QMenu(this);
    PopupMenu_ListBox = new QMenu(this);
    for (QAction* a : {atAddTable, atEditTable, atDeleteTable})
        PopupMenu_ListBox->addAction(a);
    PopupMenu_ListView = new QMenu(this);
    for (QAction* a : {atAdd, atDelete, atReplace, atExtract})
        PopupMenu_ListView->addAction(a);
    PopupMenu_ListView->addSeparator();
    PopupMenu_ListView->addAction(atSelectAll);
    PopupMenu_ListView->addAction(atClear);
    // Comes last because it fills both MenuItem_HotFile and DropDownMenu, which must exist by now.
    // The list is still empty during construction, as LoadSettings runs at the first show; this
    // call puts the two menus into their empty state.
    RebuildRecentMenu();
}

void TDrsEditorForm::CreateToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->addAction(atNew);
    // Built by hand because the button needs a menu of its own. With MenuButtonPopup, a click on
    // the main part triggers atOpen, while the arrow beside it drops down the recent files.
    ToolButton_Open = new QToolButton(ToolBar1);
    ToolButton_Open->setDefaultAction(atOpen);
    ToolButton_Open->setMenu(DropDownMenu);
    ToolButton_Open->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addWidget(ToolButton_Open);
    ToolBar1->addSeparator();
    ToolBar1->addAction(atSave);
    ToolBar1->addAction(atSaveAs);
    ToolBar1->addSeparator();
    for (QAction* a : {atAdd, atDelete, atReplace, atExtract})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    for (QAction* a : {atAddTable, atEditTable, atDeleteTable})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    ToolBar1->addAction(atViewListRich);
    ToolBar1->addSeparator();
    ToolBar1->addAction(atAutoPlay);
    ToolBar1->addAction(atCustomPlay);
    ToolBar1->addSeparator();
    ToolBar1->addAction(atCreateAndShowPaletteForm);
    ToolBar1->addSeparator();
    ToolBar1->addAction(atShowAbout);
    ToolBar1->addAction(atExit);
}

// Builds two nested splitters: SplitterMain divides left from right, SplitterLeft divides the
// table list above from the entry list below. Both models belong to the window, not to their
// views. SplitterLeft has to enter SplitterMain before CreateRightPanel adds Panel1, since the
// stretch factors there go by position.
void TDrsEditorForm::CreateLeftArea()
{
    SplitterMain = new QSplitter(Qt::Horizontal, this);
    SplitterMain->setChildrenCollapsible(false);
    setCentralWidget(SplitterMain);

    // A widget created with a splitter as its parent is taken in by that splitter, so no addWidget
    // call is needed for it to become item 0 of SplitterMain.
    SplitterLeft = new QSplitter(Qt::Vertical, SplitterMain);
    SplitterLeft->setChildrenCollapsible(false);
    TableModel = new TDrsTableListModel(this);
    ListBoxTable = new QListView(SplitterLeft);
    ListBoxTable->setModel(TableModel);
    ListBoxTable->setItemDelegate(new TDrsTableListDelegate(ListBoxTable));
    // Lets the view measure one line and use its size for the rest, so the delegate has to give
    // every line the same height.
    ListBoxTable->setUniformItemSizes(true);
    ListBoxTable->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBoxTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBoxTable->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the requested point is in viewport coordinates. Mapping it from the
    // list itself would shift the menu by the frame width.
    connect(ListBoxTable, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu_ListBox->popup(ListBoxTable->viewport()->mapToGlobal(p)); });
    // The connection must follow setModel, which gives the view the selection model used here.
    // currentRowChanged also fires for arrow keys and for selections made by code;
    // FFillingTableList exists to tell the latter from a click.
    connect(ListBoxTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            Guarded(this, &TDrsEditorForm::ListBoxTableClick));

    EntryModel = new TDrsEntryListModel(this);
    ListView = new QTableView(SplitterLeft);
    ListView->setModel(EntryModel);
    // Whole rows are selected because a row stands for one archive entry; the operations take row
    // numbers and add the first index of the shown table.
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setShowGrid(true);
    ListView->setWordWrap(false);
    ListView->setCornerButtonEnabled(false);
    ListView->verticalHeader()->hide();
    // Rows of one height, so the view never measures a hundred thousand of
    // them.
    ListView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Text height plus four pixels, computed once from the font the list has now.
    ListView->verticalHeader()->setDefaultSectionSize(ListView->fontMetrics().height() + 4);
    ListView->horizontalHeader()->setHighlightSections(false);
    // The header gets a selection of its own that never holds anything: with
    // every row selected, its question whether a column is selected would walk
    // all rows at each paint.
    ListView->horizontalHeader()->setSelectionModel(
        new QItemSelectionModel(EntryModel, ListView->horizontalHeader()));
    ListView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ListView->horizontalHeader()->setStretchLastSection(false);
    // Widths can be set only once the model has supplied the columns, so these lines stay below
    // setModel. Together they take 70 + 80 + 90 + 225 = 465 pixels.
    ListView->setColumnWidth(TDrsEntryListModel::colID, 70);
    ListView->setColumnWidth(TDrsEntryListModel::colTable, 80);
    ListView->setColumnWidth(TDrsEntryListModel::colSize, 90);
    ListView->setColumnWidth(TDrsEntryListModel::colNote, 225);
    // The selection stays visible while the list has no focus.
    QPalette pal = ListView->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    // pal is a copy, so the changed colours have no effect until it is handed back to the view.
    ListView->setPalette(pal);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu_ListView->popup(ListView->viewport()->mapToGlobal(p)); });

    // Both views are already children of the splitter; adding them again in this order fixes the
    // table list as item 0 and the entry list as item 1, the positions used by the stretch factors
    // and sizes below.
    SplitterLeft->addWidget(ListBoxTable);
    SplitterLeft->addWidget(ListView);
    SplitterLeft->setStretchFactor(0, 0);
    SplitterLeft->setStretchFactor(1, 1);
    // The table list starts at about 77 pixels. With stretch 0 against 1, extra height goes to the
    // entry list when the window grows.
    SplitterLeft->setSizes({77, 300});
}

// Stacks the note file, search, go-to and change-ID fields from top to bottom, and below them the
// empty PanelShowData that later hosts a preview. It needs the actions and SplitterMain, and
// CreatePreviewPanels in turn needs PanelShowData.
void TDrsEditorForm::CreateRightPanel()
{
    Panel1 = new QWidget(SplitterMain);
    auto* v = new QVBoxLayout(Panel1);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(3);

    Label4 = new QLabel(QStringLiteral("注释文件(F6)"), Panel1);
    csvCombo = new QComboBox(Panel1);
    csvCombo->setMaxVisibleItems(20);
    csvCombo->setMinimumWidth(264);
    v->addWidget(Label4);
    v->addWidget(csvCombo);
    // currentIndexChanged reports index changes made by code as well as by the user, so filling
    // the combo can reach csvComboChange. CsvFile is created earlier in the constructor and exists
    // by then.
    connect(csvCombo, &QComboBox::currentIndexChanged, this, Guarded(this, &TDrsEditorForm::csvComboChange));

    // Builds one captioned field: a label, then a row with the edit and its buttons. Label and
    // edit are references to the member pointers, so the call itself sets Label5, Edit_Search and
    // the rest. The buttons are passed by value and must be created before the call; the members
    // are null until then.
    const auto fieldRow = [&](QLabel*& label, const char* caption, QLineEdit*& edit,
                              std::initializer_list<QToolButton*> buttons) {
        label = new QLabel(QString::fromUtf8(caption), Panel1);
        edit = new QLineEdit(Panel1);
        auto* row = new QHBoxLayout;
        row->setSpacing(3);
        // Stretch 1 gives the edit all spare width, so the buttons keep their natural size.
        row->addWidget(edit, 1);
        for (QToolButton* b : buttons)
            row->addWidget(b);
        v->addSpacing(4);
        v->addWidget(label);
        v->addLayout(row);
    };
    BitBtn3 = ActionButton(atSearchDown, Panel1);
    BitBtn4 = ActionButton(atSearchUp, Panel1);
    fieldRow(Label5, "搜索字符串(F2)", Edit_Search, {BitBtn3, BitBtn4});
    BitBtn2 = ActionButton(atGo, Panel1);
    fieldRow(Label3, "跳转到 ID (F7)", edit_gotoID, {BitBtn2});
    BitBtn1 = ActionButton(atChangeID, Panel1);
    fieldRow(Label2, "修改 ID 值(F8)", Edit_ChangeID, {BitBtn1});
    for (QToolButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        b->setMinimumWidth(48);

    // Enter goes through the action rather than straight to the search, so it takes the same
    // guarded path as F3 and the button, and does nothing while the action is disabled. Enter in
    // Edit_ChangeID is wired by InitEditActions.
    connect(Edit_Search, &QLineEdit::returnPressed, atSearchDown, &QAction::trigger);
    connect(edit_gotoID, &QLineEdit::returnPressed, atGo, &QAction::trigger);

    connect(atFocusToSearchEdit, &QAction::triggered, this, [this] {
        // Without the test, focus requested for a hidden field would be remembered and taken once
        // the field is shown.
        if (Edit_Search->isEnabled() && Edit_Search->isVisible())
            Edit_Search->setFocus();
    });
    connect(atFocusToGoIDEdit, &QAction::triggered, this, [this] {
        if (edit_gotoID->isEnabled() && edit_gotoID->isVisible())
            edit_gotoID->setFocus();
    });
    connect(atFocusToChangeIDEdit, &QAction::triggered, this, [this] {
        if (Edit_ChangeID->isEnabled() && Edit_ChangeID->isVisible())
            Edit_ChangeID->setFocus();
    });
    connect(atBeginSelectCSV_InCombo, &QAction::triggered, this, [this] {
        if (csvCombo->isEnabled() && csvCombo->isVisible()) {
            csvCombo->setFocus();
            // Opens the list at once, so that F6 followed by the arrow keys and Enter picks a note
            // file without the mouse.
            csvCombo->showPopup();
        }
    });

    PanelShowData = new QFrame(Panel1);
    PanelShowDataLayout = new QVBoxLayout(PanelShowData);
    PanelShowDataLayout->setContentsMargins(0, 4, 0, 0);
    // Stretch 1 hands the preview area all height the fields above leave over.
    v->addWidget(PanelShowData, 1);

    SplitterMain->addWidget(Panel1);
    // Item 0 is the left area and item 1 this panel: widening the window widens the lists, and the
    // right panel keeps its width.
    SplitterMain->setStretchFactor(0, 1);
    SplitterMain->setStretchFactor(1, 0);
    Panel1->setMinimumWidth(GetMinRightPanelWidth());
    // The constructor sizes the window to 736 pixels, so the lists start with 736 - 274 = 462 and
    // the panel with 274. These are proportions to the splitter, which also honours the minimum
    // width set above.
    SplitterMain->setSizes({736 - 274, 274});
}

// Builds the sprite, text and sound panels once and leaves them all hidden; the preview code later
// shows one at a time. InitPreviewActions must run afterwards, because it connects controls made
// here and creates the paint box.
void TDrsEditorForm::CreatePreviewPanels()
{
    PanelSLP = new QWidget;
    PanelSLP->setParent(PanelShowData);
    PanelSLPLayout = new QVBoxLayout(PanelSLP);
    PanelSLPLayout->setContentsMargins(0, 0, 0, 0);
    {
        auto* row = new QHBoxLayout;
        Label1 = new QLabel(QStringLiteral("调色板"), PanelSLP);
        comboPalette = new QComboBox(PanelSLP);
        row->addWidget(Label1);
        row->addWidget(comboPalette, 1);
        PanelSLPLayout->addLayout(row);
        // Also fires for index changes made by code, such as when the combo is filled. The guard
        // keeps a palette that fails to load from throwing into Qt's signal delivery.
        connect(comboPalette, &QComboBox::currentIndexChanged, this,
                [this](int index) { Guard([&] { LoadPalette(index); }); });
    }
    {
        auto* row = new QHBoxLayout;
        Label6 = new QLabel(QStringLiteral("速度"), PanelSLP);
        TrackBar2 = new QSlider(Qt::Horizontal, PanelSLP);
        TrackBar2->setRange(0, 2);
        TrackBar2->setPageStep(1);
        TrackBar2->setTickPosition(QSlider::TicksBelow);
        // Matches the initial SlpRenderTag of 2. The slider gets its handler later, in
        // InitPreviewActions, so setting the value here triggers nothing.
        TrackBar2->setValue(2);
        row->addWidget(Label6);
        row->addWidget(TrackBar2, 1);
        PanelSLPLayout->addLayout(row);
    }
    // The paint box goes here, at kPanelSLPPaintBoxAt.
    labelShowFrameCount = new QLabel(PanelSLP);
    // The palette row is layout item 0 and the speed row item 1, so the label is item 2 for now.
    // Inserting the paint box at kPanelSLPPaintBoxAt = 2 pushes the label to 3. Another row above
    // this point would require raising that constant.
    PanelSLPLayout->addWidget(labelShowFrameCount);
    // Hidden explicitly: a child that is not would appear together with PanelShowData, outside any
    // layout and on top of its siblings.
    PanelSLP->hide();

    PanelBin = new QWidget(PanelShowData);
    {
        auto* v = new QVBoxLayout(PanelBin);
        v->setContentsMargins(0, 0, 0, 0);
        btn_EditData = new QPushButton(QStringLiteral("编辑数据"), PanelBin);
        Memo_ShowBin = new QPlainTextEdit(PanelBin);
        // The text here is for viewing; changes go through btn_EditData, which writes them back to
        // the entry recorded in BinEntry.
        Memo_ShowBin->setReadOnly(true);
        Memo_ShowBin->setLineWrapMode(QPlainTextEdit::NoWrap);
        v->addWidget(btn_EditData, 0, Qt::AlignLeft);
        v->addWidget(Memo_ShowBin, 1);
    }
    PanelBin->hide();

    PanelWAV = new QWidget(PanelShowData);
    {
        auto* v = new QVBoxLayout(PanelWAV);
        v->setContentsMargins(0, 0, 0, 0);
        auto* row = new QHBoxLayout;
        ButtonMusicPlay = ActionButton(atMusicPlay, PanelWAV, Qt::ToolButtonTextBesideIcon);
        ButtonMusicPause = ActionButton(atMusicPause, PanelWAV, Qt::ToolButtonTextBesideIcon);
        ButtonMusicStop = ActionButton(atMusicStop, PanelWAV, Qt::ToolButtonTextBesideIcon);
        row->addWidget(ButtonMusicPlay);
        row->addWidget(ButtonMusicPause);
        row->addWidget(ButtonMusicStop);
        row->addStretch(1);
        // Serves as the position bar of the sound. No range is set here, since positions are sound
        // bytes shifted right by FMusicShift and so depend on the sound.
        ProgressBar1 = new QProgressBar(PanelWAV);
        ProgressBar1->setTextVisible(false);
        v->addLayout(row);
        v->addWidget(ProgressBar1);
        v->addStretch(1);
    }
    PanelWAV->hide();
}

// StatusPanels[0] takes the archive flavour and StatusPanels[2] the file name. SetCurFileName and
// UpdateFileTypeStatus use these pointers without a null test, so this must run before any archive
// is loaded or saved.
void TDrsEditorForm::CreateStatusBar()
{
    StatusBar1 = statusBar();
    const int widths[3] = {110, 140, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusPanels[i]->setMinimumWidth(widths[i]);
        StatusPanels[i]->setFrameShape(QFrame::StyledPanel);
        // The last panel has stretch 1 and takes the rest of the bar, leaving room for a long
        // path.
        StatusBar1->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
}

// Replaces the built-in captions with those of the chosen language. FormShow calls it after
// LoadSettings and before the command-line file is opened. Each table row pairs a widget with a
// text number and the built-in text passed along as the fallback; that text repeats the one used
// at creation, so the two should be changed together.
void TDrsEditorForm::LandLanguage()
{
    struct TCaption
    {
        QAction* Action;
        int Number;
        const char* BuiltIn;
    };
    // The table copies the action pointers when the method runs, so every action must exist by
    // then. Actions not listed, the two search keys and the four focus actions, keep the captions
    // they were created with.
    const TCaption actions[] = {
        {atNew, 129, "新建(&N)"},
        {atOpen, 130, "打开(&O)"},
        {atSave, 132, "保存(&S)"},
        {atSaveAs, 133, "另存为..."},
        {atExit, 134, "退出(&X)"},
        {atAdd, 136, "添加文件(&A)"},
        {atDelete, 137, "删除文件(&D)"},
        {atReplace, 138, "替换文件(&R)"},
        {atExtract, 139, "提取文件(&E)"},
        {atSelectAll, 140, "全选"},
        {atClear, 141, "清空(&C)"},
        {atAddTable, 142, "添加表格"},
        {atEditTable, 143, "编辑表格"},
        {atDeleteTable, 144, "删除表格"},
        {atViewListRich, 146, "列表预览 SLP 文件"},
        {atAutoPlay, 147, "自动播放"},
        {atCustomPlay, 148, "双击播放"},
        {atShowAbout, 150, "关于(&A)"},
        {atGo, 155, "跳转"},
        {atChangeID, 156, "更新"},
        {atMusicPlay, 158, "播放"},
        {atMusicPause, 159, "暂停"},
        {atMusicStop, 160, "停止"},
        {atCreateAndShowPaletteForm, 231, "调色板编辑器(&P)"},
    };
    for (const TCaption& c : actions) {
        const QString text = GetLangText(c.Number, QString::fromUtf8(c.BuiltIn));
        // One setText reaches the menus, the tool bar and the buttons that share the action. The
        // hint drops just the ampersand, as tool tips do not treat it as a mnemonic mark: "新建(&N)"
        // becomes "新建(N)". It is removed from a copy.
        c.Action->setText(text);
        // A tool button's hint is its action's caption.
        c.Action->setToolTip(QString(text).remove(QLatin1Char('&')));
    }

    struct TMenuCaption
    {
        QMenu* Menu;
        int Number;
        const char* BuiltIn;
    };
    const TMenuCaption menus[] = {
        {F1, 59, "文件(&F)"},   {MenuItem_HotFile, 131, "最近的文件"}, {E1, 135, "编辑(&E)"},
        {N1, 145, "查看(&V)"},  {N2, 149, "帮助(&H)"},                {N10, 230, "工具(&T)"},
    };
    for (const TMenuCaption& m : menus)
        m.Menu->setTitle(GetLangText(m.Number, QString::fromUtf8(m.BuiltIn)));

    struct TLabelCaption
    {
        QLabel* Label;
        int Number;
        const char* BuiltIn;
    };
    const TLabelCaption labels[] = {
        {Label4, 151, "注释文件(F6)"}, {Label5, 152, "搜索字符串(F2)"}, {Label3, 153, "跳转到 ID (F7)"},
        {Label2, 154, "修改 ID 值(F8)"}, {Label1, 157, "调色板"},        {Label6, 268, "速度"},
    };
    for (const TLabelCaption& l : labels)
        l.Label->setText(GetLangText(l.Number, QString::fromUtf8(l.BuiltIn)));
    // This button has no action behind it, so its caption is set directly.
    btn_EditData->setText(GetLangText(232, QStringLiteral("编辑数据")));

    // The captions are passed by position: ID, table, length, note. The order has to agree with
    // the model's columns, or headings would stand over the wrong data.
    EntryModel->SetColumnCaptions({GetLangText(213, QStringLiteral("ID")), GetLangText(214, QStringLiteral("表格")),
                                   GetLangText(215, QStringLiteral("长度")), GetLangText(216, QStringLiteral("注释"))});
    // The all-tables line takes its caption too.
    RefreshTableList();
}
