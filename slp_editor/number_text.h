#pragma once
// Reading an integer typed into a dialog field: an optionally signed decimal
// number, or a "$" or "0x" hexadecimal one, within the 32-bit signed range.

#include <QString>

bool TryStrToInt(const QString& text, int& value);

class QWidget;
// The message of a refused number (language text 77), with the application
// title as caption.
void ShowNumberMessage(QWidget* parent);
