// Opens any bytes as a sound the way the DRS Editor plays a "wav" entry:
// copied out of a stream, decoded by SDL and converted to 16-bit samples.
// Whatever opens has a length of whole frames and can be played, paused,
// moved and stopped. Runs on SDL's dummy audio driver.
#include <QBuffer>
#include <cstdint>
#include <cstdlib>

#include "formats/errors.h"
#include "platform/mini_bass_player.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!TMiniBassPlayer::InitBass())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The entry lies inside a larger store, as in an archive.
    QByteArray bytes = QByteArray(3, 'x') + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)) + "yz";
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TMiniBassPlayer player;
    try {
        if (!player.Open(in, 3, size))
            return 0;
    } catch (const TException&) {
        std::abort(); // the range lies inside the stream
    }
    if (!player.IsOpen())
        std::abort();
    const uint32_t length = player.GetLength();
    player.Play();
    player.SetCurrentPosition(length / 2);
    player.Pause();
    if (player.GetCurrentPosition() > length)
        std::abort();
    player.Stop();
    if (player.GetCurrentPosition() != 0)
        std::abort();
    player.Close();
    return 0;
}
