#include "ui/color_value.h"

#include <QApplication>
#include <QPalette>

QColor ColorValueToQColor(uint32_t value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

uint32_t QColorToColorValue(const QColor& color)
{
    return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16);
}

uint32_t ResolveColorValue(uint32_t value)
{
    if ((value & 0xFF000000u) == 0)
        return value;
    // A system colour: the low byte numbers the element whose colour it
    // names. The common ones map to this platform's palette roles; any
    // other keeps its lower three bytes so that it stays a valid colour.
    const QPalette pal = QApplication::palette();
    switch (value & 0xFF) {
    case 5: return QColorToColorValue(pal.color(QPalette::Base));        // window
    case 8: return QColorToColorValue(pal.color(QPalette::Text));        // window text
    case 13: return QColorToColorValue(pal.color(QPalette::Highlight));  // highlight
    case 14: return QColorToColorValue(pal.color(QPalette::HighlightedText));
    case 15: return QColorToColorValue(pal.color(QPalette::Button));     // button face
    case 18: return QColorToColorValue(pal.color(QPalette::ButtonText));
    default: return value & 0x00FFFFFFu;
    }
}
