#pragma once
// The user's choice of program per file type: the "mimeapps.list" file of
// the freedesktop rules. Edits change only the one line they are about and
// keep every other line of the file as it was.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The user's file: mimeapps.list in $XDG_CONFIG_HOME.
QString MimeAppsListFile();

// The desktop-entry names listed for `mimeType` in group `group` ("Default
// Applications", "Added Associations", "Removed Associations") of the text
// of a mimeapps.list; empty when there are none.
QStringList MimeAppsEntries(const QByteArray& text, const QString& group, const QString& mimeType);

// The text with the list for `mimeType` in `group` set to `entries`: the
// line is replaced where it stands, added at the end of the group, or, with
// the group, at the end of the text; an empty list removes the line.
QByteArray SetMimeAppsEntries(const QByteArray& text, const QString& group, const QString& mimeType,
                              const QStringList& entries);
