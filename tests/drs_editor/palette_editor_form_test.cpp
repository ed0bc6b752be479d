/*
 * Drives the palette editor window through its widgets and methods and checks that its views
 * agree: the list of text lines, the swatch panel, the edits and the track bars. The tests that
 * need colours load a generated palette whose channels follow different formulas, so a wrong
 * colour or a swapped channel shows. Colour i stands on list row i + 3, after three header lines,
 * and many expected numbers rest on that offset. The later tests go through the file dialogs, the
 * modal call and the free-standing window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include "drs_editor/ctl_color_panel_256.h"
#include "drs_editor/palette_editor_form.h"
#include "formats/errors.h"
#include "formats/jasc_palette.h"
#include "tests/drs_editor/preview_test_util.h"

namespace {

using namespace preview_test;

// Builds three header lines, then colour i as i, 3i mod 256 and 255 - i. Colour 200 gives 200, 600
// mod 256 = 88, and 55. The text ends with a break, so splitting it at the breaks leaves an empty
// last item.
QString PaletteText(int colours, const QString& first = "JASC-PAL", const QString& brk = "\r\n")
{
    QStringList l{first, "0100", "256"};
    for (int i = 0; i < colours; ++i)
        l << QString("%1 %2 %3").arg(i).arg((i * 3) % 256).arg(255 - i);
    return l.join(brk) + brk;
}

// Delivers the key press straight to the widget and returns once it is handled, so the caller can
// check the focus on its next line.
void PressEnter(QWidget* w)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(PaletteEditorForm, StartsBlackWithColourZeroFramed)
{
    TPaletteEditorForm form;
    // 3 header lines and 256 colours; the last colour, 255, is on row 258.
    EXPECT_EQ(form.ListBox1->count(), 259);
    EXPECT_EQ(form.ListBox1->item(0)->text(), "JASC-PAL");
    EXPECT_EQ(form.ListBox1->item(258)->text(), "0 0 0");
    EXPECT_EQ(form.ListBox1->currentRow(), -1);
    EXPECT_EQ(form.editR->text(), "");
    EXPECT_EQ(form.ColorPanel->CurIndex(), 0);
    EXPECT_TRUE(form.windowTitle().startsWith("Fast Palette Editor "));
}

TEST(PaletteEditorForm, LoadsAndSelectsColourZero)
{
    TPaletteEditorForm form;
    form.LoadFromString(PaletteText(256));
    EXPECT_EQ(form.ColorPanel->GetItem(200), (TRGB{200, 88, 55}));
    EXPECT_EQ(form.ListBox1->item(203)->text(), "200 88 55");
    EXPECT_EQ(form.ListBox1->currentRow(), 3);
    EXPECT_EQ(form.EditB->text(), "255");
}

TEST(PaletteEditorForm, RefusedTextChangesNothing)
{
    TPaletteEditorForm form;
    form.LoadFromString(PaletteText(256));
    // A selection other than 0 shows that a refused load keeps the selection too; an accepted load
    // moves it to 0.
    form.SelectColor(7);
    try {
        form.LoadFromString(PaletteText(256, " JASC-PAL"));
        ADD_FAILURE();
    } catch (const TException& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("不可用的调色版文件"));
    }
    EXPECT_EQ(form.ColorPanel->GetItem(7), (TRGB{7, 21, 248}));
    EXPECT_EQ(form.ColorPanel->CurIndex(), 7);
    // Lower-case header and LF breaks are accepted.
    form.LoadFromString(PaletteText(256, "jasc-pal", "\n"));
    EXPECT_EQ(form.ColorPanel->CurIndex(), 0);
}

TEST(PaletteEditorForm, EditsTrackBarsAndListStayInStep)
{
    TPaletteEditorForm form;
    form.LoadFromString(PaletteText(256));
    form.SelectColor(4);
    EXPECT_EQ(form.tb_G->value(), 12);
    // 300 is above 255, so the colour keeps its red of 4 while the edit holds the text.
    form.editR->setText("300");
    EXPECT_EQ(form.ColorPanel->GetItem(4).R, 4);
    // Blanks around a number are accepted. The value reaches the panel, the track bar and list row
    // 4 + 3, whose blue is still 255 - 4 = 251.
    form.editR->setText(" 255 ");
    EXPECT_EQ(form.ColorPanel->GetItem(4).R, 255);
    EXPECT_EQ(form.tb_R->value(), 255);
    EXPECT_EQ(form.ListBox1->item(7)->text(), "255 12 251");
    EXPECT_EQ(form.editR->text(), " 255 "); // typing is not disturbed
    form.tb_B->setValue(3);
    EXPECT_EQ(form.ColorPanel->GetItem(4), (TRGB{255, 12, 3}));
    EXPECT_EQ(form.EditB->text(), "3");
    EXPECT_EQ(form.ListBox1->currentRow(), 7);
    // The list selects; its header lines do nothing.
    form.ListBox1->setCurrentRow(10);
    // Row 10 is colour 10 - 3 = 7, with green 7 * 3 = 21.
    EXPECT_EQ(form.ColorPanel->CurIndex(), 7);
    EXPECT_EQ(form.EditG->text(), "21");
    form.ListBox1->setCurrentRow(1);
    EXPECT_EQ(form.ColorPanel->CurIndex(), 7);
    // The swatches select.
    form.ColorPanel->SetCurIndex(9);
    EXPECT_EQ(form.ListBox1->currentRow(), 12);
    EXPECT_EQ(form.tb_R->value(), 9);
}

TEST(PaletteEditorForm, EnterWalksTheEditsAndTheColours)
{
    TPaletteEditorForm form;
    form.LoadFromString(PaletteText(256));
    form.show();
    form.activateWindow();
    // Colour 255 is the last one: Enter in the blue edit finds no next colour, so only the focus
    // goes back to red.
    form.SelectColor(255);
    form.editR->setFocus();
    PressEnter(form.editR);
    EXPECT_EQ(form.focusWidget(), form.EditG);
    PressEnter(form.EditG);
    EXPECT_EQ(form.focusWidget(), form.EditB);
    PressEnter(form.EditB);
    EXPECT_EQ(form.ColorPanel->CurIndex(), 255);
    EXPECT_EQ(form.focusWidget(), form.editR);
    form.SelectColor(3);
    form.EditB->setFocus();
    PressEnter(form.EditB);
    EXPECT_EQ(form.ColorPanel->CurIndex(), 4);
    // A text that is no value leaves Enter alone.
    form.EditG->setFocus();
    form.EditG->setText("x");
    PressEnter(form.EditG);
    EXPECT_EQ(form.focusWidget(), form.EditG);
}

TEST(PaletteEditorForm, ColourEditsAndLinesAreDecimalOnly)
{
    TPaletteEditorForm form;
    // A hexadecimal colour line is no colour line: skipped, later lines move up.
    QStringList lines = PaletteText(256).split("\r\n");
    // The offset of 3 skips the header, so these are the lines of colours 5 and 6. With both
    // dropped, the line of colour 7 lands on index 5.
    lines[3 + 5] = "$10 0 0";
    lines[3 + 6] = "0x10 2 3";
    form.LoadFromString(lines.join("\r\n"));
    EXPECT_EQ(form.ColorPanel->GetItem(4), (TRGB{4, 12, 251}));
    EXPECT_EQ(form.ColorPanel->GetItem(5), (TRGB{7, 21, 248}));
    // The edits take decimal only.
    form.show();
    form.activateWindow();
    form.SelectColor(4);
    for (const char* typed : {"$10", "0x10", "0X1F", "$FF"}) {
        SCOPED_TRACE(typed);
        form.editR->setText(typed);
        EXPECT_EQ(form.ColorPanel->GetItem(4).R, 4);
        EXPECT_EQ(form.tb_R->value(), 4);
        // Enter with such a text is not a value either.
        form.editR->setFocus();
        PressEnter(form.editR);
        EXPECT_EQ(form.focusWidget(), form.editR);
    }
    form.editR->setText("+16");
    EXPECT_EQ(form.ColorPanel->GetItem(4).R, 16);
    // A set value that the edit holds as "$10" is rewritten in decimal.
    form.EditG->setText("$10");
    // The refused text left green at 4 * 3 = 12, so 16 is a real change of the bar. Read as
    // hexadecimal, the edit would already hold 16; it must be replaced all the same.
    form.tb_G->setValue(16);
    EXPECT_EQ(form.EditG->text(), "16");
}

TEST(PaletteEditorForm, SaveAsAndOpenRoundTrip)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("p.pal");
    TFiles files;
    files.Files = {file};
    TPaletteEditorForm a;
    a.LoadFromString(PaletteText(256));
    // Changes the last colour, so the last line of the file becomes 17, 255 * 3 mod 256 = 253, and
    // 0.
    a.SetRed(255, 17);
    a.atSaveAs->trigger();
    ASSERT_EQ(files.Seen.size(), 1u);
    EXPECT_EQ(files.Seen[0].DefaultSuffix, "pal");
    EXPECT_EQ(files.Seen[0].Filter, "Palette file(*.pal)");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, a.SaveToString().toLatin1());
    EXPECT_TRUE(bytes.endsWith("17 253 0\r\n"));
    TPaletteEditorForm b;
    b.atOpen->trigger();
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(b.ColorPanel->GetItem(i), a.ColorPanel->GetItem(i)) << i;
    // A cancelled dialog does nothing.
    files.Files.clear();
    // The file has red 0 for colour 0, so a load in spite of the cancelled dialog would undo the
    // 99.
    b.SetRed(0, 99);
    b.atOpen->trigger();
    EXPECT_EQ(b.ColorPanel->GetItem(0).R, 99);
}

TEST(PaletteEditorForm, ModalReturnHandsBackTheText)
{
    QString data = PaletteText(256);
    bool ok = true;
    // Queued before the call, because EditPaletteModal returns only after its window has closed;
    // the lambda runs inside that modal loop.
    WhenModal<TPaletteEditorForm>([](TPaletteEditorForm* f) {
        EXPECT_TRUE(f->atSaveAndResult->isVisible());
        f->SetGreen(0, 77);
        Grab(f, "palette-editor-modal");
        f->atSaveAndResult->trigger();
    });
    EditPaletteModal(data, ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(data.startsWith("JASC-PAL\r\n0100\r\n256\r\n0 77 255\r\n"));
}

TEST(PaletteEditorForm, ModalExitOrRefusedTextLeavesTheData)
{
    const QString original = PaletteText(256);
    QString data = original;
    // Starts true so that the false below must come from the call.
    bool ok = true;
    WhenModal<TPaletteEditorForm>([](TPaletteEditorForm* f) {
        f->SetGreen(0, 77);
        f->atExit->trigger();
    });
    EditPaletteModal(data, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(data, original);

    data = "not a palette";
    ok = true;
    EXPECT_THROW(EditPaletteModal(data, ok), TException);
    EXPECT_FALSE(ok);
    EXPECT_EQ(data, "not a palette");
}

TEST(PaletteEditorForm, FreeStandingWindowHidesTheReturnAndFreesItself)
{
    // QPointer turns null when the window is destroyed, which the end of the test relies on.
    QPointer<TPaletteEditorForm> form = ShowPaletteEditor();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->isModal());
    EXPECT_FALSE(form->atSaveAndResult->isVisible());
    const QList<QToolButton*> buttons = form->ToolBar1->findChildren<QToolButton*>();
    for (QToolButton* b : buttons) {
        if (b->defaultAction() == form->atSaveAndResult) {
            EXPECT_FALSE(b->isVisible());
        }
    }
    QApplication::processEvents();
    EXPECT_EQ(form->atOpen->text(), QString::fromUtf8("载入(&L)..."));
    form->LoadFromString(PaletteText(256));
    form->SelectColor(20);
    Grab(form, "palette-editor");
    QPointer<TPaletteEditorForm> second = ShowPaletteEditor();
    EXPECT_NE(second.data(), form.data());
    form->close();
    second->atExit->trigger();
    // Closing only schedules the deletion. Deferred deletes wait for an event loop to take them,
    // and none runs here, so they are delivered by hand before the pointers are checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(second.isNull());
}

} // namespace
