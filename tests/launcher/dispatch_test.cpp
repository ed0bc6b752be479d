/*
 * Makes a set of files, a folder and links in a temporary folder, then runs a table of argument
 * lists through ChooseApplication and compares the application chosen for each. The entries are
 * made first because the same extension gives an editor for a file that is there and the launcher
 * for one that is not. A second test pins the edge cases of the text comparison and the extension
 * helper.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "launcher/dispatch.h"

namespace {

// Leaves an empty file, so the cases show that the name alone, not the content, picks the editor.
// A failed ASSERT here returns from Touch only; the calling test runs on.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

struct TDispatchCase
{
    const char* Name;
    QStringList Args; // "@" stands for the temporary folder
    TAppKind Expected;
};

TEST(Dispatch, FirstArgumentChoosesTheApplication)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString d = tmp.path() + QLatin1Char('/');
    Touch(d + "unit.slp");
    Touch(d + "CAPS.SLP");
    Touch(d + "graphics.drs");
    Touch(d + "Mixed.DrS");
    Touch(d + "notes.txt");
    Touch(d + "noext");
    Touch(d + " padded.slp");
    ASSERT_TRUE(QDir(d).mkdir("folder.slp"));
    ASSERT_TRUE(QFile::link(d + "unit.slp", d + "link.slp"));
    // The target is never made, so the link exists but leads nowhere.
    ASSERT_TRUE(QFile::link(d + "missing.slp", d + "dangling.slp"));

    const std::vector<TDispatchCase> cases = {
        {"no argument", {}, TAppKind::Launcher},
        {"existing slp", {"@unit.slp"}, TAppKind::SlpEditor},
        {"slp in capitals", {"@CAPS.SLP"}, TAppKind::SlpEditor},
        {"existing drs", {"@graphics.drs"}, TAppKind::DrsEditor},
        {"drs in mixed case", {"@Mixed.DrS"}, TAppKind::DrsEditor},
        {"slp that does not exist", {"@nothing.slp"}, TAppKind::Launcher},
        {"other extension", {"@notes.txt"}, TAppKind::Launcher},
        {"other extension then a switch", {"@notes.txt", "-app:SlpEditor"}, TAppKind::Launcher},
        {"no extension", {"@noext"}, TAppKind::Launcher},
        {"folder named .slp", {"@folder.slp"}, TAppKind::Launcher},
        {"link to a file", {"@link.slp"}, TAppKind::SlpEditor},
        {"dangling link", {"@dangling.slp"}, TAppKind::Launcher},
        {"file name with a leading blank is not trimmed", {"@ padded.slp"}, TAppKind::SlpEditor},
        {"slp editor switch", {"-app:SlpEditor"}, TAppKind::SlpEditor},
        {"drs editor switch", {"-app:DrsEditor"}, TAppKind::DrsEditor},
        {"overview switch", {"-app:Overview"}, TAppKind::Overview},
        {"switch in other case with blanks", {"  -APP:slpeditor\t "}, TAppKind::SlpEditor},
        {"switch only second", {"x", "-app:SlpEditor"}, TAppKind::Launcher},
        {"drs switch then an slp file", {"-app:DrsEditor", "@unit.slp"}, TAppKind::DrsEditor},
        {"beginning of a switch", {"-app:Slp"}, TAppKind::Launcher},
        {"empty argument", {""}, TAppKind::Launcher},
        {"unicode letters are not folded", {QString::fromUtf8("-app:SlpEdİtor")}, TAppKind::Launcher},
    };
    for (const TDispatchCase& c : cases) {
        QStringList args;
        // "@unit.slp" becomes the folder path plus "unit.slp"; mid(1) drops just the "@", so the
        // blank in "@ padded.slp" survives. Switches and the empty argument pass unchanged.
        for (const QString& a : c.Args)
            args << (a.startsWith('@') ? d + a.mid(1) : a);
        EXPECT_EQ(ChooseApplication(args), c.Expected) << c.Name;
    }
}

TEST(Dispatch, TextHelpers)
{
    EXPECT_TRUE(SameText("ABC", "abc"));
    // Two empty texts do not count as the same.
    EXPECT_FALSE(SameText("", ""));
    EXPECT_FALSE(SameText("abc", "abcd"));
    // A dot in a folder name starts no extension; in a file name the last dot counts, even with
    // nothing after it.
    EXPECT_EQ(ExtractFileExt("/a.b/c"), QString());
    EXPECT_EQ(ExtractFileExt("/a/c.tar.gz"), ".gz");
    EXPECT_EQ(ExtractFileExt("name."), ".");
}

} // namespace
