#pragma once
// The SLP Editor's settings and their INI file "SLP Editor.ini". One
// instance exists for the whole process, whichever application runs: the
// editor's dialogs and tool windows read and write it directly.

#include <QString>

class TSLPWindowOptions
{
public:
    TSLPWindowOptions();
    ~TSLPWindowOptions();
};

extern TSLPWindowOptions* SLPWindowOptions;

// Made at start-up before any window; reads nothing from disk.
void CreateSLPWindowOptions();
void FreeSLPWindowOptions();
