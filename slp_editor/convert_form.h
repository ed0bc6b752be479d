#pragma once
// The bitmap converter: bitmap files of any colour depth turned into 8-bit
// bitmaps on one chosen palette, written under their own names into an
// output folder, overwriting or numbering existing files.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <memory>

#include "formats/palette_folder.h"
#include "formats/slp_file.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class TConvertForm : public QDialog
{
    Q_OBJECT
public:
    explicit TConvertForm(QWidget* parent = nullptr);
    ~TConvertForm() override;

    void BtnAddClick();
    void btnDeleteClick();
    void btnDirClick();
    void btnStartClick();
    void ComboBox1Select();
    // The file dialog's last file name, kept in the settings.
    QString OpenDialogFileName() const { return FOpenDialogFileName; }

    QLabel* Label1;
    QLabel* Label2;
    QListWidget* ListBox1;
    QLabel* Label4;
    QComboBox* ComboBox1;
    QLabel* LabeledEdit1Label;
    QLineEdit* LabeledEdit1;
    QPushButton* btnDir;
    QLabel* Label3;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* BtnAdd;
    QPushButton* btnDelete;
    QPushButton* btnStart;
    QPushButton* btnClose;
    QLabel* Panel2;

    QList<TPaletteChoice> palettelist;
    // Holds no frames: only its palette, the chosen one.
    std::unique_ptr<TSlpFile> PaletteSLP;

private:
    void LandLanguage();
    void FillPaletteList();
    // The output folder as the run uses it; raises the check's errors.
    QString CheckOutputFolder();

    QString FOpenDialogFileName;
    int FPaletteInUse = 0;
};

// Shows the converter modally; nothing is handed in or out.
void ShowConvertForm(QWidget* parent = nullptr);
