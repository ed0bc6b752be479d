#pragma once
// Palettes: 256 RGB entries, the built-in "AOE2" palette, and the JASC-PAL
// reader.

#include <QList>
#include <QRgb>
#include <QStringList>
#include <array>
#include <cstdint>

struct _tagRGB
{
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    bool operator==(const _tagRGB&) const = default;
};

using TAok_Palette = std::array<_tagRGB, 256>;

// The built-in palette, offered first under the name "AOE2" everywhere.
extern const TAok_Palette DefaultPalette;

// The palette as the colour table of an 8-bit QImage (this platform's
// palette handle).
QList<QRgb> PaletteToColorTable(const TAok_Palette& pal);

// Parses the lines of a JASC-PAL file; throws "file is invalid" or the
// integer conversion error, leaving `pal` unchanged on failure.
void LoadPaletteFromLines(TAok_Palette& pal, const QStringList& lines);
// Reads a JASC-PAL text file (name trimmed) and parses it.
void LoadPaletteFromFile(TAok_Palette& pal, const QString& fileName);
