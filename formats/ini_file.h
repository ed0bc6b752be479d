#pragma once
// TIniFile: the suite's settings files. Sections in square brackets, one
// "key=value" line per key; section and key names compare without regard to
// case. Integers are written in decimal and read in decimal or as "$" or "0x"
// hexadecimal; Booleans are written "1" and "0" and read as any integer (not
// 0 is true). A missing key or a value that is no number reads as the
// default.
//
// The file is read once when the object is made and written only by
// UpdateFile(), atomically. Lines the writer does not touch (other keys and
// sections, comments, blank lines) stay as they were and in their order.

#include <QString>
#include <QStringList>
#include <vector>

class TIniFile
{
public:
    // Reads the file when it exists; a missing or unreadable file is empty.
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // The names of the keys of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    QStringList ReadSections() const;
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    // Writes the file (UTF-8, LF line ends) through a temporary file; throws
    // "Unable to write to <file>" when it cannot.
    void UpdateFile();
    bool Modified() const { return FModified; }

private:
    struct TLine
    {
        QString Raw;  // the line as read, for lines that are no key
        QString Key;  // empty for comments and blank lines
        QString Value;
    };
    struct TSection
    {
        QString Name; // empty for the lines before the first section
        bool HasHeader = false;
        QString HeaderRaw;
        std::vector<TLine> Lines;
    };

    const TSection* FindSection(const QString& name) const;
    TSection* FindSection(const QString& name);
    const TLine* FindKey(const QString& section, const QString& key) const;

    QString FFileName;
    std::vector<TSection> FSections;
    bool FReadFailed = false;
    bool FModified = false;
};
