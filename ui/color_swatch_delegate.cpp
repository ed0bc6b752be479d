/*
 * Draws colour items as a swatch plus text, both in a combo box's drop-down and on its closed
 * face. SetColorSwatchStyle installs two helpers with the same style: a delegate for the list and
 * an event filter object that takes over painting of the box itself. Both end in
 * PaintColorSwatchItem, so the two views follow one rule. The colour travels as item data under
 * kColorValueRole, written by AddColorItem and read back when painting.
 */
#include "ui/color_swatch_delegate.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>

#include "formats/draw_helpers.h"

namespace {

// Paints the closed face of a colour combo box with the same rule as its
// drop-down, and keeps the box wide enough for swatch and text.
class TColorComboPainter : public QObject
{
public:
    static constexpr const char* kName = "zpColorComboPainter";
    // The combo box is the parent, so the painter is destroyed with it, and FindPainter can find
    // it among the direct children. The width is not computed here; the creator calls
    // UpdateMinimumWidth afterwards.
    TColorComboPainter(QComboBox* combo, const TSwatchStyle& style) : QObject(combo), FCombo(combo), FStyle(style)
    {
        setObjectName(QLatin1String(kName));
        combo->installEventFilter(this);
        Watch(combo->model());
    }
    void SetStyle(const TSwatchStyle& style)
    {
        FStyle = style;
        UpdateMinimumWidth();
        FCombo->update();
    }
    // Measures the widest item text and adds the swatch, the gap and 8 spare pixels; the style
    // then adds its frame and arrow. With a font height of 15 and the default style, h is 17, the
    // swatch part 17 + 5 - 2 = 20, and a 60 pixel text gives a content width of 88.
    void UpdateMinimumWidth()
    {
        const QFontMetrics fm(FCombo->font());
        int textWidth = 0;
        for (int i = 0; i < FCombo->count(); ++i)
            textWidth = std::max(textWidth, fm.horizontalAdvance(FCombo->itemText(i)));
        const int h = fm.height() + 2;
        const int swatch = std::max(0, h + FStyle.SwatchExtra + FStyle.TextGap);
        QStyleOptionComboBox opt;
        opt.initFrom(FCombo);
        opt.editable = false;
        const QSize content(swatch + textWidth + 8, h);
        const QSize need = FCombo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, content, FCombo);
        FCombo->setMinimumWidth(need.width());
    }

protected:
    // Returning true for a paint event keeps the combo box from drawing its own face over this
    // one. An editable box keeps its normal painting. Font and style changes only trigger a new
    // measurement and are passed on, since the box must still handle them itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FCombo)
            return false;
        if (event->type() == QEvent::Paint && !FCombo->isEditable()) {
            Paint();
            return true;
        }
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            UpdateMinimumWidth();
        return false;
    }

private:
    void Watch(QAbstractItemModel* model)
    {
        if (!model)
            return;
        // Item texts decide the minimum width, so any change to the rows or their data measures
        // again.
        auto update = [this] { UpdateMinimumWidth(); };
        connect(model, &QAbstractItemModel::rowsInserted, this, update);
        connect(model, &QAbstractItemModel::rowsRemoved, this, update);
        connect(model, &QAbstractItemModel::modelReset, this, update);
        connect(model, &QAbstractItemModel::dataChanged, this, update);
    }

    void Paint()
    {
        QStylePainter p(FCombo);
        QStyleOptionComboBox opt;
        opt.initFrom(FCombo);
        opt.editable = false;
        opt.frame = FCombo->hasFrame();
        opt.subControls = QStyle::SC_All;
        // This draws the frame and arrow but not the current item's label, which leaves the edit
        // field free for the swatch and text below. With no current item the field stays empty.
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        const int index = FCombo->currentIndex();
        if (index < 0)
            return;
        const QRect field = FCombo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                            QStyle::SC_ComboBoxEditField, FCombo);
        // The swatch's right edge is not tied to the field's left edge, so clipping keeps swatch
        // and text off the arrow and frame.
        p.setClipRect(field);
        // The focused box shows its item highlighted, as a list's selection.
        PaintColorSwatchItem(&p, field, ItemColorValue(FCombo, index), FCombo->itemText(index),
                             FCombo->hasFocus(), FCombo->isEnabled(), FCombo->palette(), FStyle);
    }

    QComboBox* FCombo;
    TSwatchStyle FStyle;
};

TColorComboPainter* FindPainter(const QComboBox* combo)
{
    // Found by name: the class has no meta-object of its own, so a typed
    // findChild() would match any child object.
    return dynamic_cast<TColorComboPainter*>(
        combo->findChild<QObject*>(QLatin1String(TColorComboPainter::kName), Qt::FindDirectChildrenOnly));
}

} // namespace

void PaintColorSwatchItem(QPainter* painter, const QRect& rect, int colorValue, const QString& text,
                          bool selected, bool enabled, const QPalette& palette, const TSwatchStyle& style)
{
    painter->save();
    const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
    painter->fillRect(rect, palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));

    // Edges as exclusive coordinates, the way the rule is stated: the swatch
    // spans [left + 1, h + extra) by [top + 1, bottom - 1).
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    // For a row at 0,0 that is 16 high, h is 15 - 1 = 14. With the default style the swatch then
    // runs from x = 1 to 14 + 5 = 19, and the text area starts at 19 - 2 = 17.
    const int h = (bottom - 1) - (top + 1);
    const int swatchLeft = rect.left() + 1;
    // The right edge ignores rect.left(), so a rectangle far enough to the right would give a
    // negative width; the lower limit keeps the swatch at least 2 pixels wide.
    const int swatchRight = std::max(h + style.SwatchExtra, swatchLeft + 2);
    if (enabled || style.SwatchWhenDisabled) {
        const QRect swatch(swatchLeft, top + 1, swatchRight - swatchLeft, h);
        painter->fillRect(swatch, QColor::fromRgb(ColorToRgb(colorValue)));
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(Qt::NoBrush);
        // A one pixel outline drawn by drawRect reaches one pixel past the rectangle's width and
        // height, hence the reduction by 1 to keep it on the filled area.
        painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    }

    // Computed from swatchRight even when the swatch is left out, so the text does not shift when
    // the list is disabled.
    const int textLeft = swatchRight + style.TextGap;
    const QRect textRect(textLeft, top, std::max(0, rect.left() + rect.width() - textLeft), rect.height());
    painter->setPen(palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const int align = Qt::AlignVCenter | Qt::TextSingleLine | (style.CenterText ? Qt::AlignHCenter : Qt::AlignLeft);
    painter->drawText(textRect, align, text);
    painter->restore();
}

TColorSwatchDelegate::TColorSwatchDelegate(const TSwatchStyle& style, QObject* parent)
    : QStyledItemDelegate(parent), FStyle(style)
{
}

void TColorSwatchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // An item without a colour value is drawn with a white swatch.
    const QVariant v = index.data(kColorValueRole);
    const int color = v.isValid() ? v.toInt() : 0xFFFFFF;
    PaintColorSwatchItem(painter, option.rect, color, index.data(Qt::DisplayRole).toString(),
                         option.state.testFlag(QStyle::State_Selected), option.state.testFlag(QStyle::State_Enabled),
                         option.palette, FStyle);
}

QSize TColorSwatchDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics fm(option.font);
    // The extra 4 pixels leave a swatch of at least the font height plus 2, because painting takes
    // one pixel off at the top and one at the bottom.
    const int h = std::max(QStyledItemDelegate::sizeHint(option, index).height(), fm.height() + 4);
    const int w = std::max(0, h + FStyle.SwatchExtra + FStyle.TextGap) +
                  fm.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 8;
    return QSize(w, h);
}

void SetColorSwatchStyle(QComboBox* combo, const TSwatchStyle& style)
{
    // The combo box lets go of its former delegate without deleting it.
    QAbstractItemDelegate* old = combo->itemDelegate();
    combo->setItemDelegate(new TColorSwatchDelegate(style, combo));
    // Only a swatch delegate from an earlier call is disposed of, and only after its replacement
    // is in place; a delegate of another type is left alone.
    if (qobject_cast<TColorSwatchDelegate*>(old))
        old->deleteLater();
    // One painter per combo box is enough: a repeated call restyles the existing one, and SetStyle
    // measures the width itself, while a new painter needs the explicit call.
    if (TColorComboPainter* painter = FindPainter(combo))
        painter->SetStyle(style);
    else
        (new TColorComboPainter(combo, style))->UpdateMinimumWidth();
}

bool HasColorSwatchStyle(const QComboBox* combo) { return FindPainter(combo) != nullptr; }

void AddColorItem(QComboBox* combo, const QString& text, int colorValue)
{
    // addItem stores its user data under Qt::UserRole, which is kColorValueRole, so ItemColorValue
    // and the delegate find the value there.
    combo->addItem(text, QVariant(colorValue));
}

int ItemColorValue(const QComboBox* combo, int index)
{
    if (index < 0 || index >= combo->count())
        return -1;
    return combo->itemData(index, kColorValueRole).toInt();
}
