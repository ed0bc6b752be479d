// Feeds random bytes through the text decoder and into the readers of
// palettes, annotation lists and anchor lists.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "formats/csv_file.h"
#include "formats/palette.h"
#include "formats/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = DecodeTextLines(bytes);
    TAok_Palette pal{};
    try {
        LoadPaletteFromLines(pal, lines);
    } catch (const std::exception&) {
    }
    TCustomCsvFile notes;
    notes.LoadFromStringList(lines);
    TAnchorCsvFile anchors;
    anchors.LoadFromStringList(lines);
    for (int i = 0; i < anchors.Count(); ++i)
        (void)anchors.GetValue(i);
    return 0;
}
