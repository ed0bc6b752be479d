#pragma once
// The palette editor: one 256-colour palette shown as JASC-PAL lines, as
// swatches and as the selected colour's red, green and blue, kept in step.
// Opened modally for an archive's palette entry, or free-standing from the
// Tools menu to open and save ".pal" files.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "ui/dialog_file.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QSlider;
class QToolBar;
class TColorPanel256;

class TPaletteEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPaletteEditorForm(QWidget* parent = nullptr);
    ~TPaletteEditorForm() override;

    void LoadFromFile(const QString& s);
    void LoadFromString(const QString& s);
    // The strict reader: a text that is no palette raises language text 226
    // and changes nothing.
    void LoadFromStrings(const QStringList& s);
    // The JASC-PAL text of the palette, lines ended by CR LF.
    QString SaveToString() const;

    void SelectColor(int Index);
    void SetRed(int Index, int Value);
    void SetGreen(int Index, int Value);
    void SetBlue(int Index, int Value);
    void FillListBox();
    void UpdateListLine(int Index);
    static int ListIndexOfColor(int Index) { return Index + 3; }

    // The action captions from the language table; again at every show.
    void LandLanguage();
    void atOpenExecute();
    void atSaveAsExecute();
    void atSaveAndResultExecute();
    void atExitExecute();

    QToolBar* ToolBar1;
    QListWidget* ListBox1;
    QFrame* Panel_ColorPanelParent;
    QWidget* Panel2;
    QSlider* tb_R;
    QSlider* tb_G;
    QSlider* tb_B;
    QLineEdit* editR;
    QLineEdit* EditG;
    QLineEdit* EditB;
    QAction* atOpen;
    QAction* atSaveAs;
    QAction* atSaveAndResult;
    QAction* atExit;
    TDialogFile OpenDialog1;
    TDialogFile SaveDialog1;
    TColorPanel256* ColorPanel;
    QString ResultData;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum TComponent
    {
        cRed,
        cGreen,
        cBlue
    };
    void SetComponent(TComponent c, int Index, int Value);
    void EditChange(TComponent c);
    bool EditEnter(QLineEdit* edit);
    void ListBox1Click();
    void ColorPanelSelectChanged();
    QLineEdit* EditOf(TComponent c) const;
    QSlider* BarOf(TComponent c) const;
};

// Edits a palette text modally; on return with "返回并保存" Data holds the
// new JASC-PAL text and OK is true. A text that is no palette raises the
// reader's error before the window shows; Data stays as it was.
void EditPaletteModal(QString& Data, bool& OK, QWidget* parent = nullptr);
// A free-standing palette editor without the return action; it frees itself
// when closed. Each call makes a new window.
TPaletteEditorForm* ShowPaletteEditor();
