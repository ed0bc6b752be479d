// Every file reader of the formats against the hostile inputs
// (tests/hostile_inputs.h): one table per reader, each row read in a child
// process under a ceiling on its address space and a time limit.
#include <gtest/gtest.h>

#include <QDir>

#include "formats/anchor_file.h"
#include "formats/bmp_convert.h"
#include "formats/bmp_file.h"
#include "formats/csv_file.h"
#include "formats/drs_file.h"
#include "formats/ini_file.h"
#include "formats/language.h"
#include "formats/palette.h"
#include "formats/slp_file.h"
#include "formats/text_file.h"
#include "tests/hostile_table.h"

namespace {

using namespace hostile;

TEST(HostileInputs, Sprite)
{
    auto rows = CommonRows(TOutcome::Refused, "Incorrect file type", TOutcome::Refused, "Incorrect file type");
    rows.push_back({iSlpRefusedFrame1G, TOutcome::Refused, "帧 1: 其命令数据的位置无效", 64 * MiB});
    rows.push_back({iSlpRefusedFrame3G, TOutcome::Refused, "帧 1: 其命令数据的位置无效", 64 * MiB});
    rows.push_back({iSlpSecondFrameAtEnd1G, TOutcome::Accepted, nullptr, 64 * MiB});
    rows.push_back({iSlpOneFrame6G, TOutcome::Refused, "4 GB", 64 * MiB});
    RunTable("sprite", rows, [](const QString& f) {
        TSlpFile slp;
        slp.LoadFromFile(f);
        if (slp.Count() != 2)
            RaiseError("frames lost");
    });
}

// The archive's store in memory and in a temporary file; a refused load
// leaves no temporary file behind.
TEST(HostileInputs, Archive)
{
    for (const bool toFile : {false, true}) {
        const QString folder = TInputs::Get().Folder() + QStringLiteral("/store");
        TStoreEnvironment env = MemoryStoreEnvironment();
        if (toFile) {
            env.DataFolder = folder;
            env.AvailPhysMem = [] { return uint64_t(0); };
        }
        // A file of another kind is no archive and loads as an empty one.
        auto rows = CommonRows(TOutcome::Accepted, nullptr, TOutcome::Accepted, nullptr);
        rows.push_back({iDrsEmptyEntries1G, TOutcome::Refused, "1048576", 64 * MiB});
        rows.push_back({iDrsHeaderOnly3G, TOutcome::Refused, "2 GB", 64 * MiB});
        RunTable(toFile ? "archive in a file store" : "archive in memory", rows, [&](const QString& f) {
            TDrsFile drs(env);
            drs.LoadFromFile(f);
        });
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*drs.temp")}, QDir::Files).isEmpty());
    }
}

// The readers of line files: each is held to the line reader's limits.
TEST(HostileInputs, LineFiles)
{
    const auto rows = [](TOutcome::TKind sparse) {
        return CommonRows(sparse, "作为文本文件太大", TOutcome::Refused, kTooManyLines);
    };
    RunTable("line reader", rows(TOutcome::Refused), [](const QString& f) { ReadTextLines(f); });
    RunTable("palette", rows(TOutcome::Refused), [](const QString& f) {
        TAok_Palette pal{};
        LoadPaletteFromFile(pal, f);
    });
    RunTable("annotation list", rows(TOutcome::Refused), [](const QString& f) {
        TCustomCsvFile csv;
        csv.LoadFromFile(f);
    });
    auto anchorRows = rows(TOutcome::Refused);
    anchorRows.push_back({iAnchors13M, TOutcome::Refused, kTooManyLines, 512 * MiB});
    RunTable("anchor file", anchorRows, [](const QString& f) { ReadAnchorFile(f); });
    // The language file names what is no file as missing.
    auto languageRows = rows(TOutcome::Refused);
    languageRows[0].MessagePart = languageRows[1].MessagePart = nullptr;
    RunTable("language file", languageRows, [](const QString& f) { LoadLanguageFile(f); });
    // Settings never fail to load: what cannot be read, also what is no
    // regular file, gives the defaults.
    auto settingsRows = CommonRows(TOutcome::Accepted, nullptr, TOutcome::Accepted, nullptr);
    for (TRow& row : settingsRows)
        row.Expected = TOutcome::Accepted;
    RunTable("settings", settingsRows, [](const QString& f) {
        const TIniFile ini(f);
        if (!ini.ReadSections().isEmpty())
            RaiseError("sections read");
    });
}

TEST(HostileInputs, Bitmaps)
{
    auto rows = CommonRows(TOutcome::Refused, "没有位图标志", TOutcome::Refused, "没有位图标志");
    rows.push_back({iBmpInside1G, TOutcome::Accepted, nullptr, 64 * MiB});
    RunTable("8-bit bitmap", rows, [](const QString& f) {
        if (LoadBmp8(f).size() != QSize(4, 4))
            RaiseError("wrong picture");
    });
    RunTable("bitmap headers", rows, [](const QString& f) { ReadBmpInfoFromFile(f); });
    RunTable("bitmap of any depth", rows, [](const QString& f) {
        if (LoadBmpAnyDepth(f).size() != QSize(4, 4))
            RaiseError("wrong picture");
    });
    RunTable("bitmap onto a palette", rows, [](const QString& f) {
        TNearestColorSearch search(DefaultPalette);
        if (LoadBmpOnPalette(f, search).size() != QSize(4, 4))
            RaiseError("wrong picture");
    });
}

} // namespace
