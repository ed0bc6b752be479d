// Feeds random bytes through the text decoder and into the readers of
// palettes (both), annotation lists and anchor lists, and through the
// stored-text codec, whose unchanged text must give its bytes back.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "formats/csv_file.h"
#include "formats/entry_text.h"
#include "formats/jasc_palette.h"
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
    try {
        LoadJascPalette(pal, lines);
        (void)JascPaletteText(pal);
    } catch (const std::exception&) {
    }
    const TStoredText stored = DecodeStoredText(bytes);
    if (EncodeStoredText(stored, stored.Text()) != bytes)
        std::abort();
    (void)EncodeStoredText(stored, stored.Text() + QStringLiteral("\nx"));
    TCustomCsvFile notes;
    notes.LoadFromStringList(lines);
    TAnchorCsvFile anchors;
    anchors.LoadFromStringList(lines);
    for (int i = 0; i < anchors.Count(); ++i)
        (void)anchors.GetValue(i);
    return 0;
}
