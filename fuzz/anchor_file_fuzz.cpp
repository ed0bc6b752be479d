// Reads any bytes as an anchor file: it gives one point per line up to the
// last line with text, or an error; the points written back as an anchor
// list read again as the same points.
#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "formats/anchor_file.h"
#include "formats/csv_file.h"
#include "formats/errors.h"
#include "formats/text_file.h"
#include "formats/text_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines = DecodeTextLines(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    std::vector<QPoint> points;
    try {
        points = ParseAnchorLines(lines);
    } catch (const TException&) {
        return 0;
    }
    qsizetype last = lines.size();
    while (last > 0 && TrimBlanks(lines[last - 1]).isEmpty())
        --last;
    if (qsizetype(points.size()) != last) {
        std::fprintf(stderr, "anchor_file_fuzz: %zu points from %lld lines\n", points.size(), (long long)last);
        std::abort();
    }
    TAnchorCsvFile csv;
    for (const QPoint& p : points)
        csv.AddValue(p.x(), p.y());
    QStringList written;
    csv.SaveToStringList(written);
    if (ParseAnchorLines(written) != points) {
        std::fprintf(stderr, "anchor_file_fuzz: points did not read back\n");
        std::abort();
    }
    return 0;
}
