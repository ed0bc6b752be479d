/*
 * The first argument alone decides which application runs: the name of an existing file is judged
 * by its extension, anything else is compared with the known switches, and whatever matches
 * nothing gives the launcher.
 */
#include "launcher/dispatch.h"

#include <QFileInfo>

#include "formats/text_utils.h"

static QChar AsciiLower(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

bool SameText(const QString& a, const QString& b)
{
    // An empty string equals nothing, not even another empty one, and equal sizes keep b[i] in
    // range below.
    if (a.isEmpty() || b.isEmpty() || a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

QString ExtractFileExt(const QString& path)
{
    // Searching from the end, "a.b/c" meets the slash first and gives an empty result, while
    // "x.old.drs" gives ".drs".
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (c == u'.')
            return path.mid(i);
        if (c == u'/' || c == u'\\' || c == u':')
            break;
    }
    return QString();
}


TAppKind ChooseApplication(const QStringList& args)
{
    if (args.isEmpty())
        return TAppKind::Launcher;
    const QString& first = args.first();
    // QFileInfo follows links, so a link counts when its target is a file.
    if (!first.isEmpty() && QFileInfo(first).isFile()) {
        const QString ext = ExtractFileExt(first);
        if (SameText(ext, QStringLiteral(".slp")))
            return TAppKind::SlpEditor;
        if (SameText(ext, QStringLiteral(".drs")))
            return TAppKind::DrsEditor;
        // An existing file of another type stops here and is never tried as a switch.
        return TAppKind::Launcher;
    }
    const QString sw = TrimBlanks(first);
    if (SameText(sw, QStringLiteral("-app:DrsEditor")))
        return TAppKind::DrsEditor;
    if (SameText(sw, QStringLiteral("-app:Overview")))
        return TAppKind::Overview;
    if (SameText(sw, QStringLiteral("-app:SlpEditor")))
        return TAppKind::SlpEditor;
    return TAppKind::Launcher;
}
