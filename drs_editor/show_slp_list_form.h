#pragma once
// The SLP list window: every entry of an archive's first SLP table as a row
// of its ID and a thumbnail of its first frame. The rows are made one entry
// per timer tick, so the window stays responsive; closing it or Stop ends
// the run, and a double-click picks an entry.

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/bmp_list.h"
#include "formats/palette.h"
#include "formats/palette_folder.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class TDrsFile;
class TSlpFile;
class TShowSlpListForm;

// One listed entry: its ID and, for an entry that could not be shown, why.
struct TSlpListRow
{
    int ID = 0;
    QString Error;
};

class TSlpListDelegate : public QStyledItemDelegate
{
public:
    TSlpListDelegate(TShowSlpListForm* form, QObject* parent) : QStyledItemDelegate(parent), FForm(form) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TShowSlpListForm* FForm;
};

class TShowSlpListForm : public QDialog
{
    Q_OBJECT
public:
    explicit TShowSlpListForm(QWidget* parent = nullptr);
    ~TShowSlpListForm() override;

    // The palette choices, the one to start with (loaded at once).
    void SetPalettes(const QList<TPaletteChoice>& choices, int index);
    void comboPaletteChange();
    // Finds the first SLP table with entries; raises language text 207
    // when there is none.
    void CheckSlpTable();
    // Starts a run from the first entry; the rows follow one per tick.
    void ReRun();
    // One entry of the run; the run ends after the last one or on Stop.
    void RunStep();
    bool IsRunning() const;
    void atStopExecute();
    void atExitExecute();
    void ListBox1DblClick();
    void LandLanguage();

    int SlpTableIndex = 0;
    TDrsFile* DrsFile = nullptr;
    TAok_Palette CurPalette = DefaultPalette;
    bool UseDefaultPalette = true;
    bool Stoped = false;
    uint32_t RunTime = 0;
    int ResultIndex = -1;
    TBmpList BmpList;
    std::vector<TSlpListRow> Rows;
    QList<TPaletteChoice> Palettes;

    QLabel* Label2;
    QListWidget* ListBox1;
    QLabel* Label1;
    QComboBox* comboPalette;
    QAction* AtRun;
    QAction* atStop;
    QAction* atExit;
    QPushButton* btnRun;
    QPushButton* btnStop;
    QPushButton* btnExit;
    QLabel* PanelNum;
    QLabel* PanelTime;
    QProgressBar* ProgressBar1;
    QTimer* Timer1;
    // Drives the run: one entry per tick.
    QTimer* StepTimer;

    // The thumbnail row height: the thumbnail's height, or 13 without one,
    // held within 20..255.
    int RowHeight(int row) const;
    // "用时: 2.5 Sec" for 2500 ms, with the locale's decimal separator.
    static QString RunTimeText(uint32_t ms);

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void AddSlpThumbnail(const QByteArray& data);
    void AddEntryItem(const TSlpListRow& row);
    void EndRun();

    std::unique_ptr<TSlpFile> FWork;
    // The memory the run's rows hold, and the most they may: half of the
    // memory free when the run began.
    uint64_t FHeldBytes = 0;
    uint64_t FBudget = UINT64_MAX;
    // The pictures of a row without a thumbnail of its own, shared by all
    // such rows.
    QImage FBlankMark;
    QImage FDamagedMark;
    uint32_t FStartTick = 0;
    int FNext = 0;
    int FCount = 0;
};

// Shows the window over the archive; ResultIndex is the picked entry's
// position in table SlpTable, or -1 when nothing was picked.
void ShowSlpListDialog(TDrsFile* DrsFile, const QList<TPaletteChoice>& Palettes, int PaletteIndex, int& ResultIndex,
                       int& SlpTable, QWidget* parent = nullptr);
