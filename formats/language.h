#pragma once
// The numbered texts of the suite. Each call site carries its built-in text;
// a "Language.lg" beside the executable replaces texts line by line (line k
// is text k, taken exactly as it stands, also when it is empty).

#include <QString>

// Line `number` of the loaded language file, or `builtIn` when no file is
// loaded or it has no such line.
QString GetLangText(int number, const QString& builtIn);

// Replaces the table with the lines of `fileName`. A missing file raises
// language text 0 followed by the file name; an unreadable one the file
// error. The table keeps its former lines on failure.
void LoadLanguageFile(const QString& fileName);

// Loads "Language.lg" from `folder` (with or without a trailing "/") when it
// exists; run once before any window is made. Never throws: a file that
// cannot be read leaves the built-in texts in force. Returns the error text
// when loading failed, else an empty text.
QString InitLanguage(const QString& folder);

// Drops the table; the built-in texts apply again.
void FreeLanguage();
