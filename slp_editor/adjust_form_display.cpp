// The SLP Editor main window's frame bitmaps, frame list, display, display
// settings and animation. Frames are decoded only in ReDrawBmpList; the
// list, the display and the animation copy the finished bitmaps.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <exception>
#include <new>
#include <vector>

#include "formats/bmp_list.h"
#include "formats/frame_bitmap.h"
#include "formats/parallel_work.h"
#include "formats/xy_list.h"
#include "formats/language.h"
#include "platform/app_paths.h"
#include "slp_editor/adjust_form.h"
#include "ui/color_value.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"
#include "ui/palette_combo.h"
#include "ui/sprite_limits.h"

namespace {

QString DecodeErrorText() { return GetLangText(1, QStringLiteral("解码 SLP 图像出错!")); }

} // namespace

// ---- Frame bitmaps ----

// Only 0..255 name a palette entry; a player colour beyond the palette
// shows as nothing drawn.
void TAdjustForm::DrawColorArrayToBitmap(const TListColorArray& values, QImage& bmp, const TAok_Palette& pal) const
{
    ::DrawColorArrayToBitmap(values, bmp, pal, ColorValueToQColor(FBmpBgColor).rgb());
}

bool TAdjustForm::FrameShowable(int Width, int Height) { return ::FrameShowable(Width, Height); }

void TAdjustForm::CheckFrameShowable(int Index, const TfFrameInfo& info)
{
    ::CheckFrameShowable(Index, info);
}

void TAdjustForm::BuildBitmaps(TSlpFile& slp, TBmpList& bmps) const
{
    bmps.Clear();
    // The bitmaps are made in frame order up to the first frame too large
    // to show, then filled on a few threads, each frame by one of them;
    // the first failure in frame order is raised, as if one after another.
    const int count = slp.Count();
    int showable = 0;
    std::vector<QImage*> images;
    images.reserve(size_t(count));
    int64_t pixels = 0;
    // A bitmap that cannot be made stops the making as a frame too large
    // does; its error comes after the failures of the frames before it.
    std::exception_ptr stop;
    for (; showable < count; ++showable) {
        const TfFrameInfo& info = slp.Items(showable)->FrameInfo();
        if (!FrameShowable(info.Width, info.Height))
            break;
        try {
            images.push_back(bmps.New(info.Width, info.Height));
        } catch (...) {
            stop = std::current_exception();
            break;
        }
        pixels += int64_t(std::max(info.Width, 0)) * std::max(info.Height, 0);
    }
    const QRgb bg = ColorValueToQColor(FBmpBgColor).rgb();
    const TAok_Palette& pal = slp.Palette();
    std::vector<std::exception_ptr> failed(static_cast<size_t>(showable));
    // Frames are taken in runs of about 2 MB of bitmaps, in order: a
    // bitmap's memory is first touched by the thread that fills it, and
    // runs this long let each thread take its page faults on pages of its
    // own instead of waiting on another's.
    constexpr int64_t kRunPixels = int64_t(1) << 19;
    std::vector<int> runs{0};
    int64_t runPixels = 0;
    for (int i = 0; i < showable; ++i) {
        const TfFrameInfo& info = slp.Items(i)->FrameInfo();
        runPixels += int64_t(std::max(info.Width, 0)) * std::max(info.Height, 0) + 1;
        if (runPixels >= kRunPixels || i + 1 == showable) {
            runs.push_back(i + 1);
            runPixels = 0;
        }
    }
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t run = next++; run + 1 < runs.size(); run = next++) {
            for (int i = runs[run]; i < runs[run + 1]; ++i) {
                try {
                    const TListColorArray values = slp.Draw(i);
                    QImage* const bmp = images[size_t(i)];
                    const TfFrameInfo& info = slp.Items(i)->FrameInfo();
                    if (info.Width > 0 && info.Height > 0) {
                        // Raised as the decoding error below.
                        if (!bmp || bmp->isNull())
                            throw std::bad_alloc();
                        ::DrawColorArrayToBitmap(values, *bmp, pal, bg);
                    }
                } catch (...) {
                    failed[size_t(i)] = std::current_exception();
                }
            }
        }
    };
    // Below a few frames' worth of pixels a thread costs more than it saves.
    constexpr int64_t kPixelsPerThread = int64_t(1) << 20;
    RunOnThreads(ThreadsFor(pixels, kPixelsPerThread), work);
    for (int i = 0; i < showable; ++i) {
        if (!failed[size_t(i)])
            continue;
        try {
            std::rethrow_exception(failed[size_t(i)]);
        } catch (const EAbort&) {
            throw;
        } catch (...) {
            RaiseError(DecodeErrorText());
        }
    }
    if (stop)
        std::rethrow_exception(stop);
    if (showable < count)
        CheckFrameShowable(showable, slp.Items(showable)->FrameInfo());
}

void TAdjustForm::ReDrawBmpList()
{
    // Built aside and swapped in, so that a frame that fails to decode
    // leaves the old bitmaps in step with the old frames.
    auto fresh = std::make_unique<TBmpList>();
    BuildBitmaps(*SlpFile, *fresh);
    BmpList = std::move(fresh);
}

// ---- Frame list ----

TFrameListDelegate::TFrameListDelegate(TAdjustForm* form, QObject* parent)
    : QStyledItemDelegate(parent), FForm(form)
{
}

QSize TFrameListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    int h = 4;
    const int i = index.row();
    if (i >= 0 && i < FForm->SlpFile->Count())
        h = FForm->SlpFile->Items(i)->FrameInfo().Height + 4;
    // One item is never taller than 255 pixels, however tall its frame.
    h = std::clamp(h, 4, 255);
    return QSize(option.rect.width() > 0 ? option.rect.width() : 20, h);
}

void TFrameListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(r, selected ? QColor(58, 109, 167) : QColor(Qt::white));
    const int i = index.row();
    if (i >= 0 && i < FForm->BmpList->Count()) {
        const QImage* bmp = FForm->BmpList->Items(i);
        if (bmp && !bmp->isNull()) {
            // A plain copy, cut off at the item's edges.
            const QRect target(r.left() + 2, r.top() + 2, r.width() - 2, r.height() - 2);
            painter->save();
            painter->setClipRect(target.intersected(r));
            painter->drawImage(target.topLeft(), *bmp, QRect(0, 0, target.width(), target.height()));
            painter->restore();
        }
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        painter->setPen(QPen(selected ? QColor(Qt::white) : QColor(Qt::black), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

void TAdjustForm::UpdateListBoxCount()
{
    {
        const QSignalBlocker block(listbox);
        listbox->clear();
        for (int i = 0; i < SlpFile->Count(); ++i)
            listbox->addItem(QString());
    }
    SetCurrentItem(listbox->count() > 0 ? 0 : -1);
    listbox->viewport()->update();
    UpdateFrameCount();
}

void TAdjustForm::UpdateFrameCount() { Panel6->setText(QString::number(listbox->count())); }

int TAdjustForm::GetSelectIndex() const
{
    const int n = listbox->count();
    if (n == 0)
        return -1;
    const int i = listbox->currentRow();
    return (i < 0 || i >= n) ? -1 : i;
}

void TAdjustForm::SetCurrentItem(int Index)
{
    // The current item moves without touching the selection.
    const QSignalBlocker block(listbox);
    QModelIndex idx = Index >= 0 ? listbox->model()->index(Index, 0) : QModelIndex();
    listbox->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    if (idx.isValid())
        listbox->scrollTo(idx);
}

void TAdjustForm::RemeasureListBox()
{
    listbox->doItemsLayout();
    listbox->viewport()->update();
}

void TAdjustForm::CheckReShowSelectFrame()
{
    const int i = GetSelectIndex();
    if (i != -1) {
        ShowFrame(i);
    } else if (SlpFile->Count() == 0) {
        // No frames left (an empty sprite opened, every frame deleted):
        // nothing of the last one shown may stay on the display.
        ClearDisplay();
        UpdateStatusBar();
    }
}

void TAdjustForm::listboxClick()
{
    if (GetSelectIndex() != -1)
        ShowFrame(GetSelectIndex());
}

// ---- Display ----

TDisplayImage::TDisplayImage(TAdjustForm* form, QWidget* parent) : QWidget(parent), FForm(form)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setMinimumSize(64, 64);
}

void TDisplayImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (FForm->Picture.isNull())
        p.fillRect(rect(), ColorValueToQColor(FForm->FBmpBgColor));
    else
        p.drawImage(0, 0, FForm->Picture);
}

void TDisplayImage::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    Guard([&] { FForm->Image1MouseDown(e->button(), e->modifiers(), pos.x(), pos.y()); });
}

void TDisplayImage::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    Guard([&] { FForm->Image1MouseMove(e->modifiers(), pos.x(), pos.y()); });
}

void TDisplayImage::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    Guard([&] { FForm->Image1MouseUp(e->button(), e->modifiers(), pos.x(), pos.y()); });
}

void TAdjustForm::Panel2Resize()
{
    CenterXY = QPoint(Panel2->width() / 2, Panel2->height() / 2);
    const QSize size = Panel2->contentsRect().size();
    if (size.isEmpty())
        return;
    if (Picture.size() != size) {
        Picture = QImage(size, QImage::Format_RGB32);
        Picture.fill(ColorValueToQColor(FDisplayFillColor));
    }
    Image1->update();
    CheckReShowSelectFrame();
}

void TAdjustForm::ClearDisplay()
{
    if (!Picture.isNull())
        Picture.fill(ColorValueToQColor(FDisplayFillColor));
    Image1->update();
}

namespace {

// A one-pixel line from (x0, y0) towards (x1, y1), the end point left out,
// cut at the picture's edges.
void DrawLineWithoutEnd(QImage& img, int x0, int y0, int x1, int y1, QRgb color)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    const int w = img.width(), h = img.height();
    while (x0 != x1 || y0 != y1) {
        if (x0 >= 0 && y0 >= 0 && x0 < w && y0 < h)
            reinterpret_cast<QRgb*>(img.scanLine(y0))[x0] = color;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

} // namespace

void TAdjustForm::ShowFrame(int Index)
{
    // The lists may be out of step for a moment inside an operation that
    // is still rebuilding them; nothing is drawn from a missing bitmap.
    if (Index < 0 || Index >= BmpList->Count() || Index >= xyList->Count() || Index >= SlpFile->Count())
        return;
    if (Picture.isNull())
        Panel2Resize();
    if (Picture.isNull())
        return;
    const QRgb bg = ColorValueToQColor(FBmpBgColor).rgb();
    Picture.fill(bg);
    FDisplayFillColor = FBmpBgColor;

    const QPoint a = xyList->GetItems(Index);
    const QImage* bmp = BmpList->Items(Index);
    const int z = 2 * FBlowup;
    const int f = z > 0 ? z : 1;
    if (bmp && !bmp->isNull()) {
        // Each frame pixel becomes an f x f block; work in 64 bits so that
        // a far-off anchor cannot overflow the placement.
        const long long left = (long long)CenterXY.x() - (long long)f * a.x();
        const long long top = (long long)CenterXY.y() - (long long)f * a.y();
        const long long right = left + (long long)f * bmp->width();
        const long long bottom = top + (long long)f * bmp->height();
        // Clamped to the picture before narrowing: a far-off anchor puts
        // these billions of pixels away.
        const int x0 = int(std::clamp<long long>(left, 0, Picture.width()));
        const int y0 = int(std::clamp<long long>(top, 0, Picture.height()));
        const int x1 = int(std::clamp<long long>(right, 0, Picture.width()));
        const int y1 = int(std::clamp<long long>(bottom, 0, Picture.height()));
        for (int y = y0; y < y1; ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(bmp->constScanLine(int((y - top) / f)));
            auto* dst = reinterpret_cast<QRgb*>(Picture.scanLine(y));
            for (int x = x0; x < x1; ++x)
                dst[x] = src[(x - left) / f];
        }
    }

    // The anchor cross: an X through the anchor, wider than high.
    const int L = FBlowup == 0 ? 16 : 15 * z;
    const int S = (3 * L) / 5;
    const int cx = CenterXY.x(), cy = CenterXY.y();
    const QRgb cross = ColorValueToQColor(FxyColor).rgb();
    DrawLineWithoutEnd(Picture, cx - L, cy - S, cx + L, cy + S, cross);
    DrawLineWithoutEnd(Picture, cx - L, cy + S, cx + L, cy - S, cross);
    Image1->update();
    UpdateStatusBar();
}

void TAdjustForm::UpdateStatusBar()
{
    const int i = GetSelectIndex();
    if (i >= 0 && i < xyList->Count() && i < SlpFile->Count()) {
        const QPoint a = xyList->GetItems(i);
        const TfFrameInfo& info = SlpFile->Items(i)->FrameInfo();
        StatusPanels[2]->setText(QStringLiteral("X: %1 Y: %2").arg(a.x()).arg(a.y()));
        StatusPanels[3]->setText(QStringLiteral("W: %1 H: %2").arg(info.Width).arg(info.Height));
    } else {
        StatusPanels[2]->clear();
        StatusPanels[3]->clear();
    }
}

int TAdjustForm::ScreenToImage(int v) const
{
    switch (FBlowup) {
    case 1: return v / 2;
    case 2: return v / 4;
    case 3: return v / 6;
    default: return v;
    }
}

// ---- Palette ----

void TAdjustForm::LoadPaletteList()
{
    // "AOE2" first, then one item per palette file; PaletteList holds the
    // files' paths in the same order, after the built-in palette.
    const QSignalBlocker block(ComboBox2);
    const QList<TPaletteChoice> choices = FillPaletteCombo(ComboBox2, ExeDir());
    for (qsizetype i = 1; i < choices.size(); ++i)
        PaletteList << choices[i].Path;
    ComboBox2->setCurrentIndex(0);
}

void TAdjustForm::SetPaletteIndex(int Index)
{
    if (Index < 0)
        return;
    if (Index >= ComboBox2->count() || Index > PaletteList.size())
        Index = 0;
    {
        const QSignalBlocker block(ComboBox2);
        if (ComboBox2->currentIndex() != Index)
            ComboBox2->setCurrentIndex(Index);
    }
    try {
        if (Index == 0)
            SlpFile->SetPalette(DefaultPalette);
        else
            SlpFile->LoadPaletteFormFile(PaletteList[Index - 1]);
    } catch (...) {
        // The palette in use stays; so does the combo's choice of it.
        const QSignalBlocker block(ComboBox2);
        ComboBox2->setCurrentIndex(FPaletteInUse < ComboBox2->count() ? FPaletteInUse : 0);
        throw;
    }
    FPaletteInUse = Index;
    FUnappliedPaletteIndex = -1;
    ReDrawBmpList();
    CheckReShowSelectFrame();
    listbox->viewport()->update();
}

void TAdjustForm::ComboBox2Select() { SetPaletteIndex(ComboBox2->currentIndex()); }

// ---- Player, draw mode, colours, zoom ----

void TAdjustForm::ComboBox1Select() { SetPlayerNumber(ComboBox1->currentIndex()); }

void TAdjustForm::SetPlayerNumber(int N)
{
    if (SlpFile->PlayerNumber() == N)
        return;
    const int old = SlpFile->PlayerNumber();
    SlpFile->SetPlayerNumber(N);
    try {
        ReDrawBmpList();
    } catch (...) {
        SlpFile->SetPlayerNumber(old);
        throw;
    }
    CheckReShowSelectFrame();
    listbox->viewport()->update();
}

void TAdjustForm::SetDrawMode(int M)
{
    if (M < dmOnlyPrimary || M > dmAll)
        M = dmOnlyPrimary;
    if (SlpFile->DrawMode() == TDrawMode(M))
        return;
    const TDrawMode old = SlpFile->DrawMode();
    SlpFile->SetDrawMode(TDrawMode(M));
    try {
        ReDrawBmpList();
    } catch (...) {
        SlpFile->SetDrawMode(old);
        throw;
    }
    CheckReShowSelectFrame();
    listbox->viewport()->update();
}

void TAdjustForm::actShowPrimaryExecute()
{
    SetDrawMode(dmOnlyPrimary);
    SyncControls();
}

void TAdjustForm::actShowRimExecute()
{
    SetDrawMode(dmOnlyRim);
    SyncControls();
}

void TAdjustForm::actShowALLExecute()
{
    SetDrawMode(dmAll);
    SyncControls();
}

static void PaintSwatch(QFrame* swatch, uint32_t color)
{
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, ColorValueToQColor(color));
    swatch->setPalette(pal);
}

void TAdjustForm::SetBmpBgColor(uint32_t C)
{
    C = ResolveColorValue(C);
    if (C == FBmpBgColor)
        return;
    PaintSwatch(Panel4, C);
    const uint32_t old = FBmpBgColor;
    FBmpBgColor = C;
    try {
        ReDrawBmpList();
    } catch (...) {
        FBmpBgColor = old;
        PaintSwatch(Panel4, old);
        throw;
    }
    CheckReShowSelectFrame();
    listbox->viewport()->update();
}

void TAdjustForm::SetxyColor(uint32_t C)
{
    C = ResolveColorValue(C);
    if (C == FxyColor)
        return;
    PaintSwatch(Panel5, C);
    FxyColor = C;
    CheckReShowSelectFrame();
}

void TAdjustForm::actSelectBgColorExecute()
{
    QColor c = ColorValueToQColor(FBmpBgColor);
    if (GetColorFromDialog(this, c))
        SetBmpBgColor(QColorToColorValue(c));
}

void TAdjustForm::actSelectPointColorExecute()
{
    QColor c = ColorValueToQColor(FxyColor);
    if (GetColorFromDialog(this, c))
        SetxyColor(QColorToColorValue(c));
}

void TAdjustForm::SetBlowup(int V)
{
    V = std::clamp(V, 0, 3);
    if (V == FBlowup)
        return;
    FBlowup = V;
    CheckReShowSelectFrame();
}

void TAdjustForm::actViewNormalExecute()
{
    SetBlowup(0);
    SyncControls();
}

void TAdjustForm::actViewSize2Execute()
{
    SetBlowup(1);
    SyncControls();
}

void TAdjustForm::actViewsize4Execute()
{
    SetBlowup(2);
    SyncControls();
}

void TAdjustForm::actViewsize6Execute()
{
    SetBlowup(3);
    SyncControls();
}

// ---- Animation ----

int TAdjustForm::SpeedInterval(int speedParam)
{
    static const int intervals[5] = {800, 250, 70, 35, 10};
    return intervals[std::clamp(speedParam, -2, 2) + 2];
}

void TAdjustForm::SetRun(bool B)
{
    if (RenderRec.Run == B)
        return;
    RenderRec.Run = B;
    ApplyRun();
}

void TAdjustForm::ApplyRun()
{
    if (RenderRec.Run)
        Timer1->start();
    else
        Timer1->stop();
}

void TAdjustForm::actRenderNowExecute()
{
    SetRun(true);
    SyncControls();
}

void TAdjustForm::actStopNowExecute()
{
    SetRun(false);
    SyncControls();
}

void TAdjustForm::SetSpeedParam(int V)
{
    V = std::clamp(V, -2, 2);
    if (V == RenderRec.speedParam)
        return;
    RenderRec.speedParam = V;
    ApplySpeed();
}

void TAdjustForm::ApplySpeed() { Timer1->setInterval(SpeedInterval(RenderRec.speedParam)); }

void TAdjustForm::TrackBar2Change() { SetSpeedParam(TrackBar2->value()); }

void TAdjustForm::Timer1Timer()
{
    const int count = listbox->count();
    if (count == 0)
        return;
    int n = listbox->currentRow() + 1;
    if (n < 0 || n >= count)
        n = 0;
    SetCurrentItem(n);
    CheckReShowSelectFrame();
}

void TAdjustForm::SyncControls()
{
    switch (SlpFile->DrawMode()) {
    case dmOnlyRim: actShowRim->setChecked(true); break;
    case dmAll: actShowALL->setChecked(true); break;
    default: actShowPrimary->setChecked(true); break;
    }
    QAction* zoom[4] = {actViewNormal, actViewSize2, actViewsize4, actViewsize6};
    zoom[std::clamp(FBlowup, 0, 3)]->setChecked(true);
    (RenderRec.Run ? actRenderNow : actStopNow)->setChecked(true);
    PaintSwatch(Panel4, FBmpBgColor);
    PaintSwatch(Panel5, FxyColor);
    {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(std::clamp(SlpFile->PlayerNumber(), 0, ComboBox1->count() - 1));
    }
    TrackBar2->setValue(RenderRec.speedParam);
}
