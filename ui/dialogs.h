#pragma once
// Message boxes and file dialogs go through these functions so that tests
// can answer them without a person: a test installs a handler, the windows
// never notice.

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The application title: caption of the main window and of every message
// box. It is kept here rather than given to Qt as the application's display
// name, which the X11 platform would append to every other window's caption
// ("设置 — Zorvel Pack 1.0").
QString AppTitle();
void SetAppTitle(const QString& title);

struct TMessageBoxRequest
{
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
};
using TMessageBoxHandler = std::function<QMessageBox::StandardButton(const TMessageBoxRequest&)>;
// Installs a handler that answers every message box; an empty one restores
// the real boxes.
void SetMessageBoxHandler(TMessageBoxHandler handler);

// A message box with the application title as caption.
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// Widens a message box so that its caption shows whole in the title bar,
// beside the window's icon and buttons; a box is otherwise only as wide as
// its text, and a short text cuts its title ("SL...0").
void FitMessageBoxToTitle(QMessageBox& box);
// The width a title bar needs for this caption.
int TitleBarWidth(const QString& caption);
// The plain notice that ends a finished batch or file operation.
void ShowNotice(QWidget* parent, const QString& text);
// Yes, No or Cancel, with Yes as the default.
QMessageBox::StandardButton AskYesNoCancel(QWidget* parent, const QString& text);
// Yes or No, with Yes as the default.
bool AskYesNo(QWidget* parent, const QString& text);
// The unsaved-changes question: Yes runs `save`, No goes on without saving,
// Cancel aborts the operation that asked. A save that saved nothing (its
// save-as dialog cancelled) aborts too, so no change is dropped unasked.
void AskToSaveChanges(QWidget* parent, const QString& question, const std::function<bool()>& save);

enum class TFileDialogKind
{
    Open,
    OpenMany,
    Save,
    Folder
};
struct TFileDialogRequest
{
    TFileDialogKind Kind = TFileDialogKind::Open;
    QString Caption;
    QString Dir;     // folder or preset file name
    QString Filter;  // Qt filter text, ";;" between entries
    QString SelectedFilter;
    QString DefaultSuffix;
};
// No files means the dialog was cancelled.
struct TFileDialogResult
{
    QStringList Files;
    QString SelectedFilter;
};
using TFileDialogHandler = std::function<TFileDialogResult(const TFileDialogRequest&)>;
void SetFileDialogHandler(TFileDialogHandler handler);
TFileDialogResult RunFileDialog(QWidget* parent, const TFileDialogRequest& request);

// Convenience forms; an empty result means cancelled.
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter = nullptr);
QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter);
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter = nullptr, const QString& defaultSuffix = QString());
QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);

// The colour dialog: true with the chosen colour in `color` on OK, false
// (and `color` unchanged) when cancelled. Tests answer it with a handler.
using TColorDialogHandler = std::function<bool(QColor&)>;
void SetColorDialogHandler(TColorDialogHandler handler);
bool GetColorFromDialog(QWidget* parent, QColor& color);
