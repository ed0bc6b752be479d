/*
 * Checks lists read from lines of a number, a comma and a note. A line is split at its first comma
 * and both parts are trimmed; lines without a valid number or with an empty note are skipped.
 * Loading replaces the items, but a file that cannot be opened leaves them alone. TAnchorCsvFile
 * stores items the same way, but its loading also demands an integer as the note, and GetValue
 * returns the pair as a point.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "formats/csv_file.h"
#include "formats/errors.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Turns each item into "ID|Note", so that whole lists can be compared at once, order included.
QStringList Items(const TCustomCsvFile& l)
{
    QStringList out;
    for (int i = 0; i < l.Count(); ++i)
        out << QStringLiteral("%1|%2").arg(l.GetItems(i)->ID).arg(l.GetItems(i)->Note);
    return out;
}

TEST(CsvFile, LineRules)
{
    struct
    {
        const char* Line;
        const char* Item; // nullptr: skipped
    } cases[] = {
        {"12, a note, with, commas ", "12|a note, with, commas"},
        {" 7 ,\tx", "7|x"},
        {"-3,y", "-3|y"},
        {"$10, hex", "16|hex"},
        {"12,", nullptr},
        {"12,   ", nullptr},
        {", note", nullptr},
        {"   , note", nullptr},
        {"abc, note", nullptr},
        {"1.5, note", nullptr},
        {"no comma", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // A new list for each line, so that an item can only come from the line under test.
        TCustomCsvFile l;
        l.LoadFromStringList({QString::fromUtf8(c.Line)});
        EXPECT_EQ(Items(l), c.Item ? QStringList{QString::fromUtf8(c.Item)} : QStringList()) << c.Line;
    }
}

TEST(CsvFile, DuplicatesKeptAndFirstFound)
{
    TCustomCsvFile l;
    l.LoadFromStringList({"5, first", "6, other", "5, second"});
    EXPECT_EQ(l.Count(), 3);
    // The number 5 stands at 0 and 2; the search returns the first.
    EXPECT_EQ(l.IndexOfID(5), 0);
    EXPECT_EQ(l.IndexOfID(6), 1);
    EXPECT_EQ(l.IndexOfID(7), -1);
}

TEST(CsvFile, LoadingReplacesAndSkippedLinesGiveAnEmptyList)
{
    TCustomCsvFile l;
    l.Add(1, "x");
    l.LoadFromStringList({"junk", ",x", "y,"});
    EXPECT_EQ(l.Count(), 0);
    // Add trims the note just as loading does.
    l.Add(2, "  padded  ");
    EXPECT_EQ(l.GetItems(0)->Note, "padded");
}

TEST(CsvFile, IndexErrors)
{
    TAnchorCsvFile l;
    l.AddValue(1, 2);
    for (int bad : {-1, 1}) {
        try {
            l.GetItems(bad);
            FAIL();
        } catch (const TException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(bad));
        }
        EXPECT_THROW(l.GetValue(bad), TException);
    }
}

TEST(CsvFile, SaveAndLoadRoundTripWithCrLf)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("notes.csv");
    TCustomCsvFile l;
    // The note contains a comma itself and must survive the round trip, as must the characters
    // outside ASCII.
    l.Add(12, U("注释, 带逗号"));
    l.Add(-1, "x");
    l.SaveToFile(f);
    QFile file(f);
    // Opened without text mode, so that Qt does not turn the CR LF pairs into plain line feeds
    // before the comparison.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), (U("12, 注释, 带逗号\r\n-1, x\r\n")).toUtf8());

    TCustomCsvFile back;
    back.LoadFromFile(f);
    EXPECT_EQ(Items(back), Items(l));
}

TEST(CsvFile, MissingFileKeepsTheItems)
{
    QTemporaryDir dir;
    TCustomCsvFile l;
    l.Add(1, "keep");
    EXPECT_THROW(l.LoadFromFile(dir.filePath("none.csv")), TException);
    EXPECT_EQ(Items(l), QStringList{"1|keep"});
}

TEST(AnchorCsvFile, BothPartsMustBeIntegers)
{
    TAnchorCsvFile l;
    // Splitting at the first comma leaves "8, 9" as the note of the last line, which is no
    // integer. Only the first line and the trimmed " 6 , 8 " remain.
    l.LoadFromStringList({"3, -7", "4, 1.5", "x, 2", "5,", " 6 , 8 ", "7, 8, 9"});
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.GetValue(0), QPoint(3, -7));
    EXPECT_EQ(l.GetValue(1), QPoint(6, 8));
}

TEST(AnchorCsvFile, LoadFromFileUsesTheAnchorRules)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("a.txt");
    TCustomCsvFile notes;
    // The file is written by the plain list, which accepts any note; the anchor list must drop the
    // second line when it reads the file.
    notes.Add(1, "2");
    notes.Add(3, "text");
    notes.SaveToFile(f);
    TAnchorCsvFile l;
    l.LoadFromFile(f);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l.GetValue(0), QPoint(1, 2));
}

TEST(AnchorCsvFile, NoteThatIsNoIntegerRaisesOnGetValue)
{
    TAnchorCsvFile l;
    // Add does not apply the integer rule that loading does, so the bad note is found only when
    // GetValue converts it.
    l.Add(1, "abc");
    try {
        l.GetValue(0);
        FAIL();
    } catch (const TException& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    }
}

} // namespace
