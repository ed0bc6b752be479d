#pragma once
// The new-frames dialog: gathers the bitmap files to import as new frames
// and the encoding options (player colour, transparent index, outline). It
// opens no bitmap itself; the caller loads and encodes each file.

#include <QDialog>
#include <QStringList>

#include "formats/palette.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The three transparency choices shared by the frame dialogs: "无" (-2, no
// transparent index), "自动获取" (-1, let the encoder detect it) and "255".
void FillTransparencyCombo(QComboBox* combo);
// The encoder value of a transparency item: -2, -1 or 255.
int TransparencyItemValue(int item);

class TFrameNewForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFrameNewForm(QWidget* parent = nullptr);
    // Hands the open-file dialog's last name to the settings, whether or not
    // the user accepted.
    ~TFrameNewForm() override;

    void Preset(bool NeedRim, int Player, int bgColorIndex);
    void GetResults(QStringList& Files, bool& NeedRim, int& Player, int& bgColorIndex) const;

    // Appends the files of a shell drop: only existing ".bmp" files.
    void DropFiles(const QStringList& names);

    void btnAddClick();
    void btnDeleteClick();
    void btnOKClick();

    QLabel* Label1;
    QListWidget* ListBox1;
    QLabel* Label2;
    QComboBox* ComboBox1;
    QLabel* Label3;
    QComboBox* ComboBox2;
    QCheckBox* CheckBox1;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
    QPushButton* btnOK;
    QPushButton* BtnCancel;
    QAction* Action1;
    // The open-file dialog's file name, kept across runs in the settings.
    QString OpenDialog1FileName;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void LandLanguage();
};

// Shows the dialog; on OK writes the file list and the options back and
// returns true. Cancelled: nothing changes. The palette is not used.
bool QueryNewFrames(QStringList& Files, bool& NeedRim, int& Player, int& bgColorIndex,
                    const TAok_Palette& Palette, QWidget* parent = nullptr);
