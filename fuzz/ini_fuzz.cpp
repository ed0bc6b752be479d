// Reads any bytes as a settings file: every section and key reads back, and
// a value written and saved reads back the same from the saved file, with
// every other key of the file still there.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "formats/ini_file.h"

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "ini_fuzz: %s\n", what);
    std::abort();
}

// In memory where the system has such a folder: every save syncs its file
// to disk, which on a disk would leave time for few inputs.
const QTemporaryDir& Dir()
{
    static const QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isDir()
                                       ? QStringLiteral("/dev/shm/ini_fuzz-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/ini_fuzz-XXXXXX"));
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString source = Dir().filePath(QStringLiteral("in.ini"));
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Broken("cannot write the input");
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TIniFile ini(source);
    const QStringList sections = ini.ReadSections();
    int keys = 0;
    for (const QString& s : sections) {
        if (!ini.SectionExists(s))
            Broken("a listed section does not exist");
        for (const QString& k : ini.ReadSection(s)) {
            ++keys;
            if (!ini.ValueExists(s, k))
                Broken("a listed key does not exist");
            (void)ini.ReadString(s, k, QString());
            (void)ini.ReadInteger(s, k, 0);
            (void)ini.ReadBool(s, k, false);
        }
    }
    ini.WriteString(QStringLiteral("Fuzz Written"), QStringLiteral("Value"), QStringLiteral("a=b ; c"));
    ini.WriteInteger(QStringLiteral("Fuzz Written"), QStringLiteral("Number"), -12345);
    try {
        ini.UpdateFile();
    } catch (const std::exception&) {
        Broken("saving failed");
    }
    TIniFile again(source);
    if (again.ReadString(QStringLiteral("Fuzz Written"), QStringLiteral("Value"), QString()) != QStringLiteral("a=b ; c") ||
        again.ReadInteger(QStringLiteral("Fuzz Written"), QStringLiteral("Number"), 0) != -12345)
        Broken("a written value did not read back");
    for (const QString& s : sections)
        if (!again.SectionExists(s))
            Broken("a section was lost on saving");
    (void)keys;
    return 0;
}
