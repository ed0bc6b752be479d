#pragma once
// The tool bar the palette editor and the text editor share: load, save to,
// return and save, exit.

class QAction;
class QToolBar;
class QWidget;

struct TEditorToolBar
{
    QToolBar* ToolBar;
    QAction* Open;
    QAction* SaveAs;
    QAction* SaveAndResult;
    QAction* Exit;
};

// The four actions, added to `owner` so that their shortcuts work anywhere
// in it, on one tool bar of icons beside their texts.
TEditorToolBar MakeEditorToolBar(QWidget* owner);

// The actions' captions from the language table.
void LandEditorToolBar(const TEditorToolBar& bar);
