#pragma once
// WAV files made by the tests: a RIFF header, a "fmt " chunk and a "data"
// chunk of samples of our own.

#include <QByteArray>
#include <cstdint>

namespace wav_test {

inline void Put(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char(v >> (8 * i)));
}

// Integer PCM of `bits` (8 or 16) per sample: `frames` frames of `channels`
// samples at `rate` Hz, a rising saw so that no two halves are alike.
inline QByteArray Pcm(int bits, int channels, int rate, int frames)
{
    const int sampleBytes = bits / 8;
    const uint32_t dataSize = uint32_t(frames) * uint32_t(channels) * uint32_t(sampleBytes);
    QByteArray w;
    w.append("RIFF");
    Put(w, 36 + dataSize, 4);
    w.append("WAVE");
    w.append("fmt ");
    Put(w, 16, 4);
    Put(w, 1, 2); // PCM
    Put(w, uint32_t(channels), 2);
    Put(w, uint32_t(rate), 4);
    Put(w, uint32_t(rate * channels * sampleBytes), 4);
    Put(w, uint32_t(channels * sampleBytes), 2);
    Put(w, uint32_t(bits), 2);
    w.append("data");
    Put(w, dataSize, 4);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            if (bits == 8)
                Put(w, uint32_t(128 + (f % 64) - 32), 1);
            else
                Put(w, uint32_t(uint16_t(int16_t((f % 256) * 64 - 8192))), 2);
        }
    return w;
}

// The bytes of a WAV file whose format chunk is cut off in the middle.
inline QByteArray Damaged() { return Pcm(16, 1, 8000, 100).left(30); }

} // namespace wav_test
