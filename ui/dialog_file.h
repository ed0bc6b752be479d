#pragma once
// A file dialog of a window as the window keeps it between uses: its filter,
// default extension, the file name it last held (preset from the settings,
// written back to them) and the filter chosen last. It runs through the
// dialog seam of ui/dialogs.h, so tests answer it.

#include <QString>
#include <QStringList>

class QWidget;

struct TDialogFile
{
    // Entries as description|pattern pairs, e.g. "SLP File(*.slp)|*.slp".
    QString Filter;
    QString DefaultExt;
    QString FileName;
    int FilterIndex = 1; // 1-based, as the description|pattern pairs count
    // What the last dialog for several files returned, in its order.
    QStringList Files;

    // Shows the dialog; false when cancelled. On OK FileName and
    // FilterIndex hold the choice.
    bool ExecuteOpen(QWidget* parent);
    bool ExecuteSave(QWidget* parent);
    // Several files: on OK Files holds them all and FileName the first.
    bool ExecuteOpenMany(QWidget* parent);
};
