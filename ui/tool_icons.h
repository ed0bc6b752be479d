#pragma once
// Tool-bar pictures of the archive editor and its windows, drawn in code so
// that the suite needs no image files. Each is a 16 x 16 picture (with a
// 32 x 32 one for screens that scale).

#include <QIcon>

enum class TToolIcon
{
    New, Open, Save, SaveAs,
    AddFile, DeleteFile, ReplaceFile, ExtractFile,
    AddTable, EditTable, DeleteTable,
    SlpList, AutoPlay, CustomPlay, PaletteEditor,
    About, Exit,
    Play, Pause, Stop
};

QIcon ToolIcon(TToolIcon kind);
