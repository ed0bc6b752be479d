// Loads any bytes as an SLP sprite, draws every frame that loaded in every
// draw mode for players 0 and 7, with the background -1 and a value, then
// saves, reloads and saves again.
// Besides crashes it stops on broken promises of the model: a loaded frame
// always draws, a saved sprite always loads back, draws the same and saves
// to the same bytes.
#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/errors.h"
#include "formats/slp_file.h"

namespace {

[[noreturn]] void Broken(const char* what, const TException* e = nullptr)
{
    std::fprintf(stderr, "slp_fuzz: %s%s%s\n", what, e ? ": " : "", e ? e->what() : "");
    std::abort();
}

void Load(TSlpFile& slp, const QByteArray& bytes)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    slp.LoadFromStream(buf);
}

QByteArray Save(TSlpFile& slp)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    slp.SaveToStream(buf);
    return buf.data();
}

bool SameRows(const TListColorArray& a, const TListColorArray& b)
{
    if (a.Count() != b.Count() || a.Width() != b.Width())
        return false;
    for (int r = 0; r < a.Count(); ++r)
        if (a.Width() > 0 && std::memcmp(a[r], b[r], size_t(a.Width()) * sizeof(int16_t)) != 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    TSlpFile slp;
    try {
        Load(slp, input);
    } catch (const TException&) {
        // The frames completed before the damage stay and must be sound.
    }
    try {
        for (int i = 0; i < slp.Count(); ++i) {
            const TfFrameInfo& fi = slp.Items(i)->FrameInfo();
            for (TDrawMode mode : {dmOnlyPrimary, dmOnlyRim, dmAll}) {
                for (int player : {0, 7}) {
                    slp.SetDrawMode(mode);
                    slp.SetPlayerNumber(player);
                    slp.SetBgColor(-1);
                    const TListColorArray a = slp.Draw(i);
                    if (a.Count() != fi.Height || a.Width() != std::max(0, fi.Width))
                        Broken("decoded frame has the wrong size");
                    // Only what is drawn over background -1 changes with
                    // another background value.
                    slp.SetBgColor(200);
                    const TListColorArray b = slp.Draw(i);
                    for (int r = 0; r < a.Count(); ++r)
                        for (int c = 0; c < a.Width(); ++c)
                            if (a[r][c] != b[r][c] && !(a[r][c] == -1 && b[r][c] == 200))
                                Broken("another background changed a drawn value");
                }
            }
            slp.SetBgColor(-1);
        }
    } catch (const TException& e) {
        Broken("a loaded frame failed to draw", &e);
    }

    QByteArray saved;
    TSlpFile again;
    try {
        saved = Save(slp);
        Load(again, saved);
    } catch (const TException& e) {
        Broken("a saved sprite failed to load back", &e);
    }
    again.SetDrawMode(slp.DrawMode());
    again.SetPlayerNumber(slp.PlayerNumber());
    if (again.Count() != slp.Count())
        Broken("the reloaded sprite has another frame count");
    try {
        for (int i = 0; i < slp.Count(); ++i)
            if (!SameRows(slp.Draw(i), again.Draw(i)))
                Broken("a reloaded frame draws differently");
        if (Save(again) != saved)
            Broken("saving a reloaded sprite gives other bytes");
    } catch (const TException& e) {
        Broken("the reloaded sprite failed", &e);
    }
    return 0;
}
