#include "drs_editor/text_editor_form.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/save_file.h"
#include "formats/text_file.h"
#include "ui/error_guard.h"

TTextEditorForm::TTextEditorForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Simple Text Editor"));
    setSizeGripEnabled(true);

    atOpen = new QAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QString(), this);
    atOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    atSaveAs = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(), this);
    atSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    atSaveAndResult = new QAction(style()->standardIcon(QStyle::SP_DialogApplyButton), QString(), this);
    atExit = new QAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), this);
    for (QAction* a : {atOpen, atSaveAs, atSaveAndResult, atExit})
        addAction(a);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->addAction(atOpen);
    ToolBar1->addAction(atSaveAs);
    ToolBar1->addSeparator();
    ToolBar1->addAction(atSaveAndResult);
    ToolBar1->addAction(atExit);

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
    atOpen->setText(GetLangText(227, QString::fromUtf8("载入(&L)...")));
    atSaveAs->setText(GetLangText(228, QString::fromUtf8("保存到(&S)...")));
    atSaveAndResult->setText(GetLangText(248, QString::fromUtf8("返回并保存")));
    atExit->setText(GetLangText(229, QString::fromUtf8("退出(&X)")));
}

void TTextEditorForm::LoadFromString(const QString& s)
{
    // Breaks of any kind become one; empty lines at the end stay.
    QString t = s;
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
    if (!f.open(QIODevice::ReadOnly))
        RaiseError(FileOpenErrorText(name, f.errorString()));
    const QByteArray bytes = f.read(kMaxTextFileSize + 1);
    if (f.error() != QFileDevice::NoError)
        RaiseError(FileOpenErrorText(name, f.errorString()));
    if (bytes.size() > kMaxTextFileSize)
        RaiseError(FileOpenErrorText(
            name, QStringLiteral("The file is larger than %1 MB, too large for a text file.").arg(kMaxTextFileSize >> 20)));
    TStoredText loaded = DecodeStoredText(bytes);
    Memo1->setPlainText(loaded.Text());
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
    form.LoadFromString(zero >= 0 ? Data.left(zero) : Data);
    OK = form.exec() == QDialog::Accepted;
    if (OK)
        Data = form.Text();
}
