/*
 * Runs the window that lists the sprites of an archive as thumbnails against archives built in
 * memory. A test fills a TDrsFile, hands it to the form with a palette list, and starts a run by
 * ReRun or by showing the window and waiting. Rows are made from the event loop, so the tests
 * process events until IsRunning turns false, and can stop, close or pick a row in the middle.
 * ShowSlpListDialog blocks until its window closes, so its tests queue their actions beforehand.
 * The overrides of the tick count and the free memory outlive the form and are taken off within
 * the test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>

#include "drs_editor/show_slp_list_form.h"
#include "formats/drs_file.h"
#include "formats/errors.h"
#include "platform/memory_status.h"
#include "platform/tick_count.h"
#include "tests/drs_editor/preview_test_util.h"
#include "tests/drs_editor/shared_bytes_archive.h"
#include "tests/key_press.h"

namespace {

using namespace preview_test;
using drs_test::TTableSpec;

// Makes n sprites of 8 x 6 pixels with IDs from 1000 up, so that an ID cannot be mistaken for a
// row. The palette index is i cut to a byte: entry 256 has index 0 again.
std::vector<drs_test::TEntrySpec> ManyEntries(int n)
{
    std::vector<drs_test::TEntrySpec> v;
    for (int i = 0; i < n; ++i)
        v.push_back({1000 + i, SolidSlp(8, 6, uint8_t(i))});
    return v;
}

// Tests that switch palettes append a second choice to this list.
QList<TPaletteChoice> DefaultOnly() { return {TPaletteChoice{"AOE2", QString()}}; }

TEST(ShowSlpListForm, ListsTheFirstSlpTableWithEntriesAndMarksDamagedOnes)
{
    TDrsFile drs(MemoryStoreEnvironment());
    // Table 0 has no entries and table 1 is of another type, so the search has to go on to table
    // 2.
    drs_test::Fill(drs, {
                            TTableSpec{drs_test::Ext4(" pls"), {}},
                            TTableSpec{drs_test::Ext4("anib"), {{1, "text"}}},
                            // Stored without the leading blank and ended by a zero: still "slp".
                            TTableSpec{QByteArray("pls\0", 4),
                                       {{10, SolidSlp(30, 12, 5)},
                                        {11, "not a sprite at all, just words"},
                                        {12, QByteArray()},
                                        {13, SlpHeaderBytes(0)},
                                        {14, SolidSlp(4, 300, 7)},
                                        {15, HugeSlp(5000, 5000)},
                                        {16, SolidSlp(10, 10, 9)}}},
                        });
    TBoxes boxes;
    TShowSlpListForm form;
    form.DrsFile = &drs;
    form.SetPalettes(DefaultOnly(), 0);
    form.show();
    // The run begins half a second after the window shows.
    ASSERT_TRUE(WaitFor([&] { return form.ListBox1->count() == 7 && !form.IsRunning(); }));
    EXPECT_TRUE(boxes.Seen.empty());
    EXPECT_EQ(form.SlpTableIndex, 2);
    ASSERT_EQ(form.Rows.size(), 7u);
    ASSERT_EQ(form.BmpList.Count(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(form.Rows[size_t(i)].ID, 10 + i);
    EXPECT_EQ(form.ListBox1->item(0)->text(), "10");
    // Good, damaged, empty, frameless, tall, too large, good.
    const bool damaged[] = {false, true, true, false, false, true, false};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(!form.Rows[size_t(i)].Error.isEmpty(), damaged[i]) << i << " " << form.Rows[size_t(i)].Error.toStdString();
    // Entry 12 has no bytes, so reading it fails at the end of the stream. Entry 13 has a header
    // without frames; that is no damage, and it gets a 20 x 20 image.
    EXPECT_TRUE(form.Rows[2].Error.endsWith(SStreamReadError)) << form.Rows[2].Error.toStdString();
    EXPECT_TRUE(form.Rows[5].Error.contains("5000 x 5000")) << form.Rows[5].Error.toStdString();
    EXPECT_EQ(form.BmpList.Items(0)->size(), QSize(30, 12));
    EXPECT_EQ(QColor(form.BmpList.Items(0)->pixel(3, 3)), QColor(DefaultPalette[5].R, DefaultPalette[5].G, DefaultPalette[5].B));
    // Row heights stay within 20 to 255: the sprite 12 pixels high gets a row of 20, the one of
    // 300 a row and a thumbnail of 255.
    EXPECT_EQ(form.RowHeight(0), 20);
    EXPECT_EQ(form.BmpList.Items(3)->size(), QSize(20, 20));
    EXPECT_EQ(form.RowHeight(3), 20);
    EXPECT_EQ(form.RowHeight(4), 255);
    EXPECT_EQ(form.BmpList.Items(4)->height(), 255);
    EXPECT_EQ(form.PanelNum->text(), "7/7");
    EXPECT_TRUE(form.PanelTime->text().startsWith(QString::fromUtf8("用时: ")));
    EXPECT_TRUE(form.PanelTime->text().endsWith(" Sec"));
    EXPECT_TRUE(form.AtRun->isEnabled());
    form.resize(520, 420);
    Grab(&form, "slp-list");
}

TEST(ShowSlpListForm, RunTimeInSeconds)
{
    // Holds the default locale found at entry. The default belongs to the whole process, so it is
    // put back at the end.
    const QLocale old;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(TShowSlpListForm::RunTimeText(2500), QString::fromUtf8("用时: 2.5 Sec"));
    EXPECT_EQ(TShowSlpListForm::RunTimeText(13), QString::fromUtf8("用时: 0.013 Sec"));
    EXPECT_EQ(TShowSlpListForm::RunTimeText(4000), QString::fromUtf8("用时: 4 Sec"));
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(TShowSlpListForm::RunTimeText(2500), QString::fromUtf8("用时: 2,5 Sec"));
    QLocale::setDefault(old);
}

TEST(ShowSlpListForm, RunTimeSurvivesTheTickCountWrap)
{
    TDrsFile drs(MemoryStoreEnvironment());
    drs_test::Fill(drs, {TTableSpec{drs_test::Ext4(" pls"), ManyEntries(3)}});
    // 256 ms before the 32-bit count wraps. The later value 0x8C4 is 2244, and 256 + 2244 = 2500.
    uint32_t tick = 0xFFFFFF00u;
    SetTickCountOverride([&] { return tick; });
    TShowSlpListForm form;
    form.DrsFile = &drs;
    form.SetPalettes(DefaultOnly(), 0);
    // The run starts at the old tick, and its rows follow only when events are processed, so the
    // change of tick falls within the run.
    form.ReRun();
    tick = 0x000008C4u; // 2500 ms later, past the wrap
    const bool done = WaitFor([&] { return !form.IsRunning(); });
    // Removed before the assertion, which may leave the test while the override still refers to
    // the local tick.
    SetTickCountOverride({});
    ASSERT_TRUE(done);
    EXPECT_EQ(form.RunTime, 2500u);
}

TEST(ShowSlpListForm, StopKeepsTheRowsMadeAndReloadStartsAgain)
{
    TDrsFile drs(MemoryStoreEnvironment());
    drs_test::Fill(drs, {TTableSpec{drs_test::Ext4(" pls"), ManyEntries(100)}});
    TShowSlpListForm form;
    form.DrsFile = &drs;
    form.SetPalettes(DefaultOnly(), 0);
    // Stop is pressed while row 40 is being added.
    QObject::connect(form.ListBox1->model(), &QAbstractItemModel::rowsInserted, &form, [&] {
        if (form.ListBox1->count() == 40)
            form.atStop->trigger();
    });
    form.ReRun();
    EXPECT_FALSE(form.AtRun->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !form.IsRunning(); }));
    const int made = form.ListBox1->count();
    // The stop comes from inside the insertion of row 40, and no further row may follow it.
    EXPECT_EQ(made, 40);
    Pump(50);
    EXPECT_EQ(form.ListBox1->count(), made);
    EXPECT_EQ(form.PanelNum->text(), QString("%1/100").arg(made));
    EXPECT_TRUE(form.PanelTime->text().endsWith(" Sec"));
    EXPECT_TRUE(form.AtRun->isEnabled());
    // Without this the second run would be stopped at 40 rows too.
    QObject::disconnect(form.ListBox1->model(), &QAbstractItemModel::rowsInserted, &form, nullptr);
    form.AtRun->trigger();
    // Reload empties the list before it returns; new rows need the event loop.
    EXPECT_EQ(form.ListBox1->count(), 0);
    EXPECT_EQ(form.PanelNum->text(), "0/100");
    ASSERT_TRUE(WaitFor([&] { return !form.IsRunning(); }));
    EXPECT_EQ(form.ListBox1->count(), 100);
}

TEST(ShowSlpListForm, ClosingTheWindowEndsTheRun)
{
    TDrsFile drs(MemoryStoreEnvironment());
    drs_test::Fill(drs, {TTableSpec{drs_test::Ext4(" pls"), ManyEntries(100)}});
    TShowSlpListForm form;
    form.DrsFile = &drs;
    form.SetPalettes(DefaultOnly(), 0);
    form.show();
    form.ReRun();
    ASSERT_TRUE(WaitFor([&] { return form.ListBox1->count() >= 3; }));
    form.close(); // the close box
    EXPECT_FALSE(form.IsRunning());
    const int made = form.ListBox1->count();
    // Gives any leftover event a chance to add a row.
    Pump(50);
    EXPECT_EQ(form.ListBox1->count(), made);
    // Shows that the close came in the middle of the run and not after its end.
    EXPECT_LT(made, 100);
}

TEST(ShowSlpListForm, NoSlpTableReportsAndReturnsNothing)
{
    TDrsFile drs(MemoryStoreEnvironment());
    drs_test::Fill(drs, {TTableSpec{drs_test::Ext4(" pls"), {}}, TTableSpec{drs_test::Ext4(" vaw"), {{1, "x"}}}});
    TBoxes boxes;
    // Both start at a value other than -1, so the dialog has to write them.
    int result = 5, table = 5;
    // The delay of 900 ms lies past the half second after which the run begins, so the message has
    // been answered and recorded by the time the lambda looks.
    WhenModal<TShowSlpListForm>(
        [&](TShowSlpListForm* f) {
            EXPECT_EQ(boxes.Seen.size(), 1u);
            f->atExit->trigger();
        },
        900);
    ShowSlpListDialog(&drs, DefaultOnly(), 0, result, table);
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("当前的文件不包含 SLP 文件."));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(table, -1);
}

TEST(ShowSlpListForm, DoubleClickPicksARowWhileTheRunGoesOn)
{
    TDrsFile drs(MemoryStoreEnvironment());
    drs_test::Fill(drs, {TTableSpec{drs_test::Ext4("anib"), {{1, "x"}}},
                         TTableSpec{drs_test::Ext4(" vaw"), {{2, "x"}}},
                         TTableSpec{drs_test::Ext4(" pls"), {}},
                         TTableSpec{drs_test::Ext4(" PLS"), ManyEntries(300)}});
    int result = -5, table = -5;
    bool running = false;
    QTimer poll;
    poll.setInterval(5);
    // Polls, since the moment at which row 7 exists, with a count of 8, is not known beforehand.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* f = qobject_cast<TShowSlpListForm*>(QApplication::activeModalWidget());
        if (!f || f->ListBox1->count() < 8)
            return;
        // Stopped first so that no further tick acts on the dialog while it closes.
        poll.stop();
        running = f->IsRunning();
        f->ListBox1->setCurrentRow(7);
        f->ListBox1DblClick();
    });
    poll.start();
    ShowSlpListDialog(&drs, DefaultOnly(), 0, result, table);
    EXPECT_TRUE(running);
    // The result is the row, not the ID, which would be 1007. The table is 3: the type matches in
    // upper case as well, and the tables before it are empty or of another type.
    EXPECT_EQ(result, 7);
    EXPECT_EQ(table, 3);
}

TEST(ShowSlpListForm, AnotherPaletteAppliesFromTheNextReload)
{
    TDrsFile drs(MemoryStoreEnvironment());
    drs_test::Fill(drs, {TTableSpec{drs_test::Ext4(" pls"), {{1, SolidSlp(4, 4, 1)}}}});
    TShowSlpListForm form;
    form.DrsFile = &drs;
    QList<TPaletteChoice> choices = DefaultOnly();
    choices << TPaletteChoice{"four", QString(ZP_TEST_DATA) + "/four_colors.pal"};
    form.SetPalettes(choices, 0);
    form.ReRun();
    ASSERT_TRUE(WaitFor([&] { return !form.IsRunning(); }));
    const QRgb before = form.BmpList.Items(0)->pixel(0, 0);
    form.comboPalette->setCurrentIndex(1);
    form.comboPaletteChange();
    // The choice takes effect on the palette at once, but finished thumbnails hold colours already
    // looked up, so their pixels change only with a new run.
    EXPECT_FALSE(form.UseDefaultPalette);
    EXPECT_EQ(form.BmpList.Items(0)->pixel(0, 0), before);
    form.ReRun();
    ASSERT_TRUE(WaitFor([&] { return !form.IsRunning(); }));
    EXPECT_EQ(QColor(form.BmpList.Items(0)->pixel(0, 0)),
              QColor(form.CurPalette[1].R, form.CurPalette[1].G, form.CurPalette[1].B));
    EXPECT_NE(form.BmpList.Items(0)->pixel(0, 0), before);
}

} // namespace

TEST(ShowSlpListForm, EscClosesAnOpenPaletteListBeforeTheWindow)
{
    TDrsFile drs(MemoryStoreEnvironment());
    drs_test::Fill(drs, {TTableSpec{drs_test::Ext4(" pls"), ManyEntries(2)}});
    QList<TPaletteChoice> choices = DefaultOnly();
    choices << TPaletteChoice{"four", QString(ZP_TEST_DATA) + "/four_colors.pal"};
    bool stayed = false, closed = false;
    WhenModal<TShowSlpListForm>([&](TShowSlpListForm* form) {
        // Esc goes to the list only once the window is the active one.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        form->comboPalette->showPopup();
        // Without an open list the key would go to the window, and the test would say nothing
        // about the order.
        if (QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; })) {
            PressKey(Qt::Key_Escape);
            QTest::qWait(20);
            stayed = form->isVisible() && QApplication::activePopupWidget() == nullptr;
            if (ReactivateAfterPopup(form))
                PressKey(Qt::Key_Escape);
            closed = !form->isVisible();
        }
        // Ends the modal loop if a step above failed; otherwise ShowSlpListDialog would not
        // return.
        if (form->isVisible())
            form->close();
    });
    int result = 0, table = 0;
    ShowSlpListDialog(&drs, choices, 0, result, table);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(closed) << "with no list open, Esc closes the window";
    EXPECT_EQ(result, -1);
}

TEST(ShowSlpListForm, ThumbnailsOfEntriesSharingTheirBytesStayWithinHalfTheFreeMemory)
{
    // 200 entries take 2400 bytes of table and share one small sprite, while a thumbnail for each
    // would need 200 times 8 MB.
    const QByteArray file = SharedBytesSlpArchive(200);
    ASSERT_LT(file.size(), 5000);
    struct Case
    {
        const char* name;
        // Bytes reported as free physical memory; the list may use half of them.
        uint64_t free;
        // Expected list rows, and how many of them hold a real thumbnail; the others must be
        // marked with an error.
        int rows, thumbnails;
        QString box;
    };
    // At 4 bytes a pixel a thumbnail takes 8192 x 255 x 4 = 8355840 bytes. Four make 33423360,
    // just under the 33554432 that are half of 64 MB; a fifth would pass it. Half of 64 KB is
    // 32768 bytes, or 512 for each of the 64 rows.
    const Case cases[] = {
        // Four thumbnails of 8 MB fit in 32 MB; the other rows are marked
        // and the run goes on to the end.
        {"64 MB free", 64u << 20, 200, 4, QString()},
        // Not even the rows fit: the run stops with a message.
        {"64 KB free", 64u << 10, 64, 0,
         QString::fromUtf8("列表所需的内存超过了可用内存的一半, 列表已停止. (64/200)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the form is made, so the whole run sees the same amount.
        SetAvailPhysMemOverride([&] { return c.free; });
        TDrsFile drs(MemoryStoreEnvironment());
        drs_test::Load(drs, file);
        TBoxes boxes;
        TShowSlpListForm form;
        form.DrsFile = &drs;
        form.SetPalettes(DefaultOnly(), 0);
        form.show();
        ASSERT_TRUE(WaitFor([&] { return form.ListBox1->count() > 0 && !form.IsRunning(); }, 20000));
        SetAvailPhysMemOverride({});
        EXPECT_EQ(form.ListBox1->count(), c.rows);
        int thumbnails = 0, marked = 0;
        uint64_t pixels = 0;
        for (int i = 0; i < form.BmpList.Count(); ++i) {
            const QImage* img = form.BmpList.Items(i);
            // The full frame width tells a real thumbnail from the image of a marked row.
            if (img->width() == kMaxFrameWidth) {
                ++thumbnails;
                pixels += uint64_t(img->sizeInBytes());
            }
            const QString& error = form.Rows[size_t(i)].Error;
            if (!error.isEmpty())
                ++marked;
            // Past the total, a thumbnail that alone would fit is refused.
            if (c.thumbnails > 0 && !error.isEmpty()) {
                // In the second case a single thumbnail exceeds the 32 KB by itself, so this
                // wording is asked of the first case only.
                EXPECT_TRUE(error.startsWith(QString::fromUtf8("缩略图所需的内存超过了可用内存的一半"))) << i;
            }
        }
        EXPECT_EQ(thumbnails, c.thumbnails);
        EXPECT_EQ(marked, c.rows - c.thumbnails);
        EXPECT_LE(pixels, c.free / 2);
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes.Seen.empty());
        } else {
            ASSERT_EQ(boxes.Seen.size(), 1u);
            EXPECT_EQ(boxes.Seen[0].Text, c.box);
        }
        EXPECT_TRUE(form.AtRun->isEnabled());
        if (c.thumbnails > 0) {
            // Thumbnails are granted in row order until the limit, so index 4 is the first marked
            // row, and the picture shows it.
            form.ListBox1->scrollToItem(form.ListBox1->item(c.thumbnails));
            Grab(&form, "drs-editor-slp-list-memory");
        }
    }
}
