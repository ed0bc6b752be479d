#pragma once
// TOverviewForm: the Animation Preview's window. Five SLP files make one
// land unit (stand, move, attack, die, corpse); a reload decodes them into
// ready bitmaps for eight facings, and the paint area plays the unit:
// turning and attacking toward a left click, walking to where the right
// button is released, dying on F12 and then lying as a corpse.
//
// The window is split by topic: overview_form.cpp (controls, actions, file
// fields, colours), overview_form_load.cpp (the reload),
// overview_form_play.cpp (timers, clicks, painting),
// overview_form_settings.cpp ("OverviewForm.ini").

#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <QUrl>
#include <array>
#include <functional>
#include <cstdint>
#include <memory>

#include "formats/palette_folder.h"
#include "formats/xy_list.h"
#include "preview/render_bmp_list.h"
#include "preview/unit_motion.h"
#include "preview/unit_state.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TOverviewForm;

// The paint area: shows the last picture the frame tick composed and hands
// its mouse buttons to the window.
class TPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit TPaintBox(TOverviewForm* form, QWidget* parent = nullptr);
    // The picture shown; it stays until the next one.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TOverviewForm* FForm;
    QImage FPicture;
};

class TOverviewForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TOverviewForm(QWidget* parent = nullptr);
    ~TOverviewForm() override;

    // ---- Controls ----
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    std::array<QLabel*, kUnitStateCount> EditLabels{};
    std::array<QLineEdit*, kUnitStateCount> LabeledEdits{}; // LabeledEdit1 .. LabeledEdit5
    std::array<QPushButton*, kUnitStateCount> FileButtons{}; // BitBtn1 .. BitBtn5
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox1 = nullptr; // palettes
    QLabel* Label3 = nullptr;
    QComboBox* ComboBox2 = nullptr; // players
    QLabel* Label4 = nullptr;
    QComboBox* comboZoom = nullptr;
    QFrame* Panel4 = nullptr; // background swatch
    QPushButton* BitBtn9 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QPushButton* BitBtn8 = nullptr;
    QPushButton* BitBtn7 = nullptr;
    QPushButton* BitBtn10 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Panel3 = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* MoveTimer = nullptr;

    // ---- Actions ----
    std::array<QAction*, kUnitStateCount> FileActions{}; // Action1 .. Action5
    QAction* actReload = nullptr;
    QAction* actStop = nullptr;
    QAction* ActSelectBgColor = nullptr;
    QAction* actUnitDeath = nullptr;
    QAction* actExit = nullptr;

    // ---- Unit and playback ----
    // The frame and hotspot lists of each state, by TUnitState.
    std::array<TRenderBmpList, kUnitStateCount> BmpLists;
    std::array<TxyList, kUnitStateCount> XyLists;
    // The palette choices; item k of the palette list is choice k.
    QList<TPaletteChoice> palettelist;
    TUnitState CurState = usStand;
    TTrend CurTrend = teTop;
    QPoint CurPos{0, 0};
    uint32_t Interval = 0;
    // The tick count at which the frame timer last started; it ticks one
    // interval after that and every interval from then on.
    uint32_t FrameTimerStart = 0;
    bool Runing = false;
    uint32_t bgColor = 0x6A6F11;
    TPointArray MovePos;
    int MoveIndex = 0;
    // The open dialog's last file name.
    QString OpenDialogFileName;

    // ---- Operations ----
    void Action1Execute(int Index); // the open dialog of field Index (0 .. 4)
    void actReloadExecute();
    void actStopExecute();
    void ActSelectBgColorExecute();
    void actUnitDeathExecute();
    void actExitExecute();
    void CheckBox1Click();
    void BitBtn10Click();

    // Loads the five files (the reload); raises on failure. A reload asked
    // for while one runs (its progress steps let window messages through)
    // is refused: it returns false and changes nothing.
    bool DoReLoad();
    bool Loading() const { return FLoading; }
    void ClearAll();

    void Render();
    void Stop();
    void SetState(TUnitState State);
    void SetTrend(TTrend Trend);
    void SetSlow(bool Slow);
    void PaintFrame();
    void MoveTimerTimer();
    // The click commands, in paint-area pixels.
    void PaintBoxLeftDown(const QPoint& p);
    void PaintBoxRightUp(const QPoint& p);
    // The drawing scale of a zoom item: 1, 2, 4 and 6, as the items read.
    static int ZoomScale(int Index);

    // Puts the first local file of a drop into field Index, path whole.
    // False when the drop holds no local file.
    bool DropOnEdit(int Index, const QList<QUrl>& urls);
    void SetBgColor(uint32_t Color);
    void LoadPaletteList();
    void RefreshPlayerCombo();

    // "OverviewForm.ini" (beside the executable, or in the per-user
    // settings folder when that cannot be written).
    static QString SettingsFileName();
    void LoadSettings();
    void SaveSettings();

    // Tests run something from inside the reload's progress steps.
    void SetProgressHook(std::function<void()> hook) { FProgressHook = std::move(hook); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitForm();
    void LandLanguage();
    void BuildLayout();
    void CreateActions();
    void StepProgress();
    void RestartAnimation();
    void StartFrameTimer(uint32_t now);
    void PassFinishedStates(uint32_t now, uint32_t frameMs);
    // The frame list of a state, and its hotspots.
    TRenderBmpList& BmpOf(TUnitState s) { return BmpLists[s]; }
    TxyList& XyOf(TUnitState s) { return XyLists[s]; }

    bool FShown = false;
    bool FSettingsSaved = false;
    bool FLoading = false;
    std::function<void()> FProgressHook;
};
