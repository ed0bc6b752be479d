#include "formats/drs_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/text_file.h"
#include "tests/formats/drs_test_util.h"

using namespace drs_test;

namespace {

// Tables of 3, 0 and 2 entries, with an empty entry among them.
std::vector<TTableSpec> SampleTables()
{
    // In global order the entries have indexes 0 to 2 in the first table and 3 to 4 in the third;
    // the table between them takes up none.
    return {
        {Ext4(" pls"), {{10, Bytes(5, 1)}, {11, QByteArray()}, {12, Bytes(7, 2)}}},
        {Ext4(" vaw"), {}},
        {Ext4("anib"), {{50500, Bytes(300, 3)}, {-7, Bytes(1, 4)}}},
    };
}

// Every entry of the archive with its bytes, in global-index order.
std::vector<std::pair<int, QByteArray>> Contents(const TDrsFile& drs)
{
    // Walks the archive by global index, so a fault in that lookup shows up here too. Table
    // extensions are not part of the result.
    std::vector<std::pair<int, QByteArray>> out;
    for (int i = 0; i < drs.GetEntriesCount(); ++i) {
        const TAOK_TableEntries* e = drs.EntriesPByIndex(i);
        out.emplace_back(e->ID, drs.ReadEntryData(*e));
    }
    return out;
}

// The archive starts out with no tables and no store, and some tests depend on that.
class DrsFileTest : public ::testing::Test
{
protected:
    TDrsFile drs{MemoryStoreEnvironment()};
};

} // namespace

TEST_F(DrsFileTest, WriterLaysOutEitherFlavourAsTheFormatSays)
{
    for (TDrsFileType type : {dftAOE, dftSWBG}) {
        TDrsFile model(MemoryStoreEnvironment());
        Fill(model, SampleTables());
        model.ForceFileType(type);
        // Built by hand: the empty table is dropped, lists follow the table
        // headers, bytes follow the lists, nothing in between.
        EXPECT_EQ(Save(model), Build(type, SampleTables())) << type;
    }
}

TEST_F(DrsFileTest, UnchangedArchiveRoundTripsByteForByte)
{
    for (TDrsFileType type : {dftAOE, dftSWBG}) {
        // Build leaves out the empty table unless told to keep it, hence two tables after the
        // load. The second pass loads into the same archive, so it also shows that a load replaces
        // the earlier contents.
        const QByteArray file = Build(type, SampleTables());
        Load(drs, file);
        EXPECT_EQ(drs.FileType(), type);
        ASSERT_EQ(drs.Count(), 2);
        EXPECT_EQ(Save(drs), file);
    }
}

TEST_F(DrsFileTest, ReaderAcceptsAnyPlacementAndWriterLaysOutAfresh)
{
    // Entry bytes first, in reverse order, then the list far behind them.
    QByteArray file = Header(dftAOE);
    PutI32(file, 56, 1);
    // The offset at 60 stays 0 and the load must still succeed: the list is found through the
    // table header and the bytes through the list.
    PutI32(file, 60, 0);
    // Room for one table header at 64. The data then begins at 76: b takes 76 to 79 and a takes 80
    // to 88.
    file += QByteArray(12, '\0');
    const QByteArray a = Bytes(9, 5), b = Bytes(4, 6);
    const int bAt = int(file.size());
    file += b;
    const int aAt = int(file.size());
    file += a + QByteArray(33, 'x'); // bytes no entry refers to
    const int listAt = int(file.size());
    file += QByteArray(24, '\0');
    std::memcpy(file.data() + 64, " pls", 4);
    PutI32(file, 68, listAt);
    PutI32(file, 72, 2);
    // A list record is three 32-bit values: ID, offset and size. Record 1 points behind record 2,
    // so the reader cannot assume that data follows list order.
    PutI32(file, listAt, 1), PutI32(file, listAt + 4, aAt), PutI32(file, listAt + 8, a.size());
    PutI32(file, listAt + 12, 2), PutI32(file, listAt + 16, bAt), PutI32(file, listAt + 20, b.size());

    Load(drs, file);
    EXPECT_EQ(Save(drs), Build(dftAOE, {{Ext4(" pls"), {{1, a}, {2, b}}}}));
}

TEST_F(DrsFileTest, ChangingTheFlavourMovesEveryOffsetBy20)
{
    const QByteArray swbg = Build(dftSWBG, SampleTables());
    Load(drs, swbg);
    drs.ForceFileType(dftAOE);
    const QByteArray aoe = Save(drs);
    ASSERT_EQ(aoe.size(), swbg.size() - 20);
    // The AOE header has 64 bytes and the SWBG header 84. The table count moves from 76 to 56 but
    // keeps its value, while the values that are offsets shrink by 20.
    EXPECT_EQ(GetI32(aoe, 56), GetI32(swbg, 76));
    EXPECT_EQ(GetI32(aoe, 60), GetI32(swbg, 80) - 20);
    int checked = 0;
    for (int t = 0; t < GetI32(aoe, 56); ++t) {
        // Table headers are 12 bytes each and start right behind the header; the offset of the
        // entry list is at +4 and the entry count at +8.
        const int ha = 64 + 12 * t, hs = 84 + 12 * t;
        EXPECT_EQ(GetI32(aoe, ha + 4), GetI32(swbg, hs + 4) - 20);
        for (int i = 0; i < GetI32(aoe, ha + 8); ++i) {
            const int la = GetI32(aoe, ha + 4) + 12 * i, ls = GetI32(swbg, hs + 4) + 12 * i;
            EXPECT_EQ(GetI32(aoe, la + 4), GetI32(swbg, ls + 4) - 20);
            // Equal offsets alone could still point at wrong data, so the bytes behind them are
            // compared too.
            EXPECT_EQ(aoe.mid(GetI32(aoe, la + 4), GetI32(aoe, la + 8)), swbg.mid(GetI32(swbg, ls + 4), GetI32(swbg, ls + 8)));
            ++checked;
        }
    }
    // Guards against loops that run zero times and pass for nothing: 3 + 2 entries must have been
    // compared.
    EXPECT_EQ(checked, 5);
    // And back again.
    Load(drs, aoe);
    drs.ForceFileType(dftSWBG);
    EXPECT_EQ(Save(drs), swbg);
}

TEST_F(DrsFileTest, ArchiveWithoutEntriesSavesAsTheHeaderAlone)
{
    EXPECT_EQ(Save(drs), Build(dftAOE, {})); // no tables, no store
    drs.AddTable(TableHeaderOf(" pls"));
    drs.AddTable(TableHeaderOf(" vaw"));
    const QByteArray out = Save(drs);
    ASSERT_EQ(out.size(), 64);
    EXPECT_EQ(GetI32(out, 56), 0);
    // Even without a single table, this offset is the end of the header and not 0.
    EXPECT_EQ(GetI32(out, 60), 64);
    EXPECT_EQ(drs.Count(), 2); // empty tables stay in memory
}

TEST_F(DrsFileTest, EmptyOrNegativeTablesLoadEmptyAndAreNotSaved)
{
    QByteArray file = Build(dftAOE, SampleTables(), /*keepEmpty=*/true);
    // The second table header starts at 64 + 12 = 76 and its count is 8 bytes in, at 84.
    PutI32(file, 64 + 12 + 8, -3); // the "wav" table claims -3 entries
    Load(drs, file);
    ASSERT_EQ(drs.Count(), 3);
    EXPECT_EQ(drs.GetTable(1)->Count(), 0);
    // The raw header keeps the -3 as read, so code that needs the number of entries has to use
    // Count and not numFiles.
    EXPECT_EQ(drs.GetTable(1)->TableHeader().numFiles, -3);
    EXPECT_EQ(Save(drs), Build(dftAOE, SampleTables()));
}

TEST_F(DrsFileTest, HeaderRecognitionComparesFieldsUpToTheirFirstZeroByte)
{
    struct TCase
    {
        const char* name;
        TDrsFileType type;
        int at;
        QByteArray bytes;
        TDrsFileType expected;
    };
    // The three fields are compared as zero-terminated text, so what follows a zero is ignored. In
    // the AOE header "tribe" starts at 44 and its zero is at 49: junk from 50 on does no harm, but
    // an "s" at 49 makes the text "tribes" and the file unknown.
    const TCase cases[] = {
        {"untouched aoe", dftAOE, 0, {}, dftAOE},
        {"untouched swbg", dftSWBG, 0, {}, dftSWBG},
        {"bytes after the copyright's zero", dftAOE, 38, "zz", dftAOE},
        {"bytes after the type's zero", dftAOE, 50, "junk", dftAOE},
        {"bytes after the swbg type's zero", dftSWBG, 69, "junk!!", dftSWBG},
        {"no zero after 0x1A", dftAOE, 37, "x", dftUNKOWN},
        {"no zero after the type", dftAOE, 49, "s", dftUNKOWN},
        {"version 1.01", dftAOE, 40, "1.01", dftUNKOWN},
        {"version cut short", dftAOE, 43, QByteArray(1, '\0'), dftUNKOWN},
        {"copyright in lower case", dftAOE, 0, "c", dftUNKOWN},
        {"swbg text in the aoe places", dftSWBG, 44, "tribe", dftUNKOWN},
        {"swbg with version 2.00", dftSWBG, 60, "2.00", dftUNKOWN},
    };
    for (const TCase& c : cases) {
        QByteArray file = Build(c.type, SampleTables());
        // Replaces as many bytes as it puts in, so the offsets in the rest of the file stay valid.
        file.replace(c.at, c.bytes.size(), c.bytes);
        TDrsFile model(MemoryStoreEnvironment());
        // Filled with three tables, so that a count of 0 or 2 afterwards can only come from the
        // load.
        Fill(model, SampleTables()); // replaced by the load
        Load(model, file);
        EXPECT_EQ(model.FileType(), c.expected) << c.name;
        EXPECT_EQ(model.Count(), c.expected == dftUNKOWN ? 0 : 2) << c.name;
    }
}

TEST_F(DrsFileTest, UnknownArchiveLoadsEmptyAndSavesTheAoeHeader)
{
    // 200 bytes are enough for either header; a shorter file could be refused as too short instead
    // of being loaded as unknown.
    Load(drs, QByteArray(200, 'q'));
    EXPECT_EQ(drs.FileType(), dftUNKOWN);
    EXPECT_EQ(drs.Count(), 0);
    EXPECT_TRUE(drs.IsHandleAlloc());
    EXPECT_EQ(drs.Handle()->Size(), 0u); // the header said enough: nothing was copied
    EXPECT_EQ(Save(drs), Build(dftAOE, {}));
}

TEST_F(DrsFileTest, GlobalIndexSkipsEmptyTables)
{
    Fill(drs, SampleTables());
    EXPECT_EQ(drs.GetEntriesCount(), 5);
    struct TCase
    {
        int index, table, inTable, id;
    };
    // Index 3 is past the three entries of table 0, passes over table 1 and becomes position 0 of
    // table 2. Indexes 5 and -1 have no entry.
    for (const TCase& c : {TCase{0, 0, 0, 10}, TCase{2, 0, 2, 12}, TCase{3, 2, 0, 50500}, TCase{4, 2, 1, -7},
                           TCase{5, -1, -1, 0}, TCase{-1, -1, -1, 0}}) {
        // Neither 99 is a possible answer, so the -1 expected for a bad index shows that both
        // outputs are written in that case too.
        int table = 99, pos = 99;
        drs.GetIndexInfo(c.index, table, pos);
        EXPECT_EQ(table, c.table) << c.index;
        EXPECT_EQ(pos, c.inTable) << c.index;
        const TAOK_TableEntries* e = drs.EntriesPByIndex(c.index);
        if (c.table < 0) {
            EXPECT_EQ(e, nullptr) << c.index;
        } else {
            ASSERT_NE(e, nullptr) << c.index;
            EXPECT_EQ(e, drs.GetTable(c.table)->GetEntriesP(c.inTable));
            EXPECT_EQ(e->ID, c.id);
        }
    }
    drs.DeleteData(5); // past the end: nothing
    drs.DeleteData(-1);
    EXPECT_EQ(drs.GetEntriesCount(), 5);
    // Removes ID 50500; the entry behind it moves up into index 3.
    drs.DeleteData(3);
    EXPECT_EQ(drs.EntriesPByIndex(3)->ID, -7);
    EXPECT_EQ(drs.GetEntriesCount(), 4);
}

TEST_F(DrsFileTest, FindByIdAndHighestId)
{
    EXPECT_EQ(drs.GetHighID(), -1);
    EXPECT_EQ(drs.EntriesPByID(10), nullptr);
    Fill(drs, {{Ext4(" pls"), {{-5, {}}, {-9, {}}}}});
    // The search starts from -1, so -5 and -9 do not count. A new entry would then still get ID 0
    // and not a negative one.
    EXPECT_EQ(drs.GetHighID(), -1); // every ID below -1
    // Fill appends: these become tables 1 and 2 behind the one with the negative IDs. ID 7 occurs
    // in both of them.
    Fill(drs, {{Ext4(" vaw"), {{7, Bytes(2, 1)}, {3, {}}}}, {Ext4("anib"), {{7, Bytes(3, 2)}}}});
    EXPECT_EQ(drs.GetHighID(), 7);
    EXPECT_EQ(drs.EntriesPByID(7), drs.GetTable(1)->GetEntriesP(0)); // the first in table order
    EXPECT_EQ(drs.EntriesPByID(-9), drs.GetTable(0)->GetEntriesP(1));
    EXPECT_EQ(drs.EntriesPByID(8), nullptr);
    // The result is a position within that table, not a global index; an ID that only another
    // table has gives -1.
    EXPECT_EQ(drs.GetTable(1)->IdIndexof(3), 1);
    EXPECT_EQ(drs.GetTable(1)->IdIndexof(-5), -1);
}

TEST_F(DrsFileTest, RealFileExtension)
{
    // The stored text is reversed, and blanks and control characters at its ends are dropped:
    // "\x01 a\t" leaves just "a".
    const std::pair<QString, QString> cases[] = {
        {QString(" pls"), QString("slp")},
        {QString(" vaw"), QString("wav")},
        {QString("anib"), QString("bina")},
        {QString("    "), QString()},
        {QString("\x01 a\t"), QString("a")},
    };
    for (const auto& [stored, real] : cases)
        EXPECT_EQ(TDrsFile::GetRealFileExt(stored), real) << stored.toStdString();
    // The stored field ends at its first zero byte, so the "x" behind it is not part of the
    // extension.
    TAOK_TableHeader hd = TableHeaderOf("pl\0x");
    EXPECT_EQ(FileExtText(hd), QString("pl"));
    hd = TableHeaderOf(" pls");
    EXPECT_EQ(TDrsFile::GetRealFileExt(FileExtText(hd)), QString("slp"));
}

TEST_F(DrsFileTest, IndexErrorsUseTheListText)
{
    // Table 0 has three entries and the archive three tables, so 3 is the first index past the end
    // for both.
    Fill(drs, SampleTables());
    TDrsTable& t = *drs.GetTable(0);
    EXPECT_EQ(MessageOf([&] { t.GetEntriesP(3); }), "List index out of bounds (3)");
    EXPECT_EQ(MessageOf([&] { t.DeleteEntries(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(MessageOf([&] { t.ReplaceEntries(3, 0, 0); }), "List index out of bounds (3)");
    EXPECT_EQ(MessageOf([&] { drs.GetTable(3); }), "List index out of bounds (3)");
    EXPECT_EQ(MessageOf([&] { drs.DeleteTable(3); }), "List index out of bounds (3)");
}

TEST_F(DrsFileTest, EditsSurviveSaveAndLoad)
{
    Load(drs, Build(dftSWBG, SampleTables(), /*keepEmpty=*/true));
    ASSERT_EQ(drs.Count(), 3);
    const QByteArray replacement = Bytes(40, 9);
    // Replace entry 12 of "slp", rename entry 10, delete the empty entry,
    // drop the empty "wav" table, add a new table with one entry, rename
    // the "bina" table.
    {
        // QBuffer needs a byte array it may modify, and replacement is const.
        QByteArray copy = replacement;
        QBuffer buf(&copy);
        buf.open(QIODevice::ReadOnly);
        const _TOffset at = drs.AddData(buf);
        // Only the offset and size of the entry change. Its former 7 bytes stay in the store with
        // no entry referring to them.
        drs.GetTable(0)->ReplaceEntries(2, int64_t(at.Offset), int32_t(at.Size));
    }
    drs.GetTable(0)->GetEntriesP(0)->ID = 1000;
    // Global index 1 is the empty entry, ID 11. Entry 12 then moves from position 2 to 1 of its
    // table, which is checked below.
    drs.DeleteData(1);
    // The former third table moves up to index 1, where it gets its new extension.
    drs.DeleteTable(1);
    Fill(drs, {{Ext4("   t"), {{77, Bytes(3, 10)}}}});
    std::memcpy(drs.GetTable(1)->GetTableHeaderP()->FileExt, " lpp", 4);
    EXPECT_EQ(drs.GetTable(0)->GetEntriesP(1)->ID, 12);

    const QByteArray saved = Save(drs);
    const std::vector<TTableSpec> expected = {
        {Ext4(" pls"), {{1000, Bytes(5, 1)}, {12, replacement}}},
        {Ext4(" lpp"), {{50500, Bytes(300, 3)}, {-7, Bytes(1, 4)}}},
        {Ext4("   t"), {{77, Bytes(3, 10)}}},
    };
    // The old bytes of the replaced entry are not written.
    EXPECT_EQ(saved, Build(dftSWBG, expected));
    TDrsFile again(MemoryStoreEnvironment());
    Load(again, saved);
    EXPECT_EQ(Contents(again), Contents(drs));
}

TEST_F(DrsFileTest, AddDataRefusesMoreThanAnEntryCanHold)
{
    // A source that claims to be 3 GiB long; nothing is read from it.
    class THuge : public QBuffer
    {
    public:
        qint64 size() const override { return qint64(3) << 30; }
    } huge;
    huge.open(QIODevice::ReadOnly);
    Fill(drs, SampleTables());
    const uint64_t before = drs.Handle()->Size();
    EXPECT_EQ(MessageOf([&] { drs.AddData(huge); }), EntryTooLargeText().toStdString());
    EXPECT_EQ(drs.Handle()->Size(), before);
}

TEST_F(DrsFileTest, FreeHandleKeepsTheFlavour)
{
    Load(drs, Build(dftSWBG, SampleTables()));
    // Drops the tables along with the store, because entries hold only offsets into it. The
    // flavour is kept, so a save now writes the bare SWBG header.
    drs.FreeHandle();
    EXPECT_FALSE(drs.IsHandleAlloc());
    EXPECT_EQ(drs.Count(), 0);
    EXPECT_EQ(drs.FileType(), dftSWBG);
    EXPECT_EQ(Save(drs), Build(dftSWBG, {}));
}

TEST_F(DrsFileTest, EmptyEntryLoadsWhateverItsOffset)
{
    // An entry without bytes reads nothing, so its offset cannot be wrong:
    // past the end, far past it, or a "none" marker of -1.
    const QByteArray good = Build(dftAOE, SampleTables());
    for (int64_t offset : {int64_t(good.size()) + 1, int64_t(INT32_MAX), int64_t(-1)}) {
        QByteArray file = good;
        // The two table headers end at 64 + 24 = 88, where the first list starts; 12 skips one
        // record and 4 its ID.
        PutI32(file, 88 + 12 + 4, offset); // entry 11 of "slp", size 0
        TDrsFile model(MemoryStoreEnvironment());
        ASSERT_EQ(MessageOf([&] { Load(model, file); }), "(no error)") << offset;
        EXPECT_EQ(model.GetEntriesCount(), 5) << offset;
        EXPECT_EQ(model.ReadEntryData(*model.EntriesPByID(11)), QByteArray()) << offset;
        // The writer assigns a new offset to the empty entry as well, so the odd one read from the
        // file does not come back.
        EXPECT_EQ(Save(model), good) << offset;
    }
}

// ---- damaged archives ----

TEST_F(DrsFileTest, DamagedArchivesRaiseAndLeaveTheOpenOneAlone)
{
    const QByteArray good = Build(dftAOE, SampleTables());
    // Offsets into `good`: table headers at 64, 76; the "slp" list at 88,
    // the "bina" list at 124.
    struct TCase
    {
        const char* name;
        std::function<QByteArray()> make;
        std::string message;
    };
    auto patched = [&](std::initializer_list<std::pair<int, int64_t>> fields) {
        QByteArray b = good;
        for (auto [at, v] : fields)
            PutI32(b, at, v);
        return b;
    };
    const std::string shortText = "文件太短,不可能是 DRS 文件.";
    const std::string tableList = "DRS 文件已损坏: 表格列表超出了文件的末尾.";
    const auto entryList = [](int table) {
        return "DRS 文件已损坏: 表格 " + std::to_string(table) + " 的项目列表超出了文件的末尾.";
    };
    const auto outside = [](int entry, int table) {
        return "DRS 文件已损坏: 表格 " + std::to_string(table) + " 的项目 " + std::to_string(entry) + " 位于文件之外.";
    };
    const TCase cases[] = {
        {"empty file", [] { return QByteArray(); }, shortText},
        {"aoe header cut short", [&] { return good.left(63); }, shortText},
        {"not aoe and under 84 bytes", [] { return QByteArray(70, 'x'); }, shortText},
        {"swbg header cut short", [] { return Build(dftSWBG, {}).left(83); }, shortText},
        {"table list past the end", [&] { return good.left(80); },
         tableList},
        {"huge table count", [&] { return patched({{56, INT32_MAX}}); },
         tableList},
        {"entry list past the end", [&] { return patched({{68, good.size() - 20}}); },
         entryList(1)},
        {"entry list offset past the end", [&] { return patched({{80, INT32_MAX}}); },
         entryList(2)},
        {"negative entry list offset", [&] { return patched({{68, -12}}); },
         entryList(1)},
        {"huge entry count", [&] { return patched({{72, INT32_MAX}}); },
         entryList(1)},
        {"entry offset past the end", [&] { return patched({{88 + 24 + 4, good.size() + 1}}); },
         outside(3, 1)},
        {"entry size past the end", [&] { return patched({{124 + 8, good.size()}}); },
         outside(1, 2)},
        {"offset and size wrapping in 32 bits", [&] { return patched({{88 + 4, 0x7FFFFFF0}, {88 + 8, 0x7FFFFFF0}}); },
         outside(1, 1)},
        {"negative entry offset", [&] { return patched({{124 + 12 + 4, -1}}); },
         outside(2, 2)},
        {"negative entry size", [&] { return patched({{88 + 12 + 8, -1}}); },
         "DRS 文件已损坏: 表格 1 的项目 2 的大小为负数."},
        {"lists overlapping beyond the file's room",
         [&] {
             // Many tables sharing one long list: each fits, together they
             // would ask for far more records than the file holds.
             QByteArray b = Header(dftAOE);
             const int T = 50;
             PutI32(b, 56, T);
             b.resize(64 + 12 * T + 12 * 40, '\0');
             for (int t = 0; t < T; ++t) {
                 PutI32(b, 64 + 12 * t + 4, 64 + 12 * T);
                 PutI32(b, 64 + 12 * t + 8, 40);
             }
             return b;
         },
         "DRS 文件已损坏: 项目列表中的项目多于文件所能容纳的."},
    };

    const QByteArray open = Build(dftSWBG, {{Ext4(" vaw"), {{3, Bytes(11, 7)}}}});
    for (const TCase& c : cases) {
        TDrsFile model(MemoryStoreEnvironment());
        Load(model, open);
        const auto before = Contents(model);
        EXPECT_EQ(MessageOf([&] { Load(model, c.make()); }), c.message) << c.name;
        EXPECT_EQ(model.FileType(), dftSWBG) << c.name;
        EXPECT_EQ(Contents(model), before) << c.name;
        EXPECT_EQ(Save(model), open) << c.name;
    }
}

TEST_F(DrsFileTest, ALanguageFileLineReplacesADamageText)
{
    // Line k of "Language.lg" is text k: line 321 words the damage of an
    // entry list, and the table's number still goes into its place.
    struct TBuiltInsAgain
    {
        ~TBuiltInsAgain() { FreeLanguage(); }
    } builtInsAgain;
    QTemporaryDir folder;
    QStringList lines;
    for (int k = 0; k < 330; ++k)
        lines << QStringLiteral("text %1").arg(k);
    lines[321] = QStringLiteral("Archive damaged: entry list of table %1 too long");
    WriteTextLines(folder.filePath("Language.lg"), lines);
    ASSERT_EQ(InitLanguage(folder.path()), QString());
    const QByteArray good = Build(dftAOE, SampleTables());
    QByteArray damaged = good;
    PutI32(damaged, 68, good.size() - 20);
    TDrsFile model(MemoryStoreEnvironment());
    EXPECT_EQ(MessageOf([&] { Load(model, damaged); }), "Archive damaged: entry list of table 1 too long");
    EXPECT_EQ(MessageOf([&] { Load(model, QByteArray()); }), "text 324");
}

TEST_F(DrsFileTest, EntryBytesOutsideTheStoreAreNotSaved)
{
    Fill(drs, SampleTables());
    drs.GetTable(2)->GetEntriesP(1)->Offset = int64_t(drs.Handle()->Size());
    EXPECT_EQ(MessageOf([&] { Save(drs); }), "无法保存 DRS 文件: 表格 3 的项目 2 位于其数据之外.");
    drs.GetTable(2)->GetEntriesP(1)->Offset = 0;
    drs.GetTable(2)->GetEntriesP(1)->Size = -4;
    EXPECT_EQ(MessageOf([&] { Save(drs); }), "无法保存 DRS 文件: 表格 3 的项目 2 位于其数据之外.");
}

// ---- files ----

class DrsFileOnDiskTest : public DrsFileTest
{
protected:
    QString PathOf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // The fatal macros work here because the function returns nothing; they leave this helper
        // but do not stop the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        // The text for a missing file cannot equal an archive, so a comparison fails visibly.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    // Whether any descriptor of this process still leads to the file.
    static bool HeldOpen(const QString& path)
    {
        // The links in /proc/self/fd lead to resolved paths, so a temporary folder reached through
        // a symbolic link has to be resolved before comparing. This check works on Linux only.
        const QString target = QFileInfo(path).canonicalFilePath();
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == target)
                return true;
        return false;
    }
    QTemporaryDir dir;
};

TEST_F(DrsFileOnDiskTest, ReadOnlyArchiveOpensAndIsNeitherHeldNorLocked)
{
    const QString path = PathOf("ro.drs");
    Write(path, Build(dftAOE, SampleTables()));
    // Without write permission, a load that asked for write access would fail for an ordinary
    // user.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    drs.LoadFromFile(path);
    EXPECT_EQ(drs.GetEntriesCount(), 5);
    EXPECT_FALSE(HeldOpen(path));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A new open call gets its own lock state, so a lock still held through another descriptor
    // would conflict even within this process. LOCK_NB turns that conflict into an error instead
    // of a wait.
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

TEST_F(DrsFileOnDiskTest, MissingOrUnreadableFileRaisesTheOpenError)
{
    Load(drs, Build(dftSWBG, SampleTables()));
    const QString missing = PathOf("missing.drs");
    const std::string message = MessageOf([&] { drs.LoadFromFile(missing); });
    EXPECT_EQ(message.rfind("Cannot open file \"" + missing.toStdString() + "\". ", 0), 0u) << message;
    // A folder exists but cannot be read as a file, and must give the same kind of message.
    EXPECT_EQ(MessageOf([&] { drs.LoadFromFile(dir.path()); }).rfind("Cannot open file \"", 0), 0u);
    EXPECT_EQ(drs.GetEntriesCount(), 5);
    EXPECT_EQ(drs.FileType(), dftSWBG);
}

TEST_F(DrsFileOnDiskTest, SavingOverTheOpenArchiveWorks)
{
    const QString path = PathOf("a.drs");
    Write(path, Build(dftAOE, SampleTables()));
    drs.LoadFromFile(path);
    drs.DeleteTable(0);
    drs.SaveToFile(path);
    // Of the three sample tables the first was deleted in memory and the empty second one is
    // dropped by the save.
    EXPECT_EQ(Read(path), Build(dftAOE, {SampleTables()[2]}));
    // The entries still read from the store, which no longer matches the file.
    EXPECT_EQ(drs.ReadEntryData(*drs.EntriesPByIndex(0)), Bytes(300, 3));
}

TEST_F(DrsFileOnDiskTest, RefusedSaveLeavesTheOldFileAndNoStrayFile)
{
    const QString path = PathOf("a.drs");
    const QByteArray old = Build(dftAOE, SampleTables());
    Write(path, old);
    // 2048 entries that share one MiB of the store add up to 2 GiB.
    drs.AddTable(TableHeaderOf(" pls"));
    {
        QByteArray block(1 << 20, 'b');
        QBuffer buf(&block);
        buf.open(QIODevice::ReadOnly);
        const _TOffset at = drs.AddData(buf);
        for (int i = 0; i < 2048; ++i)
            drs.GetTable(0)->AddEntries(TAOK_TableEntries{i, int64_t(at.Offset), int32_t(at.Size)});
    }
    EXPECT_EQ(MessageOf([&] { drs.SaveToFile(path); }),
              "DRS 文件太大,无法保存: DRS 文件必须小于 2 GiB.");
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.drs"});

}

TEST_F(DrsFileTest, TheFormatsLimitIsTheLastByteBelow2GiB)
{
    // Counts what is written without keeping it.
    class TSink : public QIODevice
    {
    public:
        qint64 written = 0;

    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char*, qint64 n) override
        {
            written += n;
            return n;
        }
    } sink;
    sink.open(QIODevice::WriteOnly);
    // 2048 entries that share one MiB of the store: 2 GiB of data alone.
    drs.AddTable(TableHeaderOf(" pls"));
    QByteArray block(1 << 20, 'b');
    QBuffer buf(&block);
    buf.open(QIODevice::ReadOnly);
    const _TOffset at = drs.AddData(buf);
    for (int i = 0; i < 2048; ++i)
        drs.GetTable(0)->AddEntries(TAOK_TableEntries{i, int64_t(at.Offset), int32_t(at.Size)});
    const int64_t lists = 64 + 12 + 12 * 2048;
    TAOK_TableEntries& last = *drs.GetTable(0)->GetEntriesP(2047);
    last.Size -= int32_t(lists); // exactly 2 GiB in all
    EXPECT_EQ(MessageOf([&] { drs.SaveToStream(sink); }),
              "DRS 文件太大,无法保存: DRS 文件必须小于 2 GiB.");
    EXPECT_EQ(sink.written, 0);
    last.Size -= 1;
    drs.SaveToStream(sink);
    EXPECT_EQ(sink.written, INT32_MAX);
}

TEST_F(DrsFileOnDiskTest, SaveIntoMissingFolderRaisesTheCreateError)
{
    Fill(drs, SampleTables());
    // Saving does not create missing folders; the message has to name the path the caller asked
    // for, not that of some intermediate file.
    const QString path = PathOf("no/such/a.drs");
    const std::string message = MessageOf([&] { drs.SaveToFile(path); });
    EXPECT_EQ(message.rfind("Cannot create file \"" + path.toStdString() + "\". ", 0), 0u) << message;
}
