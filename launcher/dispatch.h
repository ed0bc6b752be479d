#pragma once
// Which application the executable runs, chosen from its first argument.

#include <QString>
#include <QStringList>

enum class TAppKind
{
    Launcher,
    SlpEditor,
    DrsEditor,
    Overview
};

// Equal when both are non-empty and equal but for the case of ASCII letters.
bool SameText(const QString& a, const QString& b);
// The text from the last "." of the file-name part to the end, dot included,
// or empty when the name has no dot.
QString ExtractFileExt(const QString& path);
// `args` are the command-line arguments after the program's name.
TAppKind ChooseApplication(const QStringList& args);
