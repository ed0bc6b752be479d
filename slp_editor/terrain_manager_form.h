#pragma once
// The terrain tool: a terrain sprite of n x n diamond tiles merged into one
// bitmap to paint on, and such a bitmap split back into a new sprite. It
// works on files only, never on the sprite open in the editor.

#include <QDialog>

#include "slp_editor/adjust_form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TTerrainManagerForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTerrainManagerForm(QWidget* parent = nullptr);

    void BitBtn1Click(); // pick the sprite to merge
    void BitBtn2Click(); // pick the bitmap the merge writes
    void BitBtn3Click(); // merge
    void BitBtn4Click(); // pick the bitmap to split
    void BitBtn5Click(); // pick the sprite the split writes
    void BitBtn6Click(); // split

    QLabel* Label1;
    QGroupBox* GroupBox1;
    QLabel* EditSLPOpenLabel;
    QLineEdit* EditSLPOpen;
    QPushButton* BitBtn1;
    QLabel* EditBmpSaveLabel;
    QLineEdit* EditBmpSave;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QGroupBox* GroupBox2;
    QLabel* EditBmpOpenLabel;
    QLineEdit* EditBmpOpen;
    QPushButton* BitBtn4;
    QLabel* EditSlpSaveLabel;
    QLineEdit* EditSlpSave;
    QPushButton* BitBtn5;
    QPushButton* BitBtn6;

    TDialogFile OpenDialog1;
    TDialogFile SaveDialog1;
    TDialogFile OpenDialog2;
    TDialogFile SaveDialog2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LandLanguage();
};

// Shows the terrain tool modally; nothing is handed in or out.
void ShowTerrainManagerForm(QWidget* parent = nullptr);
