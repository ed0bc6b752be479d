#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "adjust_form_test_util.h"
#include "dialog_test_util.h"
#include "formats/bmp_file.h"
#include "formats/terrain.h"
#include "slp_editor/slp_window_options.h"
#include "slp_editor/terrain_manager_form.h"
#include "tests/error_text.h"
#include "tests/formats/slp_test_bytes.h"

namespace {

// A terrain sprite file of n x n tiles, tile k of index 1 + k.
QString WriteTerrain(QTemporaryDir& dir, int n, int w = kTerrainTileWidth)
{
    TSlpFile slp;
    for (int k = 0; k < n * n; ++k) {
        QImage tile(w, kTerrainTileHeight, QImage::Format_Indexed8);
        tile.setColorCount(256);
        // A uniform index for the whole tile tells later which tile ended up where: tile 4, the
        // middle one of 3 x 3, is filled with 5.
        tile.fill(uint(1 + k));
        bool shadow = false;
        slp.FrameAdd(shadow, tile, false, -1, 255, false);
    }
    const QString path = dir.filePath(QStringLiteral("terrain%1_%2.slp").arg(n).arg(w));
    slp.SaveToFile(path);
    return path;
}

} // namespace

TEST(TerrainManagerForm, LooksFinished)
{
    CreateSLPWindowOptions();
    TTerrainManagerForm form;
    form.EditSLPOpen->setText("/data/terrain/15000.slp");
    form.EditBmpSave->setText("/data/terrain/15000.bmp");
    GrabDialog(&form, "terrain_manager_form");
}

TEST(TerrainManagerForm, MergeThenSplitWritesFilesThatOpenAgain)
{
    CreateSLPWindowOptions();
    QTemporaryDir dir;
    TTerrainManagerForm form;
    // The blanks test that the path is trimmed before use. The trimmed text is also put back into
    // the edit, as checked below.
    form.EditSLPOpen->setText(" " + WriteTerrain(dir, 3) + " ");
    form.EditBmpSave->setText(dir.filePath("t.bmp"));
    TBoxRecorder boxes;
    form.BitBtn3Click();
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, "OK");
    EXPECT_FALSE(form.EditSLPOpen->text().startsWith(' '));
    const QImage merged = LoadBmp8(dir.filePath("t.bmp"));
    // Three tiles of 97 columns with one column between neighbours give 3 * 97 + 2 = 293, the same
    // as 98 * 3 - 1. The height is 48 * 3 + 1 = 145.
    EXPECT_EQ(merged.size(), QSize(98 * 3 - 1, 48 * 3 + 1));

    form.EditBmpOpen->setText(dir.filePath("t.bmp"));
    form.EditSlpSave->setText(dir.filePath("back.slp"));
    form.BitBtn6Click();
    EXPECT_EQ(boxes.Seen.size(), 2u);
    TSlpFile back;
    back.LoadFromFile(dir.filePath("back.slp"));
    EXPECT_EQ(back.FileVersion(), fvAoe2);
    ASSERT_EQ(back.Count(), 9);
    EXPECT_EQ(back.Items(4)->FrameInfo().Width, 97);
    // Row 24, column 48 lies in the middle of the 97 columns, well inside the tile. Tile 4 was
    // filled with 1 + 4 = 5, so the pixel proves that the tiles come back in their old order.
    EXPECT_EQ(back.Draw(4)[24][48], 5);
}

// The merge draws with the settings of a freshly loaded sprite, whatever
// the editor shows: primary pixels only (no outline) and player 1's colours
// (player 0), a colour past 255 written as its low eight bits.
TEST(TerrainManagerForm, MergeDrawsPrimaryPixelsInTheFirstPlayersColours)
{
    CreateSLPWindowOptions();
    SLPWindowOptions->SetOptionsSlpDrawMode(int(dmAll));
    SLPWindowOptions->SetOptionsPlayerNumber(5);
    auto editor = MakeEditor(1);
    editor->SlpFile->SetDrawMode(dmAll);
    editor->SlpFile->SetPlayerNumber(5);
    // Four full tiles of index 1 + k; row 24 starts with an outline pixel
    // and a player pixel of byte 0xFA.
    std::vector<TTestFrame> frames;
    for (int k = 0; k < 4; ++k) {
        TTestFrame f;
        f.Width = kTerrainTileWidth;
        for (int y = 0; y < kTerrainTileHeight; ++y) {
            const uint8_t index = uint8_t(1 + k);
            if (y == 24)
                f.Rows.push_back(TTestRow{{0x4E, 0x16, 0xFA, 0x07, 95, index, 0x0F}});
            else
                f.Rows.push_back(TTestRow{{0x07, 97, index, 0x0F}});
        }
        frames.push_back(f);
    }
    QTemporaryDir dir;
    QFile file(dir.filePath("player.slp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BuildSlp(frames));
    file.close();
    TTerrainManagerForm form;
    form.EditSLPOpen->setText(file.fileName());
    form.EditBmpSave->setText(dir.filePath("player.bmp"));
    TBoxRecorder boxes;
    form.BitBtn3Click();
    const QImage merged = LoadBmp8(dir.filePath("player.bmp"));
    ASSERT_EQ(merged.size(), QSize(195, 97));
    // Tile 0's corner is (0, 24), and no other tile reaches its left end.
    EXPECT_EQ(merged.pixelIndex(0, 48), 252);                 // outline: not drawn
    EXPECT_EQ(merged.pixelIndex(1, 48), (0xFA + 16) & 0xFF);  // 266 as 10
    EXPECT_EQ(merged.pixelIndex(2, 48), 1);
}

// The merge shows nothing: frames larger than the editor shows are merged
// as any other, and only the picture's memory is checked, against half of
// the free memory.
TEST(TerrainManagerForm, MergeTakesFramesLargerThanTheEditorShows)
{
    CreateSLPWindowOptions();
    QTemporaryDir dir;
    // 2 x 2 tiles of 4100 x 4100, every row empty: a few kilobytes of file.
    TTestFrame f;
    f.Width = 4100;
    f.Rows.assign(4100, TTestRow{{0x0F}, kEmptyRowEdge, 0});
    QFile file(dir.filePath("big.slp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BuildSlp({f, f, f, f}));
    file.close();
    TTerrainManagerForm form;
    form.EditSLPOpen->setText(file.fileName());
    form.EditBmpSave->setText(dir.filePath("big.bmp"));
    // The picture of 8201 x 8199 pixels takes 64 MiB, its file as much.
    const TFreeMemoryOverride memory(200u << 20);
    TBoxRecorder boxes;
    const QString error = ErrorOf([&] { form.BitBtn3Click(); });
    EXPECT_TRUE(error.contains("8201 x 8199")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("big.bmp")));
    EXPECT_TRUE(boxes.Seen.empty());
}

TEST(TerrainManagerForm, RefusalsNameTheField)
{
    CreateSLPWindowOptions();
    QTemporaryDir dir;
    TTerrainManagerForm form;
    form.show();
    // hasFocus is true just for a widget in the active window, so the form has to be made active
    // before the focus checks.
    QApplication::setActiveWindow(&form);
    form.EditSLPOpen->setText(dir.filePath("missing.slp"));
    EXPECT_EQ(ErrorOf([&] { form.BitBtn3Click(); }), QString::fromUtf8("无效的文件路径"));
    EXPECT_TRUE(form.EditSLPOpen->hasFocus());
    form.EditSLPOpen->setText(WriteTerrain(dir, 2));
    form.EditBmpSave->setText("   ");
    EXPECT_EQ(ErrorOf([&] { form.BitBtn3Click(); }), QString::fromUtf8("请指定保存文件的路径"));
    EXPECT_TRUE(form.EditBmpSave->hasFocus());
    // Frames narrower than a tile are no terrain, and nothing is written.
    form.EditSLPOpen->setText(WriteTerrain(dir, 2, 60));
    form.EditBmpSave->setText(dir.filePath("narrow.bmp"));
    EXPECT_EQ(ErrorOf([&] { form.BitBtn3Click(); }), QString::fromUtf8("非标准的地形 SLP 文件"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("narrow.bmp")));

    const QString deep = dir.filePath("deep.bmp");
    // 195 x 97 is the right size for 2 x 2 tiles (98 * 2 - 1 and 48 * 2 + 1), which leaves the
    // 24-bit depth as the reason for the refusal.
    WriteBmpOfDepth(deep, 195, 97, 24);
    form.EditBmpOpen->setText(deep);
    form.EditSlpSave->setText(dir.filePath("x.slp"));
    EXPECT_EQ(ErrorOf([&] { form.BitBtn6Click(); }), QString::fromUtf8("非标准 256 色位图"));
    // Here the depth is right and the width is one column more than the 195 of two tiles. The
    // refusal must come before x.slp is created.
    QImage odd(196, 97, QImage::Format_Indexed8);
    odd.setColorCount(256);
    odd.fill(1);
    SaveBmp8(odd, dir.filePath("odd.bmp"));
    form.EditBmpOpen->setText(dir.filePath("odd.bmp"));
    EXPECT_EQ(ErrorOf([&] { form.BitBtn6Click(); }), QString::fromUtf8("位图高宽不符合标准,操作失败."));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.slp")));
}

// A split reads the bitmap's size from its headers: a picture of another
// size is refused before it is decoded, and one of a terrain's size is
// checked against half of the free memory first.
TEST(TerrainManagerForm, SplitChecksTheDeclaredPictureBeforeDecodingIt)
{
    CreateSLPWindowOptions();
    QTemporaryDir dir;
    TTerrainManagerForm form;
    form.EditSlpSave->setText(dir.filePath("x.slp"));
    const TFreeMemoryOverride memory(2u << 20);
    TBoxRecorder boxes;
    form.EditBmpOpen->setText(WriteTinyRleBmp(dir.filePath("huge.bmp"), 32768, 8192));
    EXPECT_EQ(ErrorOf([&] { form.BitBtn6Click(); }), QString::fromUtf8("位图高宽不符合标准,操作失败."));
    // 1959 x 961 (n = 20) takes 1.8 MiB, more than half of 2 MiB.
    form.EditBmpOpen->setText(WriteTinyRleBmp(dir.filePath("grid20.bmp"), 1959, 961));
    EXPECT_TRUE(ErrorOf([&] { form.BitBtn6Click(); }).contains("1959 x 961"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.slp")));
    EXPECT_TRUE(boxes.Seen.empty());
}

TEST(TerrainManagerForm, PicksGoToTheSettingsAtOnce)
{
    CreateSLPWindowOptions();
    // Has to precede the form, which copies the stored path into its file dialog when it is
    // constructed.
    SLPWindowOptions->SetTerrainOpenSLPFileName("/old/t.slp");
    TTerrainManagerForm form;
    EXPECT_EQ(form.OpenDialog1.FileName, "/old/t.slp");
    TFileAnswer answer;
    answer.Files = {"/new/t.slp"};
    form.BitBtn1Click();
    EXPECT_EQ(answer.Seen[0].Dir, "/old/t.slp");
    EXPECT_EQ(form.EditSLPOpen->text(), "/new/t.slp");
    // The form is still open, so the pick must have been stored by the click itself and not on
    // closing.
    EXPECT_EQ(SLPWindowOptions->TerrainOpenSLPFileName(), "/new/t.slp");
    answer.Files = {"/new/t.bmp"};
    form.BitBtn2Click();
    EXPECT_EQ(SLPWindowOptions->TerrainSaveBMPFileName(), "/new/t.bmp");
    answer.Files = {"/new/s.bmp"};
    form.BitBtn4Click();
    EXPECT_EQ(SLPWindowOptions->TerrainOpenBmpFileName(), "/new/s.bmp");
    answer.Files = {"/new/s.slp"};
    form.BitBtn5Click();
    EXPECT_EQ(SLPWindowOptions->TerrainSaveSLPFileName(), "/new/s.slp");
    EXPECT_EQ(form.EditSlpSave->text(), "/new/s.slp");
}

TEST(TerrainManagerForm, OpensFromTheEditorsMenu)
{
    auto editor = MakeEditor(1);
    bool seen = false;
    WhenModal<TTerrainManagerForm>([&](TTerrainManagerForm* f) {
        seen = true;
        f->close();
    });
    // Returns once the callback has closed the window. The flag shows that it was really opened,
    // since a trigger that did nothing would return as well.
    editor->atShowTerrainManagerForm->trigger();
    EXPECT_TRUE(seen);
}
