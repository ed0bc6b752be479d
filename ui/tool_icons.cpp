/*
 * Draws every tool-bar picture with QPainter in a space of 16 x 16 units. ToolIcon asks Picture
 * for two sizes; Picture scales its painter and calls Draw, which composes the motif from the
 * small shape helpers. The helpers change the painter's pen or brush and do not restore them, so
 * code that follows a helper must set what it needs. Later shapes cover earlier ones, so the order
 * of the calls is the layering.
 */
#include "ui/tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Shared colours keep the pictures consistent: apart from the palette swatches, green goes with
// adding, extracting and playing, red with deleting, stopping and leaving.
const QColor kInk(50, 60, 80);
const QColor kGreen(40, 160, 60);
const QColor kRed(210, 50, 40);
const QColor kBlue(40, 100, 200);
const QColor kYellow(235, 190, 60);
const QColor kPaper(252, 252, 255);

void Arrow(QPainter& p, QPointF tip, qreal dx, qreal dy, qreal size, const QColor& c)
{
    // A filled triangle with its tip at `tip`; (dx, dy) points from the tip
    // to the middle of its base.
    const QPointF back(tip.x() + dx * size, tip.y() + dy * size);
    // The direction turned by 90 degrees gives half the base. Tip (14, 8), direction (-1, 0) and
    // size 10 put the base at x = 4, from y = 0 to y = 16. A direction that is not of length 1
    // would scale the arrow.
    const QPointF side(-dy * size * 0.8, dx * size * 0.8);
    p.setPen(QPen(c.darker(140), 1));
    p.setBrush(c);
    p.drawPolygon(QPolygonF{tip, back + side, back - side});
}

// A sheet of paper with a folded corner: a file of the archive.
void Sheet(QPainter& p, qreal x, qreal y, qreal w, qreal h)
{
    QPainterPath page;
    page.moveTo(x, y);
    page.lineTo(x + w - 3, y);
    page.lineTo(x + w, y + 3);
    page.lineTo(x + w, y + h);
    page.lineTo(x, y + h);
    page.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(page);
    // These two lines close the cut corner into a 3-unit fold.
    p.drawLine(QPointF(x + w - 3, y), QPointF(x + w - 3, y + 3));
    p.drawLine(QPointF(x + w - 3, y + 3), QPointF(x + w, y + 3));
    p.setPen(QPen(QColor(150, 160, 180), 1));
    // Text lines stop short of the bottom edge. With y = 1.5, heights 12 and 13 both give three
    // lines, at 6.5, 9 and 11.5.
    for (qreal ly = y + 5; ly < y + h - 1.5; ly += 2.5)
        p.drawLine(QPointF(x + 2, ly), QPointF(x + w - 2, ly));
}

// A small grid standing for a table of the archive.
void Grid(QPainter& p, QRectF r)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(r);
    // The heading strip starts half a unit inside, so that it leaves the top and left outline
    // visible.
    p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 0.5, 3), QColor(120, 160, 220));
    p.setPen(QPen(QColor(140, 150, 170), 1));
    // Row lines start one row below the heading: a top of 1.5 and a height of 11 give lines at 8
    // and 11.
    for (qreal y = r.top() + 3.5 + 3; y < r.bottom(); y += 3)
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    // The column line begins under the heading, which stays undivided.
    p.drawLine(QPointF(r.left() + r.width() / 2, r.top() + 3.5), QPointF(r.left() + r.width() / 2, r.bottom()));
}

void Plus(QPainter& p, QPointF c, const QColor& col)
{
    p.setPen(QPen(col, 2.2));
    p.drawLine(QPointF(c.x() - 3, c.y()), QPointF(c.x() + 3, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - 3), QPointF(c.x(), c.y() + 3));
}

void Cross(QPainter& p, QPointF c, const QColor& col)
{
    p.setPen(QPen(col, 2.2));
    p.drawLine(QPointF(c.x() - 2.8, c.y() - 2.8), QPointF(c.x() + 2.8, c.y() + 2.8));
    p.drawLine(QPointF(c.x() - 2.8, c.y() + 2.8), QPointF(c.x() + 2.8, c.y() - 2.8));
}

// The position is fixed at the lower right, so the pencil must be drawn after the picture it
// marks.
void Pencil(QPainter& p)
{
    p.setPen(QPen(QColor(230, 120, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 14), QPointF(14.5, 8.5));
    p.setPen(QPen(kInk, 1));
    p.drawPoint(QPointF(8.5, 14.5));
}

// Many coordinates end in .5 because a pen 1 unit wide is centred on its line: at 16 pixels it
// then covers one whole pixel row instead of blurring over two.
void Draw(QPainter& p, TToolIcon kind)
{
    switch (kind) {
    case TToolIcon::New:
        Sheet(p, 3.5, 1.5, 9, 13);
        Plus(p, {12.5, 11.5}, kYellow.darker(110));
        break;
    case TToolIcon::Open: {
        p.setPen(QPen(kYellow.darker(160), 1));
        p.setBrush(kYellow.darker(115));
        p.drawRect(QRectF(1.5, 3.5, 12, 10));
        p.setBrush(kYellow);
        // The front flap starts at y = 6.5 and leaves a strip of the darker back visible above it.
        // The pen set for the back outlines both.
        p.drawPolygon(QPolygonF{{1.5, 13.5}, {4.5, 6.5}, {15.0, 6.5}, {12.5, 13.5}});
        break;
    }
    case TToolIcon::Save:
    case TToolIcon::SaveAs:
        p.setPen(QPen(kBlue.darker(150), 1));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(220, 220, 230));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
        // Both kinds share the disk; the pencil alone tells them apart.
        if (kind == TToolIcon::SaveAs)
            Pencil(p);
        break;
    case TToolIcon::AddFile:
        Sheet(p, 1.5, 1.5, 9, 12);
        Plus(p, {12, 11.5}, kGreen);
        break;
    case TToolIcon::DeleteFile:
        Sheet(p, 1.5, 1.5, 9, 12);
        Cross(p, {12, 11.5}, kRed);
        break;
    case TToolIcon::ReplaceFile:
        Sheet(p, 1.5, 1.5, 9, 12);
        p.setPen(QPen(kBlue, 1.6));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This arc runs from 30 to 300 degrees and leaves a quarter open; the arrowhead sits near
        // its start, about (14.6, 10.1).
        p.drawArc(QRectF(8.5, 8.5, 6.5, 6.5), 30 * 16, 270 * 16);
        Arrow(p, {15, 10.5}, 0, -1, 2.5, kBlue);
        break;
    case TToolIcon::ExtractFile:
        Sheet(p, 1.5, 1.5, 9, 12);
        // The shaft ends at x = 12.5 and the arrowhead's base lies at 11.5, so they overlap and
        // show no gap.
        p.fillRect(QRectF(9, 10.5, 3.5, 2.5), kGreen);
        Arrow(p, {15.5, 11.75}, -1, 0, 4, kGreen);
        break;
    case TToolIcon::AddTable:
        Grid(p, QRectF(1.5, 1.5, 10, 11));
        Plus(p, {12.5, 12}, kGreen);
        break;
    case TToolIcon::EditTable:
        Grid(p, QRectF(1.5, 1.5, 10, 11));
        Pencil(p);
        break;
    case TToolIcon::DeleteTable:
        Grid(p, QRectF(1.5, 1.5, 10, 11));
        Cross(p, {12.5, 12}, kRed);
        break;
    case TToolIcon::SlpList:
        for (int i = 0; i < 3; ++i) {
            // The rows start at 1.5, 6.5 and 11.5; boxes 4 units high leave 1 unit between them.
            const qreal y = 1.5 + i * 5;
            p.setPen(QPen(kInk, 1));
            p.setBrush(kPaper);
            p.drawRect(QRectF(1.5, y, 4, 4));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(90, 150, 220));
            p.drawEllipse(QRectF(2.3, y + 0.8, 2.4, 2.4));
            p.fillRect(QRectF(7, y + 1.5, 8, 1.2), kInk);
        }
        break;
    case TToolIcon::AutoPlay:
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        Arrow(p, {12.5, 8}, -1, 0, 7, kGreen);
        break;
    case TToolIcon::CustomPlay: {
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        // Smaller and higher than the AutoPlay arrow, which leaves the lower right for the
        // pointer.
        Arrow(p, {10.5, 6.5}, -1, 0, 5, kGreen);
        // The pointer that double-clicks.
        QPolygonF ptr{{8, 7.5}, {8, 15}, {10, 13}, {11.5, 16}, {13, 15.2}, {11.6, 12.4}, {14, 12.2}};
        // Drawn last, white with a black outline, so that it stands out from the arrow it
        // overlaps.
        p.setPen(QPen(Qt::black, 0.8));
        p.setBrush(Qt::white);
        p.drawPolygon(ptr);
        break;
    }
    case TToolIcon::PaletteEditor: {
        const QColor cs[6] = {kRed, kYellow, kGreen, kBlue, QColor(150, 60, 190), QColor(40, 40, 40)};
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 6; ++i) {
            p.setBrush(cs[i]);
            // The remainder gives the column and the integer quotient the row: i = 4 is column 1,
            // row 1, at (6.6, 8).
            p.drawRect(QRectF(3 + (i % 3) * 3.6, 4 + (i / 3) * 4, 3, 3.2));
        }
        break;
    }
    case TToolIcon::About:
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setBrush(Qt::white);
        // This overload takes a centre and two radii, not a rectangle; the dot and the stem below
        // it are both centred on x = 8.
        p.drawEllipse(QPointF(8, 4.7), 1.3, 1.3);
        p.drawRoundedRect(QRectF(6.8, 7, 2.4, 6), 0.8, 0.8);
        break;
    case TToolIcon::Exit:
        p.setPen(QPen(kRed.darker(130), 1));
        p.setBrush(kRed);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(5, 11), QPointF(11, 5));
        break;
    case TToolIcon::Play:
        Arrow(p, {14, 8}, -1, 0, 10, kGreen);
        break;
    case TToolIcon::Pause:
        p.setPen(QPen(kBlue.darker(140), 1));
        p.setBrush(kBlue);
        // Two bars of 3 units with a gap of 3 span 3.5 to 12.5, centred on 8.
        p.drawRect(QRectF(3.5, 2.5, 3, 11));
        p.drawRect(QRectF(9.5, 2.5, 3, 11));
        break;
    case TToolIcon::Stop:
        p.setPen(QPen(kRed.darker(130), 1));
        p.setBrush(kRed);
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    }
}

QPixmap Picture(TToolIcon kind, int size)
{
    QPixmap pm(size, size);
    // A new pixmap's content is undefined, so it must be cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Dividing by 16.0 keeps fractions: 32 gives a factor of 2, and 24 would give 1.5.
    p.scale(size / 16.0, size / 16.0);
    Draw(p, kind);
    return pm;
}

} // namespace

QIcon ToolIcon(TToolIcon kind)
{
    QIcon icon;
    // Pixmaps need a running QGuiApplication, so icons cannot be made before it exists.
    icon.addPixmap(Picture(kind, 16));
    icon.addPixmap(Picture(kind, 32));
    return icon;
}
