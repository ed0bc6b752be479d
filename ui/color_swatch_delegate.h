#pragma once
// Owner-drawn colour lists: each item carries a colour value (red in the low
// byte, in the item's kColorValueRole data) and is drawn as a swatch with a
// black outline followed by its text. The player lists and the colour lists
// of the dialogs all draw this way, each with its own offsets.

#include <QComboBox>
#include <QStyledItemDelegate>

// The item data role that holds an item's colour value.
constexpr int kColorValueRole = Qt::UserRole;

// Where the swatch and the text go inside an item of height H. The swatch
// runs from one pixel inside the item's top-left corner to x = (H - 2) +
// SwatchExtra, which does not depend on the item's left edge; the text
// starts at the swatch's right edge plus TextGap (which may be negative).
// The defaults are those of the frame dialogs' player lists; the bitmap
// export's colour list uses {25, 2, false}, the SLP Editor's and the
// Animation Preview's player lists {5, 2, false}, the frame joiner's colour
// lists {15, 2, false, false}.
struct TSwatchStyle
{
    int SwatchExtra = 5;
    int TextGap = -2;
    bool CenterText = true;
    // Some lists leave the swatch out while the list is disabled.
    bool SwatchWhenDisabled = true;
};

// Paints one item: the background (highlight when selected), the swatch and
// the text. Shared by the list delegate and the closed combo box.
void PaintColorSwatchItem(QPainter* painter, const QRect& rect, int colorValue, const QString& text,
                          bool selected, bool enabled, const QPalette& palette, const TSwatchStyle& style);

// The delegate of a colour list (the drop-down of a combo box, or a list
// view).
class TColorSwatchDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TColorSwatchDelegate(const TSwatchStyle& style, QObject* parent = nullptr);
    const TSwatchStyle& Style() const { return FStyle; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TSwatchStyle FStyle;
};

// Makes a combo box a colour list: its drop-down and its closed face draw
// the swatches. Calling it again changes the style.
void SetColorSwatchStyle(QComboBox* combo, const TSwatchStyle& style = TSwatchStyle());
// Whether the combo box already draws swatches.
bool HasColorSwatchStyle(const QComboBox* combo);
// Appends an item carrying a colour value.
void AddColorItem(QComboBox* combo, const QString& text, int colorValue);
// The colour value of item `index`, or -1 when there is no such item.
int ItemColorValue(const QComboBox* combo, int index);
