#pragma once
// The trim-options dialog: whether trimmed frames keep their place (the
// trimmed amount goes into the anchors) and how they are encoded again.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class TCutImageConfigForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCutImageConfigForm(QWidget* parent = nullptr);

    void Preset(bool KeepPos, int Player, int bgColorIndex, bool NeedRim);
    void GetResults(bool& KeepPos, int& Player, int& bgColorIndex, bool& NeedRim) const;

    QCheckBox* CheckBox1;
    QLabel* Label1;
    QLabel* Label2;
    QComboBox* ComboBox1;
    QLabel* Label3;
    QComboBox* ComboBox2;
    QCheckBox* CheckBox2;
    QPushButton* btnok;
    QPushButton* btncancel;

private:
    void LandLanguage();
};

bool QueryCutImageConfig(bool& KeepPos, int& Player, int& bgColorIndex, bool& NeedRim, QWidget* parent = nullptr);
