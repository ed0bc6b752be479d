/*
 * Holds a settings file in memory as a list of sections, each with its lines in file order, and
 * serves reads, edits and the save from that list. The constructor splits the text, and a key line
 * keeps its raw text beside the parsed key and value. Reads of a value go through FindKey, which
 * relies on FindSection; the integer and Boolean forms build on these. Edits touch only the lines
 * or sections concerned and set FModified. The disk stays as it was until UpdateFile joins the raw
 * lines again, which it refuses after a failed read.
 */
#include "formats/ini_file.h"

#include <QFileInfo>

#include "formats/errors.h"
#include "formats/text_file.h"
#include "formats/text_utils.h"

namespace {

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A value must stay on its line, or it would end the file's structure there.
QString OneLine(const QString& s)
{
    QString out = s;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

// A value read back: blanks around it go, and then one pair of matching
// quotes around it, as the system's own settings reader does.
QString Unquote(const QString& trimmed)
{
    // With a single character, a lone quote would count as both the opening and the closing one.
    if (trimmed.size() >= 2) {
        const QChar q = trimmed.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && trimmed.back() == q)
            return trimmed.mid(1, trimmed.size() - 2);
    }
    return trimmed;
}

// A value written so that it reads back as it is: one with blanks at
// either end (a file name such as "unit.slp ") or already in quotes is put
// in quotes.
QString Quote(const QString& v)
{
    // A value "a" that includes its quotes is stored as ""a"", and Unquote takes off just the
    // outer pair on reading.
    if (TrimBlanks(v) != v || Unquote(v) != v)
        return QLatin1Char('"') + v + QLatin1Char('"');
    return v;
}

} // namespace

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName)
{
    // The first section has no header and takes the lines ahead of the first bracketed one, so
    // FSections.back() is valid from the start.
    FSections.push_back(TSection{});
    if (!QFileInfo::exists(fileName))
        return;
    QStringList lines;
    try {
        lines = ReadTextLines(fileName);
    } catch (const TException&) {
        // Reading settings never fails; the defaults apply. Writing such a
        // file is refused later so that it is not replaced by a partial copy.
        FReadFailed = true;
        return;
    }
    for (const QString& raw : lines) {
        const QString t = TrimBlanks(raw);
        if (t.startsWith(QLatin1Char('['))) {
            qsizetype close = t.indexOf(QLatin1Char(']'));
            if (close < 0)
                close = t.size();
            TSection s;
            // For "[Main] x" close is 5 and the name is the four characters from 1, "Main"; for
            // "[Main" close is the length, also 5, with the same result. Text after the bracket
            // survives only in HeaderRaw.
            s.Name = TrimBlanks(t.mid(1, close - 1));
            s.HasHeader = true;
            s.HeaderRaw = raw;
            FSections.push_back(std::move(s));
            continue;
        }
        TLine line;
        line.Raw = raw;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // An empty Key marks a line that holds no key, so "=5" must not become one. The split is
        // at the first "=", which lets a value contain more of them.
        if (eq > 0 && !t.startsWith(QLatin1Char(';'))) {
            line.Key = TrimBlanks(t.left(eq));
            line.Value = Unquote(TrimBlanks(t.mid(eq + 1)));
        }
        FSections.back().Lines.push_back(std::move(line));
    }
}

// Returns the first section of that name; a repeated header further down is not searched. The
// headerless section never matches, not even an empty name, so its lines are kept for saving but
// no read finds them. The pointer is good only until FSections changes.
const TIniFile::TSection* TIniFile::FindSection(const QString& name) const
{
    for (const TSection& s : FSections)
        if (s.HasHeader && SameName(s.Name, name))
            return &s;
    return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const QString& name)
{
    // The object itself is not const here, so taking const off the shared search's result is
    // allowed.
    return const_cast<TSection*>(std::as_const(*this).FindSection(name));
}

const TIniFile::TLine* TIniFile::FindKey(const QString& section, const QString& key) const
{
    const TSection* s = FindSection(section);
    if (!s)
        return nullptr;
    // The first of duplicate keys wins.
    for (const TLine& l : s->Lines)
        if (!l.Key.isEmpty() && SameName(l.Key, key))
            return &l;
    return nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const TLine* l = FindKey(section, key);
    return l ? l->Value : defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const TLine* l = FindKey(section, key);
    int v = 0;
    // A value that does not convert gives the default, just as a missing key does.
    if (l && TryStrToInt(l->Value, v))
        return v;
    return defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // The default travels as 1 or 0 and comes back for text that is no number, while a stored 2
    // reads as true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// Replaces the first matching key or adds a new one, making the section when it is missing. Line
// breaks are taken out because UpdateFile writes each raw text as one line. FModified is set even
// when the value stays the same.
void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString k = OneLine(TrimBlanks(key));
    const QString stored = OneLine(value);
    const QString v = Quote(stored);
    TSection* s = FindSection(section);
    if (!s) {
        TSection fresh;
        fresh.Name = OneLine(TrimBlanks(section));
        fresh.HasHeader = true;
        fresh.HeaderRaw = QLatin1Char('[') + fresh.Name + QLatin1Char(']');
        FSections.push_back(std::move(fresh));
        // Taken after the push_back, which may move the sections in memory and leave earlier
        // pointers dangling.
        s = &FSections.back();
    }
    TLine line{k + QLatin1Char('=') + v, k, stored};
    // Stays -1 in a section without keys, which puts the new line right under the header. With two
    // keys and then a blank line it ends as 1, and the insert at 2 lands before the blank.
    qsizetype lastKey = -1;
    for (qsizetype i = 0; i < qsizetype(s->Lines.size()); ++i) {
        TLine& l = s->Lines[size_t(i)];
        if (l.Key.isEmpty())
            continue;
        if (SameName(l.Key, k)) {
            // Keep the stored spelling of the key.
            l.Raw = l.Key + QLatin1Char('=') + v;
            // Value holds the text without the added quotes, so a read before saving does not show
            // them.
            l.Value = line.Value;
            FModified = true;
            return;
        }
        lastKey = i;
    }
    // New keys go after the section's last key, ahead of the blank lines
    // that separate it from the next section.
    s->Lines.insert(s->Lines.begin() + (lastKey + 1), std::move(line));
    FModified = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(section, key) != nullptr;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const TSection* s = FindSection(section))
        for (const TLine& l : s->Lines)
            if (!l.Key.isEmpty())
                keys << l.Key;
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const TSection& s : FSections)
        if (s.HasHeader)
            names << s.Name;
    return names;
}

// Removes only the first match, the line that FindKey returns. The erase invalidates the iterator,
// so the loop must end there.
void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    TSection* s = FindSection(section);
    if (!s)
        return;
    for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it) {
        if (!it->Key.isEmpty() && SameName(it->Key, key)) {
            s->Lines.erase(it);
            FModified = true;
            return;
        }
    }
}

// Unlike DeleteKey, this removes every match, repeated headers included, along with the comments
// and blank lines beneath them. The iterator moves on only when nothing was erased, since erase
// already returns the next section.
void TIniFile::EraseSection(const QString& section)
{
    for (auto it = FSections.begin(); it != FSections.end();) {
        if (it->HasHeader && SameName(it->Name, section)) {
            it = FSections.erase(it);
            FModified = true;
        } else {
            ++it;
        }
    }
}

void TIniFile::UpdateFile()
{
    const QString error = QStringLiteral("Unable to write to %1").arg(FFileName);
    if (FReadFailed)
        RaiseError(error);
    QStringList lines;
    for (const TSection& s : FSections) {
        if (s.HasHeader)
            lines << s.HeaderRaw;
        for (const TLine& l : s.Lines)
            lines << l.Raw;
    }
    try {
        WriteTextLines(FFileName, lines, QStringLiteral("\n"));
    } catch (const TException&) {
        RaiseError(error);
    }
    // Reached only after a successful write, so edits still count as unsaved when saving fails.
    FModified = false;
}
