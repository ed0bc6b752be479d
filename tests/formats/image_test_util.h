#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <vector>

// The pixel indices of an 8-bit picture, row after row, for comparing
// pictures in test expectations.
inline std::vector<int> Pixels(const QImage& img)
{
    std::vector<int> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            out.push_back(img.constScanLine(y)[x]);
    return out;
}

// A bitmap file of a few dozen bytes that claims w x h pixels: run-length
// compressed (RLE8 at 8 bits per pixel, RLE4 at 4), its data one
// end-of-bitmap mark, so the whole picture is index 0.
inline QByteArray TinyRleBmp(int w, int h, int bitCount = 8)
{
    const int entries = 2;
    const int pixelOffset = 14 + 40 + 4 * entries;
    QByteArray b(pixelOffset + 2, '\0');
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = char(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, uint32_t(b.size()), 4);
    put(10, uint32_t(pixelOffset), 4);
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    put(22, uint32_t(h), 4);
    put(26, 1, 2);
    put(28, uint32_t(bitCount), 2);
    put(30, bitCount == 4 ? 2 : 1, 4); // RLE4 or RLE8
    put(34, 2, 4);
    put(46, entries, 4);
    put(58, 0x00FFFFFF, 4); // entry 1 white; entry 0 stays black
    b[pixelOffset + 1] = 1; // 00 01: end of bitmap
    return b;
}
