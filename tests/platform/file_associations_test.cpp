#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/app_icons.h"
#include "platform/desktop_entry.h"
#include "platform/file_associations.h"
#include "platform/mimeapps_list.h"
#include "tests/platform/xdg_sandbox.h"
#include "tests/file_bytes.h"
#include "tests/hostile_inputs.h"

namespace {

QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    WriteFileBytes(fileName, bytes);
}

using namespace hostile;

const QString kExe = QStringLiteral("/opt/Zorvel Pack/zorvel-pack");

class FileAssociations : public ::testing::TestWithParam<TAssociatedType>
{
protected:
    TXdgSandbox Sandbox;
    TAssociationInfo Info = AssociationInfo(GetParam());

    QString DesktopFile() const { return Sandbox.DataHome() + "/applications/" + Info.DesktopId; }
    QString PackageFile() const { return Sandbox.DataHome() + "/mime/packages/" + Info.PackageName; }
    QString ListFile() const { return Sandbox.ConfigHome() + "/mimeapps.list"; }
    QStringList Defaults() const
    {
        return MimeAppsEntries(ReadAll(ListFile()), "Default Applications", Info.MimeType);
    }
    void Associate(const QString& exe = kExe)
    {
        QString error;
        ASSERT_TRUE(::Associate(GetParam(), exe, &error)) << error.toStdString();
    }
    // What GLib's file type detection, which file managers use, makes of a
    // file name.
    QString ContentTypeOf(const QString& name)
    {
        const QString file = Sandbox.Dir.filePath(name);
        WriteAll(file, "not really a game file");
        const TToolResult r = RunTool("gio", {"info", "-a", "standard::content-type", file});
        const qsizetype at = r.Output.indexOf("standard::content-type: ");
        return at < 0 ? QString() : r.Output.mid(at + 24).section('\n', 0, 0).trimmed();
    }
};

TEST_P(FileAssociations, AssociateCheckAndUnassociate)
{
    EXPECT_FALSE(IsAssociated(GetParam(), kExe));
    Associate();
    EXPECT_TRUE(IsAssociated(GetParam(), kExe));
    EXPECT_FALSE(IsAssociated(GetParam(), "/home/u/copy/zorvel-pack")) << "a copy at another path is not it";
    EXPECT_EQ(Defaults(), QStringList{Info.DesktopId});

    // The handler opens the executable with the file as first argument, so
    // the start-up dispatch picks the editor.
    const QByteArray entry = ReadAll(DesktopFile());
    EXPECT_EQ(DesktopExecArguments(DesktopEntryValue(entry, "Exec"), {"/d/unit" + Info.Extension}),
              (QStringList{kExe, "/d/unit" + Info.Extension}));
    EXPECT_EQ(DesktopEntryValue(entry, "MimeType"), Info.MimeType + ";");
    EXPECT_TRUE(DesktopFileValid(DesktopFile()));
    // The mime database was rebuilt with our type's pattern.
    EXPECT_TRUE(ReadAll(Sandbox.DataHome() + "/mime/globs2").contains(("*" + Info.Extension).toUtf8()));

    QString error;
    ASSERT_TRUE(Unassociate(GetParam(), &error)) << error.toStdString();
    EXPECT_FALSE(IsAssociated(GetParam(), kExe));
    EXPECT_FALSE(QFile::exists(DesktopFile()));
    EXPECT_FALSE(QFile::exists(PackageFile()));
    EXPECT_TRUE(Defaults().isEmpty());
    EXPECT_FALSE(ReadAll(Sandbox.DataHome() + "/mime/globs2").contains(("*" + Info.Extension).toUtf8()));
}

// The type files pass the mime database's own checks: update-mime-database
// refuses a package it cannot read.
TEST_P(FileAssociations, MimeDatabaseAcceptsOurType)
{
    Associate();
    const TToolResult r = RunTool("update-mime-database", {"-V", Sandbox.DataHome() + "/mime"});
    EXPECT_EQ(r.ExitCode, 0) << r.Output.toStdString();
    EXPECT_FALSE(r.Output.contains("rror")) << r.Output.toStdString();
    EXPECT_TRUE(QFile::exists(Sandbox.DataHome() + "/mime/" + Info.MimeType + ".xml"));
}

// What a file manager sees: the file's type is ours, in any letter case,
// and our entry opens it.
TEST_P(FileAssociations, FileManagersOpenTheFileWithUs)
{
    if (!HaveTool("gio"))
        GTEST_SKIP() << "gio is not installed";
    // GLib ignores an entry whose program is not there.
    const QString exe = Sandbox.Dir.filePath("Zorvel Pack/zorvel-pack");
    WriteAll(exe, "#!/bin/sh\n");
    ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    Associate(exe);
    EXPECT_EQ(ContentTypeOf("unit" + Info.Extension), Info.MimeType);
    EXPECT_EQ(ContentTypeOf("UNIT" + Info.Extension.toUpper()), Info.MimeType);
    const TToolResult r = RunTool("gio", {"mime", Info.MimeType});
    EXPECT_TRUE(r.Output.section('\n', 0, 0).contains(Info.DesktopId)) << r.Output.toStdString();
}

// A stored command that differs only in letter case is still ours.
TEST_P(FileAssociations, CommandComparedWithoutRegardToCase)
{
    Associate();
    QByteArray entry = ReadAll(DesktopFile());
    const QByteArray exec = DesktopEntryValue(entry, "Exec").toUtf8();
    WriteAll(DesktopFile(), entry.replace(exec, exec.toUpper()));
    EXPECT_TRUE(IsAssociated(GetParam(), kExe));
    EXPECT_TRUE(IsAssociated(GetParam(), kExe.toLower()));
    EXPECT_TRUE(Unassociate(GetParam()));
    EXPECT_FALSE(QFile::exists(DesktopFile()));
}

// The programs the user had chosen stay behind ours and get the type back.
TEST_P(FileAssociations, EarlierChoicesComeBack)
{
    const QByteArray before = "[Default Applications]\n" + Info.MimeType.toUtf8() +
                              "=other.desktop;\nimage/png=gimp.desktop;\n"
                              "[Removed Associations]\n" +
                              Info.MimeType.toUtf8() + "=" + Info.DesktopId.toUtf8() + ";\n";
    WriteAll(ListFile(), before);
    Associate();
    EXPECT_EQ(Defaults(), (QStringList{Info.DesktopId, "other.desktop"}));
    EXPECT_TRUE(MimeAppsEntries(ReadAll(ListFile()), "Removed Associations", Info.MimeType).isEmpty())
        << "an earlier removal of our entry is lifted";
    ASSERT_TRUE(Unassociate(GetParam()));
    EXPECT_EQ(Defaults(), QStringList{"other.desktop"});
    EXPECT_EQ(MimeAppsEntries(ReadAll(ListFile()), "Default Applications", "image/png"),
              QStringList{"gimp.desktop"});
}

// Another program's registration is never removed.
TEST_P(FileAssociations, AnotherProgramsChoiceIsLeftAlone)
{
    Associate();
    const QByteArray theirs = "[Default Applications]\n" + Info.MimeType.toUtf8() + "=other.desktop;\n";
    WriteAll(ListFile(), theirs);
    const QByteArray entry = ReadAll(DesktopFile());
    QString error;
    EXPECT_FALSE(IsAssociated(GetParam(), kExe));
    EXPECT_FALSE(Unassociate(GetParam(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(ListFile()), theirs);
    EXPECT_EQ(ReadAll(DesktopFile()), entry);
    EXPECT_TRUE(QFile::exists(PackageFile()));
    EXPECT_FALSE(Unassociate(GetParam())) << "nothing registered at all";
}

// Another package's type for the same extension stays installed; ours wins
// while it is there, theirs comes back when ours goes.
TEST_P(FileAssociations, AnotherPackagesTypeIsLeftAlone)
{
    const QString otherPackage = Sandbox.DataHome() + "/mime/packages/other.xml";
    const QByteArray other = "<?xml version=\"1.0\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"application/x-other\"><glob pattern=\"*" +
                             Info.Extension.toUtf8() + "\"/></mime-type>\n</mime-info>\n";
    WriteAll(otherPackage, other);
    Associate();
    if (HaveTool("gio")) {
        EXPECT_EQ(ContentTypeOf("a" + Info.Extension), Info.MimeType);
    }
    ASSERT_TRUE(Unassociate(GetParam()));
    EXPECT_EQ(ReadAll(otherPackage), other);
    if (HaveTool("gio")) {
        EXPECT_EQ(ContentTypeOf("b" + Info.Extension), "application/x-other");
    }
}

TEST_P(FileAssociations, AFailedWriteIsReported)
{
    ASSERT_TRUE(QDir().mkpath(ListFile())); // a folder where the list should be
    QString error;
    EXPECT_FALSE(::Associate(GetParam(), kExe, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(IsAssociated(GetParam(), kExe));
}

// A FIFO where the list should be is refused, not waited on: the dialog's
// check and a registration end at once.
TEST_P(FileAssociations, AListThatIsAFifoIsRefusedWithoutWaiting)
{
    QDir().mkpath(Sandbox.ConfigHome());
    TSilentFifo fifo(ListFile());
    ASSERT_TRUE(fifo.Ok());
    const TAssociatedType type = GetParam();
    const TOutcome checked = RunBounded([&] {
        if (IsAssociated(type, kExe))
            RaiseError("associated");
    }, 256 * MiB, 10);
    EXPECT_EQ(checked.Kind, TOutcome::Accepted) << KindName(checked.Kind);
    const TOutcome registered = RunBounded([&] {
        QString error;
        if (!::Associate(type, kExe, &error))
            RaiseError(error);
    }, 256 * MiB, 10);
    EXPECT_EQ(registered.Kind, TOutcome::Refused) << KindName(registered.Kind);
    EXPECT_TRUE(registered.Message.contains("mimeapps.list")) << registered.Message.toStdString();
}

// A registration that fails part way takes back what it wrote: no hidden
// entry or type of ours stays to be activated by the next rebuild of the
// database, and an earlier registration of ours is as it was.
TEST_P(FileAssociations, AFailedRegistrationLeavesNothingBehind)
{
    ASSERT_TRUE(QDir().mkpath(ListFile())); // a folder where the list should be
    QString error;
    EXPECT_FALSE(::Associate(GetParam(), kExe, &error));
    EXPECT_TRUE(error.contains("mimeapps.list")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(DesktopFile()));
    EXPECT_FALSE(QFile::exists(PackageFile()));
    EXPECT_FALSE(QFile::exists(UserAppIconFile(Info.IconIndex)));
    EXPECT_FALSE(IsAssociated(GetParam(), kExe));

    ASSERT_TRUE(QDir(ListFile()).removeRecursively());
    Associate("/old/place/zorvel-pack");
    const QByteArray entry = ReadAll(DesktopFile());
    const QByteArray package = ReadAll(PackageFile());
    ASSERT_TRUE(QFile::remove(ListFile()));
    ASSERT_TRUE(QDir().mkpath(ListFile()));
    EXPECT_FALSE(::Associate(GetParam(), kExe, &error));
    EXPECT_EQ(ReadAll(DesktopFile()), entry) << "the earlier entry is back";
    EXPECT_EQ(ReadAll(PackageFile()), package);
    EXPECT_TRUE(QFile::exists(UserAppIconFile(Info.IconIndex))) << "it was there before";
}

// When everything is written and only the rebuild of the database fails,
// the change stays made, shows as such, and the reason says what happened.
TEST_P(FileAssociations, AFailedDatabaseUpdateIsReportedAsThat)
{
    TToolsFirst failing(FailingTool(Sandbox, "update-mime-database", "the disk is full"));

    QString error;
    EXPECT_FALSE(::Associate(GetParam(), kExe, &error));
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("文件关联已写入, 但未能更新文件类型数据库"))) << error.toStdString();
    EXPECT_TRUE(error.contains("(*" + Info.Extension + ")")) << error.toStdString();
    EXPECT_TRUE(error.contains("update-mime-database")) << error.toStdString();
    EXPECT_TRUE(error.contains("the disk is full")) << error.toStdString();
    EXPECT_TRUE(IsAssociated(GetParam(), kExe));
    EXPECT_TRUE(QFile::exists(DesktopFile()));
    EXPECT_TRUE(QFile::exists(PackageFile()));
    EXPECT_EQ(Defaults(), QStringList{Info.DesktopId});

    EXPECT_FALSE(Unassociate(GetParam(), &error));
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("文件关联已删除, 但未能更新文件类型数据库"))) << error.toStdString();
    EXPECT_FALSE(IsAssociated(GetParam(), kExe));
    EXPECT_FALSE(QFile::exists(DesktopFile()));
    EXPECT_FALSE(QFile::exists(PackageFile()));
    EXPECT_TRUE(Defaults().isEmpty());
}

// A list kept elsewhere and linked in (as dotfile managers do) stays a
// link; its target gets the change.
TEST_P(FileAssociations, ALinkedListStaysALink)
{
    const QString real = Sandbox.Dir.filePath("dotfiles/mimeapps.list");
    WriteAll(real, "[Default Applications]\nimage/png=gimp.desktop;\n");
    QDir().mkpath(Sandbox.ConfigHome());
    ASSERT_TRUE(QFile::link(real, ListFile()));
    Associate();
    EXPECT_TRUE(QFileInfo(ListFile()).isSymLink());
    EXPECT_EQ(MimeAppsEntries(ReadAll(real), "Default Applications", Info.MimeType), QStringList{Info.DesktopId});
    EXPECT_EQ(MimeAppsEntries(ReadAll(real), "Default Applications", "image/png"), QStringList{"gimp.desktop"});
}

// Without the mime database's tool nothing is written and the reason is
// given.
TEST_P(FileAssociations, WithoutTheMimeToolNothingIsWritten)
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(Sandbox.Dir.filePath("no-tools")));
    QString error;
    const bool ok = ::Associate(GetParam(), kExe, &error);
    qputenv("PATH", path);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains("update-mime-database")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(ListFile()));
    EXPECT_FALSE(QFile::exists(DesktopFile()));
    EXPECT_FALSE(QFile::exists(PackageFile()));
}

INSTANTIATE_TEST_SUITE_P(BothTypes, FileAssociations,
                         ::testing::Values(TAssociatedType::atSlp, TAssociatedType::atDrs),
                         [](const auto& info) {
                             return std::string(info.param == TAssociatedType::atSlp ? "Slp" : "Drs");
                         });

TEST(FileAssociationInfo, NamesAndIcons)
{
    const TAssociationInfo slp = AssociationInfo(TAssociatedType::atSlp);
    const TAssociationInfo drs = AssociationInfo(TAssociatedType::atDrs);
    EXPECT_EQ(slp.Extension, ".slp");
    EXPECT_EQ(drs.Extension, ".drs");
    EXPECT_EQ(slp.IconIndex, 1);
    EXPECT_EQ(drs.IconIndex, 2);
    EXPECT_EQ(GetOpenCommand("/usr/bin/zp"), "\"/usr/bin/zp\" %f");
}

} // namespace
