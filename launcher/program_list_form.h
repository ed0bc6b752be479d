#pragma once
// The launcher window: starts one of the three tools in a process of its
// own, puts desktop shortcuts to them and opens the file-type dialog.

#include <QString>
#include <QStringList>
#include <QWidget>

#include "launcher/dispatch.h"

class QAction;
class QFrame;
class QLabel;
class QPushButton;

// The address the launcher's link shows and opens; set when the suite is
// built (ZP_WEB_ADDRESS).
QString LauncherWebAddress();

// The font of the launcher's windows: 宋体 9 pt, or the nearest font here
// that has its letters.
void SetLauncherFont(QWidget* w);

class TProgramListForm : public QWidget
{
    Q_OBJECT
public:
    explicit TProgramListForm(QWidget* parent = nullptr);
    ~TProgramListForm() override;

    // Language text 212 with the application title put in.
    static QString ShortcutConfirmText(const QString& title);

    QLabel* Image1;
    QLabel* Label1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
    QPushButton* BitBtn6;
    QPushButton* BitBtn7;
    QPushButton* BitBtn8;
    QLabel* Label3;
    QFrame* Bevel1;
    QFrame* Bevel2;

    QAction* atRunSLP;
    QAction* atRunDrs;
    QAction* atRunOverview;
    QAction* atSCSLP;
    QAction* atSCDRS;
    QAction* atSCOverview;
    QAction* atOptions;
    QAction* atExit;

    void atRunSLPExecute();
    void atRunDrsExecute();
    void atRunOverviewExecute();
    void atSCSLPExecute();
    void atSCDRSExecute();
    void atSCOverviewExecute();
    void atOptionsExecute();
    void atExitExecute();
    void Label3Click();

    // Start the tool; raise with the reason when it could not be started.
    void RunSlpEditor();
    void RunDrsEditor();
    void RunOverview();
    // Ask, then put the tool's shortcut on the desktop.
    void CreateSCForSLPEditor();
    void CreateSCForDrsEditor();
    void CreateSCForOverview();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void RunTool(TAppKind kind);
    void CreateShortcutFor(TAppKind kind);
    bool FCentred = false;
};
