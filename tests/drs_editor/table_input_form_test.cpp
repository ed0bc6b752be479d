/*
 * Checks the small dialog that asks for a table's extension, both directly and through
 * InputTableExt. Excluded characters are dropped as they are typed or come from an input method,
 * while text put in by code is checked only when OK is pressed. A refused text brings a message
 * and leaves the dialog open, so the modal tests can correct it and press OK again.
 */
#include "drs_editor/table_input_form.h"

#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/slp_editor/dialog_test_util.h"

namespace {

// One typed character, as the keyboard delivers it.
void Type(QWidget* w, const QString& text)
{
    // The key code is 0 because the edit takes the character from the event's text, which also
    // lets a non-Latin character be typed.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

const char* const kEmpty = "请输入扩展名.";
const char* const kInvalid = "存在非法字符,请重新输入.";

} // namespace

// Besides the listed punctuation, everything from 128 up is excluded; 127 is the last code let
// through. Control characters such as tab pass here, though OK trims them from the ends.
TEST(TableInputForm, ExcludedCharacters)
{
    for (char16_t c : {u' ', u'"', u'*', u'/', u':', u'<', u'>', u'?', u'\\', u'|', char16_t(128), u'é', u'表'})
        EXPECT_TRUE(IsInvalidExtChar(QChar(c))) << int(c);
    for (char16_t c : {u'a', u'Z', u'0', u'.', u'_', u'-', u'\t', char16_t(1), char16_t(127)})
        EXPECT_FALSE(IsInvalidExtChar(QChar(c))) << int(c);
}

// Dropped characters do not use up the limit of four: "s", "l", "p" and "x" fit, and only "y" is
// one too many.
TEST(TableInputForm, TypingDropsExcludedCharactersAndStopsAtFour)
{
    TTableInputForm form;
    form.show();
    for (const char* c : {"s", " ", "*", "l", "p"})
        Type(form.Edit3, QString::fromUtf8(c));
    Type(form.Edit3, QString::fromUtf8("表"));
    EXPECT_EQ(form.Edit3->text(), "slp");
    Type(form.Edit3, "x");
    Type(form.Edit3, "y");
    EXPECT_EQ(form.Edit3->text(), "slpx");

    // Text of an input method loses its excluded characters too.
    form.Edit3->clear();
    QInputMethodEvent im;
    im.setCommitString(QString::fromUtf8("a表 b"));
    QApplication::sendEvent(form.Edit3, &im);
    EXPECT_EQ(form.Edit3->text(), "ab");
}

TEST(TableInputForm, OkChecksTheTrimmedTextAndKeepsTheDialogOpen)
{
    TBoxRecorder boxes;
    TTableInputForm form;
    form.show();
    form.activateWindow();
    // Pasted text is not filtered while it goes in, only at OK.
    form.Edit3->insert("a b");
    form.BitBtn1->click();
    form.Edit3->setText("");
    form.BitBtn1->click();
    form.Edit3->setText(" \t ");
    form.BitBtn1->click();
    ASSERT_EQ(boxes.Seen.size(), 3u);
    EXPECT_EQ(boxes.Seen[0].Text.toStdString(), kInvalid);
    EXPECT_EQ(boxes.Seen[1].Text.toStdString(), kEmpty);
    EXPECT_EQ(boxes.Seen[2].Text.toStdString(), kEmpty);
    // A dialog that was never finished also has the result Rejected, so the visibility check is
    // what shows it is still open.
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(form.isVisible());
    form.Edit3->setText("ab ");
    form.BitBtn1->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// OK trims only for its check: "ab " passes and comes back with its blank. Cancel leaves the
// caller's string as it was, so "zz" is lost.
TEST(TableInputForm, InputTableExtHandsBackTheTextUntrimmedOnlyOnOk)
{
    TBoxRecorder boxes;
    QString ext = "wav";
    WhenModal<TTableInputForm>([](TTableInputForm* form) {
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8("编辑表格"));
        EXPECT_EQ(form->Edit3->text(), "wav");
        form->Edit3->setText("ab ");
        form->BitBtn1->click();
    });
    EXPECT_TRUE(InputTableExt(ext, QString::fromUtf8("编辑表格")));
    EXPECT_EQ(ext, "ab ");

    WhenModal<TTableInputForm>([](TTableInputForm* form) {
        form->Edit3->setText("zz");
        form->BitBtn2->click();
    });
    EXPECT_FALSE(InputTableExt(ext, "x"));
    EXPECT_EQ(ext, "ab ");
    EXPECT_TRUE(boxes.Seen.empty());
}

TEST(TableInputForm, AnExcludedCharacterOfTheStartTextIsShownAndRefused)
{
    TBoxRecorder boxes;
    QString ext = "a:b";
    WhenModal<TTableInputForm>([&](TTableInputForm* form) {
        EXPECT_EQ(form->Edit3->text(), "a:b");
        form->BitBtn1->click();
        // The message has been answered by the time click returns, so the modal action can go on
        // to check the focus and correct the text.
        EXPECT_EQ(boxes.Seen.size(), 1u);
        EXPECT_EQ(form->focusWidget(), form->Edit3);
        form->Edit3->setText("ab");
        form->BitBtn1->click();
    });
    EXPECT_TRUE(InputTableExt(ext, QString::fromUtf8("添加表格")));
    EXPECT_EQ(ext, "ab");
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text.toStdString(), kInvalid);
}

TEST(TableInputForm, Captions)
{
    TTableInputForm form;
    form.show();
    EXPECT_EQ(form.Label5->text(), QString::fromUtf8("表格使用的扩展名"));
    EXPECT_EQ(form.BitBtn1->text(), QString::fromUtf8("确定(&O)"));
    EXPECT_EQ(form.BitBtn2->text(), QString::fromUtf8("取消"));
    EXPECT_EQ(form.Edit3->maxLength(), 4);
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed in size";
}

TEST(TableInputForm, Picture)
{
    TTableInputForm form;
    form.setWindowTitle(QString::fromUtf8("添加表格"));
    form.Edit3->setText("slp");
    GrabDialog(&form, "table_input_form");
}
