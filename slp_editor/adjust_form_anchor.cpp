// The SLP Editor main window's anchor editing: nudges, typed anchors, the
// Ctrl-drag on the display and anchor files. Edited anchors live in xyList
// and reach the frames only when the sprite is saved.
#include <QAction>
#include <QListWidget>

#include "formats/csv_file.h"
#include "formats/xy_list.h"
#include "slp_editor/adjust_form.h"
#include "slp_editor/anchor_points.h"
#include "slp_editor/input_point_form.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"

void TAdjustForm::InitAnchorActions()
{
    const std::pair<QAction*, void (TAdjustForm::*)()> commands[] = {
        {actAdjustLeft, &TAdjustForm::actAdjustLeftExecute},
        {actAdjustRight, &TAdjustForm::actAdjustRightExecute},
        {actAdjustTop, &TAdjustForm::actAdjustTopExecute},
        {actAdjustdown, &TAdjustForm::actAdjustdownExecute},
        {actDoInputPoint, &TAdjustForm::actDoInputPointExecute},
        {actLoadAnchor, &TAdjustForm::actLoadAnchorExecute},
        {actSaveAnchor, &TAdjustForm::actSaveAnchorExecute},
    };
    for (const auto& [act, slot] : commands)
        connect(act, &QAction::triggered, this, Guarded(this, slot));
}

void TAdjustForm::SetAnchor(int Index, const QPoint& P)
{
    if (xyList->GetItems(Index) != P) {
        xyList->SetItems(Index, P);
        DoChanged();
    }
    if (GetSelectIndex() == Index)
        ShowFrame(Index);
}

namespace {

// Every selected frame's anchor moves by the same amount.
void Nudge(TAdjustForm& form, int dx, int dy)
{
    for (int i : form.SelectedFrames())
        form.SetAnchor(i, AnchorPlus(form.xyList->GetItems(i), dx, dy));
}

} // namespace

// A larger X draws the frame further left against the cross.
void TAdjustForm::actAdjustLeftExecute() { Nudge(*this, 1, 0); }
void TAdjustForm::actAdjustRightExecute() { Nudge(*this, -1, 0); }
void TAdjustForm::actAdjustTopExecute() { Nudge(*this, 0, 1); }
void TAdjustForm::actAdjustdownExecute() { Nudge(*this, 0, -1); }

void TAdjustForm::actDoInputPointExecute()
{
    const QList<int> rows = SelectedFrames();
    if (rows.isEmpty())
        return;
    QPoint p(0, 0);
    if (rows.size() == 1 && GetSelectIndex() != -1)
        p = xyList->GetItems(GetSelectIndex());
    int X = p.x(), Y = p.y();
    if (!QueryInputPoint(X, Y, this))
        return;
    for (int i : rows)
        SetAnchor(i, QPoint(X, Y));
}

// ---- Dragging ----

void TAdjustForm::Image1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    const int c = GetSelectIndex();
    if (Button != Qt::LeftButton || !(Shift & Qt::ControlModifier) || c == -1)
        return;
    const QPoint a = xyList->GetItems(c);
    MouseAdjust.Down = true;
    MouseAdjust.DownX = int64_t(a.x()) + ScreenToImage(X);
    MouseAdjust.DownY = int64_t(a.y()) + ScreenToImage(Y);
}

void TAdjustForm::Image1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (!(Shift & Qt::ControlModifier) || !MouseAdjust.Down || GetSelectIndex() == -1)
        return;
    // Moving the pointer right lowers X, so the frame follows the pointer.
    const QPoint P(SaturateToInt(MouseAdjust.DownX - ScreenToImage(X)),
                   SaturateToInt(MouseAdjust.DownY - ScreenToImage(Y)));
    for (int i : SelectedFrames())
        SetAnchor(i, P);
}

void TAdjustForm::Image1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { MouseAdjust.Down = false; }

// ---- Anchor files ----

void TAdjustForm::actLoadAnchorExecute() { DoLoadAnchor(); }

void TAdjustForm::DoLoadAnchor()
{
    if (listbox->count() == 0)
        return;
    if (!OpenDialog_Anchor.ExecuteOpen(this))
        return;
    // Read and checked whole before any anchor changes.
    const std::vector<QPoint> points = ReadAnchorFile(OpenDialog_Anchor.FileName);
    if (points.empty())
        return;
    const int n = std::min(listbox->count(), int(points.size()));
    for (int i = 0; i < n; ++i)
        SetAnchor(i, points[size_t(i)]);
    ShowNotice(this, QStringLiteral("OK"));
}

void TAdjustForm::actSaveAnchorExecute()
{
    if (listbox->count() == 0)
        return;
    TAnchorCsvFile csv;
    for (int i = 0; i < xyList->Count(); ++i) {
        const QPoint p = xyList->GetItems(i);
        csv.AddValue(p.x(), p.y());
    }
    if (!SaveDialog_Anchor.ExecuteSave(this))
        return;
    csv.SaveToFile(SaveDialog_Anchor.FileName);
}
