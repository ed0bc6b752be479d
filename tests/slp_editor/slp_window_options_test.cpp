/*
 * Checks how the editor's settings travel between a TSLPWindowOptions object and an INI file. A
 * test usually writes raw bytes or sets fields, loads or saves, and then reads the file with a
 * separate TIniFile or the fields through the getters. The recent-file list is not owned by the
 * options: RecordFile points to a list of the caller, which loading refills and saving reads.
 * Loading repairs most out-of-range numbers, saving repairs just the player index, so the two
 * directions are tested apart. The last test covers the global instance.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "formats/errors.h"
#include "formats/ini_file.h"
#include "slp_editor/slp_window_options.h"

namespace {

// Gives a test its own temporary directory, so no settings file exists until the test writes or
// saves one. Records is declared before Options and is therefore destroyed after it, which keeps
// the RecordFile pointer valid for the whole life of Options.
class SlpWindowOptions : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    QStringList Records;
    TSLPWindowOptions Options;
    QString File() const { return Dir.filePath("SLP Editor.ini"); }

    void SetUp() override { Options.RecordFile = &Records; }
    // Replaces the whole file, since WriteOnly truncates, so keys of an earlier call do not
    // linger. The QFile closes on return, which flushes the bytes before a Load reads them.
    void Write(const QByteArray& bytes)
    {
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Reads through a new TIniFile on each call and so sees what is on disk now. The screen size
    // is passed in because the default window position and size are computed from it; a fixed one
    // keeps the expected numbers independent of the machine.
    void Load(const QSize& screen = QSize(1920, 1080))
    {
        TIniFile ini(File());
        Options.LoadSettings(&ini, screen);
    }
};

// A new object is not yet in its default state: the rim flag is false and the black index 0 here,
// whereas loading without a file gives true and 255.
TEST_F(SlpWindowOptions, NewObjectHoldsZerosUntilLoaded)
{
    TSLPWindowOptions fresh;
    EXPECT_EQ(fresh.OptionsBackgroundColor(), 0);
    EXPECT_FALSE(fresh.OptionsIn_NeedRim());
    EXPECT_EQ(fresh.ExportBmp_BlackColorIndex(), 0);
    EXPECT_EQ(fresh.RecordFile, nullptr);
}

TEST_F(SlpWindowOptions, DefaultsWithoutAFile)
{
    // The old entry shows that loading empties the list even when there is no file to fill it
    // from.
    Records << "stale";
    Load();
    EXPECT_EQ(Options.OptionsPaletteIndex(), 0);
    EXPECT_EQ(Options.OptionsSlpDrawMode(), 0);
    EXPECT_EQ(Options.OptionsBackgroundColor(), 6975249);
    EXPECT_EQ(Options.OptionsPointColor(), 9237243);
    EXPECT_EQ(Options.OptionsPlayerNumber(), 0);
    EXPECT_EQ(Options.OptionsBlowup(), 0);
    EXPECT_EQ(Options.OptionsPlaySpeedParam(), 0);
    EXPECT_EQ(Options.OptionsIn_PlayerColorIndex(), 0);
    EXPECT_TRUE(Options.OptionsIn_NeedRim());
    EXPECT_FALSE(Options.ExportBmpNeedSpace());
    EXPECT_EQ(Options.ExportBmpAddedSpaceValue(), 0);
    EXPECT_EQ(Options.OptionsImportBmpTransparentColorIndex(), -1);
    EXPECT_EQ(Options.ExportBmp_BlackColorIndex(), 255);
    EXPECT_EQ(Options.OptionsOpenSLPFileName(), "");
    EXPECT_FALSE(Options.WindowsMax());
    // The window starts a sixth of the screen from the left and top and takes four sixths of it:
    // 1920 / 6 = 320 and 320 * 4 = 1280, 1080 / 6 = 180 and 180 * 4 = 720.
    EXPECT_EQ(Options.WindowsLeft(), 320);
    EXPECT_EQ(Options.WindowsTop(), 180);
    EXPECT_EQ(Options.WindowsWidth(), 1280);
    EXPECT_EQ(Options.WindowsHeight(), 720);
    EXPECT_TRUE(Records.isEmpty());
    EXPECT_FALSE(QFile::exists(File())) << "loading writes nothing";
}

TEST_F(SlpWindowOptions, WindowDefaultsMultiplyTheQuotient)
{
    // 1366 does not divide by 6, which makes the order of operations visible: 1366 / 6 = 227 and
    // 227 * 4 = 908, while multiplying first would give 5464 / 6 = 910.
    Load(QSize(1366, 768));
    EXPECT_EQ(Options.WindowsLeft(), 227);
    EXPECT_EQ(Options.WindowsTop(), 128);
    EXPECT_EQ(Options.WindowsWidth(), 908);
    EXPECT_EQ(Options.WindowsHeight(), 512);
}

// Out-of-range values are treated in two ways. The player index, the transparent index and the
// added space go to the nearest limit, for example 12 to 7 and -9 to -2. The black index keeps its
// low eight bits instead, so 256 becomes 0 and -1 becomes 255. Text that is no number gives the
// default, which is why "x" turns the rim flag on, and "$10" and "0x10" are both read as
// hexadecimal 16.
TEST_F(SlpWindowOptions, ClampsOnLoad)
{
    struct
    {
        const char* Key;
        const char* Stored;
        int Expected;
    } cases[] = {
        {"In_PlayerColorIndex", "12", 7},
        {"In_PlayerColorIndex", "-5", -1},
        {"In_PlayerColorIndex", "3", 3},
        {"ImportBmpTransparentColorIndex", "300", 255},
        {"ImportBmpTransparentColorIndex", "-9", -2},
        {"ImportBmpTransparentColorIndex", "-1", -1},
        {"ExportBmpAddedSpace", "-3", 0},
        {"ExportBmpAddedSpace", "4", 4},
        {"ExportBmp_BlackColorIndex", "256", 0},
        {"ExportBmp_BlackColorIndex", "-1", 255},
        {"In_NeedMask", "x", 1},
        {"In_NeedMask", "2", 1},
        {"In_NeedMask", "0", 0},
        {"PaletteIndex", "$10", 16},
        {"PaletteIndex", "0x10", 16},
        {"PaletteIndex", "ten", 0},
        {"BackgroundColor", "", 6975249},
    };
    // The same Options object serves all the cases. That works because a load also resets the keys
    // missing from the file to their defaults, so nothing carries over from the previous case.
    for (const auto& c : cases) {
        Write(QByteArray("[Options]\r\n") + c.Key + "=" + c.Stored + "\r\n");
        Load();
        const QString key = QLatin1String(c.Key);
        int got = 0;
        if (key == "In_PlayerColorIndex")
            got = Options.OptionsIn_PlayerColorIndex();
        else if (key == "ImportBmpTransparentColorIndex")
            got = Options.OptionsImportBmpTransparentColorIndex();
        else if (key == "ExportBmpAddedSpace")
            got = Options.ExportBmpAddedSpaceValue();
        else if (key == "ExportBmp_BlackColorIndex")
            got = Options.ExportBmp_BlackColorIndex();
        else if (key == "In_NeedMask")
            got = Options.OptionsIn_NeedRim();
        else if (key == "PaletteIndex")
            got = Options.OptionsPaletteIndex();
        else if (key == "BackgroundColor")
            got = Options.OptionsBackgroundColor();
        EXPECT_EQ(got, c.Expected) << c.Key << "=" << c.Stored;
    }
}

// Saving writes the added space and the transparent index as they are, so -4 and -7 reach the file
// and are corrected by the next load. The player index is clamped first, and the field in memory
// changes with it: 9 becomes 7 in both places.
TEST_F(SlpWindowOptions, SaveClampsOnlyThePlayerIndex)
{
    Load();
    Options.SetOptionsIn_PlayerColorIndex(9);
    Options.SetExportBmpAddedSpaceValue(-4);
    Options.SetOptionsImportBmpTransparentColorIndex(-7);
    Options.SaveToFile(File());
    EXPECT_EQ(Options.OptionsIn_PlayerColorIndex(), 7);
    TIniFile ini(File());
    EXPECT_EQ(ini.ReadString("Options", "In_PlayerColorIndex", ""), "7");
    EXPECT_EQ(ini.ReadString("Options", "ExportBmpAddedSpace", ""), "-4");
    EXPECT_EQ(ini.ReadString("Options", "ImportBmpTransparentColorIndex", ""), "-7");
}

// Pins the key names and their order, which are the file format. The spellings matter:
// "TerrainsaveBmpFileName" has a small s although the setter does not, and the rim flag is stored
// under "In_NeedMask". Renaming a key would lose the value in existing files.
TEST_F(SlpWindowOptions, SavedFileHoldsEveryKeyInOrder)
{
    Load();
    Options.SetTerrainSaveBMPFileName("/x/t.bmp");
    Options.SetOptionsIn_NeedRim(false);
    Options.SaveToFile(File());
    TIniFile ini(File());
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Options", "Windows", "Records"}));
    EXPECT_EQ(ini.ReadSection("Options"),
              (QStringList{"PaletteIndex", "SlpDrawMode", "BackgroundColor", "PointColor", "PlayerNumber", "Blowup",
                           "PlaySpeedParam", "In_PlayerColorIndex", "In_NeedMask", "ExportBmpNeedSpace",
                           "ExportBmpAddedSpace", "ImportBmpTransparentColorIndex", "OpenSLPFileName",
                           "SaveSLPFileName", "AddFrameFileName", "ReplaceFrameFileName", "ChangeBmpOpenFileName",
                           "GifSaveFileName", "AnchorOpenFileName", "AnchorSaveFileName", "ExportBmp_BlackColorIndex",
                           "TerrainOpenSLPFileName", "TerrainSaveSLPFileName", "TerrainOpenBmpFileName",
                           "TerrainsaveBmpFileName", "FramesCutJoiner_SaveBmpFileName",
                           "FramesCutJoiner_OpenBmpFileName"}));
    EXPECT_EQ(ini.ReadSection("Windows"), (QStringList{"Max", "Left", "Top", "Width", "Height"}));
    // The list is empty here, yet ten keys are written, one for each slot.
    EXPECT_EQ(ini.ReadSection("Records").size(), 10);
    EXPECT_EQ(ini.ReadString("Options", "TerrainsaveBmpFileName", ""), "/x/t.bmp");
    EXPECT_EQ(ini.ReadString("Options", "In_NeedMask", ""), "0");
    EXPECT_EQ(ini.ReadString("Options", "BackgroundColor", ""), "6975249");
}

TEST_F(SlpWindowOptions, RoundTripOfEveryField)
{
    Load();
    Options.SetOptionsSlpDrawMode(2);
    Options.SetOptionsBackgroundColor(0x123456);
    Options.SetOptionsPointColor(0x654321);
    Options.SetOptionsPlayerNumber(5);
    Options.SetOptionsBlowup(3);
    Options.SetOptionsPlaySpeedParam(-2);
    Options.SetWindowsMax(true);
    Options.SetWindowsLeft(-10);
    Options.SetWindowsTop(20);
    Options.SetWindowsWidth(800);
    Options.SetWindowsHeight(600);
    Options.SetOptionsPaletteIndex(3);
    Options.SetOptionsIn_PlayerColorIndex(-1);
    Options.SetOptionsIn_NeedRim(false);
    Options.SetExportBmpNeedSpace(true);
    Options.SetExportBmpAddedSpaceValue(6);
    Options.SetOptionsImportBmpTransparentColorIndex(-2);
    Options.SetExportBmp_BlackColorIndex(17);
    // The names are all different, so two file-name keys swapped on saving or loading would be
    // noticed. The first one has non-ASCII characters and the second a blank, to test the encoding
    // and the parsing of the file.
    const QString names[] = {QString::fromUtf8("/数据/a.slp"), "/b c.slp", "/add.bmp", "/rep.bmp", "/conv.bmp",
                             "/g.gif", "/anchor-save.txt", "/anchor-open.txt", "/t1.slp", "/t2.slp", "/t3.bmp",
                             "/t4.bmp", "/j.bmp", "/c.bmp"};
    Options.SetOptionsOpenSLPFileName(names[0]);
    Options.SetOptionsSaveSLPFileName(names[1]);
    Options.SetOptionsAddFrameFileName(names[2]);
    Options.SetOptionsReplaceFrameFileName(names[3]);
    Options.SetOptionsChangeBmpOpenFileName(names[4]);
    Options.SetOptionsGifSaveFileName(names[5]);
    Options.SetOptionsAnchorSaveFileName(names[6]);
    Options.SetOptionsAnchorOpenFileName(names[7]);
    Options.SetTerrainOpenSLPFileName(names[8]);
    Options.SetTerrainSaveSLPFileName(names[9]);
    Options.SetTerrainOpenBmpFileName(names[10]);
    Options.SetTerrainSaveBMPFileName(names[11]);
    Options.SetFramesCutJoiner_SaveBmpFileName(names[12]);
    Options.SetFramesCutJoiner_OpenBmpFileName(names[13]);
    Records = {"r1", "r2"};
    Options.SaveToFile(File());

    // A second object with a list of its own makes sure that the values come from the file and not
    // from memory shared with the saving object.
    QStringList otherRecords;
    TSLPWindowOptions o;
    o.RecordFile = &otherRecords;
    o.LoadFromFile(File());
    EXPECT_EQ(o.OptionsSlpDrawMode(), 2);
    EXPECT_EQ(o.OptionsBackgroundColor(), 0x123456);
    EXPECT_EQ(o.OptionsPointColor(), 0x654321);
    EXPECT_EQ(o.OptionsPlayerNumber(), 5);
    EXPECT_EQ(o.OptionsBlowup(), 3);
    EXPECT_EQ(o.OptionsPlaySpeedParam(), -2);
    EXPECT_TRUE(o.WindowsMax());
    EXPECT_EQ(o.WindowsLeft(), -10);
    EXPECT_EQ(o.WindowsTop(), 20);
    EXPECT_EQ(o.WindowsWidth(), 800);
    EXPECT_EQ(o.WindowsHeight(), 600);
    EXPECT_EQ(o.OptionsPaletteIndex(), 3);
    EXPECT_EQ(o.OptionsIn_PlayerColorIndex(), -1);
    EXPECT_FALSE(o.OptionsIn_NeedRim());
    EXPECT_TRUE(o.ExportBmpNeedSpace());
    EXPECT_EQ(o.ExportBmpAddedSpaceValue(), 6);
    EXPECT_EQ(o.OptionsImportBmpTransparentColorIndex(), -2);
    EXPECT_EQ(o.ExportBmp_BlackColorIndex(), 17);
    EXPECT_EQ(o.OptionsOpenSLPFileName(), names[0]);
    EXPECT_EQ(o.OptionsSaveSLPFileName(), names[1]);
    EXPECT_EQ(o.OptionsAddFrameFileName(), names[2]);
    EXPECT_EQ(o.OptionsReplaceFrameFileName(), names[3]);
    EXPECT_EQ(o.OptionsChangeBmpOpenFileName(), names[4]);
    EXPECT_EQ(o.OptionsGifSaveFileName(), names[5]);
    EXPECT_EQ(o.OptionsAnchorSaveFileName(), names[6]);
    EXPECT_EQ(o.OptionsAnchorOpenFileName(), names[7]);
    EXPECT_EQ(o.TerrainOpenSLPFileName(), names[8]);
    EXPECT_EQ(o.TerrainSaveSLPFileName(), names[9]);
    EXPECT_EQ(o.TerrainOpenBmpFileName(), names[10]);
    EXPECT_EQ(o.TerrainSaveBMPFileName(), names[11]);
    EXPECT_EQ(o.FramesCutJoiner_SaveBmpFileName(), names[12]);
    EXPECT_EQ(o.FramesCutJoiner_OpenBmpFileName(), names[13]);
    EXPECT_EQ(otherRecords, (QStringList{"r1", "r2"}));
}

TEST_F(SlpWindowOptions, RecentFilesCloseGapsAndSaveTen)
{
    // An empty slot is skipped and the entries after it move up, so Item2 becomes the second
    // entry. Slots end at Item9, hence Item10 is not read.
    Write("[Records]\r\nItem0=a\r\nItem1=\r\nItem2=b\r\nItem10=ignored\r\n");
    Load();
    EXPECT_EQ(Records, (QStringList{"a", "b"}));
    Load();
    EXPECT_EQ(Records, (QStringList{"a", "b"})) << "loading twice gives the same list";

    Options.SaveToFile(File());
    TIniFile ini(File());
    EXPECT_EQ(ini.ReadString("Records", "Item0", "?"), "a");
    EXPECT_EQ(ini.ReadString("Records", "Item1", "?"), "b");
    // The unused slots have to be written as blanks. Item2 still holds "b" from the file above,
    // and without the overwrite the next load would return it twice.
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(ini.ReadString("Records", QStringLiteral("Item%1").arg(i), "?"), "") << i;

    Records.clear();
    // Twelve entries for ten slots: f0 to f9 are saved, f10 and f11 are dropped.
    for (int i = 0; i < 12; ++i)
        Records << QStringLiteral("f%1").arg(i);
    Options.SaveToFile(File());
    TIniFile twelve(File());
    EXPECT_EQ(twelve.ReadString("Records", "Item9", ""), "f9");
    EXPECT_EQ(twelve.ReadString("Records", "Item10", ""), "ignored") << "a key of another writer stays";
    EXPECT_FALSE(twelve.ReadSection("Records").contains("Item11"));
}

// Saving updates its own keys inside the existing file, so foreign keys and whole foreign sections
// have to survive a load and save.
TEST_F(SlpWindowOptions, OtherContentOfTheFileIsKept)
{
    Write("[Options]\r\nPaletteIndex=4\r\nSomethingElse=keep\r\n[Mine]\r\nx=1\r\n");
    Load();
    Options.SaveToFile(File());
    TIniFile ini(File());
    EXPECT_EQ(ini.ReadString("Options", "SomethingElse", ""), "keep");
    EXPECT_EQ(ini.ReadString("Mine", "x", ""), "1");
    EXPECT_EQ(ini.ReadInteger("Options", "PaletteIndex", 0), 4);
}

// With a null INI object neither call touches anything. In particular, loading returns before it
// resets fields or empties the recent list.
TEST_F(SlpWindowOptions, NoIniObjectDoesNothing)
{
    Options.SetOptionsPaletteIndex(42);
    Records << "x";
    Options.LoadSettings(nullptr);
    Options.SaveSettings(nullptr);
    EXPECT_EQ(Options.OptionsPaletteIndex(), 42);
    EXPECT_EQ(Records, QStringList{"x"});
}

TEST_F(SlpWindowOptions, UnwritableFileRaisesAndKeepsTheFields)
{
    // The directory "missing" does not exist, so the file cannot be created.
    const QString bad = Dir.filePath("missing/SLP Editor.ini");
    Options.SetOptionsPaletteIndex(2);
    try {
        Options.SaveToFile(bad);
        FAIL();
    } catch (const TException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + bad);
    }
    EXPECT_EQ(Options.OptionsPaletteIndex(), 2);
}

// The file does hold a recent entry, but RecordFile is still null in this object. Loading and
// saving must therefore test the pointer before they use the list.
TEST_F(SlpWindowOptions, WithoutARecentListTheRestStillLoadsAndSaves)
{
    Write("[Options]\r\nPaletteIndex=4\r\n[Records]\r\nItem0=a\r\n");
    TSLPWindowOptions o;
    o.LoadFromFile(File());
    EXPECT_EQ(o.OptionsPaletteIndex(), 4);
    EXPECT_NO_THROW(o.SaveToFile(File()));
}

// Creating twice keeps the first object, so any user may call it without losing settings already
// made. Freeing also resets the global pointer to null, and the file path can be asked for without
// an instance.
TEST(SlpWindowOptionsInstance, CreatedOnceAndFreed)
{
    CreateSLPWindowOptions();
    TSLPWindowOptions* first = SLPWindowOptions;
    ASSERT_NE(first, nullptr);
    CreateSLPWindowOptions();
    EXPECT_EQ(SLPWindowOptions, first);
    FreeSLPWindowOptions();
    EXPECT_EQ(SLPWindowOptions, nullptr);
    EXPECT_TRUE(SLPWindowOptionsFilePath().endsWith("/SLP Editor.ini"));
}

} // namespace
