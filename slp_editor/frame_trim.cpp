#include "slp_editor/frame_trim.h"

#include <QScopeGuard>
#include <algorithm>
#include <array>

TTrimBounds FindDrawnBounds(const TListColorArray& values, int Width, int Height)
{
    const int w = std::min(Width, values.Width());
    const int h = std::min(Height, values.Count());
    TTrimBounds b;
    bool any = false;
    for (int r = 0; r < h; ++r) {
        const int16_t* row = values[r];
        for (int c = 0; c < w; ++c) {
            if (row[c] == -1)
                continue;
            if (!any) {
                b = TTrimBounds{c, r, c, r};
                any = true;
            }
            b.Left = std::min(b.Left, c);
            b.Right = std::max(b.Right, c);
            b.Top = std::min(b.Top, r);
            b.Bottom = std::max(b.Bottom, r);
        }
    }
    return b;
}

namespace {

// What a drawn pixel decodes to with display player q (0 or 1) after being
// encoded with `player`; v0 and v1 are what it decoded to before with players
// 0 and 1. The frame was decoded with player 0, so choosing player 0 asks for
// the frame back exactly as it was, player colour and plain colour alike;
// another choice stores that player's range as player shades.
int ExpectedValue(int v0, int v1, int player, int q)
{
    if (player == 0)
        return q == 0 ? v0 : v1;
    if (player > 0 && v0 >= (player + 1) * 16 && v0 <= (player + 1) * 16 + 7)
        return (q + 1) * 16 + (v0 & 15);
    return v0;
}

// Whether `decoded` (drawn with display player q) holds exactly the expected
// cropped values at (dx, dy) and nothing drawn elsewhere.
bool DecodesTo(const TListColorArray& decoded, int newW, int newH, const TListColorArray& old,
               const TListColorArray& old1, const TTrimBounds& b, int dx, int dy, int player, int q)
{
    if (decoded.Count() < newH || decoded.Width() < newW)
        return false;
    for (int r = 0; r < newH; ++r) {
        for (int c = 0; c < newW; ++c) {
            const int oc = c - dx + b.Left;
            const int orow = r - dy + b.Top;
            int expected = -1;
            if (oc >= b.Left && oc <= b.Right && orow >= b.Top && orow <= b.Bottom) {
                const int v = old[orow][oc];
                expected = v == -1 ? -1 : ExpectedValue(v, old1[orow][oc], player, q);
            }
            if (decoded[r][c] != expected)
                return false;
        }
    }
    return true;
}

// Where frame Index has shadow pixels. A shadow pixel and a plain pixel of
// the shadow index both decode to that index; drawn without the figure's own
// pixels and with the outline in another index, only the shadow has it.
TListColorArray ShadowOf(TSlpFile& slp, int Index)
{
    const auto restore = qScopeGuard([&slp, mode = slp.DrawMode(), rim = slp.RimColor()] {
        slp.SetDrawMode(mode);
        slp.SetRimColor(rim);
    });
    slp.SetDrawMode(dmOnlyRim);
    slp.SetRimColor(0);
    return slp.Draw(Index);
}

// Whether the shadow of the new frame, at (dx, dy), lies exactly where the
// old frame's did: the encoder writes shadow only for a picture of shadow
// alone, so a frame that mixes shadow with colours would otherwise get its
// shadow painted as solid pixels, and a frame of plain pixels of the shadow
// index would turn into shadow.
bool SameShadow(const TListColorArray& decoded, int newW, int newH, const TListColorArray& old, const TTrimBounds& b,
                int dx, int dy)
{
    for (int r = 0; r < newH; ++r) {
        for (int c = 0; c < newW; ++c) {
            const int oc = c - dx + b.Left;
            const int orow = r - dy + b.Top;
            const bool was = oc >= b.Left && oc <= b.Right && orow >= b.Top && orow <= b.Bottom &&
                             old[orow][oc] == kShadowIndex;
            if ((decoded[r][c] == kShadowIndex) != was)
                return false;
        }
    }
    return true;
}

} // namespace

TTrimResult TrimFrame(TSlpFile& slp, int Index, bool NeedRim, int Player)
{
    const TListColorArray values = slp.Draw(Index);
    const TfFrameInfo info = slp.GetItem(Index)->FrameInfo();
    const int W = info.Width;
    const int H = info.Height;
    const TTrimBounds b = FindDrawnBounds(values, W, H);
    if (!(b.Right > b.Left && b.Bottom > b.Top && (b.Top > 0 || b.Left > 0 || b.Bottom + 1 < H || b.Right + 1 < W)))
        return {};

    const int w = b.Right - b.Left + 1;
    const int h = b.Bottom - b.Top + 1;
    // The transparent index must be one that no drawn pixel uses: a figure
    // colour chosen as background (by detection or a fixed 255) would vanish,
    // and no transparent index at all would turn the blank space into pixels.
    std::array<bool, 256> used{};
    for (int r = b.Top; r <= b.Bottom; ++r) {
        for (int c = b.Left; c <= b.Right; ++c) {
            const int v = values[r][c];
            if (v == -1)
                continue;
            if (v < 0 || v > 255)
                return {}; // a value an 8-bit picture cannot carry
            used[size_t(v)] = true;
        }
    }
    int filler = 255;
    while (filler >= 0 && used[size_t(filler)])
        --filler;
    if (filler < 0)
        return {};

    QImage bmp(w, h, QImage::Format_Indexed8);
    if (bmp.isNull())
        throw std::bad_alloc();
    bmp.setColorTable(slp.CreatePaletteHandle());
    for (int r = 0; r < h; ++r) {
        uchar* line = bmp.scanLine(r);
        for (int c = 0; c < w; ++c) {
            const int v = values[b.Top + r][b.Left + c];
            line[c] = uchar(v == -1 ? filler : v);
        }
    }

    // Encode into a scratch sprite first and check the result, so that the
    // document's frame is replaced only by a faithful copy.
    const int player = std::clamp(Player, -1, 7);
    // Decoded with player 0 alone, a player-colour pixel and a plain pixel of
    // player 0's range look alike; drawing with player 1 as well tells them
    // apart, so that neither turns into the other.
    TListColorArray values1 = values;
    if (player == 0) {
        const int shownPlayer = slp.PlayerNumber();
        slp.SetPlayerNumber(1);
        try {
            values1 = slp.Draw(Index);
        } catch (...) {
            slp.SetPlayerNumber(shownPlayer);
            throw;
        }
        slp.SetPlayerNumber(shownPlayer);
    }
    TSlpFile scratch;
    scratch.SetDrawMode(dmOnlyPrimary);
    scratch.SetPlayerNumber(0);
    scratch.SetBgColor(-1);
    QImage trial = bmp.copy();
    bool isShadow = false;
    scratch.FrameAdd(isShadow, trial, NeedRim, player, filler, true);
    const int newW = trial.width();
    const int newH = trial.height();
    const TListColorArray decoded = scratch.Draw(0);
    scratch.SetPlayerNumber(1);
    const TListColorArray decoded1 = scratch.Draw(0);
    // The encoder adds its outline border only on the sides the figure
    // touches; find the offset it actually used.
    int dx = -1, dy = -1;
    for (int tryY = 0; tryY <= std::min(1, newH - h) && dx < 0; ++tryY) {
        for (int tryX = 0; tryX <= std::min(1, newW - w); ++tryX) {
            if (DecodesTo(decoded, newW, newH, values, values1, b, tryX, tryY, player, 0)) {
                dx = tryX;
                dy = tryY;
                break;
            }
        }
    }
    if (dx < 0 || !DecodesTo(decoded1, newW, newH, values, values1, b, dx, dy, player, 1))
        return TTrimResult{false, true};
    if (!SameShadow(ShadowOf(scratch, 0), newW, newH, ShadowOf(slp, Index), b, dx, dy))
        return TTrimResult{false, true};

    QImage encoded = bmp.copy();
    slp.FrameReplace(Index, encoded, NeedRim, player, filler, true);
    return TTrimResult{true, false, dx - b.Left, dy - b.Top};
}
