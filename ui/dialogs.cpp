/*
 * Routes message boxes and file and colour dialogs through one replaceable handler per kind, kept
 * with the application title in process-wide state. The ask and notice functions end in
 * ShowMessageBox, and the file name functions end in RunFileDialog. Both try the installed handler
 * first and open a real Qt dialog only when there is none. Cancelling travels back as an empty
 * file list, an empty name or false, except in AskToSaveChanges, which calls Abort().
 */
#include "ui/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

#include "formats/errors.h"

namespace {
// A function-local static is built on first use, so a handler can be installed from any file's
// start-up code without depending on initialisation order.
TMessageBoxHandler& MessageHandler()
{
    static TMessageBoxHandler handler;
    return handler;
}
TFileDialogHandler& FileHandler()
{
    static TFileDialogHandler handler;
    return handler;
}
TColorDialogHandler& ColorHandler()
{
    static TColorDialogHandler handler;
    return handler;
}
QString& Title()
{
    static QString title;
    return title;
}
} // namespace

QString AppTitle() { return Title(); }
void SetAppTitle(const QString& title) { Title() = title; }

void SetMessageBoxHandler(TMessageBoxHandler handler) { MessageHandler() = std::move(handler); }

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton)
{
    // A handler sees caption, text, icon and buttons, but not the parent or the default button.
    TMessageBoxRequest request{AppTitle(), text, icon, buttons};
    if (MessageHandler())
        return MessageHandler()(request);
    QMessageBox box(icon, request.Caption, text, buttons, parent);
    // Must follow the constructor, which sets the caption to be measured, and precede exec(),
    // which lays the box out on screen.
    FitMessageBoxToTitle(box);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

int TitleBarWidth(const QString& caption)
{
    // The icon and three buttons make four squares of two line heights, hence the 8. A caption 100
    // pixels wide in a font 15 high needs 100 + 120 + 24 = 244.
    const QFontMetrics fm(QApplication::font("QMdiSubWindowTitleBar"));
    // The window icon on the left and three buttons on the right, each about
    // two lines of text square, and the frame's margins.
    return fm.horizontalAdvance(caption) + 8 * fm.height() + 24;
}

void FitMessageBoxToTitle(QMessageBox& box)
{
    // QMessageBox sizes itself from its layout, so the room goes in as an
    // empty item spanning the layout's last row.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // rowCount() is one past the last used row, so the spacer gets a row of its own, with zero
    // height, across all columns. The layout takes ownership of it.
    grid->addItem(new QSpacerItem(TitleBarWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void ShowNotice(QWidget* parent, const QString& text)
{
    ShowMessageBox(parent, text, QMessageBox::Information, QMessageBox::Ok);
}

QMessageBox::StandardButton AskYesNoCancel(QWidget* parent, const QString& text)
{
    return ShowMessageBox(parent, text, QMessageBox::Question,
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
}

void AskToSaveChanges(QWidget* parent, const QString& question, const std::function<bool()>& save)
{
    // Returning normally tells the caller it may go on and discard or replace the document. Any
    // answer other than Yes or No counts as Cancel.
    switch (AskYesNoCancel(parent, question)) {
    case QMessageBox::Yes:
        if (!save())
            Abort();
        return;
    case QMessageBox::No:
        return;
    default:
        Abort();
    }
}

bool AskYesNo(QWidget* parent, const QString& text)
{
    // Qt takes the No button as the escape button here, so closing the box with Esc gives false.
    return ShowMessageBox(parent, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Yes) == QMessageBox::Yes;
}

void SetFileDialogHandler(TFileDialogHandler handler) { FileHandler() = std::move(handler); }

TFileDialogResult RunFileDialog(QWidget* parent, const TFileDialogRequest& request)
{
    if (FileHandler())
        return FileHandler()(request);
    TFileDialogResult result;
    // Goes in as the preset filter and is overwritten with the user's choice; a folder dialog
    // leaves it alone.
    QString selected = request.SelectedFilter;
    switch (request.Kind) {
    case TFileDialogKind::Open: {
        QString f = QFileDialog::getOpenFileName(parent, request.Caption, request.Dir, request.Filter, &selected);
        // Qt reports cancel as an empty name. Adding it would make a list of one entry, which
        // callers would take for a choice.
        if (!f.isEmpty())
            result.Files << f;
        break;
    }
    case TFileDialogKind::OpenMany:
        result.Files = QFileDialog::getOpenFileNames(parent, request.Caption, request.Dir, request.Filter, &selected);
        break;
    case TFileDialogKind::Save: {
        // The static getSaveFileName() takes no default suffix, so the dialog is built by hand.
        QFileDialog dlg(parent, request.Caption, request.Dir, request.Filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        if (!request.DefaultSuffix.isEmpty())
            dlg.setDefaultSuffix(request.DefaultSuffix);
        if (!selected.isEmpty())
            dlg.selectNameFilter(selected);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
            result.Files << dlg.selectedFiles().first();
            selected = dlg.selectedNameFilter();
        }
        break;
    }
    case TFileDialogKind::Folder: {
        QString d = QFileDialog::getExistingDirectory(parent, request.Caption, request.Dir);
        if (!d.isEmpty())
            result.Files << d;
        break;
    }
    }
    result.SelectedFilter = selected;
    return result;
}

static QString First(const TFileDialogResult& r) { return r.Files.isEmpty() ? QString() : r.Files.first(); }

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter)
{
    TFileDialogRequest req{TFileDialogKind::Open, caption, dir, filter,
                           selectedFilter ? *selectedFilter : QString(), QString()};
    TFileDialogResult r = RunFileDialog(parent, req);
    // Written back only after a real choice, so a cancelled dialog keeps the caller's filter.
    if (selectedFilter && !r.Files.isEmpty())
        *selectedFilter = r.SelectedFilter;
    return First(r);
}

QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    // The filter chosen is dropped, as this form has no way to return it.
    return RunFileDialog(parent, {TFileDialogKind::OpenMany, caption, dir, filter, QString(), QString()}).Files;
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedFilter, const QString& defaultSuffix)
{
    TFileDialogRequest req{TFileDialogKind::Save, caption, dir, filter,
                           selectedFilter ? *selectedFilter : QString(), defaultSuffix};
    TFileDialogResult r = RunFileDialog(parent, req);
    if (selectedFilter && !r.Files.isEmpty())
        *selectedFilter = r.SelectedFilter;
    return First(r);
}

QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return First(RunFileDialog(parent, {TFileDialogKind::Folder, caption, dir, QString(), QString(), QString()}));
}

void SetColorDialogHandler(TColorDialogHandler handler) { ColorHandler() = std::move(handler); }

bool GetColorFromDialog(QWidget* parent, QColor& color)
{
    // The handler writes straight into the caller's colour, so it must itself leave it untouched
    // when it returns false.
    if (ColorHandler())
        return ColorHandler()(color);
    const QColor chosen = QColorDialog::getColor(color, parent);
    // Cancel yields an invalid colour, tested before the assignment so that the caller's value
    // survives.
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}
