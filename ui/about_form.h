#pragma once
// The about window that the three tools show from their about commands.

#include <QDialog>
#include <QStringList>

class QAction;
class QFrame;
class QLabel;
class QTextEdit;
class QToolButton;

class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    // The seven lines of the text: the running tool's title, the author, the
    // release and update dates, web address, e-mail, and language text 9.
    static QStringList AboutLines();

    QLabel* Image1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Image5 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QFrame* Bevel1 = nullptr;
    QTextEdit* Memo1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QAction* Action1 = nullptr;

private:
    void FormCreate();
    void SpeedButton1Click();
    void Action1Execute();
};

// Shows the about window modally and frees it when it closes.
void ShowAboutForm();
