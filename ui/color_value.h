#pragma once
// Colour values as the settings store them: red in the low byte, then green,
// then blue. The values of the platform's named system colours (high byte
// set) are resolved to plain colours before use.

#include <QColor>
#include <cstdint>

QColor ColorValueToQColor(uint32_t value);
uint32_t QColorToColorValue(const QColor& color);
// A plain colour value stays; a system colour becomes its present colour.
uint32_t ResolveColorValue(uint32_t value);
