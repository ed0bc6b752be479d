#pragma once
// The frame-replacement dialog: the bitmap file that replaces the selected
// frame and how it is encoded.

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TQueryFrameParamsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TQueryFrameParamsForm(QWidget* parent = nullptr);

    // Player must already lie in -1..7.
    void Preset(const QString& FileName, bool NeedRim, int Player, int bgColorIndex);
    void GetResults(QString& FileName, bool& NeedRim, int& Player, int& bgColorIndex) const;

    void BitBtn1Click();
    // Accepts only when the path names an existing file.
    void btnokClick();

    QLabel* LabeledEdit1Label;
    QLineEdit* LabeledEdit1;
    QPushButton* BitBtn1;
    QLabel* Label2;
    QComboBox* ComboBox1;
    QLabel* Label3;
    QComboBox* ComboBox2;
    QCheckBox* CheckBox1;
    QPushButton* btnok;
    QPushButton* btncancel;

private:
    void LandLanguage();
};

// Clamps Player to -1..7 in the caller's variable (also when cancelled),
// shows the dialog and writes the values back on OK.
bool QueryFrameParams(QString& FileName, bool& NeedRim, int& Player, int& bgColorIndex, QWidget* parent = nullptr);
