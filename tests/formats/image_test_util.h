#pragma once

#include <QImage>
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
