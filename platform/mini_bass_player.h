#pragma once
// The audio service: plays one sound at a time from a memory copy of its
// bytes, on the default output device. WAV data (PCM of 8, 16, 24 or 32 bits,
// float, ADPCM, a-law and mu-law, as SDL decodes them) is decoded once into a
// 16-bit stream at the sound's own rate and channel count; lengths and
// positions are bytes of that decoded stream. The device converts it to its
// own format while playing, on a thread of SDL's.

#include <QByteArray>
#include <QIODevice>
#include <cstdint>
#include <memory>

class TDrsStore;

class TMiniBassPlayer
{
public:
    // Starts the audio system on the default output device at 44100 Hz; true
    // when it runs. Every successful start is matched by one FreeBass: the
    // device stays open while any start is unmatched.
    static bool InitBass();
    // Ends one start; the device closes with the last. False when the audio
    // system was not started.
    static bool FreeBass();
    static bool IsBassStarted();

    TMiniBassPlayer();
    ~TMiniBassPlayer();
    TMiniBassPlayer(const TMiniBassPlayer&) = delete;
    TMiniBassPlayer& operator=(const TMiniBassPlayer&) = delete;

    // Closes the open sound, copies the Size bytes of S at Offset and makes
    // them the current sound; true when they decode as a sound the device can
    // play. Bytes outside S raise the stream read error and open nothing. A
    // Size of 0 copies nothing and opens nothing.
    bool Open(QIODevice& S, uint64_t Offset, uint64_t Size);
    // The same from an archive's backing store (none is allowed for Size 0).
    bool Open(const TDrsStore* S, uint64_t Offset, uint64_t Size);

    // Starts or resumes the current sound where it stands; a sound that has
    // played to its end starts again from the beginning.
    void Play();
    // Stops and rewinds to byte 0.
    void Stop();
    void Pause();
    void Close();

    bool IsOpen() const { return FChannel != nullptr; }
    bool IsPlaying() const;
    // Bytes of the decoded 16-bit stream (its low 32 bits); 0 without a sound.
    uint32_t GetLength() const;
    // The playing position in bytes of the decoded stream; 0 without a sound.
    uint32_t GetCurrentPosition() const;
    // Moves the playing position; a position past the end goes to the end.
    void SetCurrentPosition(uint32_t Index);

    // The bytes of a sound that did not decode, kept until the next Open or
    // Close. A sound that decodes plays from its decoded copy, so its raw
    // bytes are not kept.
    const QByteArray& Mem() const { return FMem; }

    struct TChannel;

private:
    bool OpenMem();

    QByteArray FMem;
    std::unique_ptr<TChannel> FChannel;
};
