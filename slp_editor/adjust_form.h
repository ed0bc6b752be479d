#pragma once
// The SLP Editor's main window: one sprite at a time, shown frame by frame
// around its anchors and animated, with the file commands, the recent-files
// list and the display settings.
//
// The window keeps four lists in step for the open sprite: the frames of
// SlpFile, the display bitmaps of BmpList, the edited anchors of xyList and
// the items of the frame list `listbox`; entry i of each belongs to frame i.
// Every operation that changes one of them brings the others along through
// the helpers DoChanged, ReDrawBmpList, UpdateListBoxCount and
// CheckReShowSelectFrame.
//
// The window is split by topic over several files:
//   adjust_form.cpp          creation, first show, closing
//   adjust_form_layout.cpp   components, actions, menus, tool bar, captions
//   adjust_form_file.cpp     the document: new, open, save, recent files, drop
//   adjust_form_display.cpp  frame bitmaps, frame list, display, animation
//   adjust_form_settings.cpp the settings file
//   adjust_form_frames.cpp   frame operations
//   adjust_form_anchor.cpp   anchor editing
//   adjust_form_export.cpp   bitmap export and GIF
//   adjust_form_tools.cpp    the tool windows

#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QStringList>
#include <QStyledItemDelegate>
#include <cstdint>
#include <memory>

#include "formats/slp_file.h"
#include "ui/dialog_file.h"

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QSlider;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class TBmpList;
class TxyList;
class TAdjustForm;

// Animation state of the display.
struct TRenderRec
{
    bool Run = false;
    int speedParam = 0; // -2..2, slow to fast
};

// Anchor drag state: the anchor at the start of the drag plus the pointer
// position then, both in frame pixels.
struct TMouseAdjust
{
    bool Down = false;
    // 64 bits: an anchor near the 32-bit limit plus a pointer position
    // must not wrap.
    int64_t DownX = 0;
    int64_t DownY = 0;
};

// The display: shows the window's off-screen picture and hands mouse
// events to the anchor drag.
class TDisplayImage : public QWidget
{
public:
    explicit TDisplayImage(TAdjustForm* form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TAdjustForm* FForm;
};

// Paints each item of the frame list from its frame bitmap.
class TFrameListDelegate : public QStyledItemDelegate
{
public:
    explicit TFrameListDelegate(TAdjustForm* form, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TAdjustForm* FForm;
};

class TAdjustForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TAdjustForm(QWidget* parent = nullptr);
    ~TAdjustForm() override;

    // ---- The document and its parallel lists ----
    QStringList RecordFiles;  // recent files, newest first, at most ten
    QStringList PaletteList;  // palette files offered after the built-in one
    std::unique_ptr<TSlpFile> SlpFile;
    std::unique_ptr<TBmpList> BmpList;
    std::unique_ptr<TxyList> xyList;
    uint32_t FBmpBgColor = 0; // colour values: red in the low byte
    uint32_t FxyColor = 0;
    int FBlowup = 0;          // zoom step 0..3
    QPoint CenterXY;          // where the current frame's anchor is drawn
    TRenderRec RenderRec;
    bool FChanged = false;
    TMouseAdjust MouseAdjust;

    // ---- Components ----
    QToolBar* ToolBar2 = nullptr;
    QToolButton* btnOpenTool = nullptr; // the open button with its drop-down
    QMenu* dropDownMenu = nullptr;      // recent files under the open button
    QMenu* N1 = nullptr;                // File
    QMenu* F1 = nullptr;                // Edit
    QMenu* N11 = nullptr;               // Adjust
    QMenu* T1 = nullptr;                // Tools
    QMenu* N2 = nullptr;                // Help
    QMenu* N17 = nullptr;               // File > recent files
    QAction* N3 = nullptr;              // File > New, captioned apart from actNew
    QMenu* PopupMenu1 = nullptr;        // context menu of the frame list

    QWidget* Panel1 = nullptr; // left control panel
    QLabel* lbl1 = nullptr;
    QLabel* lbl2 = nullptr;
    QLabel* lbl3 = nullptr;
    QLabel* lbl4 = nullptr;
    QLabel* Label1 = nullptr;
    QToolButton* btnPrimary = nullptr;
    QToolButton* btnShowRim = nullptr;
    QToolButton* btnALL = nullptr;
    QFrame* Panel4 = nullptr; // background colour swatch
    QToolButton* btnSelectBgColor = nullptr;
    QFrame* Panel5 = nullptr; // cross colour swatch
    QToolButton* btnSelectPointColor = nullptr;
    QComboBox* ComboBox1 = nullptr; // player
    QComboBox* ComboBox2 = nullptr; // palette
    QToolButton* BtnViewNormal = nullptr;
    QToolButton* btnViewSize2 = nullptr;
    QToolButton* btnViewSize4 = nullptr;
    QToolButton* btnViewSize6 = nullptr;
    QToolButton* btnPlay = nullptr;
    QToolButton* btnStop = nullptr;
    QSlider* TrackBar2 = nullptr;

    QFrame* Panel2 = nullptr;         // the display's panel
    TDisplayImage* Image1 = nullptr;  // the display
    QImage Picture;                   // what Image1 shows, exactly its size
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel3 = nullptr;        // frame list panel
    QListWidget* listbox = nullptr;
    QLabel* Panel6 = nullptr;         // frame count
    QStatusBar* statusBar1 = nullptr;
    QLabel* StatusPanels[4] = {};

    TDialogFile OpenDialog1;
    TDialogFile SaveDialog1;
    TDialogFile OpenDialog2;
    TDialogFile OpenDialog_Anchor;
    TDialogFile SaveDialog_Anchor;
    QTimer* Timer1 = nullptr;

    // ---- Actions ----
    QAction* actNew = nullptr;
    QAction* actOpen = nullptr;
    QAction* actSave = nullptr;
    QAction* actSaveAs = nullptr;
    QAction* actClose = nullptr;
    QAction* actAdjustLeft = nullptr;
    QAction* actAdjustTop = nullptr;
    QAction* actAdjustRight = nullptr;
    QAction* actAdjustdown = nullptr;
    QAction* actDoInputPoint = nullptr;
    QAction* actLoadAnchor = nullptr;
    QAction* actSaveAnchor = nullptr;
    QAction* actShowPrimary = nullptr;
    QAction* actShowRim = nullptr;
    QAction* actShowALL = nullptr;
    QAction* actSelectBgColor = nullptr;
    QAction* actSelectPointColor = nullptr;
    QAction* actViewNormal = nullptr;
    QAction* actViewSize2 = nullptr;
    QAction* actViewsize4 = nullptr;
    QAction* actViewsize6 = nullptr;
    QAction* actRenderNow = nullptr;
    QAction* actStopNow = nullptr;
    QAction* actFrameNew = nullptr;
    QAction* actFrameDelete = nullptr;
    QAction* actFrameReplace = nullptr;
    QAction* actSelectAll = nullptr;
    QAction* actFrameUp = nullptr;
    QAction* actFrameDown = nullptr;
    QAction* actFrameClearSpace = nullptr;
    QAction* actCreateBmp = nullptr;
    QAction* actToGifForm = nullptr;
    QAction* actShowChangeBmp = nullptr;
    QAction* atShowTerrainManagerForm = nullptr;
    QAction* actDialogCutJoinerForm = nullptr;
    QAction* actShowAbout = nullptr;
    QActionGroup* DrawModeGroup = nullptr;
    QActionGroup* ZoomGroup = nullptr;
    QActionGroup* RunGroup = nullptr;

    // ---- The document (adjust_form_file.cpp) ----
    void DoChanged();
    void ClearChanged();
    // Unsaved edits: the flag, or an edited anchor that differs from the
    // frame's stored one.
    bool IsDocumentChanged() const;
    QString GetFileName() const;
    void LoadFile(const QString& f);
    // Asks whether to save unsaved changes; returns to let the caller go
    // on, or ends the caller's operation with the silent abort.
    void CheckSave();
    void SaveFile(const QString& FileName);
    // Both return false when the user cancelled the save-as dialog.
    bool DoSave();
    bool DoQuerySaveAs();
    void DoNewDocument();
    void ReadAnchorsFromSlp();
    void ApplyAnchorsToSlp();
    void AddRecordFile(const QString& FileName);
    void RemoveRecordFile(const QString& FileName);
    void UpdateRecordFileMenu();
    // A recent-files item was clicked; `path` is its entry.
    void RecordFileClick(const QString& path);
    void LoadParamFile();
    // The first of args[1..] that names an existing ".slp" file, or empty.
    static QString FindParamFile(const QStringList& args);
    // A file dropped on the window; only the first of several counts.
    void DropFiles(const QStringList& files);

    // ---- Frame list, display, animation (adjust_form_display.cpp) ----
    // Empties the frame list and gives it one item per frame again; the
    // selection goes, the first item becomes current.
    void UpdateListBoxCount();
    void UpdateFrameCount();
    // Decodes every frame again into BmpList with the current settings.
    void ReDrawBmpList();
    void CheckReShowSelectFrame();
    // Whether a frame of that size can be made into a display bitmap. A
    // larger one could be neither shown nor opened again once saved, so it
    // is refused wherever a frame enters the document.
    static bool FrameShowable(int Width, int Height);
    // Raises the too-large error for frame Index unless it is showable.
    static void CheckFrameShowable(int Index, const TfFrameInfo& info);
    // The frame list's current item, or -1.
    int GetSelectIndex() const;
    // Makes item Index (-1: none) the current one; the selection stays.
    void SetCurrentItem(int Index);
    // Measures every item of the frame list again, keeping items, selection,
    // current item and scroll position (after frames changed size).
    void RemeasureListBox();
    void ShowFrame(int Index);
    void Panel2Resize();
    void UpdateStatusBar();
    int ScreenToImage(int v) const;
    void LoadPaletteList();
    void SetPaletteIndex(int Index);
    void SetPlayerNumber(int N);
    void SetDrawMode(int M);
    void SetBmpBgColor(uint32_t C);
    void SetxyColor(uint32_t C);
    void SetBlowup(int V);
    void SetRun(bool B);
    void ApplyRun();
    void SetSpeedParam(int V);
    void ApplySpeed();
    void Timer1Timer();
    void SyncControls();
    // The timer interval of a speed step.
    static int SpeedInterval(int speedParam);

    // ---- Settings and captions ----
    void LandLanguage();
    void LoadSettings();
    void SaveSettings();
    static QString SettingsFileName();

    // ---- Command bodies ----
    void actNewExecute();
    void actOpenExecute();
    void actSaveExecute();
    void actSaveAsExecute();
    void actCloseExecute();
    void actShowPrimaryExecute();
    void actShowRimExecute();
    void actShowALLExecute();
    void actSelectBgColorExecute();
    void actSelectPointColorExecute();
    void actViewNormalExecute();
    void actViewSize2Execute();
    void actViewsize4Execute();
    void actViewsize6Execute();
    void actRenderNowExecute();
    void actStopNowExecute();
    void actShowAboutExecute();
    void listboxClick();
    void ComboBox1Select();
    void ComboBox2Select();
    void TrackBar2Change();

    // Frame operations (adjust_form_frames.cpp).
    void InitFrameActions();
    void actFrameNewExecute();
    void actFrameDeleteExecute();
    void actFrameReplaceExecute();
    void actSelectAllExecute();
    void actFrameUpExecute();
    void actFrameDownExecute();
    void actFrameClearSpaceExecute();
    void DoFrameNew();
    void DoFrameReplace(const QString& f, int Index);
    void DoFrameDelete(int Index);
    void DoFrameUp();
    void DoFrameDown();
    // The rows of the selected items of the frame list, ascending.
    QList<int> SelectedFrames() const;

    // Anchor editing (adjust_form_anchor.cpp). X and Y are display pixels
    // from Image1's top-left corner.
    void InitAnchorActions();
    void actAdjustLeftExecute();
    void actAdjustRightExecute();
    void actAdjustTopExecute();
    void actAdjustdownExecute();
    void actDoInputPointExecute();
    void actLoadAnchorExecute();
    void actSaveAnchorExecute();
    // The one way the anchor commands change an anchor: marks the document
    // changed when the point differs, and redraws the current frame.
    void SetAnchor(int Index, const QPoint& P);
    void DoLoadAnchor();
    void Image1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void Image1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void Image1MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

    // Bitmap export and GIF (adjust_form_export.cpp).
    void InitExportActions();
    void actCreateBmpExecute();
    void actToGifFormExecute();

    // Tool windows (adjust_form_tools.cpp).
    void InitToolActions();
    void actShowChangeBmpExecute();
    void atShowTerrainManagerFormExecute();
    void actDialogCutJoinerFormExecute();

    // The first show has run (palette list, settings, captions, file).
    bool FormShown() const { return FShown; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateControlPanel();
    void CreateCentralArea();
    void CreateStatusBar();
    void FormShow();
    void ClearDisplay();
    // Decodes every frame of `slp` into `bmps` (emptied first).
    void BuildBitmaps(TSlpFile& slp, TBmpList& bmps) const;
    void DrawColorArrayToBitmap(const TListColorArray& values, QImage& bmp, const TAok_Palette& pal) const;

    bool FShown = false;
    int FPaletteInUse = 0;          // palette combo item whose colours SlpFile holds
    // The stored palette choice that failed to load at start-up: it is kept
    // in the settings until the user picks a palette, so a palette file that
    // is briefly unreadable does not cost the choice.
    int FUnappliedPaletteIndex = -1;
    // Colour the display was last filled with: white, the blank canvas,
    // until a frame has been shown in the background colour.
    uint32_t FDisplayFillColor = 0xFFFFFF;
};
