// Playback: the frame tick paints the frame the clock selects, the walking
// tick moves the unit along its path, and the clicks turn, attack and walk.
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QTimer>

#include "platform/tick_count.h"
#include "preview/frame_clock.h"
#include "preview/overview_form.h"
#include "ui/color_value.h"

void TOverviewForm::Render()
{
    Runing = true;
    Interval = GetTickCount();
    Timer1->start();
    CurPos = QPoint(200, 200);
}

void TOverviewForm::Stop()
{
    Runing = false;
    Timer1->stop();
    MoveTimer->stop();
    Interval = 0;
}

void TOverviewForm::SetState(TUnitState State)
{
    CurState = State;
    Interval = GetTickCount();
}

void TOverviewForm::SetTrend(TTrend Trend)
{
    CurTrend = Trend;
    Interval = GetTickCount();
}

void TOverviewForm::SetSlow(bool Slow)
{
    if (CheckBox1->isChecked() != Slow)
        CheckBox1->setChecked(Slow);
    Timer1->setInterval(Slow ? 240 : 80);
    MoveTimer->setInterval(Slow ? 65 : 8);
}

int TOverviewForm::ZoomScale(int Index)
{
    switch (Index) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 6;
    default: return 1;
    }
}

void TOverviewForm::PaintFrame()
{
    QImage picture(PaintBox1->size(), QImage::Format_RGB32);
    if (picture.isNull())
        return;
    picture.fill(ColorValueToQColor(bgColor));

    const TRenderBmpList& bmps = BmpOf(CurState);
    const TxyList& points = XyOf(CurState);
    const int n = bmps.TrendSize();
    const int f = FrameIndexAt(GetTickCount(), Interval, uint32_t(Timer1->interval()), n);
    const bool last = IsLastFrame(f, n);
    const long long item = (long long)TrendBlock(CurTrend) * n + f;

    // After a load that failed part way, a state may hold fewer frames
    // than its frames per facing promise (or none): then only the
    // background is painted.
    if (n > 0 && item < bmps.Count() && item < points.Count()) {
        const QImage* bmp = bmps.Items(int(item));
        const QPoint hot = points.Items(int(item));
        if (!bmp->isNull()) {
            const int s = ZoomScale(comboZoom->currentIndex());
            // 64 bits: hotspots come from the file and may be anything.
            const long long x = (long long)CurPos.x() - (long long)hot.x() * s;
            const long long y = (long long)CurPos.y() - (long long)hot.y() * s;
            const long long w = (long long)bmp->width() * s;
            const long long h = (long long)bmp->height() * s;
            // Only a frame that reaches the picture is drawn; the painter
            // takes int coordinates.
            if (x < picture.width() && y < picture.height() && x + w > 0 && y + h > 0) {
                QPainter p(&picture);
                // Opaque over the frame's rectangle: its undrawn pixels
                // hold the background colour of the load. No smoothing, so
                // each source pixel becomes an s x s block.
                p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                p.drawImage(QRect(int(x), int(y), int(w), int(h)), *bmp);
            }
        }
    }
    PaintBox1->SetPicture(picture);

    if (last) {
        if (CurState == usDeath)
            SetState(usAshes);
        else if (CurState == usAshes)
            SetState(usStand);
    }
}

void TOverviewForm::MoveTimerTimer()
{
    if (CurState != usMove) {
        MoveTimer->stop();
        return;
    }
    const int lastIndex = int(MovePos.size()) - 1;
    if (MoveIndex >= lastIndex) {
        MoveTimer->stop();
        SetState(usStand);
        return;
    }
    MoveIndex = std::min(MoveIndex + std::max(comboZoom->currentIndex(), 0) + 1, lastIndex);
    CurPos = MovePos[size_t(MoveIndex)];
}

void TOverviewForm::PaintBoxLeftDown(const QPoint& p)
{
    SetTrend(GetTrend(CurPos, p));
    SetState(usAttack);
}

void TOverviewForm::PaintBoxRightUp(const QPoint& p)
{
    SetTrend(GetTrend(CurPos, p));
    SetState(usMove);
    MovePos = LinePoints(CurPos, p);
    MoveIndex = 0;
    MoveTimer->start();
}
