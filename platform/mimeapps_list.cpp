/*
 * Reads and edits the text of a mimeapps.list, leaving the file access to the caller. Both the
 * reader and the editor walk the text line by line, remember the group they are in and match keys
 * through the same helpers, so an edit finds the lines that a read would use.
 */
#include "platform/mimeapps_list.h"

#include <optional>

#include "platform/xdg_folders.h"

namespace {

// An empty result means "not a header", so "[]" leaves the current group in force.
QString GroupName(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (t.startsWith('[') && t.endsWith(']'))
        return QString::fromUtf8(t.mid(1, t.size() - 2));
    return QString();
}

// The key of a "key=value" line, or nothing for comments and other lines.
std::optional<QString> KeyOf(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith('#'))
        return std::nullopt;
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0)
        return std::nullopt;
    return QString::fromUtf8(t.left(eq).trimmed());
}

// Blank pieces are dropped: "t=a.desktop; ;b.desktop;" gives a.desktop and b.desktop.
QStringList SplitList(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    const QString value = QString::fromUtf8(t.mid(t.indexOf('=') + 1)).trimmed();
    QStringList out;
    for (const QString& e : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!e.trimmed().isEmpty())
            out << e.trimmed();
    return out;
}

} // namespace

QString MimeAppsListFile() { return XdgConfigHome() + QStringLiteral("/mimeapps.list"); }

QStringList MimeAppsEntries(const QByteArray& text, const QString& group, const QString& mimeType)
{
    QString current;
    QStringList found;
    for (const QByteArray& line : text.split('\n')) {
        const QString g = GroupName(line);
        if (!g.isEmpty()) {
            current = g;
            continue;
        }
        // Of a key given twice the last one counts, as with the readers of
        // these files.
        if (current == group && KeyOf(line) == mimeType)
            found = SplitList(line);
    }
    return found;
}

QByteArray SetMimeAppsEntries(const QByteArray& text, const QString& group, const QString& mimeType,
                              const QStringList& entries)
{
    // Two entries a and b give "type=a;b;". An empty newLine means removal in the steps below.
    const QByteArray newLine = entries.isEmpty()
                                   ? QByteArray()
                                   : (mimeType + QLatin1Char('=') + entries.join(QLatin1Char(';')) +
                                      QLatin1Char(';'))
                                         .toUtf8();
    QList<QByteArray> lines = text.split('\n');
    // split() leaves an empty last piece after a final newline.
    const bool endsWithNewline = text.isEmpty() || text.endsWith('\n');
    if (endsWithNewline)
        lines.removeLast();

    QString current;
    qsizetype groupEnd = -1; // index after the group's last key line
    bool written = false;
    QList<QByteArray> out;
    for (const QByteArray& line : lines) {
        const QString g = GroupName(line);
        if (!g.isEmpty()) {
            current = g;
            out << line;
            if (g == group)
                groupEnd = out.size();
            continue;
        }
        if (current == group && KeyOf(line) == mimeType) {
            // The first match takes the new line and later duplicates are dropped, since a reader
            // would take the last one. A line from a CRLF text keeps its carriage return, which
            // split() left on it.
            if (!written && !newLine.isEmpty())
                out << (line.endsWith('\r') ? newLine + '\r' : newLine);
            written = true;
            groupEnd = out.size();
            continue;
        }
        out << line;
        // Only headers and key lines move the insertion point. With "[G]", "a=1", "" and "[H]", a
        // new key for G goes in at index 2, above the blank line and not under "[H]".
        if (current == group && KeyOf(line))
            groupEnd = out.size();
    }
    if (!written && !newLine.isEmpty()) {
        if (groupEnd >= 0) {
            out.insert(groupEnd, newLine);
        } else {
            // A blank line sets the new group off from the text before it, unless one is already
            // there.
            if (!out.isEmpty() && !out.last().trimmed().isEmpty())
                out << QByteArray();
            out << ('[' + group.toUtf8() + ']') << newLine;
        }
    }
    QByteArray result = out.join('\n');
    if (endsWithNewline || !written)
        result += '\n';
    return result;
}
