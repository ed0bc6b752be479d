#pragma once
// The table-extension dialog: asks for the file extension of an archive
// table ("slp", "wav", "bina"), at most four characters.

#include <QDialog>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Characters an extension may not hold: everything at or above code 128,
// and the blank, '"', '*', '/', ':', '<', '>', '?', '\' and '|'.
bool IsInvalidExtChar(QChar c);

class TTableInputForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTableInputForm(QWidget* parent = nullptr);

    // Checks the trimmed text: empty raises language text 199, an excluded
    // character (pasted, or in the start text) text 200 with the focus on
    // the edit; otherwise the dialog closes with OK.
    void atOKExecute();
    void LandLanguage();

    QLabel* Label5;
    QLineEdit* Edit3;
    QFrame* Bevel1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QAction* atOK;
    QAction* atExit;

protected:
    // Typed characters that are excluded are dropped; pasting is not filtered.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// On OK replaces Ext with the edit's text exactly as it stands (not
// trimmed; never blank, only characters below 128) and returns true.
bool InputTableExt(QString& Ext, const QString& Caption, QWidget* parent = nullptr);
