#pragma once
// The DRS Editor's main window: one open archive, its table list and entry
// list, the notes of an annotation file, the preview of the chosen entry and
// the document commands.
//
// The entry list is a model over the open archive (TDrsEntryListModel): it
// keeps no copy of the entries, so an archive of any size fills, scrolls and
// searches at once. Row r of the list is the entry of global index
// FirstIndexOfTable(CurTable) + r.
//
// The window is split by topic over several files:
//   drs_editor_form.cpp          creation, first show, closing, drop
//   drs_editor_form_layout.cpp   components, actions, menus, tool bar, captions
//   drs_editor_form_file.cpp     the document: new, open, save, recent files,
//                                the command line
//   drs_editor_form_lists.cpp    table list, entry list, go to ID, search
//   drs_editor_form_settings.cpp the settings file, annotation and palette lists
//   drs_editor_form_edit.cpp     archive editing operations
//   drs_editor_form_preview.cpp  entry previews, data editors, SLP list window

#include <QMainWindow>
#include <QList>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "formats/drs_file.h"
#include "formats/entry_text.h"
#include "formats/palette_folder.h"
#include "ui/dialog_file.h"

class QAction;
class QActionGroup;
class QComboBox;
class QItemSelection;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSplitter;
class QStatusBar;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TBmpList;
class TCustomCsvFile;
class TDrsEntryListModel;
class TDrsTableListModel;
class TMiniBassPlayer;
class TSlpFile;

class TDrsEditorForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TDrsEditorForm(QWidget* parent = nullptr);
    ~TDrsEditorForm() override;

    // ---- The document and what the window holds ----
    QStringList HotMenuItemSL;               // recent files, newest first, at most ten
    bool BassIsInit = false;                 // the audio device started
    std::unique_ptr<TMiniBassPlayer> MusicPlayer; // absent without audio
    std::unique_ptr<TBmpList> BmpList;       // the previewed sprite's frames
    std::unique_ptr<TSlpFile> SlpFile;       // the previewed sprite
    std::unique_ptr<TCustomCsvFile> CsvFile; // notes of the chosen annotation file
    std::unique_ptr<TDrsFile> DrsFile;       // the open archive
    int CurTable = -1;                       // table of the entry list; -1 all
    bool FileChanged = false;
    QString CurFileName;                     // empty for a never-saved archive
    // Counts the archives the window has held: each new or opened archive
    // gets the next number, so that what was taken from an earlier one (the
    // entry of an open text edit) is never written into this one.
    uint64_t ArchiveGeneration = 0;
    int SlpRenderTag = 2;                    // preview speed step 0..2

    // The annotation files of the "csvs" folder (file names, item k + 1 of
    // csvCombo) and the palette choices (item k of comboPalette).
    QStringList CsvFileNames;
    QList<TPaletteChoice> PaletteChoices;

    // ---- Components ----
    QMenu* F1 = nullptr;                 // File
    QMenu* E1 = nullptr;                 // Edit
    QMenu* N1 = nullptr;                 // View
    QMenu* N10 = nullptr;                // Tools
    QMenu* N2 = nullptr;                 // Help
    QMenu* MenuItem_HotFile = nullptr;   // File > recent files
    QMenu* DropDownMenu = nullptr;       // recent files under the open button
    QMenu* PopupMenu_ListBox = nullptr;  // context menu of the table list
    QMenu* PopupMenu_ListView = nullptr; // context menu of the entry list
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton_Open = nullptr;

    QSplitter* SplitterMain = nullptr;  // left area | right panel
    QSplitter* SplitterLeft = nullptr;  // table list / entry list
    QListView* ListBoxTable = nullptr;
    TDrsTableListModel* TableModel = nullptr;
    QTableView* ListView = nullptr;
    TDrsEntryListModel* EntryModel = nullptr;

    QWidget* Panel1 = nullptr;          // the right panel
    QLabel* Label4 = nullptr;           // over csvCombo
    QComboBox* csvCombo = nullptr;
    QLabel* Label5 = nullptr;           // over Edit_Search
    QLineEdit* Edit_Search = nullptr;
    QToolButton* BitBtn3 = nullptr;     // search down
    QToolButton* BitBtn4 = nullptr;     // search up
    QLabel* Label3 = nullptr;           // over edit_gotoID
    QLineEdit* edit_gotoID = nullptr;
    QToolButton* BitBtn2 = nullptr;     // go
    QLabel* Label2 = nullptr;           // over Edit_ChangeID
    QLineEdit* Edit_ChangeID = nullptr;
    QToolButton* BitBtn1 = nullptr;     // change ID
    // Hosts the preview panel shown; its layout is PanelShowDataLayout.
    QWidget* PanelShowData = nullptr;
    QVBoxLayout* PanelShowDataLayout = nullptr;

    // The three preview panels, made here hidden: children of PanelShowData
    // but not yet in its layout; the preview code puts the one it shows
    // into PanelShowDataLayout. PanelSLP's
    // layout holds the palette and speed rows, then a place for the paint
    // box (PanelSLPLayout->insertWidget(kPanelSLPPaintBoxAt, ...)), then
    // the frame-count label.
    QWidget* PanelSLP = nullptr;
    QVBoxLayout* PanelSLPLayout = nullptr;
    static constexpr int kPanelSLPPaintBoxAt = 2;
    QLabel* Label1 = nullptr;           // over comboPalette
    QComboBox* comboPalette = nullptr;
    QLabel* Label6 = nullptr;           // over TrackBar2
    QSlider* TrackBar2 = nullptr;       // speed 0..2
    QLabel* labelShowFrameCount = nullptr;
    QWidget* PanelBin = nullptr;
    QPushButton* btn_EditData = nullptr;
    QPlainTextEdit* Memo_ShowBin = nullptr;
    QWidget* PanelWAV = nullptr;
    QToolButton* ButtonMusicPlay = nullptr;
    QToolButton* ButtonMusicPause = nullptr;
    QToolButton* ButtonMusicStop = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[3] = {};       // header flavour, (empty), file name

    TDialogFile OpenDialog1;            // archive to open
    TDialogFile SaveDialog1;            // archive to save; filter 1 AOE, 2 SWBG
    TDialogFile OpenDialog_AddReplaceData;

    // ---- Actions ----
    QAction* atNew = nullptr;
    QAction* atOpen = nullptr;
    QAction* atSave = nullptr;
    QAction* atSaveAs = nullptr;
    QAction* atExit = nullptr;
    QAction* atAdd = nullptr;
    QAction* atDelete = nullptr;
    QAction* atReplace = nullptr;
    QAction* atExtract = nullptr;
    QAction* atSelectAll = nullptr;
    QAction* atClear = nullptr;
    QAction* atAddTable = nullptr;
    QAction* atEditTable = nullptr;
    QAction* atDeleteTable = nullptr;
    QAction* atViewListRich = nullptr;
    QAction* atAutoPlay = nullptr;
    QAction* atCustomPlay = nullptr;
    QActionGroup* PlayModeGroup = nullptr;
    QAction* atCreateAndShowPaletteForm = nullptr;
    QAction* atShowAbout = nullptr;
    QAction* atSearchDown = nullptr;
    QAction* atSearchUp = nullptr;
    QAction* atGo = nullptr;
    QAction* atChangeID = nullptr;
    QAction* atBeginSelectCSV_InCombo = nullptr;
    QAction* atFocusToSearchEdit = nullptr;
    QAction* atFocusToGoIDEdit = nullptr;
    QAction* atFocusToChangeIDEdit = nullptr;
    QAction* atMusicPlay = nullptr;
    QAction* atMusicPause = nullptr;
    QAction* atMusicStop = nullptr;

    // ---- The document (drs_editor_form_file.cpp) ----
    // Asks whether to save unsaved changes; returns to let the caller go
    // on, or ends the caller's operation with the silent abort (also when
    // Yes led to a save-as dialog that was cancelled).
    void CheckSave();
    void DoNew();
    // Opens the archive of file s. The file is read into an archive of its
    // own first: a file that fails, or whose header is of neither flavour,
    // leaves the open archive, its name and its changed state as they were.
    void DoLoadFile(const QString& s);
    // False when the save-as dialog was cancelled.
    bool DoSave();
    void DoSaveAs(const QString& s);
    bool DoQuerySaveAs();
    bool QuerySaveFileName(QString& FileName, TDrsFileType& FileType);
    void SetFileType(TDrsFileType Typ);
    void UpdateFileTypeStatus();
    void SetCurFileName(const QString& s);
    // Every change of the archive ends with this.
    void SetFileChanged();
    void LoadFromCommandLine();
    // The first of args[1..] that names an existing ".drs" file, or empty.
    static QString FindCommandLineFile(const QStringList& args);
    static bool HasDrsExtension(const QString& path);
    void AddRecentFile(const QString& FileName);
    void RebuildRecentMenu();
    void RecentFileClick(int Index);
    // Files dropped on the window; only the first counts.
    void DropFiles(const QStringList& files);

    void atNewExecute();
    void atOpenExecute();
    void atSaveExecute();
    void atSaveAsExecute();
    void atExitExecute();
    void atShowAboutExecute();

    // ---- Table list and entry list (drs_editor_form_lists.cpp) ----
    void ClearTableList();
    void RefreshTableList();
    void ListBoxTableClick();
    // Shows table Index (-1: all); false when nothing changed.
    bool ReSetTableIndex(int Index);
    void ClearListView();
    void RefreshListView();
    void FillListView();
    int FirstIndexOfTable(int t) const;
    // The global index of a row of the entry list, or -1.
    int GlobalIndexOfRow(int row) const;
    // The first selected row, or -1.
    int CurrentRow() const;
    // The selected rows, ascending.
    QList<int> SelectedRows() const;
    // Makes the row the one selected and focused row and scrolls to it.
    void SelectSingleRow(int row);
    static QString FormatSizeKB(uint32_t size);
    void atSelectAllExecute();
    void DoGo();
    void CheckSearchText();
    void DoSearchDown();
    void DoSearchUp();
    [[noreturn]] void RaiseStringNotFound(const QString& s);
    static QString GetCsvsFolder();
    void csvComboChange();

    // ---- Settings, notes, palettes, captions (drs_editor_form_settings.cpp) ----
    static QString SettingsFileName();
    void LoadSettings();
    void SaveSettings();
    void LandLanguage();
    static void ListCsvFiles(QStringList& List, const QString& Dir);
    void FillCsvCombo();
    void LoadCsvFromCombo();
    void UpdateNotes();
    void FillMainPaletteCombo();
    void LoadPalette(int Index);
    int GetMinRightPanelWidth() const;
    void SetOpenDrsFileName(const QString& s) { OpenDialog1.FileName = s; }
    void SetOpenAnyFileName(const QString& s) { OpenDialog_AddReplaceData.FileName = s; }

    bool FormShown() const { return FShown; }

    // ==== Archive editing operations (drs_editor_form_edit.cpp) ====
    // Connects atAdd, atDelete, atReplace, atExtract, atClear, atAddTable,
    // atEditTable, atDeleteTable, atChangeID and Enter in Edit_ChangeID.
    void InitEditActions();
    // ---- editing: members and slots of drs_editor_form_edit.cpp go here ----
    // Every operation marks the archive changed right after each change. An
    // operation that stops part-way still refills the entry list, so every
    // row shows the entry it points at.
    void CheckSelection();
    void DoAdd();
    // Adds the files in order with IDs running on from the archive's highest.
    void AddFilesToTable(int Table, const QStringList& FileNames);
    void AddFileEntry(int Table, const QString& FileName, int ID);
    void DoAddTable();
    void AddTableWithExt(const QString& Ext);
    void CheckExtNotExists(const QString& Ext);
    void DoEditTable();
    void DoDeleteTable();
    void DeleteTableAt(int Index);
    void atClearExecute();
    void DoDelete();
    void DoReplace();
    void ReplaceEntryFromFile(const QString& FileName, int Row);
    void DoExtract();
    void DoChangeID();
    // The global indexes of the selected rows, ascending.
    std::vector<int> SelectedGlobalIndexes() const;

Q_SIGNALS:
    // Entries or tables were removed: a preview of one of them must end.
    void EntriesRemoved();

public:

    // ==== Entry previews (drs_editor_form_preview.cpp) ====
    // Connects atViewListRich, atAutoPlay, atCustomPlay,
    // atCreateAndShowPaletteForm, atMusicPlay, atMusicPause, atMusicStop,
    // TrackBar2, btn_EditData and the entry list's selection and double
    // click; creates the preview timers and the paint box.
    void InitPreviewActions();
    // Renders the previewed sprite's frames again (after a palette change).
    void RenderSlpFrames();
    // ---- previews: members and slots of drs_editor_form_preview.cpp go here ----
    // The preview shown.
    enum TPlayDataType
    {
        pdtNone = 0,
        pdtBIN = 1,
        pdtSLP = 2,
        pdtWAV = 3
    };
    // Automatic: selecting a row previews it; manual: double-clicking does.
    enum TPlayDataMode
    {
        pdmAuto = 0,
        pdmManual = 1
    };
    // What the text panel holds.
    enum TBinDataType
    {
        bdtUnknow = 0,
        bdtAnsiString = 1,
        bdtPalette = 2
    };
    struct TPlayerDelay
    {
        uint32_t DelayTick = 0; // tick count when the last preview started
        int Index = -1;         // row waiting for an automatic preview, -1 none
    };
    // The entry the text panel shows, as it was loaded: edits are written
    // back to this entry, whatever row is current when the editor closes.
    struct TBinEntry
    {
        int GlobalIndex = -1;
        int ID = 0;
        int64_t Offset = 0;
        int32_t Size = 0;
        uint64_t Archive = 0; // ArchiveGeneration when it was loaded
        bool Partial = false; // only its first part is shown
    };

    TPlayDataType CurPlayer = pdtNone;
    TPlayDataMode PlayDataMode = pdmAuto;
    TBinDataType BinType = bdtUnknow;
    TPlayerDelay DelayRec;
    int DrawFrameIndex = 0;
    TBinEntry BinEntry;
    // The shown text entry's bytes, encoding and line breaks.
    TStoredText BinText;
    QTimer* Timer_SLP = nullptr;          // animation, 125 ms by default
    QTimer* Timer_Music = nullptr;        // sound position, 50 ms
    QTimer* Timer_PlayerDelay = nullptr;  // delayed automatic preview, 50 ms
    QWidget* PaintBoxSLP = nullptr;

    // A change of the list's selection, in one pass whatever its size.
    void ListViewSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void ListViewSelectItem(int row, bool selected);
    void ListViewClick();
    void ListViewDblClick();
    void Timer_PlayerDelayTimer();
    void PreviewListItem(int row);
    // The row's preview kind by its table's extension.
    TPlayDataType PreviewKindOfRow(int row) const;
    void SetPlayMode(TPlayDataMode mode);
    void SetCurPlayer(TPlayDataType newType);
    // Ends every preview and hides every panel (after entries or tables
    // were deleted or emptied).
    void EndAllPlayer();
    void ShowSlpPanel();
    void ShowBinPanel();
    void ShowWavPanel();
    void HideSlpPanel();
    void HideBinPanel();
    void HideWavPanel();
    void BeginShowSLP(int g);
    void EndShowSLP();
    // Loads one entry into the preview's sprite and renders its frames;
    // the size of every frame is checked before any is decoded. A failure
    // leaves the sprite and bitmaps shown before.
    void LoadSlpFromArchive(const TAOK_TableEntries& e, const QString& name);
    void DrawSlpFrame(int index);
    void PaintBoxSLPPaint(QPainter& p);
    void PaintBoxSLPMouseDown(Qt::MouseButton button, int x);
    void Timer_SLPTimer();
    void SetRenderSpeed(int step);
    void TrackBar2Change();
    void BeginShowBin(int g);
    void EndShowBin();
    static bool ContainsZeroByte(const QByteArray& bytes);
    void btn_EditDataClick();
    // Whether the user confirms writing edited data back.
    bool ConfirmUpdateData();
    // Appends the bytes and points the entry loaded as `target` at them.
    void ReplaceEntryWithText(const QByteArray& data, const TBinEntry& target);
    // Refuses, with a message, a target that belongs to an archive the
    // window no longer holds.
    void CheckTargetInArchive(const TBinEntry& target) const;
    // The target's entry, refused when it no longer holds the bytes that
    // were loaded.
    TAOK_TableEntries* CheckTargetUnchanged(const TBinEntry& target) const;
    // The whole text of an entry shown in part, for editing: refused with a
    // message when editing it would take more than half of the free memory,
    // when it holds more characters than a text box, or when a text holds a
    // zero byte after its shown part.
    TStoredText LoadWholeText(const TBinEntry& target) const;
    // After an edit: the panel previews the current row again, which is the
    // edited entry unless the selection moved on while the editor was open.
    void ReShowCurrentRow(int editedGlobalIndex);
    // The archive was replaced (new, open, a dropped or recent file): the
    // text and palette previews of the former one end and the edit button
    // is disabled; a waiting automatic preview is dropped.
    void ArchiveReplaced();
    void BeginPlayMusic(int g);
    void EndPlayMusic();
    void Timer_MusicTimer();
    void ProgressBar1MouseDown(int x);
    void atMusicPlayExecute();
    void atMusicPauseExecute();
    void atMusicStopExecute();
    void atViewListRichExecute();
    void atCreateAndShowPaletteFormExecute();

private:
    // Connections of the list's selection to the previews. Declared after
    // the sprite, bitmaps and player, so they go first when the window is
    // destroyed: a selection change while the views are torn down no longer
    // reaches the previews.
    struct TPreviewConnections
    {
        QList<QMetaObject::Connection> List;
        ~TPreviewConnections()
        {
            for (const QMetaObject::Connection& c : List)
                QObject::disconnect(c);
        }
    };
    TPreviewConnections FPreviewConnections;
    // The frame the paint box shows; -1 before any.
    int FPaintFrame = -1;
    // Positions of the sound bar are the sound's bytes shifted right by
    // this, so that a long sound fits the bar's range.
    int FMusicShift = 0;

public:

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateLeftArea();
    void CreateRightPanel();
    void CreatePreviewPanels();
    void CreateStatusBar();
    void FormShow();

    bool FShown = false;
    bool FFillingTableList = false; // a programmatic selection is no click
    int FPaletteInUse = 0;          // palette combo item the sprite holds
};
