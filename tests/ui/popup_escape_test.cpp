// Esc while a drop-down list is open closes only the list.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QVBoxLayout>
#include <functional>

#include "tests/key_press.h"
#include "ui/popup_escape.h"

namespace {

// A dialog whose Esc action closes it, as the suite's dialogs do.
struct TEscDialog
{
    // Declared first because the objects below take it as parent. It also deletes them, so the raw
    // pointers own nothing.
    QDialog Dialog;
    QComboBox* Combo = new QComboBox(&Dialog);
    QMenu* Menu = new QMenu(&Dialog);
    QAction* Exit = new QAction(&Dialog);
    // Counts how often Esc got through to the window's own action.
    int Exits = 0;

    TEscDialog()
    {
        auto* layout = new QVBoxLayout(&Dialog);
        layout->addWidget(Combo);
        Combo->addItems({"slp", "wav", "bina"});
        Menu->addAction("one");
        Menu->addAction("two");
        SetEscapeShortcut(Exit);
        Dialog.addAction(Exit);
        QObject::connect(Exit, &QAction::triggered, &Dialog, [this] {
            ++Exits;
            Dialog.reject();
        });
        Dialog.show();
        Dialog.activateWindow();
        // The key presses need an active window. EXPECT is used because gtest's ASSERT macros
        // return, which does not compile in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    }
};

TEST(PopupEscape, EscClosesAnOpenListBeforeTheWindow)
{
    struct Case
    {
        const char* name;
        std::function<void(TEscDialog&)> open;
    };
    const Case cases[] = {
        {"combo box list", [](TEscDialog& d) { d.Combo->showPopup(); }},
        {"menu", [](TEscDialog& d) { d.Menu->popup(d.Dialog.mapToGlobal(QPoint(10, 10))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, since the second Esc closes it.
        TEscDialog d;
        c.open(d);
        // Waits until Qt reports the list as open; an Esc sent earlier would go to the window.
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        ASSERT_TRUE(PressKey(Qt::Key_Escape));
        // Gives an Esc that wrongly reaches the window time to show up before the checks.
        QTest::qWait(20);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list closes";
        EXPECT_TRUE(d.Dialog.isVisible()) << "the window stays";
        EXPECT_EQ(d.Exits, 0);
        EXPECT_EQ(d.Combo->currentText(), "slp") << "the choice stays";
        // With no list open, Esc does what the window says.
        ASSERT_TRUE(ReactivateAfterPopup(&d.Dialog));
        ASSERT_TRUE(PressKey(Qt::Key_Escape));
        EXPECT_EQ(d.Exits, 1);
        EXPECT_FALSE(d.Dialog.isVisible());
    }
}

TEST(PopupEscape, OtherKeysAndShortcutsStillReachTheWindow)
{
    TEscDialog d;
    // Declared after d so that it is destroyed first and leaves its parent; otherwise the dialog
    // would try to delete an object on the stack.
    QAction other(&d.Dialog);
    other.setShortcut(QKeySequence(Qt::Key_F6));
    d.Dialog.addAction(&other);
    int f6 = 0;
    QObject::connect(&other, &QAction::triggered, [&] { ++f6; });
    ASSERT_TRUE(PressKey(Qt::Key_F6));
    EXPECT_EQ(f6, 1);
    // Installing the guard again changes nothing.
    InstallPopupEscapeGuard();
    // With the guard installed again, the first Esc must still close just the list.
    d.Combo->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    ASSERT_TRUE(PressKey(Qt::Key_Escape));
    QTest::qWait(20);
    EXPECT_TRUE(d.Dialog.isVisible());
    ASSERT_TRUE(ReactivateAfterPopup(&d.Dialog));
    ASSERT_TRUE(PressKey(Qt::Key_Escape));
    // Exactly one exit from two presses: the first went to the list, the second to the window.
    EXPECT_EQ(d.Exits, 1);
}

} // namespace
