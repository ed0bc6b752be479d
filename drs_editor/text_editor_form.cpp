/*
 * Runs a modal dialog in which a text is edited, and can be swapped for a file's text or written
 * to one. EditTextModal loads the caller's string, waits in exec, and copies the memo back only
 * when atSaveAndResultExecute has accepted the dialog. Opening a file replaces the memo and
 * records its storage form in LastFile, which later saves reuse; loading the caller's string does
 * not touch LastFile.
 */
#include "drs_editor/text_editor_form.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "drs_editor/editor_tool_bar.h"
#include "drs_editor/text_limits.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/read_file.h"
#include "formats/save_file.h"
#include "formats/text_file.h"
#include "ui/error_guard.h"

TTextEditorForm::TTextEditorForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Simple Text Editor"));
    setSizeGripEnabled(true);

    const TEditorToolBar bar = MakeEditorToolBar(this);
    ToolBar1 = bar.ToolBar;
    atOpen = bar.Open;
    atSaveAs = bar.SaveAs;
    atSaveAndResult = bar.SaveAndResult;
    atExit = bar.Exit;

    Memo1 = new QPlainTextEdit(this);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->setSpacing(2);
    main->addWidget(ToolBar1);
    main->addWidget(Memo1, 1);

    OpenDialog1.Filter = QStringLiteral("Text file(*.txt)|*.txt");
    OpenDialog1.DefaultExt = QStringLiteral(".txt");
    // Copied after the filter and extension are set, so both dialogs start with the same ones.
    SaveDialog1 = OpenDialog1;

    connect(atOpen, &QAction::triggered, this, Guarded(this, &TTextEditorForm::atOpenExecute));
    connect(atSaveAs, &QAction::triggered, this, Guarded(this, &TTextEditorForm::atSaveAsExecute));
    connect(atSaveAndResult, &QAction::triggered, this, Guarded(this, &TTextEditorForm::atSaveAndResultExecute));
    connect(atExit, &QAction::triggered, this, Guarded(this, &TTextEditorForm::atExitExecute));
    LastFile.FinalBreak = true;
    LandLanguage();
    resize(643, 487);
}

void TTextEditorForm::showEvent(QShowEvent* e)
{
    LandLanguage();
    QDialog::showEvent(e);
}

void TTextEditorForm::LandLanguage()
{
    LandEditorToolBar({ToolBar1, atOpen, atSaveAs, atSaveAndResult, atExit});
}

void TTextEditorForm::LoadFromString(const QString& s)
{
    // Breaks of any kind become one; empty lines at the end stay.
    QString t = s;
    // CR LF goes first: were lone CRs replaced before it, "a\r\nb" would become "a\n\nb" and gain
    // an empty line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Memo1->setPlainText(t);
}

QString TTextEditorForm::Text() const { return Memo1->toPlainText(); }

void TTextEditorForm::atOpenExecute()
{
    if (!OpenDialog1.ExecuteOpen(this))
        return;
    const QString name = OpenDialog1.FileName;
    QFile f(name);
    OpenFileToRead(f);
    // One byte past the limit is enough to tell a file that is too large from one of exactly the
    // limit, without reading the rest.
    const QByteArray bytes = f.read(kMaxTextFileSize + 1);
    if (f.error() != QFileDevice::NoError)
        RaiseError(FileOpenErrorText(name, f.errorString()));
    if (bytes.size() > kMaxTextFileSize)
        RaiseError(FileOpenErrorText(name, TextFileTooLargeText(kMaxTextFileSize)));
    // Every line is a list entry and a block of the editor's own, so the
    // line reader's limit holds here too; and the same bounds as an entry's
    // edit: within half of the free memory and the characters a text box
    // holds.
    CheckTextLineCount(bytes, name);
    const QString shown = QDir::toNativeSeparators(name);
    // Judged on the raw bytes, before decoding makes further copies of a text that memory may not
    // hold.
    CheckTextEditable(TextShapeOf(bytes), shown);
    TStoredText loaded = DecodeStoredText(bytes);
    CheckTextBoxChars(loaded, shown);
    Memo1->setPlainText(loaded.Text());
    // Set last, so a refusal above leaves both the memo and the storage form of the earlier file
    // as they were.
    LastFile = loaded;
}

void TTextEditorForm::atSaveAsExecute()
{
    if (!SaveDialog1.ExecuteSave(this))
        return;
    SaveFileBytes(SaveDialog1.FileName, EncodeStoredText(LastFile, Text()));
}

void TTextEditorForm::atSaveAndResultExecute() { accept(); }

void TTextEditorForm::atExitExecute() { reject(); }

void EditTextModal(QString& Data, bool& OK, QWidget* parent)
{
    OK = false;
    TTextEditorForm form(parent);
    // The text ends at a zero character, as an edit control would take it.
    const qsizetype zero = Data.indexOf(QChar(0));
    // indexOf gives -1 when there is no zero. For "ab\0cd" it gives 2, so only "ab" is shown and,
    // on acceptance, returned.
    form.LoadFromString(zero >= 0 ? Data.left(zero) : Data);
    OK = form.exec() == QDialog::Accepted;
    if (OK)
        Data = form.Text();
}
