#pragma once
// The bitmap-export dialog: the output folder, whether the frames are
// aligned on their anchors with how many extra background pixels, and the
// palette index that fills the background.

#include <QDialog>
#include <QString>

#include "formats/palette.h"

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeView;

class TExportBmpForm : public QDialog
{
    Q_OBJECT
public:
    explicit TExportBmpForm(QWidget* parent = nullptr);

    // Copies the palette and fills the colour combo with its 256 entries.
    void Preset(bool NeedSpace, int Added, int BgIdx, const TAok_Palette& APalette);
    // Call only after the dialog was accepted.
    void GetResults(QString& Dir, bool& NeedSpace, int& Added, int& BgIdx) const;

    // The file-system path of the folder the user selected; empty without
    // one. The tree's current row alone (set when the tree takes the
    // focus) is no choice.
    QString SelectedPath() const;
    // Selects the folder of that path in the tree (it must exist).
    void SelectFolder(const QString& path);
    // Expands the tree down to the user's home folder, and that folder too,
    // and scrolls it into view without selecting it.
    void ShowHomeFolder();

    void CheckBox1Click();
    void ShellTreeView1Change();
    void btnokClick();

    QLabel* Label1;
    QFileSystemModel* ShellModel;
    QTreeView* ShellTreeView1;
    QCheckBox* CheckBox1;
    QLabel* LabeledEdit1Label;
    QLineEdit* LabeledEdit1;
    QLabel* Label2;
    QComboBox* Combo_ColorSelect;
    QPushButton* btnok;
    QPushButton* btncancel;
    TAok_Palette Palette{};

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LandLanguage();
    // Whether the home folder is still brought back into view.
    bool FFollowingHome = true;
    QTimer* FFollowHomeTimer = nullptr;
};

// On OK writes the folder (with a final "/"), the options and the
// background index back and returns true. The incoming Dir is not used.
bool QueryExportBmp(QString& Dir, bool& NeedSpace, int& Added, int& BgIdx, const TAok_Palette& Palette,
                    QWidget* parent = nullptr);
