/*
 * Exercises the editing of an archive: adding, replacing, renumbering, deleting and writing out
 * entries, and handling tables by extension. A typical test fills the fixture's archive, applies
 * one operation and compares the listing from Contents with a literal one; many then save in both
 * flavours and load the bytes again. AddFilesToTable takes a table index, while replacing,
 * renumbering, deleting and writing out take global entry indexes that run on from one table to
 * the next. Refusals are checked by their message and then by the archive or its store being
 * unchanged.
 */
#include "formats/drs_edit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "formats/errors.h"
#include "tests/formats/drs_test_util.h"

using namespace drs_test;

namespace {

// Every entry of the archive as table extension, ID and bytes, in global
// index order.
struct TSeen
{
    // The extension as TableRealExt gives it, readable as "slp", and not the reversed bytes of the
    // table header.
    QString Ext;
    int32_t ID;
    QByteArray Data;
    // Lets whole listings be compared at once, so a wrong order, ID or byte fails the test.
    bool operator==(const TSeen&) const = default;
};

// The position in the result is the global index of the entry. Tables without entries leave no
// trace here; ExtsOf or Count has to be used for those.
std::vector<TSeen> Contents(const TDrsFile& drs)
{
    std::vector<TSeen> out;
    for (int t = 0; t < drs.Count(); ++t)
        for (int i = 0; i < drs.GetTable(t)->Count(); ++i) {
            const TAOK_TableEntries& e = *drs.GetTable(t)->GetEntriesP(i);
            out.push_back({TableRealExt(*drs.GetTable(t)), e.ID, drs.ReadEntryData(e)});
        }
    return out;
}

// Prints the size in place of the data, which keeps failure messages readable for large or binary
// entries.
void PrintTo(const TSeen& s, std::ostream* os)
{
    *os << s.Ext.toStdString() << ":" << s.ID << "(" << s.Data.size() << " bytes)";
}

std::vector<QString> ExtsOf(const TDrsFile& drs)
{
    std::vector<QString> out;
    for (int t = 0; t < drs.Count(); ++t)
        out.push_back(TableRealExt(*drs.GetTable(t)));
    return out;
}

class DrsEditTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Returns the full path, ready for a list of files to add. The file is closed when f goes out
    // of scope, so it is complete by the time the path is used. EXPECT is used because the ASSERT
    // macros need a function that returns void.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return path;
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    // Saves in the flavour, loads the saved bytes into a fresh archive and
    // checks that it holds exactly what is expected.
    void ExpectRoundTrip(TDrsFileType type, const std::vector<TSeen>& expected)
    {
        SCOPED_TRACE(type == dftSWBG ? "SWBG" : "AOE");
        // The flavour is set on the fixture's own archive and stays set after the check, which
        // matters to a test that saves again later.
        drs.ForceFileType(type);
        const QByteArray saved = Save(drs);
        // The second archive has an environment of its own, so the comparison rests on the saved
        // bytes alone.
        TDrsFile reopened(MemoryStoreEnvironment());
        Load(reopened, saved);
        EXPECT_EQ(reopened.FileType(), type);
        EXPECT_EQ(Contents(reopened), expected);
    }

    // Leaves the archive in the SWBG flavour, the last one saved.
    void ExpectRoundTripBothFlavours(const std::vector<TSeen>& expected)
    {
        ExpectRoundTrip(dftAOE, expected);
        ExpectRoundTrip(dftSWBG, expected);
    }

    QTemporaryDir dir;
    TDrsFile drs{MemoryStoreEnvironment()};
};

} // namespace

TEST(DrsEditExt, TypedExtensionIsStoredReversedAndRightAligned)
{
    // "slp" is reversed to "pls" and filled up with a blank in front. "abcde" is cut to its first
    // four characters before it is reversed. Blanks count as characters: "ab " gives two leading
    // blanks, while " ab" becomes "ba " and then gets one blank in front.
    const struct
    {
        const char* Typed;
        QByteArray Stored;
    } cases[] = {
        {"slp", QByteArray("\x20\x70\x6C\x73", 4)}, {"wav", QByteArray("\x20\x76\x61\x77", 4)},
        {"bina", QByteArray("\x61\x6E\x69\x62", 4)}, {"a", QByteArray("   a", 4)},
        {"abcde", QByteArray("dcba", 4)},            {"ab ", QByteArray("  ba", 4)},
        {" ab", QByteArray(" ba ", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        const TAOK_TableHeader hd = NewTableHeader(QString::fromLatin1(c.Typed));
        EXPECT_EQ(QByteArray(hd.FileExt, 4), c.Stored);
        EXPECT_EQ(hd.TableOffset, 0);
        EXPECT_EQ(hd.numFiles, 0);
    }
    // Reading the extension back undoes both the reversal and the padding.
    TDrsTable t(NewTableHeader("slp"));
    EXPECT_EQ(TableRealExt(t), "slp");
}

TEST_F(DrsEditTest, AddedTablesAreRefusedWhenEmptyOrTakenWhateverTheCaseOrBlanks)
{
    // Two tables, one with a three-letter and one with a two-letter extension, so that the blanks
    // typed below can matter.
    AddTableWithExt(drs, "slp");
    AddTableWithExt(drs, "ab");
    EXPECT_EQ(MessageOf([&] { AddTableWithExt(drs, ""); }), "错误: 缺乏新增表格所需的\"扩展名\"");
    EXPECT_EQ(MessageOf([&] { AddTableWithExt(drs, " \t"); }), "错误: 缺乏新增表格所需的\"扩展名\"");
    // " ab" and "ab " would be stored as different bytes, yet both count as the existing "ab": the
    // comparison ignores case and blanks at the ends, tabs included.
    for (const char* typed : {"SLP", "sLp", "ab ", " ab", "AB\t"}) {
        SCOPED_TRACE(typed);
        // The message repeats the extension exactly as typed, blanks included.
        EXPECT_EQ(MessageOf([&] { AddTableWithExt(drs, QString::fromLatin1(typed)); }),
                  std::string("存在相同类型的表格,扩展名: ") + typed);
    }
    // None of the refused calls may have left a table behind.
    EXPECT_EQ(drs.Count(), 2);
    EXPECT_EQ(FindTableWithExt(drs, "AB"), 1);
    EXPECT_EQ(FindTableWithExt(drs, "wav"), -1);
    AddTableWithExt(drs, "wav");
    EXPECT_EQ(ExtsOf(drs), (std::vector<QString>{"slp", "ab", "wav"}));
}

TEST_F(DrsEditTest, FilesGetIdsRunningOnFromTheHighestOfTheWholeArchive)
{
    // Fill takes extensions in their stored, reversed form, so " pls" is the slp table. The
    // highest ID, 50, is in the first table while the files go to the second, whose own highest is
    // 7; the new IDs must start at 51 and not at 8.
    Fill(drs, {{Ext4(" pls"), {{50, Bytes(3, 1)}}}, {Ext4(" vaw"), {{7, Bytes(4, 2)}}}});
    // The middle file is empty. It still gets an ID and an entry of zero bytes.
    const QByteArray a = Bytes(10, 3), b = QByteArray(), c = Bytes(1000, 4);
    const QStringList names{WriteFile("a.wav", a), WriteFile("b.wav", b), WriteFile("c.wav", c)};
    int marked = 0;
    // The callback runs once for each file added, and the return value is the same count.
    EXPECT_EQ(AddFilesToTable(drs, 1, names, [&] { ++marked; }), 3);
    EXPECT_EQ(marked, 3);
    const std::vector<TSeen> expected{
        {"slp", 50, Bytes(3, 1)}, {"wav", 7, Bytes(4, 2)}, {"wav", 51, a}, {"wav", 52, b}, {"wav", 53, c}};
    EXPECT_EQ(Contents(drs), expected);
    ExpectRoundTripBothFlavours(expected);
}

TEST_F(DrsEditTest, AnArchiveWithoutEntriesNumbersNewFilesFromZero)
{
    AddTableWithExt(drs, "slp");
    const QStringList names{WriteFile("0.slp", Bytes(5, 1)), WriteFile("1.slp", Bytes(6, 2)),
                            WriteFile("2.slp", Bytes(7, 3))};
    // There is no highest ID to continue from, so the first file gets 0 and not 1.
    EXPECT_EQ(AddFilesToTable(drs, 0, names), 3);
    ExpectRoundTripBothFlavours({{"slp", 0, Bytes(5, 1)}, {"slp", 1, Bytes(6, 2)}, {"slp", 2, Bytes(7, 3)}});
}

TEST_F(DrsEditTest, PathsAreUsedWholeBlanksAndLengthIncluded)
{
    AddTableWithExt(drs, "bina");
    // A name longer than 254 characters, and names with blanks at both ends.
    const QString longName = QString(200, u'x') + "/" + QString(100, u'y') + ".bin";
    // The long path is split over a folder and a file because common file systems limit a single
    // name to 255 bytes.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString(200, u'x')));
    // If blanks were trimmed from a path, or a long path were cut, the file would not be found and
    // the add would fail.
    const QStringList names{WriteFile(" lead.bin", Bytes(3, 1)), WriteFile(longName, Bytes(4, 2)),
                            WriteFile("trail.bin ", Bytes(5, 3))};
    ASSERT_GT(names[1].size(), 300);
    EXPECT_EQ(AddFilesToTable(drs, 0, names), 3);
    EXPECT_EQ(Contents(drs),
              (std::vector<TSeen>{{"bina", 0, Bytes(3, 1)}, {"bina", 1, Bytes(4, 2)}, {"bina", 2, Bytes(5, 3)}}));
}

TEST_F(DrsEditTest, AMissingFileStopsTheAddWithTheEarlierFilesKept)
{
    AddTableWithExt(drs, "slp");
    // The missing file is in the middle, so the test tells apart what happens to files before and
    // after it.
    const QStringList names{WriteFile("a.slp", Bytes(3, 1)), dir.filePath("missing.slp"), WriteFile("c.slp", Bytes(5, 3))};
    int marked = 0;
    const std::string message = MessageOf([&] { AddFilesToTable(drs, 0, names, [&] { ++marked; }); });
    // rfind with position 0 matches only at the start, so this is a prefix test; the text after it
    // is free to vary.
    EXPECT_EQ(message.rfind("Cannot open file \"" + dir.filePath("missing.slp").toStdString() + "\".", 0), 0u) << message;
    // The add is not rolled back: a.slp stays with ID 0, its callback has run, and c.slp is never
    // reached. A caller has to treat the archive as changed even though the call threw.
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(Contents(drs), (std::vector<TSeen>{{"slp", 0, Bytes(3, 1)}}));
}

TEST_F(DrsEditTest, FilesTooLargeOrNotPlainAreRefusedBeforeAnythingIsAdded)
{
    AddTableWithExt(drs, "slp");
    const QString big = dir.filePath("big.slp");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1) << 31)); // sparse: 2 GiB that take no room
    }
    const QString folder = dir.filePath("folder.slp");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString first = WriteFile("first.slp", Bytes(3, 1));
    // The good file comes first in the list. If sizes were checked one file at a time during the
    // add, it would already be in the archive when the bad one is met.
    for (const QString& bad : {big, folder}) {
        SCOPED_TRACE(bad.toStdString());
        int marked = 0;
        const std::string message = MessageOf([&] { AddFilesToTable(drs, 0, {first, bad}, [&] { ++marked; }); });
        // The message has to name the offending path, since the list may hold many files.
        EXPECT_NE(message.find(bad.toStdString()), std::string::npos) << message;
        EXPECT_EQ(marked, 0);
        EXPECT_EQ(drs.GetEntriesCount(), 0);
        EXPECT_FALSE(drs.IsHandleAlloc()) << "nothing may reach the store";
    }
    EXPECT_EQ(MessageOf([&] { AddFilesToTable(drs, 0, {big}); }),
              ("\"" + big + "\": " + EntryTooLargeText()).toStdString());

    // The last size an entry can hold passes the check.
    QFile f(big);
    // ReadWrite keeps the existing file, and the resize then brings it down to the limit itself.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(kMaxEntryFileSize));
    f.close();
    // Only the check is called, because a real add would have to copy a file of this size into the
    // store.
    EXPECT_NO_THROW(CheckFilesToAdd(drs, {first, big}));
}

TEST_F(DrsEditTest, NewIdsNeverPassTheTopOfThe32BitRange)
{
    // The highest ID is 2147483645, which leaves room for exactly two more: 2147483646 and
    // 2147483647.
    Fill(drs, {{Ext4(" pls"), {{INT32_MAX - 2, Bytes(3, 1)}}}});
    const QStringList two{WriteFile("a.slp", Bytes(4, 2)), WriteFile("b.slp", Bytes(5, 3))};
    EXPECT_EQ(AddFilesToTable(drs, 0, two), 2);
    EXPECT_EQ(drs.GetHighID(), INT32_MAX);
    // Taken after the two adds that succeed, so the later comparison shows that the refused one
    // wrote no data to the store.
    const uint64_t storeSize = drs.Handle()->Size();
    // A single file is already one too many. Letting the number run on would overflow the signed
    // 32-bit ID.
    const std::string message = MessageOf([&] { AddFilesToTable(drs, 0, {two[0]}); });
    EXPECT_EQ(message, "无法添加 1 个文件: 新的 ID 从 DRS 文件中最大的 ID (2147483647) 往后排,"
                       "将超过项目所能有的最大 ID 2147483647.");
    EXPECT_EQ(drs.GetEntriesCount(), 3);
    EXPECT_EQ(drs.Handle()->Size(), storeSize);
    ExpectRoundTripBothFlavours(
        {{"slp", INT32_MAX - 2, Bytes(3, 1)}, {"slp", INT32_MAX - 1, Bytes(4, 2)}, {"slp", INT32_MAX, Bytes(5, 3)}});
}

TEST_F(DrsEditTest, AddingToATableThatIsNotThereChangesNothing)
{
    AddTableWithExt(drs, "slp");
    // There is one table, so index 1 is just past the end. The index is refused before the file's
    // data reaches the store.
    EXPECT_EQ(MessageOf([&] { AddFilesToTable(drs, 1, {WriteFile("a.slp", "x")}); }), "List index out of bounds (1)");
    EXPECT_FALSE(drs.IsHandleAlloc());
}

TEST_F(DrsEditTest, ReplacingPointsTheEntryAtTheNewBytesAndKeepsItsId)
{
    Fill(drs, {{Ext4(" pls"), {{10, Bytes(5, 1)}, {11, Bytes(6, 2)}}}, {Ext4(" vaw"), {{20, Bytes(7, 3)}}}});
    const QByteArray fresh = Bytes(333, 9);
    // Global index 1 is the second slp entry. Its ID 11 stays, and the new data is much longer
    // than the old, so an entry that kept its old size would be noticed.
    ReplaceEntryFromFile(drs, 1, WriteFile("new.slp", fresh));
    const std::vector<TSeen> expected{{"slp", 10, Bytes(5, 1)}, {"slp", 11, fresh}, {"wav", 20, Bytes(7, 3)}};
    EXPECT_EQ(Contents(drs), expected);
    ExpectRoundTripBothFlavours(expected);

    // A file that cannot be read, or one too large, changes nothing.
    const uint64_t storeSize = drs.Handle()->Size();
    EXPECT_NE(MessageOf([&] { ReplaceEntryFromFile(drs, 2, dir.filePath("missing")); }), "(no error)");
    // A folder exists but can't be read as a file, a different failure from the missing path
    // above.
    EXPECT_NE(MessageOf([&] { ReplaceEntryFromFile(drs, 2, dir.path()); }), "(no error)");
    // Three entries have the indexes 0 to 2, so 3 is the first invalid one. The file itself
    // exists, which leaves the index as the only reason to refuse.
    EXPECT_EQ(MessageOf([&] { ReplaceEntryFromFile(drs, 3, dir.filePath("new.slp")); }), "List index out of bounds (3)");
    const QString big = dir.filePath("big");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1) << 31));
    }
    EXPECT_NE(MessageOf([&] { ReplaceEntryFromFile(drs, 2, big); }).find(EntryTooLargeText().toStdString()),
              std::string::npos);
    EXPECT_EQ(Contents(drs), expected);
    // An unchanged size shows that no failed replacement left unused bytes in the store.
    EXPECT_EQ(drs.Handle()->Size(), storeSize);
}

TEST(DrsEditNames, WrittenOutNamesStayInTheirFolder)
{
    // Slashes, backslashes, control characters and 0x7F each become an underscore, while dots
    // stay. ID 2 with "..\x" gives "2." followed by ".._x". Because the name begins with the ID,
    // it can't be ".." itself.
    const struct
    {
        int32_t ID;
        const char* Ext;
        const char* Name;
    } cases[] = {
        {15, "slp", "15.slp"},   {-7, "bina", "-7.bina"}, {0, "", "0."},
        {1, "a/b", "1.a_b"},     {2, "..\\x", "2..._x"},  {3, "/..", "3._.."},
        {4, "a\tb\x1f", "4.a_b_"}, {5, "x\x7f", "5.x_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = EntryFileName(c.ID, QString::fromLatin1(c.Ext));
        EXPECT_EQ(name, QString::fromLatin1(c.Name));
        EXPECT_FALSE(name.contains(u'/'));
        // Joins the name to a folder and resolves the path, which would show a name that still
        // climbs out of it.
        EXPECT_EQ(QFileInfo(QDir("/some/folder").filePath(name)).absolutePath(), "/some/folder");
    }
}

TEST_F(DrsEditTest, EntriesAreWrittenOutAsTheirExactBytes)
{
    // The second entry is empty, and its file must be created all the same.
    Fill(drs, {{Ext4(" pls"), {{15, Bytes(50, 1)}, {16, QByteArray()}}}, {Ext4("anib"), {{-7, Bytes(9, 2)}}}});
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    // An older file of the same name is replaced.
    QFile old(QDir(out).filePath("15.slp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file has 500 bytes and the new one 50, so writing without truncating would leave a
    // tail that the comparison below detects.
    old.write(Bytes(500, 7));
    old.close();
    // The indexes cross from the first table into the second, and the paths come back in the order
    // of the indexes.
    const QStringList written = ExtractEntries(drs, {0, 1, 2}, out);
    EXPECT_EQ(written, (QStringList{QDir(out).filePath("15.slp"), QDir(out).filePath("16.slp"),
                                    QDir(out).filePath("-7.bina")}));
    EXPECT_EQ(ReadFile(written[0]), Bytes(50, 1));
    EXPECT_EQ(QFileInfo(written[1]).size(), 0);
    EXPECT_EQ(ReadFile(written[2]), Bytes(9, 2));
    // Exactly three files: the old one was replaced, and nothing temporary was left in the folder.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 3);
}

TEST_F(DrsEditTest, EntriesSharingANameAreWrittenOutSideBySide)
{
    // Two entries with one ID in one table, and two tables whose extensions
    // become one name once made safe.
    Fill(drs, {{Ext4(" pls"), {{15, Bytes(5, 1)}, {15, Bytes(6, 2)}, {15, Bytes(7, 3)}}},
               {Ext4("b/a "), {{1, Bytes(8, 4)}}},
               {Ext4("b_a "), {{1, Bytes(9, 5)}}}});
    // The names must be kept apart within one call. A file left from earlier is replaced, as the
    // previous test shows, but a file just written by this call must not be.
    const QStringList written = ExtractEntries(drs, {0, 1, 2, 3, 4}, dir.path());
    QStringList names;
    for (const QString& p : written) {
        EXPECT_EQ(QFileInfo(p).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        names << QFileInfo(p).fileName();
    }
    // The first entry keeps the plain name and later ones get a number before the extension. "b/a"
    // and "b_a" meet only after the slash is replaced, so the comparison has to use the final name
    // and not the ID and extension.
    EXPECT_EQ(names, (QStringList{"15.slp", "15 (2).slp", "15 (3).slp", "1.a_b", "1 (2).a_b"}));
    const std::vector<QByteArray> bytes{Bytes(5, 1), Bytes(6, 2), Bytes(7, 3), Bytes(8, 4), Bytes(9, 5)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ReadFile(written[i]), bytes[size_t(i)]) << i;
}

TEST_F(DrsEditTest, AFileThatCannotBeWrittenStopsTheWriteOutThere)
{
    Fill(drs, {{Ext4(" pls"), {{1, Bytes(5, 1)}, {2, Bytes(6, 2)}, {3, Bytes(7, 3)}}}});
    ASSERT_TRUE(QDir(dir.path()).mkdir("2.slp")); // a folder where the second file should go
    const std::string message = MessageOf([&] { ExtractEntries(drs, {0, 1, 2}, dir.path()); });
    EXPECT_EQ(message.rfind("Cannot create file", 0), 0u) << message;
    // Files written before the failure stay in the folder, and those after it are not attempted.
    EXPECT_EQ(ReadFile(dir.filePath("1.slp")), Bytes(5, 1));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("3.slp")));
    EXPECT_EQ(drs.GetEntriesCount(), 3);
}

TEST_F(DrsEditTest, AnIdTakenAnywhereIsRefused)
{
    Fill(drs, {{Ext4(" pls"), {{10, Bytes(5, 1)}, {11, Bytes(6, 2)}}}, {Ext4(" vaw"), {{20, Bytes(7, 3)}}}});
    // Entry 0 already has ID 10, so giving an entry its own ID again is refused as well.
    EXPECT_EQ(MessageOf([&] { ChangeEntryID(drs, 0, 10); }), "列表中存在着相同的 ID:10");
    // ID 20 belongs to the other table: IDs are checked over the whole archive and not per table.
    EXPECT_EQ(MessageOf([&] { ChangeEntryID(drs, 0, 20); }), "列表中存在着相同的 ID:20");
    // Negative IDs and the highest 32-bit value are accepted, and both survive saving and loading.
    ChangeEntryID(drs, 2, -5);
    ChangeEntryID(drs, 0, INT32_MAX);
    ExpectRoundTripBothFlavours({{"slp", INT32_MAX, Bytes(5, 1)}, {"slp", 11, Bytes(6, 2)}, {"wav", -5, Bytes(7, 3)}});
}

TEST_F(DrsEditTest, DeletingRowsRemovesExactlyThoseEntries)
{
    // IDs 100 to 105 with lengths 3 to 8, so each entry can be recognised by ID, size and data.
    std::vector<TEntrySpec> six;
    for (int i = 0; i < 6; ++i)
        six.push_back({100 + i, Bytes(3 + i, i)});
    Fill(drs, {{Ext4(" pls"), {{1, Bytes(2, 9)}}}, {Ext4(" vaw"), six}});
    // Rows 2 and 5 of the second table: global indexes 1 + 2 and 1 + 5.
    int marked = 0;
    // Both indexes refer to the archive as it was before the call and remove IDs 102 and 105. If
    // the first removal shifted the second, index 6 would no longer exist.
    EXPECT_EQ(DeleteEntriesAt(drs, {3, 6}, [&] { ++marked; }), 2);
    EXPECT_EQ(marked, 2);
    const std::vector<TSeen> expected{{"slp", 1, Bytes(2, 9)},   {"wav", 100, Bytes(3, 0)}, {"wav", 101, Bytes(4, 1)},
                                      {"wav", 103, Bytes(6, 3)}, {"wav", 104, Bytes(7, 4)}};
    EXPECT_EQ(Contents(drs), expected);
    ExpectRoundTripBothFlavours(expected);
    // Five entries are left, so 5 and 99 are both past the end. Such indexes are skipped and not
    // counted, whereas ReplaceEntryFromFile throws for them.
    EXPECT_EQ(DeleteEntriesAt(drs, {5, 99}), 0);
}

TEST_F(DrsEditTest, TablesAreDeletedRenamedAndEmptied)
{
    Fill(drs, {{Ext4(" pls"), {{1, Bytes(2, 1)}}}, {Ext4(" vaw"), {{2, Bytes(3, 2)}}}, {Ext4("anib"), {{3, Bytes(4, 3)}}}});
    // The table goes together with its entry, and the former third table moves to index 1, which
    // the calls below rely on.
    drs.DeleteTable(1);
    SetTableFileExt(*drs.GetTable(1)->GetTableHeaderP(), "slp"); // the same name as another table is allowed
    ExpectRoundTripBothFlavours({{"slp", 1, Bytes(2, 1)}, {"slp", 3, Bytes(4, 3)}});
    // Only the extension in the header changes; the entry keeps its ID and bytes.
    SetTableFileExt(*drs.GetTable(1)->GetTableHeaderP(), "txt");
    ExpectRoundTripBothFlavours({{"slp", 1, Bytes(2, 1)}, {"txt", 3, Bytes(4, 3)}});

    // The result tells whether there was anything to clear, so the second call returns false. The
    // tables themselves stay, only without entries.
    EXPECT_TRUE(ClearAllTables(drs));
    EXPECT_EQ(drs.Count(), 2);
    EXPECT_EQ(drs.GetEntriesCount(), 0);
    EXPECT_FALSE(ClearAllTables(drs));
    // The round trips above left the archive in the SWBG flavour, so it must be set back for the
    // header size to match. A file of just the header also means that the two empty tables are not
    // written.
    drs.ForceFileType(dftAOE);
    EXPECT_EQ(Save(drs).size(), kAoeHeaderSize);
}

TEST(DrsEditIds, TypedIdsAreDecimalIntegersOfThe32BitRange)
{
    // A sign is allowed, but blanks, "$" and "0x" prefixes and trailing letters are not.
    // 2147483648 and -2147483649 are each one past the range and must be refused instead of
    // wrapping round.
    const struct
    {
        const char* Text;
        bool Ok;
        int32_t Value;
    } cases[] = {
        {"0", true, 0},           {"-12", true, -12},       {"+7", true, 7},
        {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0},
        {"-2147483649", false, 0}, {"", false, 0},          {"-", false, 0},
        {"12a", false, 0},        {"$10", false, 0},        {"0x10", false, 0},
        {" 1", false, 0},         {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // A marker value that none of the inputs yields: after a refusal it must still be there,
        // so callers can rely on the old ID being kept.
        int32_t v = 42;
        EXPECT_EQ(TryParseDecimalID(QString::fromLatin1(c.Text), v), c.Ok);
        EXPECT_EQ(v, c.Ok ? c.Value : 42);
    }
}
