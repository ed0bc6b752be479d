#pragma once
// The anchor-input dialog: an anchor point typed as two integers.

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

class TInputPointForm : public QDialog
{
    Q_OBJECT
public:
    explicit TInputPointForm(QWidget* parent = nullptr);

    // Puts the point into the two edits.
    void Preset(int X, int Y);
    // Reads X, then Y; a text that is no integer keeps the dialog open with
    // the focus on its edit and the number message.
    void btnokClick();

    QLabel* LabeledEdit1Label;
    QLineEdit* LabeledEdit1;
    QLabel* LabeledEdit2Label;
    QLineEdit* LabeledEdit2;
    QPushButton* btnok;
    QPushButton* btncancel;
    QAction* Action1;
    int x = 0;
    int y = 0;
};

// On OK writes the typed point into X and Y and returns true.
bool QueryInputPoint(int& X, int& Y, QWidget* parent = nullptr);
