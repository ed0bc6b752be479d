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
    CurPos = QPoint(200, 200);
    RestartAnimation();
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
    RestartAnimation();
}

void TOverviewForm::SetTrend(TTrend Trend)
{
    CurTrend = Trend;
    RestartAnimation();
}

// Frame 0 shows from this moment: it is painted now, not one interval
// later by the next tick, and the timer starts anew, so that its ticks fall
// where the frames change and a tick that comes a little late still shows
// the right one.
void TOverviewForm::RestartAnimation()
{
    const uint32_t now = GetTickCount();
    Interval = now;
    if (!Runing)
        return;
    StartFrameTimer(now);
    PaintFrame();
}

void TOverviewForm::StartFrameTimer(uint32_t now)
{
    Timer1->start();
    FrameTimerStart = now;
}

// A death shows each of its frames once, then the corpse does, then the
// unit stands. The next state's clock starts where the last frame of the
// one before ended, not at the tick that notices: so it begins at frame 0
// on that very tick, and a late tick does not shift what follows.
void TOverviewForm::PassFinishedStates(uint32_t now, uint32_t frameMs)
{
    while ((CurState == usDeath || CurState == usAshes) &&
           HasPlayedThrough(now, Interval, frameMs, BmpOf(CurState).TrendSize())) {
        // Below 2^32: the time since Interval is at least this long.
        Interval += uint32_t(PassLength(frameMs, BmpOf(CurState).TrendSize()));
        CurState = CurState == usDeath ? usAshes : usStand;
    }
}

void TOverviewForm::SetSlow(bool Slow)
{
    if (CheckBox1->isChecked() != Slow)
        CheckBox1->setChecked(Slow);
    const int frameMs = Slow ? 240 : 80;
    if (Timer1->interval() != frameMs) {
        if (Runing) {
            // The frame on screen stays and shows for the new time from
            // now on; the frames after it follow at the new pace.
            const uint32_t now = GetTickCount();
            const uint32_t old = uint32_t(Timer1->interval());
            PassFinishedStates(now, old);
            const int f = FrameIndexAt(now, Interval, old, BmpOf(CurState).TrendSize());
            Interval = now - uint32_t(uint64_t(f) * uint64_t(frameMs));
            Timer1->setInterval(frameMs);
            StartFrameTimer(now);
        } else {
            Timer1->setInterval(frameMs);
        }
    }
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
    const uint32_t now = GetTickCount();
    const uint32_t frameMs = uint32_t(Timer1->interval());
    PassFinishedStates(now, frameMs);

    QImage picture(PaintBox1->size(), QImage::Format_RGB32);
    if (picture.isNull())
        return;
    picture.fill(ColorValueToQColor(bgColor));

    const TRenderBmpList& bmps = BmpOf(CurState);
    const TxyList& points = XyOf(CurState);
    const int n = bmps.TrendSize();
    const int f = FrameIndexAt(now, Interval, frameMs, n);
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

// The turn and the new state start one animation together.
void TOverviewForm::PaintBoxLeftDown(const QPoint& p)
{
    CurTrend = GetTrend(CurPos, p);
    SetState(usAttack);
}

void TOverviewForm::PaintBoxRightUp(const QPoint& p)
{
    CurTrend = GetTrend(CurPos, p);
    SetState(usMove);
    MovePos = LinePoints(CurPos, p);
    MoveIndex = 0;
    MoveTimer->start();
}
