/*
 * Lays out 256 colours row by row in a grid whose line count fixes the columns, and the cell size
 * follows from the widget's size. Painting, hit testing and snapping share that arithmetic, so a
 * click lands on the swatch drawn there. Sizes set through SetBounds are cut to whole cells; with
 * client alignment on, a filter on the parent's resize events feeds it the parent's area. A left
 * click goes through ItemAtPoint to SetCurIndex, which signals the change and schedules a repaint.
 */
#include "drs_editor/ctl_color_panel_256.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "formats/errors.h"

TColorPanel256::TColorPanel256(QWidget* owner) : QWidget(owner)
{
    // The whole client area is painted on every paint, so Qt need not erase it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetBounds(x(), y(), 200, 200);
}

void TColorPanel256::CheckIndex(int Index)
{
    if (Index < 0 || Index > 255)
        RaiseError(QStringLiteral("Error: Index out of range"));
}

// Rounds up so that every colour has a cell: 100 lines give 256 / 100 = 2, plus 1 for the
// remainder, so 3 columns and 300 cells, the last 44 empty. FLineCount is at least 1, so the
// division holds.
int TColorPanel256::GetColumnCount() const { return 256 / FLineCount + (256 % FLineCount != 0 ? 1 : 0); }
int TColorPanel256::GetItemWidth() const { return width() / GetColumnCount(); }
int TColorPanel256::GetItemHeight() const { return height() / FLineCount; }

void TColorPanel256::SetLineCount(int Value)
{
    Value = std::clamp(Value, 1, 256);
    if (Value == FLineCount)
        return;
    FLineCount = Value;
    // Snapping only shrinks, so an aligned panel starts again from the parent's full area instead
    // of its already cut size.
    if (FAlignClient)
        FitParent();
    else
        SetBounds(x(), y(), width(), height());
}

void TColorPanel256::SetCurIndex(int Value)
{
    Value = std::clamp(Value, 0, 255);
    if (Value == FCurIndex)
        return;
    // Stored before the signal, so a handler reads the new index, and one that sets the same index
    // again returns early.
    FCurIndex = Value;
    DoSelectChanged();
    update();
}

TRGB TColorPanel256::GetItem(int Index) const
{
    CheckIndex(Index);
    return FColors[size_t(Index)];
}

void TColorPanel256::SetItem(int Index, const TRGB& Value)
{
    CheckIndex(Index);
    if (FColors[size_t(Index)] == Value)
        return;
    FColors[size_t(Index)] = Value;
    update();
}

PRGB TColorPanel256::GetItemP(int Index)
{
    CheckIndex(Index);
    return &FColors[size_t(Index)];
}

QRect TColorPanel256::GetItemRect(int Index) const
{
    CheckIndex(Index);
    const int w = GetItemWidth(), h = GetItemHeight();
    return QRect(ColumnOfIndex(Index) * w, RowOfIndex(Index) * h, w, h);
}

int TColorPanel256::ItemAtPoint(int x, int y) const
{
    if (x < 0 || x >= width() || y < 0 || y >= height())
        return -1;
    const int w = GetItemWidth(), h = GetItemHeight();
    // A panel narrower than its columns or lower than its lines has zero-sized cells, which would
    // divide by zero below.
    if (w <= 0 || h <= 0)
        return -1;
    // With 12 by 12 cells in 16 columns, point (30, 50) gives 4 * 16 + 2 = 66.
    const int i = (y / h) * GetColumnCount() + x / w;
    return i >= 256 ? -1 : i;
}

void TColorPanel256::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    AWidth -= AWidth % GetColumnCount();
    AHeight -= AHeight % FLineCount;
    setGeometry(ALeft, ATop, AWidth, AHeight);
    update();
}

void TColorPanel256::SetAlignClient(bool on)
{
    FAlignClient = on;
    if (QWidget* p = parentWidget()) {
        if (on)
            p->installEventFilter(this);
        else
            p->removeEventFilter(this);
    }
    // The filter sees only later resizes, so the first fit happens here.
    if (on)
        FitParent();
}

void TColorPanel256::FitParent()
{
    if (QWidget* p = parentWidget()) {
        const QRect r = p->contentsRect();
        SetBounds(r.left(), r.top(), r.width(), r.height());
    }
}

bool TColorPanel256::eventFilter(QObject* watched, QEvent* event)
{
    if (FAlignClient && watched == parentWidget() && event->type() == QEvent::Resize)
        FitParent();
    return QWidget::eventFilter(watched, event);
}

void TColorPanel256::DrawSwatch(QPainter& p, int Index)
{
    const QRect r = GetItemRect(Index);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const TRGB c = FColors[size_t(Index)];
    // A white frame filled with the colour, its left and top edges grey.
    p.fillRect(r, QColor(255, 255, 255));
    if (r.width() > 2 && r.height() > 2)
        p.fillRect(r.adjusted(1, 1, -1, -1), QColor(c.R, c.G, c.B));
    p.setPen(QColor(128, 128, 128));
    // These edges lie one past the last pixel, so a 12-pixel cell at 0 gets grey lines over 0..10
    // and stays white at 11.
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    p.drawLine(left, bottom - 2, left, top);
    if (right - 2 > left)
        p.drawLine(left, top, right - 2, top);
}

void TColorPanel256::paintEvent(QPaintEvent*)
{
    ++FPaintCount;
    QPainter p(this);
    p.fillRect(rect(), palette().color(backgroundRole()));
    for (int i = 0; i < 256; ++i)
        DrawSwatch(p, i);
    const QRect r = GetItemRect(FCurIndex);
    if (r.width() > 0 && r.height() > 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QColor(255, 0, 0));
        // A one-pixel pen draws an outline one pixel larger than its rectangle, hence the reduced
        // size; drawn after all swatches, both frames stay inside the selected cell.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(QColor(255, 255, 255));
        if (r.width() > 2 && r.height() > 2)
            p.drawRect(r.adjusted(1, 1, -2, -2));
    }
}

void TColorPanel256::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const QPoint pt = e->position().toPoint();
        const int i = ItemAtPoint(pt.x(), pt.y());
        if (i >= 0)
            SetCurIndex(i);
    }
    QWidget::mousePressEvent(e);
}
