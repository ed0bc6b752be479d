#pragma once
// The palette editor's JASC-PAL reader and the JASC-PAL writer. This reader
// is stricter about the header than LoadPaletteFromLines (the three header
// lines exactly, letters in any case, and a count of 256) and more lenient
// about colour lines: a line that is not three integers is skipped.

#include <QString>
#include <QStringList>

#include "formats/palette.h"

// The fewest lines a palette text has: the three header lines and at least
// 255 colour lines. The entry preview decides "palette or text" with the
// same rule, so every text it offers as a palette loads.
constexpr int kJascMinLines = 258;

// The three header lines "JASC-PAL", "0100" and "256", compared untrimmed
// with ASCII letters in any case, on a text of at least kJascMinLines lines.
bool IsJascPaletteText(const QStringList& lines);

// One colour line: three decimal integers, each with an optional sign, separated
// by blanks (several blanks between them are allowed; "$10" and "0x10" are no
// values). The line must hold at least 5 characters and may not start with
// a blank.
bool ParseRGBLine(const QString& line, int& r, int& g, int& b);

// Reads the colours of a palette text into `pal`: good colour lines fill
// colours 0, 1, ... in order (low eight bits of each value), bad ones are
// skipped, colours that no good line reaches keep their values. A text that
// fails IsJascPaletteText raises language text 226 and changes nothing.
void LoadJascPalette(TAok_Palette& pal, const QStringList& lines);

// The writer: "JASC-PAL", "0100", "256", then one "R G B" line per colour,
// every line ended by CR LF. Plain ASCII.
QString JascPaletteText(const TAok_Palette& pal);
QStringList JascPaletteLines(const TAok_Palette& pal);
// The language text of an unusable palette file.
QString InvalidPaletteText();
