#include "platform/data_folder.h"

#include <QDir>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// The home folder from the environment, else from the user database, as
// the cache folder's base when $XDG_CACHE_HOME is not set.
QString HomeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return QString::fromLocal8Bit(found->pw_dir);
    return QString();
}

QString Join(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

QString GetCommonAppDataFolder()
{
    // A relative $XDG_CACHE_HOME is to be ignored, as the base-directory rules say.
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.isEmpty() && QDir::isAbsolutePath(cache))
        return cache;
    const QString home = HomeFolder();
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        return QString();
    return Join(home, QStringLiteral(".cache"));
}

QString DataFolderIn(const QString& commonAppDataFolder)
{
    if (commonAppDataFolder.isEmpty())
        return QStringLiteral("/Zorvel Pack");
    return Join(commonAppDataFolder, QStringLiteral("Zorvel Pack"));
}

QString GetDataFolder() { return DataFolderIn(GetCommonAppDataFolder()); }
