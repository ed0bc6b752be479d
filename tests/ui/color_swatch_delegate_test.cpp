/*
 * Checks the colour swatch drawn in list items, first by painting single items into an image and
 * reading pixels at exact positions, then by grabbing a real combo box and a list view. The widget
 * tests get their items, colours and delegate from FillPlayerCombo.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPalette>

#include "tests/grab_path.h"
#include "ui/color_swatch_delegate.h"
#include "formats/draw_helpers.h"
#include "ui/player_combo.h"

namespace {

// Paints one item of height 20 at x offset `left` and returns the picture.
QImage PaintItem(const TSwatchStyle& style, int left, bool enabled = true)
{
    // RGB32 pixels read back fully opaque, so they compare equal to qRgb values. The grey fill
    // differs from the white base colour, which shows whether the item painted its own background.
    QImage img(120, 20, QImage::Format_RGB32);
    img.fill(Qt::gray);
    QPalette pal;
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    QPainter p(&img);
    // The colour value keeps red in its low byte, so 0x0000FF must come out as qRgb(255, 0, 0).
    PaintColorSwatchItem(&p, QRect(left, 0, 120 - left, 20), 0x0000FF /* red */, QString(), false, enabled, pal,
                         style);
    return img;
}

TEST(ColorSwatch, SwatchRightEdgeIsItemHeightPlusTheStyleConstant)
{
    // h = (20 - 1) - 1 = 18; with constant 5 the swatch spans x 1..22, y 1..18.
    const QImage img = PaintItem(TSwatchStyle{}, 0);
    EXPECT_EQ(img.pixel(0, 10), qRgb(255, 255, 255)) << "background";
    EXPECT_EQ(img.pixel(1, 10), qRgb(0, 0, 0)) << "left outline";
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 0, 0)) << "top-left corner";
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 0, 0)) << "fill in the stored colour";
    EXPECT_EQ(img.pixel(22, 10), qRgb(0, 0, 0)) << "right outline";
    EXPECT_EQ(img.pixel(23, 10), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(10, 18), qRgb(0, 0, 0)) << "bottom outline";
    EXPECT_EQ(img.pixel(10, 19), qRgb(255, 255, 255));

    TSwatchStyle wide;
    // Raising the constant from 5 to 25 moves the right outline by 20, from column 22 to 42, which
    // leaves column 41 as fill.
    wide.SwatchExtra = 25;
    const QImage w = PaintItem(wide, 0);
    EXPECT_EQ(w.pixel(42, 10), qRgb(0, 0, 0));
    EXPECT_EQ(w.pixel(41, 10), qRgb(255, 0, 0));
}

// At offset 4 the left outline moves from 1 to 5 while the right one stays at 22, so the swatch
// narrows from 22 columns to 18.
TEST(ColorSwatch, RightEdgeDoesNotDependOnTheItemsLeftEdge)
{
    const QImage img = PaintItem(TSwatchStyle{}, 4);
    EXPECT_EQ(img.pixel(5, 10), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(22, 10), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(23, 10), qRgb(255, 255, 255));
}

TEST(ColorSwatch, DisabledListCanLeaveTheSwatchOut)
{
    TSwatchStyle style;
    style.SwatchWhenDisabled = false;
    const QImage img = PaintItem(style, 0, false);
    EXPECT_NE(img.pixel(10, 10), qRgb(255, 0, 0));
    // The default style still draws the swatch in a disabled list.
    EXPECT_EQ(PaintItem(TSwatchStyle{}, 0, false).pixel(10, 10), qRgb(255, 0, 0));
}

TEST(ColorSwatch, ClosedComboShowsTheCurrentItemsSwatch)
{
    QComboBox combo;
    FillPlayerCombo(&combo, true);
    combo.setCurrentIndex(2); // Player 2, entry 35
    combo.resize(combo.minimumSizeHint().expandedTo(QSize(combo.minimumWidth(), 24)));
    const QImage img = combo.grab().toImage();
    const QRgb swatch = qRgb(0xE6, 0x0B, 0x00);
    // Counts matching pixels instead of probing one point, because where a closed combo draws its
    // item depends on the widget style.
    int count = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            count += img.pixel(x, y) == swatch;
    EXPECT_GT(count, 50);
    const QString out = GrabPath("grab-player-combo.png");
    img.save(out);
    std::printf("player combo grabbed to %s\n", qPrintable(out));
}

// A separate list view borrows the combo's model and delegate. It owns neither, so the combo is
// declared first and is destroyed last.
TEST(ColorSwatch, DropDownListDrawsEveryItemWithItsSwatch)
{
    QComboBox combo;
    FillPlayerCombo(&combo, true);
    QListView list;
    list.setModel(combo.model());
    list.setItemDelegate(combo.itemDelegate());
    list.setCurrentIndex(combo.model()->index(3, 0));
    // Room for nine rows plus 4 pixels for the frame, so that every row is in the grab.
    list.resize(140, 9 * list.sizeHintForRow(0) + 4);
    list.show();
    const QImage img = list.grab().toImage();
    // Each item's swatch colour appears in its row.
    for (int row = 0; row < 9; ++row) {
        const QRect r = list.visualRect(combo.model()->index(row, 0));
        const QRgb want = ColorToRgb(ItemColorValue(&combo, row));
        EXPECT_EQ(img.pixel(r.left() + 6, r.center().y()), want) << row;
    }
    const QString out = GrabPath("grab-player-list.png");
    img.save(out);
    std::printf("player list grabbed to %s\n", qPrintable(out));
}

} // namespace
