#include "formats/frame_grid.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "formats/bmp_file.h"
#include "formats/draw_helpers.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/parallel_work.h"
#include "formats/slp_file.h"
#include "formats/xy_list.h"

// Frames of 10 x 20 with anchor (4, 18) and 30 x 12 with anchor (12, 10), two per row with margins
// of 2, give left 12, right 18, top 18 and bottom 2. The content is 31 x 21, the cell 35 x 25 and
// the picture 70 x 25. With OffX 14 and OffY 20, JoinFrames puts the corners at (10, 2) and (37,
// 10).
TJoinLayout ComputeJoinLayout(const TSlpFile& slp, const TxyList& anchors, int perRow, QPoint margins)
{
    TJoinLayout l;
    const int count = slp.Count();
    // Without frames the clamp of perRow below would have an upper bound under its lower one,
    // which is undefined.
    if (count == 0)
        return l;
    int64_t left = 0, right = 0, top = 0, bottom = 0;
    for (int i = 0; i < count; ++i) {
        const TfFrameInfo& info = slp.Items(i)->FrameInfo();
        const QPoint a = anchors.Items(i);
        left = std::max<int64_t>(left, a.x());
        // Widened before subtracting, since a far negative anchor could overflow an int.
        right = std::max<int64_t>(right, int64_t(info.Width) - a.x());
        top = std::max<int64_t>(top, a.y());
        bottom = std::max<int64_t>(bottom, int64_t(info.Height) - a.y());
    }
    const int64_t mx = std::clamp(margins.x(), 0, 200);
    const int64_t my = std::clamp(margins.y(), 0, 200);
    // The extra column and row keep the cell at least one pixel in size even when all four extents
    // are 0.
    l.ContentWidth = left + right + 1;
    l.ContentHeight = top + bottom + 1;
    l.CellWidth = l.ContentWidth + 2 * mx;
    l.CellHeight = l.ContentHeight + 2 * my;
    l.OffX = mx + left;
    l.OffY = my + top;
    l.PerRow = std::clamp(perRow, 1, count);
    // Rounds up: 7 frames at 3 per row take 3 rows.
    l.Rows = count / l.PerRow + (count % l.PerRow ? 1 : 0);
    l.Width = l.PerRow * l.CellWidth;
    l.Height = l.Rows * l.CellHeight;
    return l;
}

bool JoinSizeAcceptable(const TJoinLayout& l)
{
    // Each factor is below 2^33, so the product cannot overflow 64 bits
    // once the sides are known to be small.
    return l.Width > 0 && l.Height > 0 && l.Width <= kMaxBmpSide && l.Height <= kMaxBmpSide &&
           l.Width * l.Height <= kMaxBmpPixels;
}

QImage JoinFrames(TSlpFile& slp, const TxyList& anchors, int perRow, QPoint margins, uint8_t bgIndex,
                  int lineIndex)
{
    const TJoinLayout l = ComputeJoinLayout(slp, anchors, perRow, margins);
    if (!JoinSizeAcceptable(l))
        RaiseError(GetLangText(246, QString::fromUtf8("位图高宽不符合标准,操作失败.")));
    QImage bmp(int(l.Width), int(l.Height), QImage::Format_Indexed8);
    if (bmp.isNull())
        RaiseError(PictureMemoryText(l.Width, l.Height));
    bmp.setColorTable(slp.CreatePaletteHandle());
    // The cells tile the picture, and every frame lies inside its own cell
    // (OffX is at least its anchor, and the cell at least its reach past
    // it): each cell is filled with the background and its frame drawn over
    // it by one thread, and no two threads write one pixel. The picture's
    // memory is first touched there too, so its page faults are taken on
    // several processors at once.
    uchar* const bits = bmp.bits();
    const qsizetype stride = bmp.bytesPerLine();
    const int cells = l.PerRow * l.Rows;
    const int cw = int(l.CellWidth);
    const int ch = int(l.CellHeight);
    std::atomic<bool> failed{false};
    // Runs of cells along a grid row: enough work per run to be worth
    // taking, short enough to share among the threads.
    const int run = std::clamp(int((int64_t(1) << 16) / (int64_t(cw) * ch)), 1, l.PerRow);
    const int runsPerRow = (l.PerRow + run - 1) / run;
    const int runs = runsPerRow * l.Rows;
    // Below a few frames' worth of pixels a thread costs more than it saves.
    const int threads = ThreadsFor(int64_t(cells) * cw * ch, int64_t(1) << 20);
    // The runs are handed out from as many stretches of the picture as
    // there are threads, one run of each in turn: threads that fault in
    // neighbouring pages wait on one another's page-table lock.
    const int stretch = (runs + threads - 1) / threads;
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int k = next++; k < stretch * threads; k = next++) {
            const int r = k % threads * stretch + k / threads;
            if (r >= runs)
                continue;
            const int row = r / runsPerRow;
            const int first = row * l.PerRow + r % runsPerRow * run;
            const int last = std::min(first + run, (row + 1) * l.PerRow);
            const int x0 = (first - row * l.PerRow) * cw;
            const int x1 = (last - row * l.PerRow) * cw;
            for (int y = row * ch; y < (row + 1) * ch; ++y)
                memset(bits + y * stride + x0, bgIndex, size_t(x1 - x0));
            for (int i = first; i < last && i < slp.Count(); ++i) {
                // Drawn into its cell alone, with the anchor at (OffX, OffY).
                const QPoint a = anchors.Items(i);
                uchar* const cell = bits + int64_t(row) * ch * stride + int64_t(i % l.PerRow) * cw;
                try {
                    DrawDecodedFrame(slp.Draw(i), cell, stride, cw, ch, int(l.OffX - a.x()), int(l.OffY - a.y()));
                } catch (...) {
                    failed = true;
                }
            }
        }
    };
    RunOnThreads(threads, work);
    if (failed)
        RaiseError(GetLangText(6, QString::fromUtf8("解码 SLP 图像出错!")));
    if (lineIndex >= 0 && lineIndex <= 255)
        DrawDividingLines(bmp, uint8_t(lineIndex), l.PerRow, l.Rows);
    return bmp;
}

// Line k takes the first column or row of cell k, so the outer edges get none: 70 pixels in 2
// columns give one line at x = 35. With fewer pixels than cells the step is 0 and that direction
// is skipped, or every line would land on 0.
void DrawDividingLines(QImage& bmp, uint8_t Index, int Cols, int Rows)
{
    if (bmp.format() != QImage::Format_Indexed8 || bmp.isNull() || Cols < 1 || Rows < 1)
        return;
    const int w = bmp.width();
    const int h = bmp.height();
    const int cw = w / Cols;
    const int ch = h / Rows;
    if (cw > 0)
        for (int k = 1; k < Cols; ++k)
            for (int y = 0; y < h; ++y)
                bmp.scanLine(y)[k * cw] = Index;
    if (ch > 0)
        for (int k = 1; k < Rows; ++k)
            memset(bmp.scanLine(k * ch), Index, size_t(w));
}

uint8_t GuessBackgroundIndex(const QImage& bmp)
{
    if (bmp.width() <= 0 || bmp.height() <= 0 || bmp.format() != QImage::Format_Indexed8)
        return 0;
    const int r = bmp.width() - 1;
    const uint8_t TL = bmp.constScanLine(0)[0];
    const uint8_t TR = bmp.constScanLine(0)[r];
    const uint8_t BL = bmp.constScanLine(bmp.height() - 1)[0];
    const uint8_t BR = bmp.constScanLine(bmp.height() - 1)[r];
    const int nTL = (TR == TL) + (BL == TL) + (BR == TL);
    const int nTR = (TL == TR) + (BL == TR) + (BR == TR);
    const int nBL = (TL == BL) + (TR == BL) + (BR == BL);
    // The bottom-right corner needs no count of its own: if it matches another corner, that one's
    // count covers it. Ties go to the top left, then the top right, so four different corners give
    // TL.
    const int m = std::max({nTL, nTR, nBL});
    if (nTL == m)
        return TL;
    if (nTR == m)
        return TR;
    return BL;
}

namespace {

// The line colour of the lines of one direction, or -1 when they show
// none: one index other than `bg` must hold more than ten times as many of
// their pixels as all other indices (the background included) together.
template <class Visit>
int LineColor(uint8_t bg, Visit&& visit)
{
    std::array<int64_t, 256> counts{};
    int64_t total = 0;
    visit([&](uint8_t v) {
        ++counts[v];
        ++total;
    });
    if (total == 0)
        return -1;
    int best = -1;
    for (int i = 0; i < 256; ++i)
        if (i != bg && (best < 0 || counts[size_t(i)] > counts[size_t(best)]))
            best = i;
    // With 1000 pixels, 910 of one index pass (10 * 90 = 900 is below 910), while 909 do not (910
    // is not below 909). If only the background occurs, best has a count of 0 and the test fails.
    const int64_t others = total - counts[size_t(best)];
    return 10 * others < counts[size_t(best)] ? best : -1;
}

} // namespace

bool EraseDividingLines(QImage& bmp, int Cols, int Rows)
{
    if (bmp.format() != QImage::Format_Indexed8 || bmp.isNull() || Cols < 1 || Rows < 1)
        return false;
    // Guessed once, before any pixel changes, so both directions are judged and filled with the
    // same index.
    const uint8_t bg = GuessBackgroundIndex(bmp);
    const int w = bmp.width();
    const int h = bmp.height();
    const int cw = w / Cols;
    const int ch = h / Rows;
    bool painted = false;
    if (ch > 0 && Rows > 1) {
        auto rows = [&](auto&& f) {
            for (int k = 1; k < Rows; ++k) {
                uchar* line = bmp.scanLine(k * ch);
                for (int x = 0; x < w; ++x)
                    f(line[x]);
            }
        };
        const int line = LineColor(bg, [&](auto&& count) { rows([&](uchar& v) { count(v); }); });
        if (line >= 0) {
            // The same walk first counted the pixels and now rewrites them. Only those of the line
            // colour change; other pixels on the line stay.
            rows([&](uchar& v) {
                if (v == line)
                    v = bg;
            });
            painted = true;
        }
    }
    if (cw > 0 && Cols > 1) {
        // Judged on the pixels the horizontal lines did not cover, so that
        // erased crossings do not count as background.
        auto cols = [&](auto&& f) {
            for (int y = 0; y < h; ++y) {
                // Skips exactly the rows visited above, whether or not a line was found there.
                // With 103 rows in 4 cells ch is 25: rows 25, 50 and 75 are skipped, but 100 is
                // not, as 100 / 25 is no longer below Rows. The ch test must come before the
                // modulo to avoid dividing by zero.
                if (Rows > 1 && ch > 0 && y % ch == 0 && y / ch >= 1 && y / ch < Rows)
                    continue;
                uchar* line = bmp.scanLine(y);
                for (int k = 1; k < Cols; ++k)
                    f(line[k * cw]);
            }
        };
        const int line = LineColor(bg, [&](auto&& count) { cols([&](uchar& v) { count(v); }); });
        if (line >= 0) {
            cols([&](uchar& v) {
                if (v == line)
                    v = bg;
            });
            painted = true;
        }
    }
    return painted;
}

QImage GridCell(const QImage& bmp, int r, int c, int cw, int ch)
{
    QImage cell = bmp.copy(c * cw, r * ch, cw, ch);
    if (cell.isNull() && cw > 0 && ch > 0)
        RaiseError(PictureMemoryText(cw, ch));
    return cell;
}
