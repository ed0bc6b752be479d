#pragma once
// Small text helpers shared by the readers of palettes, lists and settings:
// the trimming and the integer conversion that the suite's file formats
// were defined with.

#include <QString>

// Removes leading and trailing characters with codes at or below 32 (blanks
// and control characters), unlike QString::trimmed(), which looks at Unicode
// white space.
QString TrimBlanks(const QString& s);

// Reads a whole signed 32-bit integer: an optional sign, then decimal digits,
// or hexadecimal digits after "$" or "0x". Hexadecimal values up to FFFFFFFF
// wrap into the signed range. Nothing else (no blanks) is allowed.
bool TryStrToInt(const QString& s, int& value);
// As TryStrToInt, with decimal digits only.
bool TryStrToDecimalInt(const QString& s, int& value);
// As TryStrToInt, throwing the conversion error for a text that is no integer.
int StrToInt(const QString& s);
// The conversion error's text: "'abc' is not a valid integer value".
QString InvalidIntegerText(const QString& s);
