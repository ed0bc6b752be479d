#pragma once
// The numbered texts of the suite. Each call site carries its built-in text;
// a "Language.lg" beside the executable replaces texts line by line.

#include <QString>

// Line `number` of the loaded language file, or `builtIn` when there is no
// such line.
QString GetLangText(int number, const QString& builtIn);

// Loads "Language.lg" from `folder` when it exists; run once before any
// window is made.
void InitLanguage(const QString& folder);
void FreeLanguage();
