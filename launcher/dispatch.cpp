#include "launcher/dispatch.h"

#include <QFileInfo>

static QChar AsciiLower(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

bool SameText(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty() || a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

QString ExtractFileExt(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (c == u'.')
            return path.mid(i);
        if (c == u'/' || c == u'\\' || c == u':')
            break;
    }
    return QString();
}

QString TrimControls(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b);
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
        return TAppKind::Launcher;
    }
    const QString sw = TrimControls(first);
    if (SameText(sw, QStringLiteral("-app:DrsEditor")))
        return TAppKind::DrsEditor;
    if (SameText(sw, QStringLiteral("-app:Overview")))
        return TAppKind::Overview;
    if (SameText(sw, QStringLiteral("-app:SlpEditor")))
        return TAppKind::SlpEditor;
    return TAppKind::Launcher;
}
