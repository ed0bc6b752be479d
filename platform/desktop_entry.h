#pragma once
// Freedesktop desktop entries (".desktop" files): the launchers that desktop
// shortcuts, menu entries and file-type handlers are made of. Written as
// the desktop-entry rules require, so that every desktop reads them alike.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// A value as a desktop entry stores it: backslash, newline, tab and
// carriage return become "\\", "\n", "\t" and "\r".
QString DesktopEntryEscape(const QString& value);

// One argument of an Exec line: quoted in double quotes when it holds a
// reserved character (or is empty), with ", `, $ and \ inside the quotes
// preceded by a backslash; a percent sign is doubled. The value still
// needs DesktopEntryEscape before it goes into a file.
QString DesktopExecArgument(const QString& argument);

// The Exec value (before DesktopEntryEscape) that runs `program` with
// `arguments`, followed by `fieldCode` (such as "%f") when that is not
// empty. The program is always quoted, so that a path with blanks or other
// reserved characters stays one word.
QString DesktopExecLine(const QString& program, const QStringList& arguments, const QString& fieldCode = QString());

// How a desktop reads an Exec value as it stands in the file: the string
// escapes undone, the line split into words by the quoting rules above, a
// "%f", "%F", "%u" or "%U" word replaced by `files` and "%%" read as "%".
// Empty when the line is malformed (an open quote, a stray backslash).
QStringList DesktopExecArguments(const QString& fileValue, const QStringList& files = QStringList());

// A launcher entry ("Type=Application").
struct TDesktopEntry
{
    QString Name;
    QString Comment;
    // Comment in other languages: locale ("zh_CN") and text.
    std::vector<std::pair<QString, QString>> LocalizedComments;
    QString Exec; // as DesktopExecLine makes it
    QString Path; // working folder; none when empty
    QString Icon; // a theme icon name or an absolute file name
    QStringList MimeTypes;
    QString Categories; // "Graphics;2DGraphics;"; none when empty
    bool NoDisplay = false;
    // Extra actions: action name ("slp-editor"), its Name and its Exec.
    struct TAction
    {
        QString Id;
        QString Name;
        QString Exec;
    };
    std::vector<TAction> Actions;
};

// The UTF-8 text of the entry's file.
QByteArray DesktopEntryText(const TDesktopEntry& entry);

// The value of `key` in the "[Desktop Entry]" group of `text`, as it stands
// after the "=" (escapes not undone); an empty text when the key or the
// group is missing.
QString DesktopEntryValue(const QByteArray& text, const QString& key);
