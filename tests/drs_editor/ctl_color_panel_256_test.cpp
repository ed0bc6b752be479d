/*
 * Tests a panel of 256 colour swatches: its grid, hit testing, selection, checked access to the
 * colours, repainting and fitting to a parent. The number of rows fixes the number of columns, and
 * the panel shrinks to a whole number of pixels per swatch, so the expected sizes and positions
 * all follow from that division. Mouse presses are sent straight to the widget, and colours are
 * read back from a grabbed image.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "drs_editor/ctl_color_panel_256.h"
#include "formats/errors.h"

namespace {

// Sends only the press, without a release, so a selection seen afterwards was made on the press.
void Click(TColorPanel256& p, int x, int y, Qt::MouseButton b = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), QPointF(x, y), b, b, Qt::NoModifier);
    QApplication::sendEvent(&p, &e);
}

// 256 colours in 16 rows make 16 columns. Index 17 is row 1, column 1, and pixel 191 falls in cell
// 191 / 12 = 15 both ways, giving 15 * 16 + 15 = 255.
TEST(ColorPanel256, SixteenRowsSnapToTwelvePixelSwatches)
{
    TColorPanel256 p;
    EXPECT_EQ(p.LineCount(), 16);
    EXPECT_EQ(p.size(), QSize(192, 192));
    EXPECT_EQ(p.GetItemRect(0), QRect(0, 0, 12, 12));
    EXPECT_EQ(p.GetItemRect(17), QRect(12, 12, 12, 12));
    EXPECT_EQ(p.ItemAtPoint(191, 191), 255);
    EXPECT_EQ(p.ItemAtPoint(192, 0), -1);
    EXPECT_EQ(p.ItemAtPoint(-1, 5), -1);
    Click(p, 191, 191);
    EXPECT_EQ(p.CurIndex(), 255);
}

// 256 colours in 3 rows need 86 columns, rounded up, which makes 258 cells. Column 82 of the last
// row is 2 * 86 + 82 = 254, and columns 84 and 85 hold no colour.
TEST(ColorPanel256, ThreeRowsLeaveTwoEmptyCells)
{
    TColorPanel256 p;
    p.SetLineCount(3);
    p.SetBounds(0, 0, 86 * 2, 3 * 10);
    EXPECT_EQ(p.size(), QSize(172, 30));
    EXPECT_EQ(p.GetItemRect(172), QRect(0, 20, 2, 10));
    EXPECT_EQ(p.ItemAtPoint(82 * 2, 25), 254);
    EXPECT_EQ(p.ItemAtPoint(83 * 2 + 1, 25), 255);
    EXPECT_EQ(p.ItemAtPoint(84 * 2, 25), -1);
    EXPECT_EQ(p.ItemAtPoint(85 * 2 + 1, 29), -1);
    // 86 columns: 255 is the 84th cell of the last row.
    EXPECT_EQ(p.GetItemRect(255), QRect(83 * 2, 20, 2, 10));
    p.SetLineCount(0);
    EXPECT_EQ(p.LineCount(), 1);
    p.SetLineCount(999);
    EXPECT_EQ(p.LineCount(), 256);
}

TEST(ColorPanel256, SelectionClampsAndFiresOnlyOnChange)
{
    TColorPanel256 p;
    int fired = 0;
    QObject::connect(&p, &TColorPanel256::SelectChanged, [&] { ++fired; });
    p.SetCurIndex(300);
    // 300 is clamped to 255, so setting 255 next is no change and must not fire.
    EXPECT_EQ(p.CurIndex(), 255);
    EXPECT_EQ(fired, 1);
    p.SetCurIndex(255);
    EXPECT_EQ(fired, 1);
    p.SetCurIndex(-4);
    EXPECT_EQ(p.CurIndex(), 0);
    EXPECT_EQ(fired, 2);
    // Only the left button selects.
    Click(p, 30, 0, Qt::RightButton);
    EXPECT_EQ(p.CurIndex(), 0);
    Click(p, 30, 0);
    // x = 30 lies in column 30 / 12 = 2 of the first row.
    EXPECT_EQ(p.CurIndex(), 2);
    EXPECT_EQ(fired, 3);
}

TEST(ColorPanel256, AccessorsCheckTheirIndex)
{
    TColorPanel256 p;
    for (int bad : {-1, 256, 100000}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(p.GetItem(bad), TException);
        EXPECT_THROW(p.SetItem(bad, TRGB{1, 2, 3}), TException);
        EXPECT_THROW(p.GetItemP(bad), TException);
        EXPECT_THROW(p.GetItemRect(bad), TException);
    }
    try {
        p.GetItem(256);
    } catch (const TException& e) {
        EXPECT_EQ(e.Message(), "Error: Index out of range");
    }
    p.SetItem(255, TRGB{1, 2, 3});
    EXPECT_EQ(p.GetItem(255), (TRGB{1, 2, 3}));
    // The pointer reaches the panel's own storage: only green changes, and red and blue keep their
    // initial 0.
    p.GetItemP(0)->G = 9;
    EXPECT_EQ(p.GetItem(0), (TRGB{0, 9, 0}));
}

TEST(ColorPanel256, StoringTheSameColourDoesNotRepaint)
{
    TColorPanel256 p;
    p.show();
    QApplication::processEvents();
    p.SetItem(5, TRGB{10, 20, 30});
    // Pending paints are worked off before counting, or the first change's repaint would be
    // counted against the second.
    QApplication::processEvents();
    const int painted = p.PaintCount();
    p.SetItem(5, TRGB{10, 20, 30});
    QApplication::processEvents();
    EXPECT_EQ(p.PaintCount(), painted);
    p.SetItem(5, TRGB{10, 20, 31});
    QApplication::processEvents();
    EXPECT_GT(p.PaintCount(), painted);
}

TEST(ColorPanel256, PaintsFramedSwatchesAndTheSelection)
{
    TColorPanel256 p;
    // Red rises and blue falls with the index, so each swatch has its own colour and a wrong index
    // shows.
    for (int i = 0; i < 256; ++i)
        p.SetItem(i, TRGB{uint8_t(i), 0, uint8_t(255 - i)});
    p.SetCurIndex(1);
    const QImage img = p.grab().toImage();
    // Swatch 0: grey left and top edge, white right and bottom, colour inside.
    EXPECT_EQ(QColor(img.pixel(0, 5)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(img.pixel(5, 0)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(img.pixel(11, 5)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(img.pixel(5, 11)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(0, 0, 255));
    // Swatch 1, selected: red outside, white inside that, colour in the middle.
    EXPECT_EQ(QColor(img.pixel(12, 5)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(img.pixel(13, 5)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(img.pixel(17, 6)), QColor(1, 0, 254));
}

TEST(ColorPanel256, FillsItsParentInWholeSwatches)
{
    QWidget parent;
    parent.resize(250, 170);
    TColorPanel256 p(&parent);
    p.SetAlignClient(true);
    parent.show();
    QApplication::processEvents();
    // 250 / 16 = 15 and 170 / 16 = 10 whole pixels per swatch, hence 240 by 160. After the second
    // resize it is 6 by 0.
    EXPECT_EQ(p.size(), QSize(240, 160));
    parent.resize(100, 10);
    QApplication::processEvents();
    // Smaller than one swatch high: nothing shows, nothing is hit.
    EXPECT_EQ(p.size(), QSize(96, 0));
    EXPECT_EQ(p.ItemAtPoint(0, 0), -1);
}

} // namespace
