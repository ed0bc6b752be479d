/*
 * Writes and reads the text of desktop entries. Two layers of quoting are involved:
 * DesktopExecLine builds a command line by the Exec rules, and DesktopEntryText then escapes that
 * line like any other value. DesktopExecArguments undoes them in the opposite order, first the
 * string escapes and then the word quoting. DesktopEntryValue returns a value still escaped, which
 * is the form DesktopExecArguments expects.
 */
#include "platform/desktop_entry.h"

QString DesktopEntryEscape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // One pass over the input, so the backslashes added here are not escaped a second time.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString DesktopExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs quotes, or it would vanish between two blanks instead of counting as
    // a word.
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || reserved.contains(c);
    QString out;
    if (quote)
        out += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == u'%') {
            out += QLatin1String("%%");
            continue;
        }
        // For example, a$b becomes "a\$b" here, and DesktopEntryEscape later stores it as "a\\$b".
        if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    if (quote)
        out += QLatin1Char('"');
    return out;
}

QString DesktopExecLine(const QString& program, const QStringList& arguments, const QString& fieldCode)
{
    QString exec = DesktopExecArgument(program);
    // A result that already starts with a quote was quoted above, since a quote in the name itself
    // forces quoting. Otherwise the name holds no reserved character, and plain quotes around it
    // are enough.
    if (!exec.startsWith(QLatin1Char('"')))
        exec = QLatin1Char('"') + exec + QLatin1Char('"');
    for (const QString& a : arguments)
        exec += QLatin1Char(' ') + DesktopExecArgument(a);
    // Added as it stands: DesktopExecArgument would turn %f into %%f, a literal text.
    if (!fieldCode.isEmpty())
        exec += QLatin1Char(' ') + fieldCode;
    return exec;
}

namespace {

QString DesktopEntryUnescape(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case u's': out += QLatin1Char(' '); break;
        case u'n': out += QLatin1Char('\n'); break;
        case u't': out += QLatin1Char('\t'); break;
        case u'r': out += QLatin1Char('\r'); break;
        case u'\\': out += QLatin1Char('\\'); break;
        // An unknown escape keeps both of its characters.
        default: out += QLatin1Char('\\'); out += value[i];
        }
    }
    return out;
}

} // namespace

QStringList DesktopExecArguments(const QString& fileValue, const QStringList& files)
{
    // The string escapes must go first. The stored text "a\\$b" %f becomes "a\$b" %f, which splits
    // into the quoted word a$b and the bare word %f.
    const QString line = DesktopEntryUnescape(fileValue);
    // Each word remembers whether any of it was quoted: a field code counts
    // only as a bare word.
    std::vector<std::pair<QString, bool>> words;
    QString word;
    bool inWord = false, quoted = false, inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\') {
                if (i + 1 == line.size())
                    return {};
                const QChar n = line[++i];
                // Inside quotes a backslash may stand only before these four characters; before
                // another one the whole line counts as malformed.
                if (n != u'"' && n != u'`' && n != u'$' && n != u'\\')
                    return {};
                word += n;
            } else {
                word += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            // inWord, not the length of the word, decides: "" yields an empty argument, while a
            // run of blanks yields none.
            if (inWord)
                words.emplace_back(word, quoted);
            word.clear();
            inWord = quoted = false;
            continue;
        }
        inWord = true;
        if (c == u'"') {
            inQuotes = quoted = true;
        } else if (c == u'\\') {
            return {}; // reserved outside quotes
        } else {
            word += c;
        }
    }
    if (inQuotes)
        return {};
    if (inWord)
        words.emplace_back(word, quoted);

    QStringList out;
    for (const auto& [w, q] : words) {
        if (!q && (w == u"%f" || w == u"%F" || w == u"%u" || w == u"%U")) {
            // %f and %u take the first file, %F and %U take them all. With no files the word
            // disappears, leaving no empty argument.
            out += (w == u"%f" || w == u"%u") ? files.mid(0, 1) : files;
            continue;
        }
        QString arg;
        for (qsizetype i = 0; i < w.size(); ++i) {
            // Here 50%% gives 50%, and %i gives nothing. A single percent sign at the end of a
            // word is kept.
            if (w[i] == u'%' && i + 1 < w.size()) {
                if (w[++i] == u'%')
                    arg += QLatin1Char('%');
                // any other field code stands for nothing here
                continue;
            }
            arg += w[i];
        }
        out << arg;
    }
    return out;
}

QByteArray DesktopEntryText(const TDesktopEntry& entry)
{
    QString t;
    const auto line = [&t](const QString& key, const QString& value) {
        // Every value passes through the escape here, so callers hand over plain text and an Exec
        // line not yet escaped.
        t += key + QLatin1Char('=') + DesktopEntryEscape(value) + QLatin1Char('\n');
    };
    t += QLatin1String("[Desktop Entry]\n");
    line(QStringLiteral("Type"), QStringLiteral("Application"));
    line(QStringLiteral("Version"), QStringLiteral("1.4"));
    line(QStringLiteral("Name"), entry.Name);
    if (!entry.Comment.isEmpty())
        line(QStringLiteral("Comment"), entry.Comment);
    for (const auto& [locale, text] : entry.LocalizedComments)
        line(QStringLiteral("Comment[%1]").arg(locale), text);
    line(QStringLiteral("Exec"), entry.Exec);
    if (!entry.Path.isEmpty())
        line(QStringLiteral("Path"), entry.Path);
    if (!entry.Icon.isEmpty())
        line(QStringLiteral("Icon"), entry.Icon);
    line(QStringLiteral("Terminal"), QStringLiteral("false"));
    if (!entry.MimeTypes.isEmpty())
        line(QStringLiteral("MimeType"), entry.MimeTypes.join(QLatin1Char(';')) + QLatin1Char(';'));
    if (entry.NoDisplay)
        line(QStringLiteral("NoDisplay"), QStringLiteral("true"));
    if (!entry.Categories.isEmpty())
        line(QStringLiteral("Categories"), entry.Categories);
    // The action groups must come last: a group header ends the main group, and a key written
    // after it would belong to the action.
    if (!entry.Actions.empty()) {
        QStringList ids;
        for (const auto& a : entry.Actions)
            ids << a.Id;
        line(QStringLiteral("Actions"), ids.join(QLatin1Char(';')) + QLatin1Char(';'));
        for (const auto& a : entry.Actions) {
            t += QStringLiteral("\n[Desktop Action %1]\n").arg(a.Id);
            line(QStringLiteral("Name"), a.Name);
            line(QStringLiteral("Exec"), a.Exec);
        }
    }
    return t.toUtf8();
}

QString DesktopEntryValue(const QByteArray& text, const QString& key)
{
    bool inGroup = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Each header switches the group on or off, so an action's Name or Exec is not taken for
        // the entry's own.
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The first match wins, and only the first "=" divides the line, so the value may hold
        // more of them. The key must match whole: "Comment" does not find "Comment[zh_CN]".
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}
