/*
 * Turns a window's stored dialog settings into a TFileDialogRequest, runs it through RunFileDialog
 * and writes the choice back. The three Execute methods differ only in the kind they pass to
 * RunDialog. On cancel the stored state stays as it was, so the next use starts from the same file
 * name and filter.
 */
#include "ui/dialog_file.h"

#include "ui/dialogs.h"

namespace {

// Description|pattern pairs as Qt filter entries ("A(*.a);;B(*.b)"); the
// descriptions already name their patterns.
QStringList FilterDescriptions(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Steps by pairs; a last description without a pattern is dropped. "Images|*.png" becomes
    // "Images (*.png)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString d = parts[i];
        if (!d.contains(QLatin1Char('(')))
            d += QStringLiteral(" (%1)").arg(parts[i + 1]);
        result << d;
    }
    return result;
}

bool RunDialog(QWidget* parent, TDialogFile& d, TFileDialogKind kind)
{
    const QStringList entries = FilterDescriptions(d.Filter);
    TFileDialogRequest request;
    request.Kind = kind;
    request.Dir = d.FileName;
    request.Filter = entries.join(QStringLiteral(";;"));
    if (d.FilterIndex >= 1 && d.FilterIndex <= entries.size())
        request.SelectedFilter = entries[d.FilterIndex - 1];
    QString ext = d.DefaultExt;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    request.DefaultSuffix = ext;
    const TFileDialogResult result = RunFileDialog(parent, request);
    if (result.Files.isEmpty())
        return false;
    d.Files = result.Files;
    d.FileName = result.Files.first();
    // The filter comes back as text and is looked up to regain its 1-based index; an unknown text
    // keeps the old index.
    const qsizetype chosen = entries.indexOf(result.SelectedFilter);
    if (chosen >= 0)
        d.FilterIndex = int(chosen) + 1;
    return true;
}

} // namespace

bool TDialogFile::ExecuteOpen(QWidget* parent) { return RunDialog(parent, *this, TFileDialogKind::Open); }
bool TDialogFile::ExecuteSave(QWidget* parent) { return RunDialog(parent, *this, TFileDialogKind::Save); }
bool TDialogFile::ExecuteOpenMany(QWidget* parent) { return RunDialog(parent, *this, TFileDialogKind::OpenMany); }
