// The SLP Editor main window's frame operations: add, replace, delete,
// move, select all and trim. Each keeps the frames, the bitmaps, the edited
// anchors and the frame list in step and marks the document changed.
#include <QAction>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>

#include "formats/bmp_file.h"
#include "formats/bmp_list.h"
#include "formats/language.h"
#include "formats/xy_list.h"
#include "platform/memory_status.h"
#include "slp_editor/adjust_form.h"
#include "slp_editor/anchor_points.h"
#include "slp_editor/cut_image_config_form.h"
#include "slp_editor/frame_new_form.h"
#include "slp_editor/frame_trim.h"
#include "slp_editor/query_frame_params_form.h"
#include "slp_editor/slp_window_options.h"
#include "ui/dialogs.h"
#include "ui/sprite_limits.h"
#include "ui/error_guard.h"

void TAdjustForm::InitFrameActions()
{
    const std::pair<QAction*, void (TAdjustForm::*)()> commands[] = {
        {actFrameNew, &TAdjustForm::actFrameNewExecute},
        {actFrameDelete, &TAdjustForm::actFrameDeleteExecute},
        {actFrameReplace, &TAdjustForm::actFrameReplaceExecute},
        {actSelectAll, &TAdjustForm::actSelectAllExecute},
        {actFrameUp, &TAdjustForm::actFrameUpExecute},
        {actFrameDown, &TAdjustForm::actFrameDownExecute},
        {actFrameClearSpace, &TAdjustForm::actFrameClearSpaceExecute},
    };
    for (const auto& [act, slot] : commands)
        connect(act, &QAction::triggered, this, Guarded(this, slot));
}

QList<int> TAdjustForm::SelectedFrames() const
{
    QList<int> rows;
    for (int i = 0; i < listbox->count(); ++i)
        if (listbox->item(i)->isSelected())
            rows << i;
    return rows;
}

// ---- Add frames ----

void TAdjustForm::actFrameNewExecute() { DoFrameNew(); }

void TAdjustForm::DoFrameNew()
{
    bool NeedRim = SLPWindowOptions->OptionsIn_NeedRim();
    int Player = SLPWindowOptions->OptionsIn_PlayerColorIndex();
    int bgColorIndex = SLPWindowOptions->OptionsImportBmpTransparentColorIndex();
    QStringList Files;
    if (!QueryNewFrames(Files, NeedRim, Player, bgColorIndex, SlpFile->Palette(), this) || Files.isEmpty())
        return;
    SLPWindowOptions->SetOptionsIn_PlayerColorIndex(Player);
    SLPWindowOptions->SetOptionsIn_NeedRim(NeedRim);
    if (bgColorIndex != -1 && bgColorIndex != -2)
        bgColorIndex = 255;
    SLPWindowOptions->SetOptionsImportBmpTransparentColorIndex(bgColorIndex);

    // Whether the loop runs to its end, stops at a bitmap of another depth
    // or fails, the frames added so far get their anchors, bitmaps and list
    // items.
    auto bringListsInStep = [this] {
        for (int i = xyList->Count(); i < SlpFile->Count(); ++i) {
            const TfFrameInfo& info = SlpFile->Items(i)->FrameInfo();
            xyList->Add(QPoint(info.HotspotX, info.HotspotY));
        }
        ReDrawBmpList();
        UpdateListBoxCount();
        CheckReShowSelectFrame();
    };
    // Every bitmap added here is built after the loop, so each check counts
    // all of them against the free memory.
    std::vector<TfFrameInfo> added;
    try {
        for (const QString& f : Files) {
            QImage bmp;
            try {
                bmp = LoadBmp8(f, AvailPhysMemProbe());
            } catch (const EBmpNot8Bit&) {
                ShowMessageBox(this,
                               GetLangText(75, QString::fromUtf8("只支持 256 色的位图.以下文件不兼容:")) +
                                   QStringLiteral("\n\n") + f,
                               QMessageBox::Warning, QMessageBox::Ok);
                break;
            } catch (const TException& e) {
                // Of a list of files, the one that failed is named.
                if (e.Message().contains(f))
                    throw;
                RaiseError(e.Message() + QStringLiteral("\r\n\r\n(") + f + QLatin1Char(')'));
            }
            bool IsShadow = false;
            SlpFile->FrameAdd(IsShadow, bmp, NeedRim, Player, bgColorIndex, true);
            const int last = SlpFile->Count() - 1;
            try {
                CheckFrameShowable(last, SlpFile->Items(last)->FrameInfo());
                added.push_back(SlpFile->Items(last)->FrameInfo());
                ::CheckFramesShowable(added);
            } catch (...) {
                SlpFile->FrameDelete(last);
                throw;
            }
            DoChanged();
        }
    } catch (...) {
        bringListsInStep();
        throw;
    }
    bringListsInStep();
}

// ---- Replace a frame ----

void TAdjustForm::actFrameReplaceExecute()
{
    const QList<int> rows = SelectedFrames();
    if (rows.isEmpty())
        RaiseError(GetLangText(124, QString::fromUtf8("请先选中一个将要被替换的帧.")));
    if (rows.size() > 1)
        RaiseError(GetLangText(125, QString::fromUtf8("为了避免误操作,请仅仅选中一帧.")));
    if (!OpenDialog2.ExecuteOpen(this))
        return;
    DoFrameReplace(OpenDialog2.FileName, rows.first());
}

void TAdjustForm::DoFrameReplace(const QString& f, int Index)
{
    bool NeedRim = true;
    int Player = 0;
    int bgColorIndex = -1;
    QString FileName = f;
    if (!QueryFrameParams(FileName, NeedRim, Player, bgColorIndex, this))
        return;
    // Loading and encoding come first; the frame changes only when both
    // worked. The new frame takes over the old one's stored anchor, and
    // the edited anchor is left as it is.
    QImage bmp = LoadBmp8(FileName, AvailPhysMemProbe());
    // The outline border adds at most a pixel on each side; only a picture
    // near the display's limit is encoded aside first to learn its size.
    TfFrameInfo planned{};
    planned.Width = bmp.width() + 2;
    planned.Height = bmp.height() + 2;
    if (!FrameShowable(planned.Width, planned.Height)) {
        TSlpFile probe;
        QImage copy = bmp.copy();
        bool IsShadow = false;
        probe.FrameAdd(IsShadow, copy, NeedRim, Player, bgColorIndex, true);
        planned = probe.Items(0)->FrameInfo();
        CheckFrameShowable(Index, planned);
    }
    // The new frame's bitmap, at most the size planned, must fit in memory too.
    ::CheckFramesShowable({planned});
    SlpFile->FrameReplace(Index, bmp, NeedRim, Player, bgColorIndex, true);
    DoChanged();
    ReDrawBmpList();
    CheckReShowSelectFrame();
    RemeasureListBox();
}

// ---- Delete frames ----

void TAdjustForm::actFrameDeleteExecute()
{
    const QList<int> rows = SelectedFrames();
    if (rows.isEmpty())
        return;
    if (!AskYesNo(this, GetLangText(54, QString::fromUtf8("是否要删除所选帧?"))))
        return;
    // From the end, so that the lower indices stay valid.
    for (int k = int(rows.size()) - 1; k >= 0; --k)
        DoFrameDelete(rows[k]);
}

void TAdjustForm::DoFrameDelete(int Index)
{
    SlpFile->FrameDelete(Index);
    xyList->Delete(Index);
    BmpList->Delete(Index);
    {
        const QSignalBlocker block(listbox);
        delete listbox->takeItem(Index);
    }
    DoChanged();
    listbox->viewport()->update();
    CheckReShowSelectFrame();
    UpdateFrameCount();
}

// ---- Move frames ----

namespace {

// Moves frame list item `from` to `to`, keeping the current row where it
// was; the moved item comes back unselected.
void MoveListItem(QListWidget* list, int from, int to)
{
    const int current = list->currentRow();
    QListWidgetItem* item = list->takeItem(from);
    list->insertItem(to, item);
    item->setSelected(false);
    if (current >= 0)
        list->selectionModel()->setCurrentIndex(list->model()->index(current, 0), QItemSelectionModel::NoUpdate);
}

} // namespace

void TAdjustForm::actFrameUpExecute() { DoFrameUp(); }
void TAdjustForm::actFrameDownExecute() { DoFrameDown(); }

void TAdjustForm::DoFrameUp()
{
    const QList<int> rows = SelectedFrames();
    if (rows.isEmpty() || rows.first() == 0)
        return;
    // The display is not redrawn by a move.
    const QSignalBlocker block(listbox);
    QList<int> moved;
    for (int i : rows) {
        SlpFile->FrameMove(i, i - 1);
        xyList->Move(i, i - 1);
        BmpList->Move(i, i - 1);
        MoveListItem(listbox, i, i - 1);
        moved << i - 1;
        DoChanged();
    }
    for (int i : moved)
        listbox->item(i)->setSelected(true);
    listbox->viewport()->update();
}

void TAdjustForm::DoFrameDown()
{
    const QList<int> rows = SelectedFrames();
    if (rows.isEmpty() || rows.last() == listbox->count() - 1)
        return;
    const QSignalBlocker block(listbox);
    QList<int> moved;
    for (int k = int(rows.size()) - 1; k >= 0; --k) {
        const int i = rows[k];
        SlpFile->FrameMove(i, i + 1);
        xyList->Move(i, i + 1);
        BmpList->Move(i, i + 1);
        MoveListItem(listbox, i, i + 1);
        moved << i + 1;
        DoChanged();
    }
    for (int i : moved)
        listbox->item(i)->setSelected(true);
    listbox->viewport()->update();
}

// ---- Select all ----

void TAdjustForm::actSelectAllExecute() { listbox->selectAll(); }

// ---- Trim blank space ----

void TAdjustForm::actFrameClearSpaceExecute()
{
    const QList<int> rows = SelectedFrames();
    if (rows.isEmpty())
        return;
    bool KeepPos = true;
    int Player = 0;
    int bgColorIndex = -1;
    bool NeedRim = true;
    if (!QueryCutImageConfig(KeepPos, Player, bgColorIndex, NeedRim, this))
        return;
    // The transparency choice is not needed: a trim knows exactly which
    // pixels are blank and picks a transparent index that no drawn pixel of
    // the frame uses (see TrimFrame).

    // Frames are decoded without their outline, with player 0's colours and
    // nothing drawn as -1; the display's settings come back afterwards.
    const TDrawMode oldMode = SlpFile->DrawMode();
    const int oldPlayer = SlpFile->PlayerNumber();
    const int oldBg = SlpFile->BgColor();
    bool changed = false;
    QStringList kept;
    auto finish = [&] {
        SlpFile->SetDrawMode(oldMode);
        SlpFile->SetPlayerNumber(oldPlayer);
        SlpFile->SetBgColor(oldBg);
        ReDrawBmpList();
        CheckReShowSelectFrame();
        RemeasureListBox();
        if (changed)
            DoChanged();
    };
    SlpFile->SetDrawMode(dmOnlyPrimary);
    SlpFile->SetPlayerNumber(0);
    SlpFile->SetBgColor(-1);
    try {
        for (int i : rows) {
            const TTrimResult r = TrimFrame(*SlpFile, i, NeedRim, Player);
            changed |= r.Trimmed;
            if (r.Unfaithful)
                kept << QString::number(i);
            // The shift is the one the encoder's outline border really made.
            if (r.Trimmed && KeepPos)
                xyList->SetItems(i, AnchorPlus(xyList->GetItems(i), r.ShiftX, r.ShiftY));
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (!kept.isEmpty())
        ShowMessageBox(this,
                       GetLangText(341, QString::fromUtf8("帧 %1 保持原样: 裁剪后无法在不改变像素的情况下重新编码."))
                           .arg(kept.join(QStringLiteral(", "))),
                       QMessageBox::Information, QMessageBox::Ok);
}
