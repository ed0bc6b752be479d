#pragma once
// The frame joiner and cutter: every frame of the open sprite laid into one
// grid bitmap on their anchors, and a grid bitmap cut back into frames that
// are appended to the open sprite.

#include <QDialog>
#include <QPoint>

#include "slp_editor/adjust_form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TxyList;

class TFramesCutJoiner : public QDialog
{
    Q_OBJECT
public:
    explicit TFramesCutJoiner(QWidget* parent = nullptr);

    // Margins: X left and right of every cell, Y above and below, 0..200.
    QPoint CurFrameAppendSize;
    TSlpFile* SlpFile = nullptr;   // the editor's sprite, not owned
    TxyList* xyList = nullptr;     // the editor's anchors, not owned
    TAdjustForm* Father = nullptr; // the editor's window

    int64_t CellContentWidth() const;
    int64_t CellContentHeight() const;
    void SetAppendSize(int X, int Y);
    void UpdateCellSizeLabel();
    void UpdateDividingLineControls();
    void FillColorCombos();

    void EditAddHChange();
    void EditAddWChange();
    void BitBtn1Click(); // view the bitmap to cut
    void BitBtn2Click(); // pick the joined bitmap's name
    void BitBtn3Click(); // join
    void BitBtn4Click(); // pick the bitmap to cut
    void BitBtn6Click(); // cut

    QLabel* Label1;
    QGroupBox* GroupBox1;
    QLabel* EditBmpSaveLabel;
    QLineEdit* EditBmpSave;
    QPushButton* BitBtn2;
    QLabel* EditRowCountLabel;
    QLineEdit* EditRowCount;
    QLabel* Label5;
    QComboBox* Combo_ColorSelect;
    QLabel* EditAddHLabel;
    QLineEdit* EditAddH;
    QLabel* EditAddWLabel;
    QLineEdit* EditAddW;
    QLabel* Label2;
    QCheckBox* checkBoxDividingLine;
    QLabel* Label6;
    QComboBox* ComboDividingLine;
    QPushButton* BitBtn3;
    QGroupBox* GroupBox2;
    QLabel* EditBmpLoadLabel;
    QLineEdit* EditBmpLoad;
    QPushButton* BitBtn4;
    QPushButton* BitBtn1;
    QLabel* EditLineJionerLabel;
    QLineEdit* EditLineJioner;
    QLabel* EditRowJoinerLabel;
    QLineEdit* EditRowJoiner;
    QLabel* Label3;
    QComboBox* ComboBox1;
    QLabel* Label4;
    QComboBox* ComboBox2;
    QCheckBox* CheckBox1;
    QPushButton* BitBtn6;

    TDialogFile SaveDialog1;
    TDialogFile OpenDialog1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LandLanguage();
    // Brings the editor's bitmaps and frame list in step with the sprite
    // after a cut; when the frames cannot be drawn again, the frames this
    // cut added (from `oldCount` on) are taken out, so that every list
    // still holds one entry per frame.
    void RefreshFather(int oldCount);
};

// Shows the joiner and cutter modally on the editor's sprite and anchors.
void ShowFramesCutJoiner(TSlpFile* SlpFile, TxyList* xyList, TAdjustForm* Father);
