/*
 * Walks each row's commands from its table offset to the end command and returns width x height
 * 16-bit values, row after row. One column counter x runs through a row: skips move it and drawn
 * pixels go through put, which clips them to the frame. The draw mode only decides whether a pixel
 * is stored, so what is left out still moves x and the later commands keep their columns.
 */
#pragma once
// The yardstick of the decoding benchmarks: a plain reading of the SLP row
// commands, one switch on the command byte and one store per pixel, no
// vector code, into a frame of its own filled with the background first.
// It trusts the frame (the benchmarks feed it loaded, checked frames).

#include <cstdint>
#include <vector>

#include "formats/slp_file.h"

inline std::vector<int16_t> PlainDecode(const TSlpFrame& f, int player, int rim, int bg, TDrawMode mode)
{
    const TfFrameInfo& fi = f.FrameInfo();
    const int width = fi.Width;
    const int height = fi.Height;
    // A zero or negative side gives an empty vector, and the return below comes before any row
    // data is read.
    std::vector<int16_t> out(width > 0 && height > 0 ? size_t(width) * size_t(height) : 0, int16_t(bg));
    if (out.empty())
        return out;
    const uint8_t* const data = f.Datas().data();
    const bool primary = mode != dmOnlyRim;
    const bool outline = mode != dmOnlyPrimary;
    const int base = (player + 1) * 16;
    for (int r = 0; r < height; ++r) {
        const TfRowEdge edge = f.RowEdges()[size_t(r)];
        if (edge.Left == kEmptyRowEdge)
            continue;
        int16_t* const row = out.data() + size_t(r) * size_t(width);
        // The data begins with the row table, one little-endian 32-bit offset per row, counted
        // from the same origin as cmd_Table_Offset. With a table at 64 and an entry of 104, the
        // row's commands start at data[40].
        const uint8_t* p = data + (uint32_t(data[4 * r] | data[4 * r + 1] << 8 | data[4 * r + 2] << 16 |
                                            uint32_t(data[4 * r + 3]) << 24) -
                                   fi.cmd_Table_Offset);
        int x = edge.Left;
        // x moves even when the pixel is clipped, so a row starting at -3 shows its fourth pixel
        // in column 0.
        const auto put = [&](int v) {
            if (x >= 0 && x < width)
                row[x] = int16_t(v);
            ++x;
        };
        for (bool more = true; more;) {
            const int b = *p++;
            int n = 0;
            switch (b & 15) {
            case 0:
            case 4:
            case 8:
            case 12:
                n = b >> 2;
                for (int i = 0; i < n; ++i, ++p)
                    primary ? put(*p) : void(++x);
                break;
            case 1:
            case 5:
            case 9:
            case 13:
                x += b >> 2;
                break;
            case 2:
                // The high nibble counts in 256s: 0x12 followed by 0x2C gives 256 + 44 = 300
                // pixels.
                n = (b & 0xF0) * 16 + *p++;
                for (int i = 0; i < n; ++i, ++p)
                    primary ? put(*p) : void(++x);
                break;
            case 3:
                x += (b & 0xF0) * 16 + *p++;
                break;
            case 6:
                // A zero high nibble means the length is in the next byte: 0x36 is 3 pixels, 0x06
                // 0x14 is 20.
                n = b >> 4 ? b >> 4 : *p++;
                for (int i = 0; i < n; ++i, ++p)
                    primary ? put(base + *p) : void(++x);
                break;
            case 7:
            case 10: {
                n = b >> 4 ? b >> 4 : *p++;
                const int v = (b & 15) == 7 ? *p++ : base + *p++;
                for (int i = 0; i < n; ++i)
                    primary ? put(v) : void(++x);
                break;
            }
            case 11:
                // Shadow pixels are stored in every draw mode.
                n = b >> 4 ? b >> 4 : *p++;
                for (int i = 0; i < n; ++i)
                    put(kShadowIndex);
                break;
            case 14:
                if (b == 0x0E || b == 0x1E) {
                    ++x;
                } else if (b == 0x4E || b == 0x6E || b == 0x5E || b == 0x7E) {
                    n = (b == 0x5E || b == 0x7E) ? *p++ : 1;
                    for (int i = 0; i < n; ++i)
                        outline ? put(rim) : void(++x);
                }
                break;
            default:
                more = false;
                break;
            }
        }
    }
    return out;
}
