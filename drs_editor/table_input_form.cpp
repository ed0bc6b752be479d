/*
 * Asks in a modal dialog for a table's file extension of up to four characters. Characters are
 * screened twice by the same rule: an event filter on the edit drops excluded ones as they are
 * typed, and the OK handler checks the whole text, which also covers pasted and preset text.
 * InputTableExt runs the dialog and hands the text back only when it was accepted.
 */
#include "drs_editor/table_input_form.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/text_utils.h"
#include "ui/error_guard.h"
#include "ui/popup_escape.h"

// Excludes everything beyond ASCII, the nine printable characters that Windows forbids in file
// names, and the blank. Control characters are not excluded here.
bool IsInvalidExtChar(QChar c)
{
    if (c.unicode() >= 128)
        return true;
    switch (c.unicode()) {
    case u' ':
    case u'"':
    case u'*':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'\\':
    case u'|':
        return true;
    default:
        return false;
    }
}

TTableInputForm::TTableInputForm(QWidget* parent) : QDialog(parent)
{
    Label5 = new QLabel(this);
    Edit3 = new QLineEdit(this);
    // The limit also applies to text set by code, so a longer preset is cut to its first four
    // characters.
    Edit3->setMaxLength(4);
    Label5->setBuddy(Edit3);
    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    BitBtn1 = new QPushButton(this);
    BitBtn2 = new QPushButton(this);
    BitBtn1->setDefault(true);
    BitBtn2->setAutoDefault(false);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    auto* field = new QHBoxLayout;
    field->addWidget(Label5);
    field->addWidget(Edit3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(field);
    main->addWidget(Bevel1);
    main->addLayout(buttons);

    // Enter reaches OK through the default button; Esc closes without OK.
    atOK = new QAction(this);
    atExit = new QAction(this);
    SetEscapeShortcut(atExit);
    addAction(atExit);
    // atOKExecute reports bad input by raising an error, and Qt does not support exceptions
    // leaving a slot, so it is connected through Guarded.
    connect(atOK, &QAction::triggered, this, Guarded(this, &TTableInputForm::atOKExecute));
    connect(atExit, &QAction::triggered, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, atOK, &QAction::trigger);
    connect(BitBtn2, &QPushButton::clicked, atExit, &QAction::trigger);

    Edit3->installEventFilter(this);
    LandLanguage();
    // The layout is computed after the captions are set, so its minimum reflects their width. A
    // minimum of 300 x 90 gives a fixed size of 300 x 96.
    layout()->activate();
    setFixedSize(QSize(260, 96).expandedTo(layout()->minimumSize()));
}

void TTableInputForm::LandLanguage()
{
    Label5->setText(GetLangText(196, QString::fromUtf8("表格使用的扩展名")));
    atOK->setText(GetLangText(197, QString::fromUtf8("确定(&O)")));
    atExit->setText(GetLangText(198, QString::fromUtf8("取消")));
    BitBtn1->setText(atOK->text());
    BitBtn2->setText(atExit->text());
}

void TTableInputForm::showEvent(QShowEvent* event)
{
    LandLanguage();
    // Centres the window on the screen area free of task bars. For 260 x 96 in an area of 1920 x
    // 1040 at the origin, that is 959 - 129 = 830 and 519 - 47 = 472.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

bool TTableInputForm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the event before the edit sees it, so an excluded key leaves the
    // text and cursor as they were.
    if (watched == Edit3 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shortcuts (paste among them) carry no text or a control character;
        // they pass, so only typed characters are looked at.
        for (const QChar c : key->text())
            if (c.unicode() >= 32 && IsInvalidExtChar(c))
                return true;
    } else if (watched == Edit3 && event->type() == QEvent::InputMethod) {
        // Text from an input method is typed text too: its excluded
        // characters are dropped, the rest goes through.
        auto* im = static_cast<QInputMethodEvent*>(event);
        QString kept;
        for (const QChar c : im->commitString())
            if (!IsInvalidExtChar(c))
                kept += c;
        // The replacement event passes through this same filter again. It holds allowed characters
        // only, so kept then equals the commit string and the event goes on to the edit; without
        // this test it would be sent without end. "a文b" is resent as "ab".
        if (kept != im->commitString()) {
            // The preedit text, attributes and replacement range are carried over, so the input
            // method's composition goes on undisturbed.
            QInputMethodEvent filtered(im->preeditString(), im->attributes());
            filtered.setCommitString(kept, im->replacementStart(), im->replacementLength());
            QApplication::sendEvent(Edit3, &filtered);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TTableInputForm::atOKExecute()
{
    // Blanks at the ends do not count: a text of blanks alone is reported as empty, and only a
    // blank between other characters as excluded.
    const QString s = TrimBlanks(Edit3->text());
    if (s.isEmpty())
        RaiseError(GetLangText(199, QString::fromUtf8("请输入扩展名")));
    for (const QChar c : s)
        if (IsInvalidExtChar(c)) {
            // The focus is set before the error is raised, since nothing after RaiseError runs.
            // accept() is not reached either, so the dialog stays open for a correction.
            if (Edit3->isEnabled() && Edit3->isVisible())
                Edit3->setFocus();
            RaiseError(GetLangText(200, QString::fromUtf8("存在非法字符,请重新输入.")));
        }
    accept();
}

bool InputTableExt(QString& Ext, const QString& Caption, QWidget* parent)
{
    TTableInputForm form(parent);
    form.setWindowTitle(Caption);
    // Setting the text bypasses the event filter, so an excluded character in the preset is shown
    // and caught only at OK.
    form.Edit3->setText(Ext);
    // On Cancel or Esc the caller's Ext stays untouched.
    if (form.exec() != QDialog::Accepted)
        return false;
    Ext = form.Edit3->text();
    return true;
}
