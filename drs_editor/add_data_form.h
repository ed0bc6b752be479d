#pragma once
// The add-files dialog: gathers the files to add to an archive (picked in
// its own file dialog or dropped on it) and the table that receives them.
// It reads no file; the DRS Editor adds them.

#include <QDialog>
#include <QStringList>

#include "ui/dialog_file.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class TDrsFile;

class TAddDataForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAddDataForm(QWidget* parent = nullptr);

    // Offers the archive's tables and lists the non-blank names (kept as
    // they are); with a name listed, the table whose extension matches the
    // first name's is chosen, else table 0.
    void Preset(const TDrsFile& drs, const QStringList& FileNames);
    // The listed paths, in list order.
    QStringList FileNames() const;
    // Appends paths whole, in the given order; the list checks nothing.
    void AddFiles(const QStringList& names);

    void DoAddFile();
    // Removes the selected paths; none selected raises language text 195.
    void DoDelete();
    void atClearExecute();
    // CheckInput, then closes with OK.
    void atOKExecute();
    // No table chosen raises text 193 (focus on the table list), an empty
    // list text 194.
    void CheckInput();
    void LandLanguage();

    int TableIndex = -1;
    const TDrsFile* DrsFile = nullptr;

    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label1;
    QLabel* TableIcon;
    QLabel* FileIcon;
    QComboBox* TableCombo;
    QListWidget* FileListBox;
    QPushButton* ButtonAddFile;
    QPushButton* ButtonDelete;
    QPushButton* ButtonClear;
    QPushButton* ButtonOK;
    QPushButton* ButtonExit;
    QAction* atAddFile;
    QAction* atDelete;
    QAction* atClear;
    QAction* atOK;
    QAction* atExit;
    TDialogFile OpenDialog1;
    // Drops the table list down once, shortly after the window first shows,
    // when there is a choice to make.
    QTimer* Timer1;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool FActivated = false;
};

// Shows the dialog for the archive's tables and the given paths. On OK
// returns true with TableIndex the chosen table and FileNames the listed
// paths; otherwise both stay as they were. In every case LastFileName gets
// the name the dialog's own file picker holds afterwards. An archive without
// tables raises "Error On DialogAddData: Drs table = 0".
bool DialogAddData(int& TableIndex, QStringList& FileNames, const TDrsFile& DrsFile, QString& LastFileName,
                   QWidget* parent = nullptr);
