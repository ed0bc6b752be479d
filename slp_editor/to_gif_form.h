#pragma once
// The GIF maker: a row of prepared 8-bit pictures that the user reorders,
// thins out and times, saved as one animated GIF. Delays are typed and
// shown in milliseconds; the file keeps them in hundredths of a second,
// rounded to the nearest.

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStyledItemDelegate>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/gif_writer.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TBmpList;
class TxyList;
class TToGifForm;

// Paints each picture with its number and delay.
class TGifListDelegate : public QStyledItemDelegate
{
public:
    TGifListDelegate(TToGifForm* form, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TToGifForm* FForm;
};

class TToGifForm : public QDialog
{
    Q_OBJECT
public:
    explicit TToGifForm(QWidget* parent = nullptr);
    // Hands the save dialog's last file name to the settings.
    ~TToGifForm() override;

    // The largest delay and loop count the window takes.
    static constexpr int kMaxDelay = 65535;
    static constexpr int kMaxLoops = 65535;

    // Appends a copy of the 8-bit picture (the caller may reuse it) shown
    // for Delay milliseconds.
    void AddBmp(const QImage& bmp, int Delay);
    // A delay in milliseconds as the file stores it: hundredths of a
    // second, rounded to the nearest.
    static uint16_t GifDelay(int milliseconds);
    // The pictures in list order as the file's images: each with its
    // delay, disposal to the background and its bottom-left pixel's index
    // as the transparent one.
    std::vector<TGifImage> BuildGifImages() const;
    // The delay of picture Index in milliseconds.
    int Delay(int Index) const;

    void listboxClick();
    // The delay edit's text was changed by the user.
    void le_DelayChange();
    // Focus left the delay edit.
    void le_DelayExit();
    void SpeedButton5Click(); // up
    void SpeedButton4Click(); // down
    void SpeedButton6Click(); // select all
    void SpeedButton3Click(); // delete
    void SpeedButton1Click(); // save
    void UpdateListBoxCount();

    std::unique_ptr<TBmpList> BmpList;
    std::unique_ptr<TxyList> xyList;  // X: delay in milliseconds, Y: 0

    QLabel* Label1 = nullptr;
    QListWidget* listbox = nullptr;
    QLabel* le_DelayLabel = nullptr;
    QLineEdit* le_Delay = nullptr;
    QLabel* le_LoopLabel = nullptr;
    QLineEdit* le_Loop = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QPushButton* SpeedButton6 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QAction* Action1 = nullptr;
    QString SaveDialog1FileName;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LandLanguage();
    std::vector<bool> Selection() const;
    void SetSelection(const std::vector<bool>& selected);
    void Repaint();
    // The typed text as a delay, or false when it is none the window takes.
    bool ReadDelay(int& value) const;

    // Whether the list had a current item before its last change of it.
    bool FHadCurrentRow = false;
    // The delay edit holds text the user typed since it was last filled
    // from a clicked picture; only such text is applied.
    bool FDelayTyped = false;
    // Every picture's delay when the typing began, by place.
    std::vector<int> FDelaysBeforeTyping;
    void RestoreDelaysBeforeTyping();
    void EndTyping();
};
