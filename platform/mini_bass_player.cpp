#include "platform/mini_bass_player.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "formats/drs_store.h"
#include "formats/errors.h"

// One open sound. The audio thread reads Pcm, Stream, Pos, Playing and Ended
// while it holds the device lock; the user-interface thread changes them only
// under that lock. Pcm itself never changes while the sound is open.
struct TMiniBassPlayer::TChannel
{
    std::vector<uint8_t> Pcm; // 16-bit samples in the machine's byte order
    int Channels = 1;
    int Freq = 44100;
    SDL_AudioStream* Stream = nullptr; // Pcm to the device's format
    uint64_t Pos = 0;                  // bytes of Pcm handed to Stream
    bool Playing = false;
    bool Ended = false; // played to the end on its own

    ~TChannel()
    {
        if (Stream)
            SDL_FreeAudioStream(Stream);
    }
    uint64_t FrameBytes() const { return uint64_t(2) * uint64_t(Channels); }
    uint64_t Position(const SDL_AudioSpec& device) const;
    int Pull(uint8_t* out, int len);
    void Rewind(uint64_t to);
};

namespace {

// The one output device of the process.
struct TDevice
{
    SDL_AudioDeviceID Id = 0;
    SDL_AudioSpec Spec{};
    int Starts = 0;
    std::vector<TMiniBassPlayer::TChannel*> Channels;
    // Scratch of the audio thread, sized for one device buffer.
    std::vector<int32_t> Mix;
    std::vector<uint8_t> Part;
};

TDevice& Device()
{
    static TDevice device;
    return device;
}

// Locks out the audio thread while the user-interface thread changes a sound.
class TDeviceLock
{
public:
    TDeviceLock() : FId(Device().Id)
    {
        if (FId)
            SDL_LockAudioDevice(FId);
    }
    ~TDeviceLock()
    {
        if (FId)
            SDL_UnlockAudioDevice(FId);
    }
    TDeviceLock(const TDeviceLock&) = delete;
    TDeviceLock& operator=(const TDeviceLock&) = delete;

private:
    SDL_AudioDeviceID FId;
};

// How much decoded sound goes into a conversion stream at a time.
constexpr uint64_t kFeedFrames = 4096;

void SDLCALL AudioCallback(void*, Uint8* out, int len)
{
    TDevice& d = Device();
    std::memset(out, 0, size_t(len));
    const size_t samples = size_t(len) / 2;
    if (d.Mix.size() < samples)
        d.Mix.resize(samples);
    if (d.Part.size() < size_t(len))
        d.Part.resize(size_t(len));
    std::fill(d.Mix.begin(), d.Mix.begin() + ptrdiff_t(samples), 0);
    bool any = false;
    for (TMiniBassPlayer::TChannel* c : d.Channels) {
        if (!c->Playing)
            continue;
        const int got = c->Pull(d.Part.data(), len);
        const auto* s = reinterpret_cast<const Sint16*>(d.Part.data());
        for (size_t i = 0; i < size_t(got) / 2; ++i)
            d.Mix[i] += s[i];
        any = any || got > 0;
        if (got < len && c->Pos >= c->Pcm.size() && SDL_AudioStreamAvailable(c->Stream) == 0) {
            c->Playing = false;
            c->Ended = true;
        }
    }
    if (!any)
        return;
    auto* o = reinterpret_cast<Sint16*>(out);
    for (size_t i = 0; i < samples; ++i)
        o[i] = Sint16(std::clamp<int32_t>(d.Mix[i], INT16_MIN, INT16_MAX));
}

// The device runs only while a sound plays.
void UpdateDevicePause()
{
    TDevice& d = Device();
    if (!d.Id)
        return;
    bool playing = false;
    {
        TDeviceLock lock;
        for (const auto* c : d.Channels)
            playing = playing || c->Playing;
    }
    SDL_PauseAudioDevice(d.Id, playing ? 0 : 1);
}

} // namespace

int TMiniBassPlayer::TChannel::Pull(uint8_t* out, int len)
{
    const uint64_t feed = kFeedFrames * FrameBytes();
    while (SDL_AudioStreamAvailable(Stream) < len && Pos < Pcm.size()) {
        const uint64_t n = std::min<uint64_t>(feed, Pcm.size() - Pos);
        if (SDL_AudioStreamPut(Stream, Pcm.data() + Pos, int(n)) != 0) {
            Pos = Pcm.size();
            break;
        }
        Pos += n;
        if (Pos == Pcm.size())
            SDL_AudioStreamFlush(Stream);
    }
    const int got = SDL_AudioStreamGet(Stream, out, len);
    return got < 0 ? 0 : got;
}

// What has been heard: the bytes handed to the conversion, less what still
// waits in it, counted back in bytes of the decoded sound.
uint64_t TMiniBassPlayer::TChannel::Position(const SDL_AudioSpec& device) const
{
    if (Ended)
        return Pcm.size();
    const double perSecond = double(Freq) * double(FrameBytes());
    const double devicePerSecond = double(device.freq) * 2.0 * double(std::max<int>(device.channels, 1));
    const int waiting = Stream ? std::max(SDL_AudioStreamAvailable(Stream), 0) : 0;
    const uint64_t back = uint64_t(double(waiting) * perSecond / devicePerSecond);
    uint64_t p = Pos > back ? Pos - back : 0;
    p -= p % FrameBytes();
    return std::min<uint64_t>(p, Pcm.size());
}

void TMiniBassPlayer::TChannel::Rewind(uint64_t to)
{
    to -= to % FrameBytes();
    Pos = std::min<uint64_t>(to, Pcm.size());
    Ended = false;
    SDL_AudioStreamClear(Stream);
}

// ---- the audio system ----

bool TMiniBassPlayer::InitBass()
{
    TDevice& d = Device();
    if (d.Starts > 0) {
        ++d.Starts;
        return true;
    }
    SDL_SetMainReady();
    // SDL would otherwise take over SIGINT and SIGTERM and turn them into
    // events that nobody reads here, so the program could no longer be
    // ended by them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024; // about 23 ms a buffer
    want.callback = AudioCallback;
    SDL_AudioSpec have{};
    // The format stays 16-bit (SDL converts if the device wants another);
    // rate and channels follow the device.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have,
        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    d.Id = id;
    d.Spec = have;
    d.Mix.assign(size_t(have.size) / 2 + 1, 0);
    d.Part.assign(size_t(have.size) + 2, 0);
    d.Starts = 1;
    return true;
}

bool TMiniBassPlayer::FreeBass()
{
    TDevice& d = Device();
    if (d.Starts == 0)
        return false;
    if (--d.Starts > 0)
        return true;
    SDL_CloseAudioDevice(d.Id);
    d.Id = 0;
    // Players that outlive the device keep their sounds but play nothing.
    for (TChannel* c : d.Channels)
        c->Playing = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
}

bool TMiniBassPlayer::IsBassStarted() { return Device().Starts > 0; }

// ---- one player ----

TMiniBassPlayer::TMiniBassPlayer() = default;

TMiniBassPlayer::~TMiniBassPlayer() { Close(); }

bool TMiniBassPlayer::Open(QIODevice& S, uint64_t Offset, uint64_t Size)
{
    Close();
    FMem.clear();
    if (Size == 0)
        return false;
    const qint64 size = S.size();
    if (size < 0 || Offset > uint64_t(size) || Size > uint64_t(size) - Offset || Size > uint64_t(INT64_MAX) ||
        !S.seek(qint64(Offset)))
        RaiseError(SStreamReadError);
    FMem = S.read(qint64(Size));
    if (uint64_t(FMem.size()) != Size) {
        FMem.clear();
        RaiseError(SStreamReadError);
    }
    return OpenMem();
}

bool TMiniBassPlayer::Open(const TDrsStore* S, uint64_t Offset, uint64_t Size)
{
    Close();
    FMem.clear();
    if (Size == 0)
        return false;
    if (!S)
        RaiseError(SStreamReadError);
    FMem = S->ReadData(Offset, Size);
    return OpenMem();
}

namespace {

uint32_t Le32(const char* p)
{
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
           uint32_t(uint8_t(p[3])) << 24;
}

// A data chunk that claims more bytes than the file holds is cut down to
// the whole blocks it has, as a player of a cut-off recording would: SDL
// otherwise sizes its buffers from the claim, and a file of a hundred bytes
// could ask for gigabytes.
bool IsRiffWave(const QByteArray& wav) { return wav.size() >= 12 && wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE"; }

void ClampDataChunk(QByteArray& wav)
{
    uint32_t blockAlign = 1;
    for (qsizetype at = 12; at + 8 <= wav.size();) {
        const QByteArray id = wav.mid(at, 4);
        const uint64_t size = Le32(wav.constData() + at + 4);
        const uint64_t have = uint64_t(wav.size() - at - 8);
        if (id == "fmt " && size >= 14 && have >= 14)
            blockAlign = std::max<uint32_t>(1, uint8_t(wav[at + 8 + 12]) | uint32_t(uint8_t(wav[at + 8 + 13])) << 8);
        if (id == "data") {
            if (size > have) {
                const uint32_t cut = uint32_t(have - have % blockAlign);
                for (int i = 0; i < 4; ++i)
                    wav[at + 4 + i] = char(cut >> (8 * i));
            }
            return;
        }
        at += qsizetype(8 + size + (size & 1));
        if (size > have)
            return;
    }
}

} // namespace

bool TMiniBassPlayer::OpenMem()
{
    TDevice& d = Device();
    if (!d.Id || FMem.isEmpty() || FMem.size() > INT_MAX)
        return false;
    // Only a RIFF file of WAVE data is a sound; SDL would also take bytes
    // without the RIFF header and size its buffers from what follows.
    if (!IsRiffWave(FMem))
        return false;
    ClampDataChunk(FMem);
    SDL_RWops* rw = SDL_RWFromConstMem(FMem.constData(), int(FMem.size()));
    if (!rw)
        return false;
    SDL_AudioSpec spec{};
    Uint8* wav = nullptr;
    Uint32 wavLen = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &wav, &wavLen))
        return false;
    auto channel = std::make_unique<TChannel>();
    bool ok = spec.channels > 0 && spec.freq > 0;
    try {
        SDL_AudioCVT cvt;
        const int need = ok ? SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                                spec.channels, spec.freq)
                            : -1;
        if (need < 0) {
            ok = false;
        } else if (need == 0 || wavLen == 0) {
            // Nothing to convert in an empty data chunk: the sound is
            // empty whatever its format.
            if (wavLen > 0)
                channel->Pcm.assign(wav, wav + wavLen);
        } else if (uint64_t(wavLen) * uint64_t(std::max(cvt.len_mult, 1)) > uint64_t(INT_MAX)) {
            ok = false;
        } else {
            channel->Pcm.resize(size_t(wavLen) * size_t(std::max(cvt.len_mult, 1)));
            std::memcpy(channel->Pcm.data(), wav, wavLen);
            cvt.buf = channel->Pcm.data();
            cvt.len = int(wavLen);
            ok = SDL_ConvertAudio(&cvt) == 0;
            channel->Pcm.resize(ok ? size_t(cvt.len_cvt) : 0);
        }
    } catch (const std::bad_alloc&) {
        ok = false; // a sound too large for this machine is a sound it cannot play
    }
    SDL_FreeWAV(wav);
    if (!ok)
        return false;
    channel->Channels = spec.channels;
    channel->Freq = spec.freq;
    channel->Pcm.resize(channel->Pcm.size() - channel->Pcm.size() % channel->FrameBytes());
    channel->Stream =
        SDL_NewAudioStream(AUDIO_S16SYS, Uint8(spec.channels), spec.freq, d.Spec.format, d.Spec.channels, d.Spec.freq);
    if (!channel->Stream)
        return false;
    {
        TDeviceLock lock;
        d.Channels.push_back(channel.get());
    }
    FChannel = std::move(channel);
    FMem.clear();
    return true;
}

void TMiniBassPlayer::Play()
{
    if (!FChannel || !Device().Id)
        return;
    {
        TDeviceLock lock;
        if (FChannel->Ended)
            FChannel->Rewind(0);
        FChannel->Playing = true;
    }
    UpdateDevicePause();
}

void TMiniBassPlayer::Pause()
{
    if (!FChannel)
        return;
    {
        TDeviceLock lock;
        FChannel->Playing = false;
    }
    UpdateDevicePause();
}

void TMiniBassPlayer::Stop()
{
    if (!FChannel)
        return;
    {
        TDeviceLock lock;
        FChannel->Playing = false;
        FChannel->Rewind(0);
    }
    UpdateDevicePause();
}

void TMiniBassPlayer::Close()
{
    if (!FChannel)
        return;
    {
        TDeviceLock lock;
        auto& list = Device().Channels;
        list.erase(std::remove(list.begin(), list.end(), FChannel.get()), list.end());
    }
    FChannel.reset();
    FMem.clear();
    UpdateDevicePause();
}

bool TMiniBassPlayer::IsPlaying() const
{
    if (!FChannel)
        return false;
    TDeviceLock lock;
    return FChannel->Playing;
}

uint32_t TMiniBassPlayer::GetLength() const { return FChannel ? uint32_t(FChannel->Pcm.size()) : 0; }

uint32_t TMiniBassPlayer::GetCurrentPosition() const
{
    if (!FChannel)
        return 0;
    TDeviceLock lock;
    return uint32_t(FChannel->Position(Device().Spec));
}

void TMiniBassPlayer::SetCurrentPosition(uint32_t Index)
{
    if (!FChannel)
        return;
    TDeviceLock lock;
    FChannel->Rewind(Index);
}
