#pragma once
// The yardstick of the decoding benchmarks: the plain decoder a user would
// write. The whole file is read once; one output buffer of the largest
// frame's size is allocated once and reused for every frame; each row is
// filled with -1, then its commands are read in a loop with a branch per
// command kind, a byte at a time, writing 16-bit values (the loops written
// so that the compiler may vectorise them, as it does for the fill). It checks nothing
// beyond what the loop needs (the end-of-row command and rows marked
// empty): the benchmarks feed it files whose frames the product loaded and
// checked, and whose rows stay inside their frames. It decodes what
// dmAll draws, with the background -1.

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/slp_file.h"

struct TPlainSprite
{
    std::vector<uint8_t> File; // the whole file
    std::vector<int16_t> Out;  // the largest frame's values
    int Frames = 0;

    // Takes the file's bytes and sets the output buffer aside.
    explicit TPlainSprite(std::vector<uint8_t> file) : File(std::move(file))
    {
        Frames = File.size() >= 32 ? int(Get32(4)) : 0;
        size_t largest = 0;
        for (int i = 0; i < Frames; ++i)
            largest = std::max(largest, size_t(std::max(Width(i), 0)) * size_t(std::max(Height(i), 0)));
        Out.resize(largest);
    }
    // Reads the file whole, once.
    static TPlainSprite Read(const QString& path)
    {
        QFile f(path);
        std::vector<uint8_t> bytes;
        if (f.open(QIODevice::ReadOnly)) {
            bytes.resize(size_t(f.size()));
            if (f.read(reinterpret_cast<char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
                bytes.clear();
        }
        return TPlainSprite(std::move(bytes));
    }

    uint32_t Get32(size_t at) const
    {
        uint32_t v;
        std::memcpy(&v, File.data() + at, 4);
        return v;
    }
    size_t Info(int frame) const { return 32 + size_t(frame) * 32; }
    int Width(int frame) const { return int(Get32(Info(frame) + 16)); }
    int Height(int frame) const { return int(Get32(Info(frame) + 20)); }
};

// Decodes frame `frame` into s.Out, row after row of Width values, and
// returns s.Out.data().
inline const int16_t* PlainDecode(TPlainSprite& s, int frame, int player, int rim)
{
    const uint8_t* const file = s.File.data();
    const size_t info = s.Info(frame);
    const uint32_t edges = s.Get32(info + 4);
    const uint32_t offsets = s.Get32(info);
    const int width = s.Width(frame);
    const int height = s.Height(frame);
    const int base = (player + 1) * 16;
    int16_t* const out = s.Out.data();
    for (int r = 0; r < height; ++r) {
        int16_t* const row = out + size_t(r) * size_t(width);
        std::fill_n(row, width, int16_t(-1));
        int16_t left;
        std::memcpy(&left, file + edges + size_t(r) * 4, 2);
        if (left == kEmptyRowEdge)
            continue;
        const uint8_t* p = file + s.Get32(offsets + size_t(r) * 4);
        int16_t* d = row + left;
        for (;;) {
            const unsigned b = *p++;
            unsigned n;
            switch (b & 15) {
            case 0:
            case 4:
            case 8:
            case 12: // copy
                n = b >> 2;
                for (unsigned i = 0; i < n; ++i)
                    d[i] = int16_t(p[i]);
                d += n, p += n;
                continue;
            case 1:
            case 5:
            case 9:
            case 13: // skip
                d += b >> 2;
                continue;
            case 2: // long copy
                n = (b & 0xF0) << 4 | *p++;
                for (unsigned i = 0; i < n; ++i)
                    d[i] = int16_t(p[i]);
                d += n, p += n;
                continue;
            case 3: // long skip
                d += (b & 0xF0) << 4 | *p++;
                continue;
            case 6: // player copy
                n = b >> 4 ? b >> 4 : *p++;
                for (unsigned i = 0; i < n; ++i)
                    d[i] = int16_t(base + p[i]);
                d += n, p += n;
                continue;
            case 7: // fill
                n = b >> 4 ? b >> 4 : *p++;
                d = std::fill_n(d, n, int16_t(*p++));
                continue;
            case 10: // player fill
                n = b >> 4 ? b >> 4 : *p++;
                d = std::fill_n(d, n, int16_t(base + *p++));
                continue;
            case 11: // shadow
                n = b >> 4 ? b >> 4 : *p++;
                d = std::fill_n(d, n, int16_t(kShadowIndex));
                continue;
            case 14: // extended
                if (b == 0x0E || b == 0x1E) {
                    ++d;
                } else if (b == 0x4E || b == 0x6E) {
                    *d++ = int16_t(rim);
                } else if (b == 0x5E || b == 0x7E) {
                    n = *p++;
                    d = std::fill_n(d, n, int16_t(rim));
                }
                continue;
            default: // end of row
                break;
            }
            break;
        }
    }
    return out;
}
