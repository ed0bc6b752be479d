// The DRS Editor main window's entry previews: SLP animation, text and
// palette views and their editing, sound with its bar, the preview delay
// and the SLP list window's pick.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

#include "drs_editor/ctl_color_panel_256.h"
#include "drs_editor/drs_entry_list_model.h"
#include "drs_editor/palette_editor_form.h"
#include "drs_editor/show_slp_list_form.h"
#include "drs_editor/text_editor_form.h"
#include "drs_editor/text_limits.h"
#include "formats/bmp_list.h"
#include "formats/slp_file.h"
#include "platform/memory_status.h"
#include "platform/mini_bass_player.h"
#include "platform/tick_count.h"
#include "tests/drs_editor/drs_editor_test_util.h"
#include "tests/drs_editor/preview_test_util.h"
#include "tests/platform/wav_test_util.h"
#include "ui/error_guard.h"

namespace {

using drs_test::Ext4;
using drs_test::TTableSpec;
using Form = TDrsEditorForm;

// Builds palette text whose header announces 256 colours whatever the number of lines that follow,
// so a test can make one that falls short. Colour i is written as "i i/2 7": number 9 becomes "9 4
// 7".
QByteArray PaletteBytes(int colours, const char* first = "JASC-PAL", const char* brk = "\r\n", bool finalBreak = true)
{
    QByteArray b = QByteArray(first) + brk + "0100" + brk + "256";
    for (int i = 0; i < colours; ++i)
        b += QByteArray(brk) + QByteArray::number(i) + " " + QByteArray::number(i / 2) + " 7";
    if (finalBreak)
        b += brk;
    return b;
}

// A preview window over an archive, with a tick count the test moves.
struct TPreviewFixture
{
    // Declared before the form, so it is destroyed after it; the form works on a file written
    // through it.
    TDrsEditorEnv Env;
    std::unique_ptr<Form> F;
    uint32_t Tick = 1000000;

    // Opens the archive in a form whose clock stands still until the test moves Tick.
    explicit TPreviewFixture(const std::vector<TTableSpec>& tables)
    {
        const QString path = Env.Write("a.drs", drs_test::Build(dftAOE, tables));
        // Set before the form is made, so that the form does not take a first reading from the
        // real clock.
        SetTickCountOverride([this] { return Tick; });
        F = Env.MakeForm();
        F->DoLoadFile(path);
        // Puts the last preview 1000 ms in the past with no row waiting (-1), so the first row
        // selected is not held back by the 200 ms delay.
        F->DelayRec = Form::TPlayerDelay{Tick - 1000, -1};
        QApplication::processEvents();
    }
    // Selects a row and lets the delay pass, so it previews now.
    void Preview(int row)
    {
        // Selecting leaves the row waiting in DelayRec. The 1000 ms added next are well past the
        // delay, so the slot called by hand starts the preview without waiting in real time.
        F->SelectSingleRow(row);
        Tick += 1000;
        // As the timer's slot runs it: through the error guard.
        Guard([&] { F->Timer_PlayerDelayTimer(); });
    }
    // The form goes first, while the override still answers it. The override holds a pointer to
    // this fixture, so it must be lifted before the fixture's memory is gone.
    ~TPreviewFixture()
    {
        F.reset();
        SetTickCountOverride({});
    }
    // Reads by global index, counted over all tables, from whichever archive is open now; after
    // another file is loaded the same index gives that file's entry.
    QByteArray EntryBytes(int g) const { return F->DrsFile->ReadEntryData(*F->DrsFile->EntriesPByIndex(g)); }
};

// The tests name these entries by global row, not by ID. Rows 0 to 3 are sprites: three frames,
// one frame, damaged, and 5000 x 5000. Row 4 is text, row 5 a sound, row 6 a damaged sound, and
// row 7 belongs to a table whose kind has no preview.
std::vector<TTableSpec> SpriteTables()
{
    using preview_test::SolidFrame;
    return {{Ext4(" pls"),
             {{1, BuildSlp({SolidFrame(20, 10, 3, 5, 4), SolidFrame(8, 8, 4, 2, 2), SolidFrame(6, 6, 5, 1, 1)})},
              {2, BuildSlp({SolidFrame(12, 9, 6, 100, 100)})},
              {3, "damaged sprite"},
              {4, preview_test::HugeSlp(5000, 5000)}}},
            {Ext4("anib"), {{10, "hello"}}},
            {Ext4(" vaw"), {{20, wav_test::Pcm(16, 1, 8000, 4000)}, {21, wav_test::Damaged()}}},
            {Ext4(" txt"), {{30, "other kind"}}}};
}

// Renders the widget afresh for each call, in the widget's own coordinates, so it reads what is
// painted now and not what is on the screen.
QColor PixelAt(QWidget* w, int x, int y) { return QColor(w->grab().toImage().pixel(x, y)); }

QColor PaletteColour(int i) { return QColor(DefaultPalette[size_t(i)].R, DefaultPalette[size_t(i)].G, DefaultPalette[size_t(i)].B); }

// Follows one sprite from its first painted frame through the timer, the speed steps and the mouse
// clicks; each block starts from the DrawFrameIndex the one before left, unless it sets it.
TEST(DrsEditorPreview, SlpEntryAnimatesItsFramesCentredOnTheirHotspots)
{
    TPreviewFixture t(SpriteTables());
    Form& f = *t.F;
    t.Preview(0);
    EXPECT_EQ(f.CurPlayer, Form::pdtSLP);
    EXPECT_TRUE(f.PanelSLP->isVisible());
    EXPECT_FALSE(f.PanelBin->isVisible());
    EXPECT_EQ(f.BmpList->Count(), 3);
    EXPECT_EQ(f.labelShowFrameCount->text(), "3");
    EXPECT_TRUE(f.Timer_SLP->isActive());
    EXPECT_EQ(f.Timer_SLP->interval(), 125);
    EXPECT_EQ(f.Timer_SLP->timerType(), Qt::PreciseTimer) << "each frame shows for its interval, to the ms";
    QApplication::processEvents();
    // Frame 0's hotspot (5, 4) lands in the middle of the paint box.
    QWidget* box = f.PaintBoxSLP;
    // nearbyint rounds halves to the even number in the default mode: a width of 101 gives 50 and
    // 103 gives 52. The expected centre must round as the painting does, or the pixels below are
    // off by one.
    const int cx = int(std::nearbyint(box->width() / 2.0)), cy = int(std::nearbyint(box->height() / 2.0));
    EXPECT_EQ(PixelAt(box, cx - 5, cy - 4), PaletteColour(3));
    // The frame is 20 x 10 with its hotspot at (5, 4), so it covers cx - 5 to cx + 14 and cy - 4
    // to cy + 5. This is its last pixel, and the next check looks one column left of the first.
    EXPECT_EQ(PixelAt(box, cx + 14, cy + 5), PaletteColour(3));
    EXPECT_EQ(PixelAt(box, cx - 6, cy - 4), f.PanelSLP->palette().color(QPalette::Button));
    preview_test::Grab(&f, "drs-editor-slp-preview");

    // The timer shows 0, 1, 2 and starts again.
    f.DrawFrameIndex = 0;
    // The value may reach 3, one past the last frame. The tick after that starts over with frame 0
    // and leaves 1, not 0.
    for (int expect : {1, 2, 3}) {
        f.Timer_SLPTimer();
        EXPECT_EQ(f.DrawFrameIndex, expect);
    }
    f.Timer_SLPTimer();
    EXPECT_EQ(f.DrawFrameIndex, 1);
    // Step 0 holds the frame; the interval stays.
    f.TrackBar2->setValue(0);
    EXPECT_EQ(f.SlpRenderTag, 0);
    EXPECT_EQ(f.Timer_SLP->interval(), 125);
    // Two ticks, because a single one could not tell a held frame from a late step.
    f.Timer_SLPTimer();
    f.Timer_SLPTimer();
    EXPECT_EQ(f.DrawFrameIndex, 1);
    f.SetRenderSpeed(1);
    EXPECT_EQ(f.TrackBar2->value(), 1);
    EXPECT_EQ(f.Timer_SLP->interval(), 1000);
    // A speed of 7 ends up as step 2, which runs at 125 ms, while step 1 runs at 1000 ms.
    f.SetRenderSpeed(7);
    EXPECT_EQ(f.SlpRenderTag, 2);
    EXPECT_EQ(f.Timer_SLP->interval(), 125);

    // Clicks: right half forward with a wrap, left half back to 0.
    const int w = box->width();
    f.DrawFrameIndex = 2;
    f.PaintBoxSLPMouseDown(Qt::LeftButton, w - 1);
    EXPECT_EQ(f.DrawFrameIndex, 0);
    // Column w / 2 itself still belongs to the left half; the right half starts one pixel further
    // on.
    f.PaintBoxSLPMouseDown(Qt::LeftButton, w / 2 + 1);
    EXPECT_EQ(f.DrawFrameIndex, 1);
    f.PaintBoxSLPMouseDown(Qt::LeftButton, w / 2);
    // Already at frame 0, a click on the left stays there; going back does not wrap to the last
    // frame as going forward wraps to the first.
    f.PaintBoxSLPMouseDown(Qt::LeftButton, 0);
    EXPECT_EQ(f.DrawFrameIndex, 0);
    f.PaintBoxSLPMouseDown(Qt::RightButton, w - 1);
    EXPECT_EQ(f.DrawFrameIndex, 0);
    box->setMinimumSize(0, 0);
    box->setFixedWidth(10);
    // Column 9 of 10 lies in the right half and would move on to frame 1, but a box this narrow
    // takes no clicks.
    f.PaintBoxSLPMouseDown(Qt::LeftButton, 9);
    EXPECT_EQ(f.DrawFrameIndex, 0);
}

// The hotspot (100, 100) lies far outside the 12 x 9 frame. Centring on it would push the picture
// away from the corner, so the two opposite corner pixels, (0, 0) and (11, 8), show that it is
// ignored for a single frame.
TEST(DrsEditorPreview, SpriteOfOneFrameIsDrawnAtTheTopLeftCorner)
{
    TPreviewFixture t(SpriteTables());
    t.Preview(1);
    ASSERT_EQ(t.F->BmpList->Count(), 1);
    QApplication::processEvents();
    EXPECT_EQ(PixelAt(t.F->PaintBoxSLP, 0, 0), PaletteColour(6));
    EXPECT_EQ(PixelAt(t.F->PaintBoxSLP, 11, 8), PaletteColour(6));
}

TEST(DrsEditorPreview, DamagedOrTooLargeSpritesKeepThePreviewShown)
{
    TPreviewFixture t(SpriteTables());
    Form& f = *t.F;
    t.Preview(0);
    for (int row : {2, 3}) {
        SCOPED_TRACE(row);
        // The recorder keeps adding to its list, so it is emptied to count the boxes of this row
        // alone.
        t.Env.Boxes.Seen.clear();
        const uint32_t before = f.DelayRec.DelayTick;
        t.Preview(row);
        ASSERT_EQ(t.Env.Boxes.Seen.size(), 1u);
        if (row == 3) {
            EXPECT_TRUE(t.Env.Boxes.Seen[0].Text.contains("5000 x 5000")) << t.Env.Boxes.Seen[0].Text.toStdString();
        }
        EXPECT_EQ(f.CurPlayer, Form::pdtSLP);
        // The file and its pictures must both still be those of row 0. A start that replaced one
        // of them before failing on the other would leave the running animation with counts that
        // disagree.
        EXPECT_EQ(f.SlpFile->Count(), 3);
        EXPECT_EQ(f.BmpList->Count(), 3);
        EXPECT_EQ(f.DelayRec.DelayTick, before); // a failed start does not count
    }
}

// Walks the tick count up to the edge of the delay. A selection made too early is not dropped: it
// waits in DelayRec.Index, one row at a time, until the timer's slot finds the delay over.
TEST(DrsEditorPreview, AutomaticPreviewsStartAtMostEvery200Ms)
{
    TPreviewFixture t(SpriteTables());
    Form& f = *t.F;
    t.Preview(0);
    const uint32_t start = t.Tick;
    EXPECT_EQ(f.DelayRec.DelayTick, start);
    t.Tick = start + 50;
    f.SelectSingleRow(1);
    EXPECT_EQ(f.DelayRec.Index, 1);
    t.Tick = start + 100;
    f.SelectSingleRow(4); // "anib": replaces the waiting row
    EXPECT_EQ(f.DelayRec.Index, 4);
    t.Tick = start + 200;
    // Exactly 200 ms after the last start is still too early; the row starts at 201.
    f.Timer_PlayerDelayTimer();
    EXPECT_EQ(f.CurPlayer, Form::pdtSLP);
    t.Tick = start + 201;
    f.Timer_PlayerDelayTimer();
    EXPECT_EQ(f.CurPlayer, Form::pdtBIN);
    EXPECT_EQ(f.DelayRec.Index, -1);
    // The delay is counted from the moment the preview started, not from the selection at start +
    // 100.
    EXPECT_EQ(f.DelayRec.DelayTick, start + 201);
    // The real timer reaches a waiting row within 50 ms of the delay.
    f.SelectSingleRow(0);
    // The test's clock does not run by itself, so it is moved past the delay by hand; the form's
    // own timer then has to notice it in real time.
    t.Tick += 300;
    EXPECT_TRUE(preview_test::WaitFor([&] { return f.CurPlayer == Form::pdtSLP; }, 1000));
}

// What counts is the current row, not how many rows are selected. The waiting index is put back to
// -1 between the steps, so a value found afterwards comes from that step alone.
TEST(DrsEditorPreview, SelectingManyRowsAtOnceWaitsToPreviewTheFirst)
{
    TPreviewFixture t(SpriteTables());
    Form& f = *t.F;
    t.Preview(2);
    f.ListView->setFocus();
    // Within the delay: the first row of the new selection waits.
    t.Tick += 50;
    f.atSelectAll->trigger();
    EXPECT_EQ(f.CurrentRow(), 0);
    EXPECT_EQ(f.DelayRec.Index, 0);
    // A Shift-click range from row 3 up to row 1: the range's first row waits.
    f.SelectSingleRow(3);
    f.DelayRec.Index = -1;
    const QRect first = f.ListView->visualRect(f.EntryModel->index(1, 0));
    // The click extends the selection from row 3, chosen just before, up to row 1, which becomes
    // the current row.
    QTest::mouseClick(f.ListView->viewport(), Qt::LeftButton, Qt::ShiftModifier, first.center());
    EXPECT_EQ(f.SelectedRows(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(f.DelayRec.Index, 1);
    // Rows taken in below the current row change nothing.
    f.DelayRec.Index = -1;
    QTest::keyClick(f.ListView, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.DelayRec.Index, 0) << "Ctrl+A makes row 0 the current row";
    f.DelayRec.Index = -1;
    // Taking row 2 out of the selection leaves row 0 current, so no row starts to wait.
    f.ListView->selectionModel()->select(f.EntryModel->index(2, 0),
                                         QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    EXPECT_EQ(f.DelayRec.Index, -1);
    // In manual mode any change ends the preview.
    t.Preview(0);
    f.atCustomPlay->trigger();
    // The current row is 0 before and after this, so it is the change of the selection alone that
    // ends the preview.
    f.atSelectAll->trigger();
    EXPECT_EQ(f.CurPlayer, Form::pdtNone);
}

TEST(DrsEditorPreview, TheDelaySurvivesTheTickCountWrap)
{
    TPreviewFixture t(SpriteTables());
    Form& f = *t.F;
    // 0xFFFFFF00 is 256 short of the wrap, so the 1000 ms that Preview adds bring the count to
    // 744.
    t.Tick = 0xFFFFFF00u;
    t.Preview(1); // at 0xFFFFFF00 + 1000, past the wrap
    const uint32_t at = f.DelayRec.DelayTick;
    EXPECT_LT(at, 1000u);
    // Just before the wrap, 100 ms after the last preview.
    f.DelayRec.DelayTick = 0xFFFFFFC0u;
    t.Tick = 0x24u;
    f.SelectSingleRow(0);
    f.Timer_PlayerDelayTimer();
    EXPECT_EQ(f.DelayRec.Index, 0) << "previewed too early";
    EXPECT_EQ(f.SlpFile->Count(), 1);
    // 201 ms after it, on the far side of the wrap.
    t.Tick = 0xFFFFFFC0u + 201u;
    f.Timer_PlayerDelayTimer();
    EXPECT_EQ(f.DelayRec.Index, -1);
    EXPECT_EQ(f.SlpFile->Count(), 3);
}

TEST(DrsEditorPreview, ManualModeEndsOnSelectionAndStartsOnDoubleClick)
{
    TPreviewFixture t(SpriteTables());
    Form& f = *t.F;
    t.Preview(0);
    f.atCustomPlay->trigger();
    EXPECT_EQ(f.PlayDataMode, Form::pdmManual);
    EXPECT_TRUE(f.atCustomPlay->isChecked());
    EXPECT_FALSE(f.atAutoPlay->isChecked());
    EXPECT_EQ(f.CurPlayer, Form::pdtSLP); // the mode change itself ends nothing
    // In this mode the selection ends the preview at once, with no timer tick and nothing left to
    // wait for.
    f.SelectSingleRow(1);
    EXPECT_EQ(f.CurPlayer, Form::pdtNone);
    EXPECT_FALSE(f.PanelSLP->isVisible());
    EXPECT_FALSE(f.Timer_SLP->isActive());
    // The clock has not moved since the last preview, so a double click starts without the 200 ms
    // delay.
    f.ListViewDblClick();
    EXPECT_EQ(f.CurPlayer, Form::pdtSLP);
    // A table of another kind starts nothing.
    f.SelectSingleRow(7);
    f.ListViewDblClick();
    EXPECT_EQ(f.CurPlayer, Form::pdtNone);
    for (QWidget* p : {f.PanelSLP, f.PanelBin, f.PanelWAV})
        EXPECT_FALSE(p->isVisible());
    // A click that leaves no row ends everything, in either mode.
    f.atAutoPlay->trigger();
    t.Preview(0);
    // Clearing the selection alone is not the whole step: the click handler called next is what
    // finds no row and ends the preview.
    f.ListView->clearSelection();
    f.ListViewClick();
    EXPECT_EQ(f.CurPlayer, Form::pdtNone);
}

TEST(DrsEditorPreview, BinaEntriesAreTextPaletteOrNeither)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        Form::TBinDataType type;
    };
    // The header matches in any case but must open the entry, so one blank before it makes plain
    // text. 255 colours still pass as a palette although the header announces 256, and 254 do not.
    // An entry with a zero byte or no bytes is neither, and its edit button stays off.
    const Case cases[] = {
        {"palette", PaletteBytes(256), Form::bdtPalette},
        {"no final break", PaletteBytes(256, "JASC-PAL", "\r\n", false), Form::bdtPalette},
        {"small letters, LF", PaletteBytes(256, "jasc-pal", "\n"), Form::bdtPalette},
        {"255 colours", PaletteBytes(255), Form::bdtPalette},
        {"254 colours", PaletteBytes(254), Form::bdtAnsiString},
        {"blank before", PaletteBytes(256, " JASC-PAL"), Form::bdtAnsiString},
        {"text", "plain text\r\nline 2", Form::bdtAnsiString},
        {"zero byte", QByteArray("ab\0cd", 5), Form::bdtUnknow},
        {"empty", QByteArray(), Form::bdtUnknow},
    };
    std::vector<drs_test::TEntrySpec> entries;
    // The index serves as the entry's ID and, with one table, also as its row, so Preview(i) shows
    // case i.
    for (size_t i = 0; i < std::size(cases); ++i)
        entries.push_back({int(i), cases[i].bytes});
    TPreviewFixture t({{Ext4("anib"), entries}});
    Form& f = *t.F;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        t.Preview(int(i));
        EXPECT_EQ(f.CurPlayer, Form::pdtBIN);
        EXPECT_TRUE(f.PanelBin->isVisible());
        EXPECT_EQ(f.BinType, cases[i].type);
        EXPECT_EQ(f.btn_EditData->isEnabled(), cases[i].type != Form::bdtUnknow);
    }
    // The last case was the empty entry, so this shows that the text of the entries before it has
    // been cleared.
    EXPECT_TRUE(f.Memo_ShowBin->toPlainText().isEmpty());
    // Every text offered as a palette opens in the palette editor.
    t.Preview(3);
    ASSERT_EQ(f.BinType, Form::bdtPalette);
    bool opened = false;
    preview_test::WhenModal<TPaletteEditorForm>([&](TPaletteEditorForm* p) {
        opened = true;
        p->atExit->trigger();
    });
    f.btn_EditData->click();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(t.Env.Boxes.Seen.empty());
}

// Follows one edit through the panel, the editor, the question and the write. The list shows one
// table, while the edit is addressed by global index.
TEST(DrsEditorPreview, EditedTextGoesToTheEntryThatWasLoaded)
{
    // GBK text with LF breaks in the third table; another text beside it.
    TPreviewFixture t({{Ext4(" pls"), {{1, preview_test::SolidSlp(4, 4, 1)}}},
                       {Ext4(" vaw"), {{2, "x"}}},
                       {Ext4("anib"), {{50, "\xD6\xD0\nline two\n"}, {51, "other"}}}});
    Form& f = *t.F;
    // With the third table alone in the list, its row 0 is the archive's entry 2, after one sprite
    // and one sound.
    f.ReSetTableIndex(2);
    t.Preview(0);
    ASSERT_EQ(f.BinType, Form::bdtAnsiString);
    // The two bytes D6 D0 are one GBK character, and the break that ends the entry is not shown as
    // an empty last line.
    EXPECT_EQ(f.Memo_ShowBin->toPlainText(), QString::fromUtf8("中\nline two"));
    // Another row is current, not yet previewed.
    f.SelectSingleRow(1);
    ASSERT_EQ(f.DelayRec.Index, 1);
    preview_test::WhenModal<TTextEditorForm>([&](TTextEditorForm* e) {
        EXPECT_EQ(e->Text(), QString::fromUtf8("中\nline two"));
        // The delay timer fires under the open editor and previews row 1.
        f.Timer_PlayerDelayTimer();
        e->Memo1->appendPlainText(QString::fromUtf8("文"));
        e->atSaveAndResult->trigger();
    });
    f.btn_EditData->click();
    ASSERT_EQ(t.Env.Boxes.Seen.size(), 1u);
    EXPECT_EQ(t.Env.Boxes.Seen[0].Text, QString::fromUtf8("确定要更新数据吗?"));
    EXPECT_EQ(t.Env.Boxes.Seen[0].Buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(t.Env.Boxes.Seen[0].Icon, QMessageBox::Question);
    // The editor's text has LF breaks and no final one. Written back, it is GBK again, with the
    // added character as CE C4, and the final break the entry had is put back after the new last
    // line.
    EXPECT_EQ(t.EntryBytes(2), QByteArray("\xD6\xD0\nline two\n\xCE\xC4\n"));
    EXPECT_EQ(t.EntryBytes(3), QByteArray("other"));
    EXPECT_EQ(f.DrsFile->EntriesPByIndex(2)->ID, 50);
    EXPECT_TRUE(f.FileChanged);
    // The panel previews the current row again: the row the selection moved to.
    EXPECT_EQ(f.BinEntry.GlobalIndex, 3);
    EXPECT_EQ(f.Memo_ShowBin->toPlainText(), QString::fromUtf8("other"));
}

// The panel and the selection may name different rows while the delay runs. The edit belongs to
// the entry in the panel, and the panel catches up with the selection only after the write.
TEST(DrsEditorPreview, AfterAnEditThePanelPreviewsTheRowTheSelectionMovedTo)
{
    TPreviewFixture t({{Ext4("anib"), {{50, "first"}, {51, "second"}}}});
    Form& f = *t.F;
    t.Preview(0);
    // Down to the next row, and the edit button within the preview delay.
    f.ListView->setFocus();
    QTest::keyClick(f.ListView, Qt::Key_Down);
    ASSERT_EQ(f.CurrentRow(), 1);
    ASSERT_EQ(f.DelayRec.Index, 1) << "waits for the delay";
    QString edited;
    preview_test::WhenModal<TTextEditorForm>([&](TTextEditorForm* e) {
        edited = e->Text();
        e->Memo1->setPlainText("first, edited");
        e->atSaveAndResult->trigger();
    });
    f.btn_EditData->click();
    EXPECT_EQ(edited, "first") << "the entry shown is the one edited";
    EXPECT_EQ(t.EntryBytes(0), QByteArray("first, edited"));
    EXPECT_EQ(t.EntryBytes(1), QByteArray("second"));
    // The panel and the list agree: the selected row is previewed.
    EXPECT_EQ(f.BinEntry.GlobalIndex, 1);
    EXPECT_EQ(f.Memo_ShowBin->toPlainText(), "second");
    // Previewing the selected row after the edit has also used up its wait, so the timer does not
    // start the same row a second time.
    EXPECT_EQ(f.DelayRec.Index, -1);
    // Without a move, the edited entry is shown again with its new text.
    preview_test::WhenModal<TTextEditorForm>([&](TTextEditorForm* e) {
        e->Memo1->setPlainText("second, edited");
        e->atSaveAndResult->trigger();
    });
    f.btn_EditData->click();
    EXPECT_EQ(f.BinEntry.GlobalIndex, 1);
    EXPECT_EQ(f.Memo_ShowBin->toPlainText(), "second, edited");
}

// Two archives of the same layout: a text entry 0 of the same size in each
// and a table of no preview kind.
std::vector<TTableSpec> SameLayout(const char* text)
{
    // "text of a" and "text of b" both have 9 bytes, so the two archives agree in ID, size and
    // place of the entry; nothing but the archive itself tells the two entries apart.
    return {{Ext4("anib"), {{0, text}}}, {Ext4(" txt"), {{1, "other kind"}}}};
}

// Takes four ways of replacing the archive. After each, the text of the old one must be gone from
// the panel, and no edit of it may reach the new one, whose entry 0 looks the same from outside.
TEST(DrsEditorPreview, ReplacingTheArchiveEndsTheTextPreviewAndItsEdit)
{
    struct Case
    {
        const char* name;
        std::function<void(Form&, const QString&)> replace;
    };
    const Case cases[] = {
        {"open", [](Form& f, const QString& b) { f.DoLoadFile(b); }},
        {"drop", [](Form& f, const QString& b) { f.DropFiles({b}); }},
        {"recent file",
         [](Form& f, const QString& b) {
             // The file added last stands first in the list, so index 0 opens b.drs.
             f.AddRecentFile(b);
             f.RecentFileClick(0);
         }},
        {"new", [](Form& f, const QString&) { f.DoNew(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPreviewFixture t(SameLayout("text of a"));
        Form& f = *t.F;
        const QString b = t.Env.Write("b.drs", drs_test::Build(dftAOE, SameLayout("text of b")));
        const QByteArray bBytes = TDrsEditorEnv::Read(b);
        t.Preview(0);
        ASSERT_EQ(f.BinType, Form::bdtAnsiString);
        ASSERT_TRUE(f.btn_EditData->isEnabled());
        c.replace(f, b);
        // The text preview of a.drs is gone with its archive.
        EXPECT_EQ(f.CurPlayer, Form::pdtNone);
        EXPECT_FALSE(f.PanelBin->isVisible());
        EXPECT_FALSE(f.btn_EditData->isEnabled());
        EXPECT_TRUE(f.Memo_ShowBin->toPlainText().isEmpty());
        // A new archive has no entries, so there is no row to select and nothing to compare; the
        // remaining steps are for the three cases that open b.drs.
        if (f.DrsFile->GetEntriesCount() == 0)
            continue;
        // A row of the table with no preview kind shows nothing new; the
        // edit button does nothing.
        f.SelectSingleRow(1);
        Guard([&] { f.Timer_PlayerDelayTimer(); });
        bool opened = false;
        // Armed although no editor should appear: if one did, it would be saved and closed, and
        // the checks below would fail instead of the test hanging.
        preview_test::WhenModal<TTextEditorForm>([&](TTextEditorForm* e) {
            opened = true;
            e->Memo1->setPlainText("text of a, edited");
            e->atSaveAndResult->trigger();
        });
        f.btn_EditData->click();
        // A click on a disabled button is not delivered, so the slot is also called directly to
        // show that it refuses by itself.
        Guard([&] { f.btn_EditDataClick(); });
        QApplication::processEvents();
        EXPECT_FALSE(opened);
        EXPECT_FALSE(f.FileChanged);
        ASSERT_TRUE(f.DoSave());
        EXPECT_EQ(TDrsEditorEnv::Read(b), bBytes) << "b.drs is written as it was opened";
        EXPECT_EQ(t.EntryBytes(0), QByteArray("text of b"));
        EXPECT_TRUE(t.Env.Boxes.Seen.empty());
    }
}

TEST(DrsEditorPreview, AnEditWhoseArchiveWasReplacedMeanwhileIsRefused)
{
    TPreviewFixture t(SameLayout("text of a"));
    Form& f = *t.F;
    const QString b = t.Env.Write("b.drs", drs_test::Build(dftAOE, SameLayout("text of b")));
    t.Preview(0);
    preview_test::WhenModal<TTextEditorForm>([&](TTextEditorForm* e) {
        // Another archive of the same layout is opened under the editor.
        f.DoLoadFile(b);
        e->Memo1->setPlainText("text of a, edited");
        e->atSaveAndResult->trigger();
    });
    f.btn_EditData->click();
    ASSERT_EQ(t.Env.Boxes.Seen.size(), 1u) << "refused before any question";
    EXPECT_EQ(t.Env.Boxes.Seen[0].Text,
              QString::fromUtf8("编辑的项目不属于当前打开的文件, 数据没有写入. (ID 0)"));
    EXPECT_EQ(t.EntryBytes(0), QByteArray("text of b"));
    EXPECT_FALSE(f.FileChanged);
}

// Takes the ways out of the editor in turn on one entry: unchanged, left by Exit, cancelled at the
// question, and last a confirmed change, so that the write is seen to work on the same entry.
TEST(DrsEditorPreview, UnchangedCancelledOrRefusedEditsWriteNothing)
{
    TPreviewFixture t({{Ext4("anib"), {{50, "a\rb\r"}}}});
    Form& f = *t.F;
    t.Preview(0);
    // Kept because the bytes alone would not show a needless write: the same text stored again at
    // another place would read the same.
    const int64_t offset = f.DrsFile->EntriesPByIndex(0)->Offset;
    // Returned unchanged: the bytes, breaks included, stay as they are.
    preview_test::WhenModal<TTextEditorForm>([](TTextEditorForm* e) { e->atSaveAndResult->trigger(); });
    f.btn_EditData->click();
    EXPECT_TRUE(t.Env.Boxes.Seen.empty());
    EXPECT_EQ(f.DrsFile->EntriesPByIndex(0)->Offset, offset);
    EXPECT_FALSE(f.FileChanged);
    // Exit from the editor.
    preview_test::WhenModal<TTextEditorForm>([](TTextEditorForm* e) {
        e->Memo1->setPlainText("new");
        e->atExit->trigger();
    });
    f.btn_EditData->click();
    EXPECT_TRUE(t.Env.Boxes.Seen.empty());
    // Cancel to the question.
    t.Env.Boxes.Answer = QMessageBox::Cancel;
    preview_test::WhenModal<TTextEditorForm>([](TTextEditorForm* e) {
        e->Memo1->setPlainText("new");
        e->atSaveAndResult->trigger();
    });
    f.btn_EditData->click();
    // The recorder was never emptied, so this counts the whole test so far: the unchanged edit and
    // the Exit asked nothing.
    EXPECT_EQ(t.Env.Boxes.Seen.size(), 1u);
    EXPECT_EQ(t.EntryBytes(0), QByteArray("a\rb\r"));
    EXPECT_FALSE(f.FileChanged);
    // OK: written with the entry's own breaks.
    t.Env.Boxes.Answer = QMessageBox::Ok;
    preview_test::WhenModal<TTextEditorForm>([](TTextEditorForm* e) {
        e->Memo1->setPlainText("a\nc");
        e->atSaveAndResult->trigger();
    });
    f.btn_EditData->click();
    // The editor returned "a", LF, "c" without a final break. The entry uses CR, so the LF becomes
    // CR and the final CR it had is added again.
    EXPECT_EQ(t.EntryBytes(0), QByteArray("a\rc\r"));
    EXPECT_TRUE(f.FileChanged);
}

TEST(DrsEditorPreview, AnEntryChangedWhileItWasEditedIsNotOverwritten)
{
    TPreviewFixture t({{Ext4("anib"), {{50, "first"}, {51, "second"}}}});
    Form& f = *t.F;
    t.Preview(0);
    preview_test::WhenModal<TTextEditorForm>([&](TTextEditorForm* e) {
        // Meanwhile the entry is pointed at other bytes.
        f.DrsFile->GetTable(0)->ReplaceEntries(0, f.DrsFile->EntriesPByIndex(1)->Offset, 6);
        e->Memo1->setPlainText("edited");
        e->atSaveAndResult->trigger();
    });
    f.btn_EditData->click();
    ASSERT_EQ(t.Env.Boxes.Seen.size(), 2u); // the question, then the refusal
    EXPECT_EQ(t.Env.Boxes.Seen[1].Text, QString::fromUtf8("ID 为 50 的项目在编辑期间已被修改或删除,没有写入任何内容."));
    // Both entries now share the same bytes. Writing the edit would have replaced the change made
    // meanwhile, so "edited" must not be found in either.
    EXPECT_EQ(t.EntryBytes(0), QByteArray("second"));
    EXPECT_EQ(t.EntryBytes(1), QByteArray("second"));
    EXPECT_FALSE(f.FileChanged);
}

// Adds whole lines of 80 bytes until the size is reached, so the result is rounded up: 100 gives
// 160.
QByteArray Lines80(qsizetype bytes)
{
    const QByteArray line = QByteArray(79, 'x') + '\n';
    QByteArray b;
    while (b.size() < bytes)
        b += line;
    return b;
}

// The cut follows two limits, one on lines and one on bytes, and must fall where the text can be
// divided. The panel marks the entry as partial and ends with a line giving the bytes shown and
// the whole size.
TEST(DrsEditorPreview, ALargeTextEntryShowsItsFirstPartWithALineSayingSo)
{
    // A single line of three-byte characters, 100 characters longer than what fits, so the byte
    // limit may fall inside a character.
    const QByteArray cjk = QByteArray("\xE4\xB8\xAD").repeated(kPreviewMaxBytes / 3 + 100);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        qsizetype shownBytes;
    };
    // shownBytes is the expected cut, or -1 for an entry shown whole. Were the byte limit 1000,
    // the 80-byte lines would stop at 960, after 12 whole lines, and the three-byte characters at
    // 999. One long line has no break to stop at and is cut at the limit itself; the line breaks
    // reach the line limit first, at one byte a line.
    const Case cases[] = {
        {"line breaks", QByteArray(1 << 20, '\n'), kPreviewMaxLines},
        {"80-character lines", Lines80(4 << 20), kPreviewMaxBytes / 80 * 80},
        {"one line", QByteArray(1 << 20, 'a'), kPreviewMaxBytes},
        {"one line of UTF-8", cjk, kPreviewMaxBytes / 3 * 3},
        {"just within", Lines80(kPreviewMaxBytes - 80), -1},
    };
    std::vector<drs_test::TEntrySpec> entries;
    for (size_t i = 0; i < std::size(cases); ++i)
        entries.push_back({int(i), cases[i].bytes});
    TPreviewFixture t({{Ext4("anib"), entries}});
    Form& f = *t.F;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        t.Preview(int(i));
        ASSERT_EQ(f.CurPlayer, Form::pdtBIN);
        EXPECT_EQ(f.BinType, Form::bdtAnsiString);
        EXPECT_TRUE(f.btn_EditData->isEnabled());
        const QString memo = f.Memo_ShowBin->toPlainText();
        const QString whole = DecodeStoredText(c.bytes).Text();
        if (c.shownBytes < 0) {
            EXPECT_FALSE(f.BinEntry.Partial);
            EXPECT_EQ(memo, whole);
            continue;
        }
        EXPECT_TRUE(f.BinEntry.Partial);
        // The notice is the last line of the panel; the part shown above it is compared without
        // it.
        const QString last = memo.section(QLatin1Char('\n'), -1);
        EXPECT_EQ(last, QString::fromUtf8("—— 此项太大, 这里只显示了开头的一部分 (%1 / %2) ——")
                            .arg(c.shownBytes)
                            .arg(c.bytes.size()));
        // What is shown above that line is the entry's own beginning.
        const QString part = memo.left(memo.size() - last.size() - 1);
        EXPECT_TRUE(whole.startsWith(part));
        // A replacement character here would mean that the cut had split a character.
        EXPECT_FALSE(part.contains(QChar::ReplacementCharacter));
        // The encoding must still be recognised from the part alone; the cases of plain ASCII
        // count as encAnsi.
        EXPECT_EQ(f.BinText.Encoding, c.bytes.startsWith("\xE4") ? encUtf8 : encAnsi);
        // No character takes less than one byte, so the part has at most as many characters as the
        // byte limit; the 100 leave room for the notice.
        EXPECT_LE(memo.size(), kPreviewMaxBytes + 100);
        if (i == 1) {
            // Scrolls to the end, so that the notice is in the picture taken.
            f.Memo_ShowBin->moveCursor(QTextCursor::End);
            preview_test::Grab(&f, "drs-editor-bina-part");
        }
    }
}

// Writing back what the panel shows would cut the entry down to its first part. The text for the
// editor must therefore be read again from the archive, not taken from the panel or its notice
// line.
TEST(DrsEditorPreview, AnEntryShownInPartIsEditedWhole)
{
    const QByteArray big = Lines80(kPreviewMaxBytes * 2);
    TPreviewFixture t({{Ext4("anib"), {{50, big}}}});
    Form& f = *t.F;
    t.Preview(0);
    ASSERT_TRUE(f.BinEntry.Partial);
    QString given;
    preview_test::WhenModal<TTextEditorForm>([&](TTextEditorForm* e) {
        given = e->Text();
        e->Memo1->appendPlainText("the end");
        e->atSaveAndResult->trigger();
    });
    f.btn_EditData->click();
    EXPECT_EQ(given, DecodeStoredText(big).Text()) << "the editor gets the whole text";
    // The editor's text comes without the final break, so the appended line follows the last one
    // directly, and the break is added again at the end.
    EXPECT_EQ(t.EntryBytes(0), big + "the end\n") << "nothing of it is lost";
    EXPECT_TRUE(f.FileChanged);
    EXPECT_TRUE(f.BinEntry.Partial) << "shown in part again";
}

TEST(DrsEditorPreview, AnEditOfAnEntryShownInPartIsRefusedWhenItCannotBeHeldWhole)
{
    QByteArray zeroLater = Lines80(kPreviewMaxBytes * 2);
    // The zero lies 10 bytes past the byte limit. The preview does not reach it and takes the
    // entry for text with its edit button on; the check has to come when the whole entry is read.
    zeroLater[kPreviewMaxBytes + 10] = '\0';
    const QByteArray big = Lines80(kPreviewMaxBytes * 2);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        uint64_t free;
        const char* refusal;
    };
    // A free value of 0 means that the case leaves the real memory figure alone. The refusal is
    // compared as a beginning, because the first message goes on with sizes.
    const Case cases[] = {
        {"more than half of the free memory", big, 8u << 20,
         "文本太大, 编辑它需要的内存超过了可用内存的一半. (ID 50: "},
        {"a zero byte after the part shown", zeroLater, 0, "此项含有零字节, 不能作为文本编辑. (ID 50)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPreviewFixture t({{Ext4("anib"), {{50, c.bytes}}}});
        Form& f = *t.F;
        t.Preview(0);
        ASSERT_EQ(f.BinType, Form::bdtAnsiString);
        // Set after the preview, so that the low figure applies to the edit alone.
        if (c.free != 0)
            SetAvailPhysMemOverride([&] { return c.free; });
        bool opened = false;
        preview_test::WhenModal<TTextEditorForm>([&](TTextEditorForm* e) {
            opened = true;
            e->atExit->trigger();
        });
        f.btn_EditData->click();
        QApplication::processEvents();
        // Lifted before the checks: the override refers to the loop's case, and a failed ASSERT
        // leaves the test at once, which would keep the override in force for the tests after it.
        SetAvailPhysMemOverride({});
        EXPECT_FALSE(opened);
        ASSERT_EQ(t.Env.Boxes.Seen.size(), 1u);
        EXPECT_TRUE(t.Env.Boxes.Seen[0].Text.startsWith(QString::fromUtf8(c.refusal)))
            << t.Env.Boxes.Seen[0].Text.toStdString();
        EXPECT_EQ(t.EntryBytes(0), c.bytes);
        EXPECT_FALSE(f.FileChanged);
    }
}

TEST(DrsEditorPreview, EditedPaletteKeepsTheEntrysLineBreaks)
{
    TPreviewFixture t({{Ext4("anib"), {{60, PaletteBytes(256, "JASC-PAL", "\n")}}}});
    Form& f = *t.F;
    t.Preview(0);
    ASSERT_EQ(f.BinType, Form::bdtPalette);
    preview_test::WhenModal<TPaletteEditorForm>([](TPaletteEditorForm* p) {
        // Colour 9 was written as "9 4 7", so the editor has read the lines in order and all three
        // parts.
        EXPECT_EQ(p->ColorPanel->GetItem(9), (TRGB{9, 4, 7}));
        p->SetRed(0, 200);
        p->atSaveAndResult->trigger();
    });
    f.btn_EditData->click();
    QByteArray expect = PaletteBytes(256, "JASC-PAL", "\n");
    // Red of colour 0 goes from 0 to 200, which changes one line. The rest, the LF breaks
    // included, must match byte for byte.
    expect.replace("\n0 0 7\n", "\n200 0 7\n");
    EXPECT_EQ(t.EntryBytes(0), expect);
    EXPECT_EQ(f.BinType, Form::bdtPalette);
}

TEST(DrsEditorPreview, SoundPlaysWithItsPositionBar)
{
    TPreviewFixture t(SpriteTables());
    Form& f = *t.F;
    ASSERT_TRUE(f.BassIsInit) << "the dummy audio driver should start";
    // The sprite runs first, so that starting the sound also has to end it and empty SlpFile.
    t.Preview(0);
    t.Preview(5);
    ASSERT_EQ(f.CurPlayer, Form::pdtWAV);
    EXPECT_TRUE(f.PanelWAV->isVisible());
    EXPECT_FALSE(f.PanelSLP->isVisible());
    EXPECT_EQ(f.SlpFile->Count(), 0); // the sprite preview ended
    EXPECT_TRUE(f.Timer_Music->isActive());
    EXPECT_EQ(f.Timer_Music->timerType(), Qt::PreciseTimer);
    const uint32_t length = f.MusicPlayer->GetLength();
    EXPECT_EQ(length, 8000u);
    // The bar's maximum equals the length the player reports, so its value and the player's
    // position are in the same unit.
    EXPECT_EQ(f.ProgressBar1->maximum(), 8000);
    preview_test::Grab(&f, "drs-editor-wav-preview");
    // A click in the middle of the bar seeks to half the sound.
    f.atMusicPause->trigger();
    f.ProgressBar1MouseDown(f.ProgressBar1->width() / 2);
    // A click can be no finer than one pixel of the bar. For a bar 400 pixels wide that is 8000 /
    // 400 = 20, and with the 2 added for rounding the position may be off by 22.
    EXPECT_NEAR(double(f.MusicPlayer->GetCurrentPosition()), length / 2.0, length / double(f.ProgressBar1->width()) + 2);
    f.Timer_MusicTimer();
    EXPECT_EQ(uint32_t(f.ProgressBar1->value()), f.MusicPlayer->GetCurrentPosition());
    f.ProgressBar1MouseDown(0);
    EXPECT_EQ(f.MusicPlayer->GetCurrentPosition(), 0u);
    // A sound that does not open leaves the preview as it was, silently.
    t.Env.Boxes.Seen.clear();
    t.Preview(0);
    // Row 6 is the damaged sound. Unlike a damaged sprite it shows no box, and the sprite of row 0
    // goes on.
    t.Preview(6);
    EXPECT_EQ(f.CurPlayer, Form::pdtSLP);
    EXPECT_TRUE(t.Env.Boxes.Seen.empty());
}

TEST(DrsEditorPreview, RemovedEntriesEndEveryPreview)
{
    TPreviewFixture t(SpriteTables());
    Form& f = *t.F;
    t.Preview(5);
    // Just the signal is sent and no entry is taken out, so it is the signal itself that has to
    // stop the player, its timer and the panels.
    emit f.EntriesRemoved();
    EXPECT_EQ(f.CurPlayer, Form::pdtNone);
    EXPECT_FALSE(f.Timer_Music->isActive());
    EXPECT_FALSE(f.MusicPlayer->IsOpen());
    for (QWidget* p : {f.PanelSLP, f.PanelBin, f.PanelWAV})
        EXPECT_FALSE(p->isVisible());
}

TEST(DrsEditorPreview, PickInTheSlpListSelectsItsRowInAllTables)
{
    std::vector<drs_test::TEntrySpec> sprites;
    for (int i = 0; i < 6; ++i)
        sprites.push_back({100 + i, preview_test::SolidSlp(6, 6, uint8_t(i))});
    // The text table with its two entries stands before the sprites, so a sprite's row differs
    // between the view of its own table and the view of all tables.
    TPreviewFixture t({{Ext4("anib"), {{1, "a"}, {2, "b"}}}, {Ext4(" pls"), sprites}});
    Form& f = *t.F;
    f.ReSetTableIndex(1);
    ASSERT_EQ(f.EntryModel->RowCount(), 6);
    QTimer poll;
    poll.setInterval(5);
    // The list window is modal and fills itself over time, so the pick is made from a timer that
    // keeps returning until the window is there, has stopped running and holds all six sprites.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* w = qobject_cast<TShowSlpListForm*>(QApplication::activeModalWidget());
        if (!w || w->IsRunning() || w->ListBox1->count() < 6)
            return;
        // Stopped before anything else, so that the timer cannot enter this step a second time if
        // events are handled further down.
        poll.stop();
        preview_test::Grab(w, "drs-editor-slp-list");
        w->ListBox1->setCurrentRow(4);
        w->ListBox1DblClick();
    });
    poll.start();
    // Does not return until the list window closes, which is why the timer is already running.
    f.atViewListRich->trigger();
    EXPECT_EQ(f.CurTable, -1);
    // The pick was row 4 of the sprites. The window goes over to all tables (CurTable -1), where
    // the two text entries come first, so the row is 6.
    EXPECT_EQ(f.CurrentRow(), 2 + 4);
    EXPECT_EQ(f.SelectedRows().size(), 1);
}

TEST(DrsEditorPreview, ToolsMenuOpensFreeStandingPaletteEditors)
{
    TPreviewFixture t(SpriteTables());
    t.F->atCreateAndShowPaletteForm->trigger();
    t.F->atCreateAndShowPaletteForm->trigger();
    QList<TPaletteEditorForm*> editors;
    // The editors are not handed out by the action, so they are looked for among the top-level
    // windows; hidden ones are passed over and do not upset the count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TPaletteEditorForm*>(w); p && p->isVisible())
            editors << p;
    ASSERT_EQ(editors.size(), 2);
    for (TPaletteEditorForm* p : editors) {
        EXPECT_FALSE(p->atSaveAndResult->isVisible());
        p->close();
    }
    // A window that deletes itself on closing does so by a deferred delete, which an ordinary
    // processEvents call does not deliver here. Sending it now keeps the closed editors out of the
    // tests that follow.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(DrsEditorPreview, TextPreviewLooksFinished)
{
    TPreviewFixture t({{Ext4("anib"), {{1, QByteArray("[Units]\r\nArcher=4\r\nKnight=38\r\n")}}}});
    t.Preview(0);
    preview_test::Grab(t.F.get(), "drs-editor-bina-preview");
}

} // namespace
