#pragma once
// Paints decoded SLP frames into 24-bit bitmaps through a palette, for the
// windows that show an archive's sprites.

#include <QImage>
#include <QRgb>

#include "formats/palette.h"
#include "formats/slp_file.h"

// Every pixel of `bmp` that the decoded frame covers gets palette entry v
// where its value v is 0..255, else `bg` (nothing drawn, or a player colour
// beyond the palette). Pixels outside the decoded frame get `bg` too.
void DrawColorArrayToBitmap(const TListColorArray& values, QImage& bmp, const TAok_Palette& pal, QRgb bg);

// The entry's SLP table test: a table whose extension, read as the table
// list reads it (the four stored bytes up to the first zero, trimmed and
// reversed), is "slp" in any case.
bool IsSlpExtension(const QString& realExt);
