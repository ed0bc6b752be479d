#include "platform/file_associations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <vector>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/read_file.h"
#include "formats/save_file.h"
#include "formats/text_file.h"
#include "platform/app_icons.h"
#include "platform/app_paths.h"
#include "platform/desktop_entry.h"
#include "platform/mimeapps_list.h"
#include "platform/xdg_folders.h"

namespace {

const char* const kDefaultGroup = "Default Applications";
const char* const kRemovedGroup = "Removed Associations";
// A user's own settings file is small; one past this is no mimeapps.list.
const qint64 kMaxListSize = 16 * 1024 * 1024;

// Name and the first two comments go into the handler entry, the last two into the MIME package.
// The bytes are UTF-8 and are decoded with fromUtf8 where they are used.
struct TTypeTexts
{
    const char* Name;
    const char* Comment;
    const char* ChineseComment;
    const char* TypeComment;
    const char* ChineseTypeComment;
};

TTypeTexts Texts(TAssociatedType type)
{
    if (type == TAssociatedType::atSlp)
        return {"SLP Editor", "Edit SLP sprite files", "编辑 SLP 精灵文件", "SLP sprite", "SLP 精灵文件"};
    return {"DRS Editor", "Edit DRS resource archives", "编辑 DRS 资源包", "DRS resource archive", "DRS 资源包"};
}

QString MimeFolder() { return XdgDataHome() + QStringLiteral("/mime"); }
QString PackageFile(const TAssociationInfo& info)
{
    return MimeFolder() + QStringLiteral("/packages/") + info.PackageName;
}
QString ApplicationsFolder() { return XdgDataHome() + QStringLiteral("/applications"); }
QString DesktopFile(const TAssociationInfo& info) { return ApplicationsFolder() + QLatin1Char('/') + info.DesktopId; }

// The whole file, or an empty text when it does not exist.
QByteArray ReadSmallFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.exists())
        return QByteArray();
    OpenFileToRead(f);
    if (f.size() > kMaxListSize)
        RaiseError(FileOpenErrorText(fileName, TextFileTooLargeText(kMaxListSize)));
    return f.read(kMaxListSize + 1);
}

// Without raising: the readers of IsAssociated count a file they cannot
// read as absent.
QByteArray TryReadSmallFile(const QString& fileName)
{
    try {
        return ReadSmallFile(fileName);
    } catch (const TException&) {
        return QByteArray();
    }
}

bool IsOurs(const QString& desktopId, const TAssociationInfo& info)
{
    // Desktop ids are compared without regard to case, so a differently written entry still counts
    // as ours and is not doubled.
    return desktopId.compare(info.DesktopId, Qt::CaseInsensitive) == 0;
}

// Keeps the order of the rest, which matters because the first entry is the default: x, ours, y
// becomes x, y.
QStringList WithoutOurs(const QStringList& entries, const TAssociationInfo& info)
{
    QStringList out;
    for (const QString& e : entries)
        if (!IsOurs(e, info))
            out << e;
    return out;
}

// Also escapes double quotes, so the result fits both element text and the quoted attributes
// below.
QByteArray XmlEscaped(const QString& s) { return s.toHtmlEscaped().toUtf8(); }

QByteArray PackageText(TAssociatedType type, const TAssociationInfo& info)
{
    const TTypeTexts t = Texts(type);
    QByteArray x;
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    x += "  <mime-type type=\"" + XmlEscaped(info.MimeType) + "\">\n";
    x += "    <comment>" + XmlEscaped(QString::fromUtf8(t.TypeComment)) + "</comment>\n";
    x += "    <comment xml:lang=\"zh_CN\">" + XmlEscaped(QString::fromUtf8(t.ChineseTypeComment)) + "</comment>\n";
    x += "    <icon name=\"" + XmlEscaped(AppIconName(info.IconIndex)) + "\"/>\n";
    // Above the default weight of 50: the user asked for these files to be
    // ours, so our type wins over another package's for the same extension
    // for as long as our package is installed.
    x += "    <glob pattern=\"*" + XmlEscaped(info.Extension) + "\" weight=\"60\"/>\n";
    x += "  </mime-type>\n";
    x += "</mime-info>\n";
    return x;
}

QByteArray HandlerEntryText(TAssociatedType type, const TAssociationInfo& info, const QString& exePath)
{
    const TTypeTexts t = Texts(type);
    TDesktopEntry entry;
    entry.Name = QString::fromUtf8(t.Name);
    entry.Comment = QString::fromUtf8(t.Comment);
    entry.LocalizedComments = {{QStringLiteral("zh_CN"), QString::fromUtf8(t.ChineseComment)}};
    // Left unescaped here, because DesktopEntryText escapes it; IsAssociated must therefore
    // compare with the escaped form.
    entry.Exec = GetOpenCommand(exePath);
    entry.Icon = AppIconName(info.IconIndex);
    entry.MimeTypes = {info.MimeType};
    // The launcher is the suite's menu entry; this one only opens files.
    entry.NoDisplay = true;
    return DesktopEntryText(entry);
}

// Runs one of the freedesktop tools on `folder`, waiting for it.
void RunTool(const QString& tool, const QString& folder, bool required)
{
    QProcess p;
    p.setProgram(tool);
    p.setArguments({folder});
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted()) {
        if (required)
            RaiseError(RunFailedText(tool, p.errorString()));
        return;
    }
    if (!p.waitForFinished(60000)) {
        const QString reason = p.errorString();
        p.kill();
        p.waitForFinished();
        if (required)
            RaiseError(RunFailedText(tool, reason));
        return;
    }
    if (required && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0))
        RaiseError(RunFailedText(tool, QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
}

// The desktops learn of a changed type only from the rebuilt database; the
// cache of handlers per type only speeds up their "Open with" lists and is
// rebuilt where its tool is installed.
void UpdateDatabases()
{
    RunTool(QStringLiteral("update-mime-database"), MimeFolder(), true);
    if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
        RunTool(QStringLiteral("update-desktop-database"), ApplicationsFolder(), false);
}

void MakeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        RaiseError(FolderCreateErrorText(folder));
}

void RemoveFile(const QString& fileName)
{
    QFile f(fileName);
    if (f.exists() && !f.remove())
        RaiseError(GetLangText(348, QString::fromUtf8("无法删除 %1: %2")).arg(fileName, f.errorString()));
}

template <class F>
bool Reporting(QString* error, F&& body)
{
    // Only TException becomes a false result; other exceptions pass through. The error text is
    // written on failure alone, and the caller may pass null.
    try {
        body();
        return true;
    } catch (const TException& e) {
        if (error)
            *error = e.Message();
        return false;
    }
}

// The files a registration changes, as they were before it: when a step
// fails, each is put back, or removed when there was none, so that a failed
// change leaves nothing of ours behind and loses nothing that was there.
class TFileRollback
{
public:
    // Notes the file as it is now; called before the first write to it.
    void Keep(const QString& fileName)
    {
        const bool existed = QFileInfo(fileName).isFile();
        FKept.push_back({fileName, existed, existed ? ReadSmallFile(fileName) : QByteArray()});
    }

    // Runs `body`; when it raises, every noted file is put back, the last
    // first, and the error goes on, naming the files that could not be.
    template <class F>
    void Run(F&& body)
    {
        try {
            body();
        } catch (const TException& e) {
            const QStringList failed = Restore();
            if (failed.isEmpty())
                throw;
            RaiseError(e.Message() + QLatin1Char('\n') +
                       GetLangText(362, QString::fromUtf8("以下文件未能恢复原状:")) + QLatin1Char('\n') +
                       failed.join(QLatin1Char('\n')));
        }
    }

private:
    QStringList Restore() const
    {
        QStringList failed;
        for (auto it = FKept.rbegin(); it != FKept.rend(); ++it) {
            try {
                if (!it->Existed)
                    RemoveFile(it->File);
                else if (TryReadSmallFile(it->File) != it->Bytes)
                    SaveFileBytes(it->File, it->Bytes);
            } catch (const TException&) {
                failed << it->File;
            }
        }
        return failed;
    }

    struct TKept
    {
        QString File;
        bool Existed;
        QByteArray Bytes;
    };
    std::vector<TKept> FKept;
};

// The database update comes after everything is written and is not undone:
// the change is in place and shows as such; only the desktops learn of it
// at the database's next update. The user is told exactly that.
void UpdateDatabasesAfter(const QString& done, const TAssociationInfo& info)
{
    try {
        UpdateDatabases();
    } catch (const TException& e) {
        RaiseError(done + QStringLiteral(" (*%1)\n").arg(info.Extension) + e.Message());
    }
}

} // namespace

TAssociationInfo AssociationInfo(TAssociatedType type)
{
    // These names are also how later calls find what was installed: with a changed id or package
    // name, files written under the old one would no longer be recognised or removed. The last
    // number is the icon's index.
    if (type == TAssociatedType::atSlp)
        return {QStringLiteral(".slp"), QStringLiteral("application/x-slp-sprite"),
                QStringLiteral("zorvel-pack-slp.desktop"), QStringLiteral("zorvel-pack-slp.xml"), 1};
    return {QStringLiteral(".drs"), QStringLiteral("application/x-drs-archive"),
            QStringLiteral("zorvel-pack-drs.desktop"), QStringLiteral("zorvel-pack-drs.xml"), 2};
}

// %f makes the desktop pass one file per start: for /opt/zp/app the line is "/opt/zp/app" %f.
QString GetOpenCommand(const QString& exePath) { return DesktopExecLine(exePath, {}, QStringLiteral("%f")); }

bool IsAssociated(TAssociatedType type, const QString& exePath)
{
    const TAssociationInfo info = AssociationInfo(type);
    // Three things must hold: the package is there, ours is the first default, and the handler
    // starts this very executable. After the program has moved, the last test fails and the type
    // counts as not associated.
    if (!QFile::exists(PackageFile(info)))
        return false;
    const QStringList defaults =
        MimeAppsEntries(TryReadSmallFile(MimeAppsListFile()), QLatin1String(kDefaultGroup), info.MimeType);
    if (defaults.isEmpty() || !IsOurs(defaults.first(), info))
        return false;
    const QString exec = DesktopEntryValue(TryReadSmallFile(DesktopFile(info)), QStringLiteral("Exec"));
    // DesktopEntryValue leaves the escapes in place, so the expected command is escaped before the
    // two are compared.
    return !exec.isEmpty() &&
           exec.compare(DesktopEntryEscape(GetOpenCommand(exePath)), Qt::CaseInsensitive) == 0;
}

bool Associate(TAssociatedType type, const QString& exePath, QString* error)
{
    return Reporting(error, [&] {
        const TAssociationInfo info = AssociationInfo(type);
        // Without the tool the type would never reach the database: say so
        // before anything is written.
        if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
            RaiseError(GetLangText(349, QString::fromUtf8("找不到 update-mime-database,请安装 shared-mime-info")));
        TFileRollback written;
        written.Run([&] {
            written.Keep(UserAppIconFile(info.IconIndex));
            EnsureAppIcon(info.IconIndex);
            MakeFolder(ApplicationsFolder());
            written.Keep(DesktopFile(info));
            SaveFileBytes(DesktopFile(info), HandlerEntryText(type, info, exePath));
            MakeFolder(MimeFolder() + QStringLiteral("/packages"));
            written.Keep(PackageFile(info));
            SaveFileBytes(PackageFile(info), PackageText(type, info));

            const QString listFile = MimeAppsListFile();
            QByteArray list = ReadSmallFile(listFile);
            const QString defaultGroup = QLatin1String(kDefaultGroup);
            const QString removedGroup = QLatin1String(kRemovedGroup);
            // The programs chosen before stay behind ours: removing ours
            // later gives the type back to them.
            list = SetMimeAppsEntries(list, defaultGroup, info.MimeType,
                                      QStringList{info.DesktopId} +
                                          WithoutOurs(MimeAppsEntries(list, defaultGroup, info.MimeType), info));
            const QStringList removed = MimeAppsEntries(list, removedGroup, info.MimeType);
            if (removed.size() != WithoutOurs(removed, info).size())
                list = SetMimeAppsEntries(list, removedGroup, info.MimeType, WithoutOurs(removed, info));
            MakeFolder(XdgConfigHome());
            written.Keep(listFile);
            SaveFileBytes(listFile, list);
        });
        UpdateDatabasesAfter(GetLangText(360, QString::fromUtf8("文件关联已写入, 但未能更新文件类型数据库, "
                                                                 "关联要到数据库下次更新时才生效")),
                             info);
    });
}

bool Unassociate(TAssociatedType type, QString* error)
{
    return Reporting(error, [&] {
        const TAssociationInfo info = AssociationInfo(type);
        const QString listFile = MimeAppsListFile();
        QByteArray list = ReadSmallFile(listFile);
        const QString defaultGroup = QLatin1String(kDefaultGroup);
        const QStringList defaults = MimeAppsEntries(list, defaultGroup, info.MimeType);
        if (defaults.isEmpty())
            RaiseError(GetLangText(333, QString::fromUtf8("没有为 %1 文件注册任何程序")).arg(info.Extension));
        if (!IsOurs(defaults.first(), info))
            RaiseError(GetLangText(346, QString::fromUtf8("%1 文件已注册给另一个程序 (%2),未作更改."))
                           .arg(info.Extension, defaults.first()));
        TFileRollback changed;
        changed.Run([&] {
            changed.Keep(listFile);
            SaveFileBytes(listFile,
                          SetMimeAppsEntries(list, defaultGroup, info.MimeType, WithoutOurs(defaults, info)));
            changed.Keep(DesktopFile(info));
            RemoveFile(DesktopFile(info));
            changed.Keep(PackageFile(info));
            RemoveFile(PackageFile(info));
        });
        UpdateDatabasesAfter(GetLangText(361, QString::fromUtf8("文件关联已删除, 但未能更新文件类型数据库")), info);
    });
}

// Checking and associating are tied to the running executable. Unassociating needs no path, so it
// also removes a registration made by a copy elsewhere.
bool IsSlpAssociated() { return IsAssociated(TAssociatedType::atSlp, ExePath()); }
bool AssociateSlp(QString* error) { return Associate(TAssociatedType::atSlp, ExePath(), error); }
bool UnassociateSlp(QString* error) { return Unassociate(TAssociatedType::atSlp, error); }
bool IsDrsAssociated() { return IsAssociated(TAssociatedType::atDrs, ExePath()); }
bool AssociateDrs(QString* error) { return Associate(TAssociatedType::atDrs, ExePath(), error); }
bool UnassociateDrs(QString* error) { return Unassociate(TAssociatedType::atDrs, error); }
