#pragma once
// The file-type dialog: whether the suite opens ".slp" and ".drs" files.

#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;

class TOptionsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget* parent = nullptr);
    ~TOptionsForm() override;

    QLabel* Label1;
    QCheckBox* checkbox_Drs;
    QCheckBox* CheckBox_slp;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QAction* atOK;
    QAction* atCancel;

    // Applies the boxes the user changed and closes with OK; a change that
    // failed is reported and the dialog stays open, showing the state
    // things are in now.
    void atOKExecute();
    void atCancelExecute();

private:
    void FormCreate();
    void ReadState();
    bool FSlpWas = false;
    bool FDrsWas = false;
};

// Shows the dialog modally; whether it was closed with OK.
bool ShowOptionsForm();
