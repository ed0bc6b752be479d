#pragma once
// The plain text editor for a text entry of an archive: the entry's text
// goes in, the user edits it (and may load or save text files), and the
// return action hands the edited text back.

#include <QDialog>
#include <QString>

#include "formats/entry_text.h"
#include "ui/dialog_file.h"

class QAction;
class QPlainTextEdit;
class QToolBar;

class TTextEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTextEditorForm(QWidget* parent = nullptr);

    // The memo's text := s.
    void LoadFromString(const QString& s);
    // The memo's text, lines separated by "\n".
    QString Text() const;

    // The action captions from the language table; again at every show.
    void LandLanguage();
    void atOpenExecute();
    void atSaveAsExecute();
    void atSaveAndResultExecute();
    void atExitExecute();

    QToolBar* ToolBar1;
    QPlainTextEdit* Memo1;
    QAction* atOpen;
    QAction* atSaveAs;
    QAction* atSaveAndResult;
    QAction* atExit;
    TDialogFile OpenDialog1;
    TDialogFile SaveDialog1;
    // How the last file loaded into the memo was stored; a save writes the
    // same way. Before any load: the legacy code page with CR LF.
    TStoredText LastFile;

protected:
    void showEvent(QShowEvent* e) override;
};

// Edits Data modally; OK is true when the user returned with "返回并保存",
// and Data then holds the memo's text (lines separated by "\n"). Otherwise
// Data is untouched.
void EditTextModal(QString& Data, bool& OK, QWidget* parent = nullptr);
