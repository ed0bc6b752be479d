#pragma once
// A grid of the 256 swatches of a palette: frames the selected one and
// selects a colour with the left mouse button. It holds its own copy of the
// colours and knows nothing of files.

#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>

struct TRGB
{
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    bool operator==(const TRGB&) const = default;
};
using PRGB = TRGB*;
using TColor256 = std::array<TRGB, 256>;

class TColorPanel256 : public QWidget
{
    Q_OBJECT
public:
    // 16 rows; 200 by 200 pixels asked for, 192 by 192 after snapping.
    explicit TColorPanel256(QWidget* owner = nullptr);

    int LineCount() const { return FLineCount; }
    // Clamped to 1..256; a change snaps the bounds to the new grid.
    void SetLineCount(int Value);
    int CurIndex() const { return FCurIndex; }
    // Clamped to 0..255; a change fires SelectChanged and repaints.
    void SetCurIndex(int Value);

    // Each accessor raises "Error: Index out of range" outside 0..255.
    TRGB GetItem(int Index) const;
    // Repaints when the colour differs from the stored one.
    void SetItem(int Index, const TRGB& Value);
    // The stored colour itself, to change in place; the caller repaints.
    PRGB GetItemP(int Index);
    QRect GetItemRect(int Index) const;
    // The swatch under a client point, or -1.
    int ItemAtPoint(int x, int y) const;

    // Sets the bounds a whole number of swatches wide and high.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // Keeps the control filling its parent's client area, snapped; the
    // remainder strip belongs to the parent.
    void SetAlignClient(bool on);

    // Times the control painted itself, for tests of needless repaints.
    int PaintCount() const { return FPaintCount; }

signals:
    void SelectChanged(TColorPanel256* sender);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int GetColumnCount() const;
    int GetItemWidth() const;
    int GetItemHeight() const;
    int RowOfIndex(int Index) const { return Index / GetColumnCount(); }
    int ColumnOfIndex(int Index) const { return Index % GetColumnCount(); }
    void DrawSwatch(class QPainter& p, int Index);
    void DoSelectChanged() { emit SelectChanged(this); }
    void FitParent();
    static void CheckIndex(int Index);

    int FLineCount = 16;
    TColor256 FColors{};
    int FCurIndex = 0;
    bool FAlignClient = false;
    int FPaintCount = 0;
};
