/*
 * Checks reading and editing of mimeapps.list text held in memory. MimeAppsEntries looks up the
 * programs for one type in one group, and SetMimeAppsEntries returns a changed copy of the text,
 * which the tests compare byte for byte with the expected result.
 */
#include <gtest/gtest.h>

#include "platform/mimeapps_list.h"

namespace {

// The same types appear in more than one group with different programs, so a lookup or edit that
// ignored the group would show. The text/plain default lacks its closing semicolon, which reading
// must accept.
const QByteArray kList = "# the user's own notes\n"
                         "[Added Associations]\n"
                         "image/png=gimp.desktop;\n"
                         "\n"
                         "[Default Applications]\n"
                         "image/png=gimp.desktop;eog.desktop;\n"
                         "text/plain=gedit.desktop\n"
                         "\n"
                         "[Removed Associations]\n"
                         "text/plain=vim.desktop;\n";

TEST(MimeAppsList, ReadsTheListOfOneTypeInOneGroup)
{
    EXPECT_EQ(MimeAppsEntries(kList, "Default Applications", "image/png"),
              (QStringList{"gimp.desktop", "eog.desktop"}));
    EXPECT_EQ(MimeAppsEntries(kList, "Default Applications", "text/plain"), QStringList{"gedit.desktop"});
    EXPECT_EQ(MimeAppsEntries(kList, "Added Associations", "image/png"), QStringList{"gimp.desktop"});
    EXPECT_TRUE(MimeAppsEntries(kList, "Default Applications", "image/gif").isEmpty());
    EXPECT_TRUE(MimeAppsEntries(QByteArray(), "Default Applications", "image/png").isEmpty());
    // Of a key given twice the last counts.
    EXPECT_EQ(MimeAppsEntries("[Default Applications]\na/b=x;\na/b=y;\n", "Default Applications", "a/b"),
              QStringList{"y"});
}

// An edit changes only its own line; every other line, comment and group
// stays as it was.
TEST(MimeAppsList, EditsTouchOnlyTheirOwnLine)
{
    // The rewritten line gains a closing semicolon even though the old one had none.
    const QByteArray replaced = SetMimeAppsEntries(kList, "Default Applications", "text/plain", {"zp.desktop"});
    EXPECT_EQ(replaced, QByteArray(kList).replace("text/plain=gedit.desktop\n", "text/plain=zp.desktop;\n"));

    // A new type goes after the group's last entry, before the blank line that separates the
    // groups.
    const QByteArray added = SetMimeAppsEntries(kList, "Default Applications", "application/x-slp-sprite",
                                                {"zorvel-pack-slp.desktop", "other.desktop"});
    EXPECT_EQ(added, QByteArray(kList).replace(
                         "text/plain=gedit.desktop\n",
                         "text/plain=gedit.desktop\napplication/x-slp-sprite=zorvel-pack-slp.desktop;other.desktop;\n"));

    // An empty list deletes the whole line instead of leaving a key without a value.
    const QByteArray removed = SetMimeAppsEntries(kList, "Default Applications", "image/png", {});
    EXPECT_EQ(removed, QByteArray(kList).replace("image/png=gimp.desktop;eog.desktop;\n", ""));
    EXPECT_EQ(MimeAppsEntries(removed, "Added Associations", "image/png"), QStringList{"gimp.desktop"});

    EXPECT_EQ(SetMimeAppsEntries(kList, "Default Applications", "image/gif", {}), kList) << "nothing to remove";
}

TEST(MimeAppsList, NewGroupAndFileWithoutFinalNewline)
{
    // With no text before it, the new group starts without a blank line.
    EXPECT_EQ(SetMimeAppsEntries(QByteArray(), "Default Applications", "a/b", {"x.desktop"}),
              QByteArray("[Default Applications]\na/b=x.desktop;\n"));
    // The unfinished last line is ended first; otherwise the group header would be joined to it.
    EXPECT_EQ(SetMimeAppsEntries("[Added Associations]\nc/d=y;", "Default Applications", "a/b", {"x.desktop"}),
              QByteArray("[Added Associations]\nc/d=y;\n\n[Default Applications]\na/b=x.desktop;\n"));
    // Replacing an unfinished last line adds no newline, so the text still ends as it did.
    EXPECT_EQ(SetMimeAppsEntries("[Default Applications]\na/b=old;", "Default Applications", "a/b", {"x"}),
              QByteArray("[Default Applications]\na/b=x;"));
}

} // namespace
