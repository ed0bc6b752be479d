/*
 * Drives the window that joins a sprite's frames into one grid bitmap and cuts such a bitmap back
 * into frames. A fixture ties the window to an editor's document through raw pointers; the tests
 * fill in its edits, call its button handlers directly and then look at the bitmap file, the
 * message boxes and the editor's lists. A join reads the document and writes a file, while a cut
 * reads a file and appends frames to the document. Refused cuts are followed by a check that the
 * document's parallel lists still have equal lengths.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include "adjust_form_test_util.h"
#include "dialog_test_util.h"
#include "formats/bmp_file.h"
#include "formats/frame_grid.h"
#include "platform/shell_open.h"
#include "slp_editor/frames_cut_joiner.h"
#include "slp_editor/slp_window_options.h"
#include "tests/error_text.h"
#include "tests/formats/image_test_util.h"

namespace {

// Index i means the same frame in the sprite, the bitmap list, the anchor list and the list box,
// so a cut that appends to one of them, or is undone in one, has to do the same in the others.
// Equal counts are what this checks, not the contents.
void ExpectInStep(const TAdjustForm& form)
{
    const int n = form.SlpFile->Count();
    EXPECT_EQ(form.BmpList->Count(), n);
    EXPECT_EQ(form.xyList->Count(), n);
    EXPECT_EQ(form.listbox->count(), n);
}

// The window as ShowFramesCutJoiner presets it, on the editor's document.
struct TJoinerFixture
{
    // Editor is declared before Form because members are destroyed in reverse order: Form holds
    // raw pointers into the editor, so it has to go first.
    std::unique_ptr<TAdjustForm> Editor;
    std::unique_ptr<TFramesCutJoiner> Form;
    explicit TJoinerFixture(int frames)
    {
        Editor = MakeEditor(frames);
        Form = std::make_unique<TFramesCutJoiner>();
        Form->SlpFile = Editor->SlpFile.get();
        Form->xyList = Editor->xyList.get();
        Form->Father = Editor.get();
        // The combos need their items before a row can be chosen; setCurrentIndex on an empty
        // combo box selects nothing.
        Form->FillColorCombos();
        Form->Combo_ColorSelect->setCurrentIndex(252);
        Form->ComboDividingLine->setCurrentIndex(251);
        // Comes last because the cell size depends on the frames and anchors, so SlpFile and
        // xyList must be set by then.
        Form->SetAppendSize(0, 0);
    }
};

const QString kCellLabel = QString::fromUtf8("单帧高宽:");

} // namespace

TEST(FramesCutJoiner, LooksFinished)
{
    TJoinerFixture f(3);
    // A margin typed before the window is shown is meant to be lost, which is why the edit is
    // expected to read 0 after show().
    f.Form->EditAddH->setText("5");
    f.Form->show();
    // Shown, the margins start at 0.
    EXPECT_EQ(f.Form->CurFrameAppendSize, QPoint(0, 0));
    EXPECT_EQ(f.Form->EditAddH->text(), "0");
    f.Form->EditBmpSave->setText("/tmp/frames.bmp");
    // Both margins are made non-zero before the box is ticked, since the line controls are enabled
    // on that condition.
    f.Form->EditAddH->setText("2");
    f.Form->EditAddW->setText("3");
    f.Form->checkBoxDividingLine->setChecked(true);
    f.Form->UpdateDividingLineControls();
    EXPECT_EQ(f.Form->ComboBox1->currentIndex(), 1);
    EXPECT_TRUE(f.Form->CheckBox1->isChecked());
    EXPECT_TRUE(f.Form->ComboDividingLine->isEnabled());
    GrabDialog(f.Form.get(), "frames_cut_joiner");
    EXPECT_EQ(f.Form->ComboBox2->currentIndex(), 1);
}

TEST(FramesCutJoiner, CellSizeLabelAndMargins)
{
    TJoinerFixture f(1);
    // One frame of 10 x 20 with anchor (4, 15).
    QImage img = BlockPicture(10, 20, 255, 0, 0, 9, 19, 30);
    bool shadow = false;
    // The frame is swapped directly in the sprite file. The anchor list keeps its single entry,
    // which is overwritten to fit the new frame, and SetAppendSize then brings the label up to
    // date.
    f.Editor->SlpFile->FrameDelete(0);
    f.Editor->SlpFile->FrameAdd(shadow, img, false, -1, -2, true);
    f.Editor->xyList->SetItems(0, QPoint(4, 15));
    f.Form->SetAppendSize(0, 0);
    // Height comes first, then width. The frame reaches 4 left and 6 right of its anchor column,
    // and 15 above and 5 below its anchor row; the cell has one pixel more in both directions: 4 +
    // 6 + 1 = 11 wide, 15 + 5 + 1 = 21 high.
    EXPECT_EQ(f.Form->Label2->text(), kCellLabel + " 21, 11");
    f.Form->EditAddW->setText("2");
    f.Form->EditAddH->setText("3");
    // A margin counts on both sides of the cell: 11 + 2 * 2 = 15 wide and 21 + 2 * 3 = 27 high.
    EXPECT_EQ(f.Form->Label2->text(), kCellLabel + " 27, 15");
    EXPECT_TRUE(f.Form->checkBoxDividingLine->isEnabled());
    struct TCase
    {
        const char* text;
        int margin;
    } cases[] = {{"250", 200}, {"-5", 0}, {"abc", 0}, {" 7 ", 7}};
    // The margin is held to 0..200 and text that is no number counts as 0, but the edit keeps what
    // was typed. The value in force is therefore CurFrameAppendSize, not the text: "250" stays in
    // the edit while the margin is 200.
    for (const TCase& c : cases) {
        f.Form->EditAddW->setText(c.text);
        EXPECT_EQ(f.Form->CurFrameAppendSize.x(), c.margin) << c.text;
        EXPECT_EQ(f.Form->EditAddW->text(), c.text);
    }
    f.Form->EditAddW->setText("0");
    // The height margin is still 3 here, so a single zero margin is enough to disable the line
    // controls.
    EXPECT_FALSE(f.Form->checkBoxDividingLine->isEnabled());
    EXPECT_FALSE(f.Form->ComboDividingLine->isEnabled());
}

TEST(FramesCutJoiner, JoinThenCutGivesBackTheFrames)
{
    QTemporaryDir dir;
    TJoinerFixture f(5);
    f.Form->EditBmpSave->setText(dir.filePath("joined.bmp"));
    // A row count of 0 is raised to 1 and the join goes on, unlike a text that is no number, which
    // is refused. That is why the first click shows a box too and two are counted after the second
    // click.
    f.Form->EditRowCount->setText("0");
    f.Form->EditAddW->setText("1");
    f.Form->EditAddH->setText("1");
    f.Form->checkBoxDividingLine->setChecked(true);
    f.Form->UpdateDividingLineControls();
    TBoxRecorder boxes;
    f.Form->BitBtn3Click();
    EXPECT_EQ(f.Form->EditRowCount->text(), "1");
    f.Form->EditRowCount->setText("3");
    f.Form->BitBtn3Click();
    ASSERT_EQ(boxes.Seen.size(), 2u);
    EXPECT_EQ(boxes.Seen[1].Text, "OK");
    // Worked out from the same frames, anchors, row count and margins as the join, so the file can
    // be compared with it. Five frames at three to a row need two rows, and the sixth cell stays
    // empty.
    const TJoinLayout l = ComputeJoinLayout(*f.Editor->SlpFile, *f.Editor->xyList, 3, QPoint(1, 1));
    const QImage joined = LoadBmp8(dir.filePath("joined.bmp"));
    ASSERT_EQ(joined.width(), l.Width);
    ASSERT_EQ(joined.height(), l.Height);
    // Column CellWidth is the first column of the second cell, so the line lies within that cell's
    // margin. 251 is the index the fixture picked in ComboDividingLine.
    EXPECT_EQ(joined.constScanLine(1)[int(l.CellWidth)], 251); // a dividing line

    // Cut it back: rows 2, columns 3, no player, no rim, automatic
    // transparency.
    f.Form->EditBmpLoad->setText(dir.filePath("joined.bmp"));
    f.Form->EditLineJioner->setText("2");
    f.Form->EditRowJoiner->setText("3");
    f.Form->ComboBox1->setCurrentIndex(0);
    f.Form->CheckBox1->setChecked(false);
    f.Form->BitBtn6Click();
    EXPECT_EQ(boxes.Seen.back().Text, "OK");
    // The cut appends after the five originals and makes a frame of the empty sixth cell as well.
    // The loop below relies on this count, as it reads frames 5 to 9.
    ASSERT_EQ(f.Editor->SlpFile->Count(), 5 + 6);
    ExpectInStep(*f.Editor);
    EXPECT_TRUE(f.Editor->IsDocumentChanged());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TfFrameInfo& cut = f.Editor->SlpFile->Items(5 + i)->FrameInfo();
        ASSERT_EQ(cut.Width, l.CellWidth);
        ASSERT_EQ(cut.Height, l.CellHeight);
        const TListColorArray was = f.Editor->SlpFile->Draw(i);
        const TListColorArray now = f.Editor->SlpFile->Draw(5 + i);
        const QPoint a = f.Editor->xyList->Items(i);
        int drawn = 0;
        for (int y = 0; y < now.Count(); ++y)
            for (int x = 0; x < now.Width(); ++x) {
                // OffX and OffY say where a frame's anchor lands in its cell, so a cell position
                // is taken back to the old frame through the anchor. At x = OffX this gives fx =
                // a.x(), the anchor's own column.
                const int fx = x - int(l.OffX) + a.x();
                const int fy = y - int(l.OffY) + a.y();
                const bool inside = fx >= 0 && fy >= 0 && fy < was.Count() && fx < was.Width();
                // The inside test has to come before the lookup, as fx and fy can lie outside the
                // old frame. Margins, with the dividing lines in them, map to -1 and so must come
                // back undrawn.
                const int want = inside && was[fy][fx] > -1 ? was[fy][fx] : -1;
                // Negative values stand for pixels that are not drawn; folding them to -1 compares
                // drawn colours and nothing finer.
                EXPECT_EQ(now[y][x] > -1 ? now[y][x] : -1, want) << x << "," << y;
                drawn += want > -1;
            }
        // Two blank frames would agree at every position, so the comparison counts for something
        // only if some pixel was drawn.
        EXPECT_GT(drawn, 0);
    }
}

TEST(FramesCutJoiner, RefusalsChangeNothing)
{
    QTemporaryDir dir;
    TJoinerFixture f(2);
    f.Form->show();
    // hasFocus() is true only in the active window, so without this the focus checks below would
    // fail even if the window had set the focus.
    QApplication::setActiveWindow(f.Form.get());
    f.Form->EditBmpSave->setText("  ");
    EXPECT_EQ(ErrorOf([&] { f.Form->BitBtn3Click(); }), QString::fromUtf8("请指定保存文件的路径"));
    EXPECT_TRUE(f.Form->EditBmpSave->hasFocus());
    f.Form->EditBmpSave->setText(dir.filePath("j.bmp"));
    f.Form->EditRowCount->setText("x");
    EXPECT_EQ(ErrorOf([&] { f.Form->BitBtn3Click(); }), QString::fromUtf8("请重新输入一个正确的数值."));
    EXPECT_TRUE(f.Form->EditRowCount->hasFocus());
    // Anchors that would make an absurd picture.
    f.Editor->xyList->SetItems(0, QPoint(2000000000, 0));
    // The anchors lie 4,000,000,000 apart, more than a signed 32-bit int holds (2,147,483,647).
    // The size has to be worked out in a wider type, or it could wrap to a small number and pass
    // the check.
    f.Editor->xyList->SetItems(1, QPoint(-2000000000, 0));
    f.Form->EditRowCount->setText("2");
    EXPECT_EQ(ErrorOf([&] { f.Form->BitBtn3Click(); }), QString::fromUtf8("位图高宽不符合标准,操作失败."));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("j.bmp")));

    f.Form->EditBmpLoad->setText(dir.filePath("missing.bmp"));
    EXPECT_EQ(ErrorOf([&] { f.Form->BitBtn6Click(); }), QString::fromUtf8("无效的文件路径"));
    const QString deep = dir.filePath("deep.bmp");
    WriteBmpOfDepth(deep, 8, 8, 24);
    f.Form->EditBmpLoad->setText(deep);
    // The bitmap named here already has the wrong depth, yet the complaint is about the row count:
    // the counts are checked before the depth.
    f.Form->EditLineJioner->setText("0");
    EXPECT_EQ(ErrorOf([&] { f.Form->BitBtn6Click(); }), QString::fromUtf8("请重新输入一个正确的数值."));
    EXPECT_TRUE(f.Form->EditLineJioner->hasFocus());
    f.Form->EditLineJioner->setText("1");
    EXPECT_EQ(ErrorOf([&] { f.Form->BitBtn6Click(); }), QString::fromUtf8("非标准 256 色位图"));
    EXPECT_EQ(f.Editor->SlpFile->Count(), 2);
    ExpectInStep(*f.Editor);

    f.Form->EditBmpSave->setText(dir.filePath("j.bmp"));
    TJoinerFixture empty(0);
    // The path is filled in so that the missing path is not what gets reported; the empty list is.
    empty.Form->EditBmpSave->setText(dir.filePath("j.bmp"));
    EXPECT_EQ(ErrorOf([&] { empty.Form->BitBtn3Click(); }), QString::fromUtf8("空白的列表.请先载入帧--在主窗口."));
}

// The grid bitmap is checked against half of the free memory by the
// picture its headers declare, before it is decoded.
TEST(FramesCutJoiner, ACutRefusesADeclaredPictureBeyondHalfTheFreeMemory)
{
    QTemporaryDir dir;
    TJoinerFixture f(2);
    // The picture is 4096 x 4096 at one byte a pixel, 16 MiB, though its file is tiny, so the file
    // size gives no hint. With a 1 x 1 grid the cell is just within the size the editor shows,
    // which leaves memory as the reason to refuse.
    f.Form->EditBmpLoad->setText(WriteTinyRleBmp(dir.filePath("tiny.bmp"), 4096, 4096));
    f.Form->EditLineJioner->setText("1");
    f.Form->EditRowJoiner->setText("1");
    // Free memory is set to 16 MiB, so the limit is 8 MiB, half of what the picture needs.
    const TFreeMemoryOverride memory(16u << 20);
    TBoxRecorder boxes;
    EXPECT_TRUE(ErrorOf([&] { f.Form->BitBtn6Click(); }).contains("4096 x 4096"));
    EXPECT_EQ(f.Editor->SlpFile->Count(), 2);
    ExpectInStep(*f.Editor);
    EXPECT_TRUE(boxes.Seen.empty());
}

TEST(FramesCutJoiner, CellsAreCutInRowOrderAndARimStaysInItsOwnFrame)
{
    QTemporaryDir dir;
    TJoinerFixture f(0);
    // 100 x 50 in 3 x 2 cells of 33 x 25 on background 0; cell 0 has a
    // figure touching its right edge, cell k (k >= 1) a dot of index 40 + k.
    QImage img(100, 50, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(0);
    for (int y = 5; y < 20; ++y)
        for (int x = 20; x < 33; ++x)
            img.scanLine(y)[x] = 30;
    // Cell k sits in column k % 3 and row k / 3, with its dot at (16, 12) inside the cell. For k =
    // 4 that is column 1, row 1, so the dot is at x = 33 + 16 = 49, y = 25 + 12 = 37.
    for (int k = 1; k < 6; ++k)
        img.scanLine((k / 3) * 25 + 12)[(k % 3) * 33 + 16] = uchar(40 + k);
    img.scanLine(10)[99] = 77; // the column no cell uses
    SaveBmp8(img, dir.filePath("grid.bmp"));
    f.Form->EditBmpLoad->setText(dir.filePath("grid.bmp"));
    // EditLineJioner takes the number of rows and EditRowJoiner the number of columns. 100 / 3
    // gives cells 33 wide and leaves column 99 over; 50 / 2 gives a height of 25.
    f.Form->EditLineJioner->setText("2");
    f.Form->EditRowJoiner->setText("3");
    f.Form->ComboBox1->setCurrentIndex(0);
    f.Form->ComboBox2->setCurrentIndex(1);
    f.Form->CheckBox1->setChecked(true);
    TBoxRecorder boxes;
    f.Form->BitBtn6Click();
    ASSERT_EQ(f.Editor->SlpFile->Count(), 6);
    ExpectInStep(*f.Editor);
    // The rim border grows the first frame only.
    EXPECT_GT(f.Editor->SlpFile->Items(0)->FrameInfo().Width, 33);
    for (int k = 1; k < 6; ++k) {
        SCOPED_TRACE(k);
        const TfFrameInfo& info = f.Editor->SlpFile->Items(k)->FrameInfo();
        // The dot is far from the cell's edges, so its rim fits and the frame keeps the size of
        // the cell.
        EXPECT_EQ(info.Width, 33);
        EXPECT_EQ(info.Height, 25);
        const TListColorArray v = f.Editor->SlpFile->Draw(k);
        EXPECT_EQ(v[12][16], 40 + k);
        // Further than two steps from the dot, a drawn pixel must have the dot's index or the rim
        // colour. A strip of the figure in cell 0 (30), the leftover column (77) or a drawn
        // background (0) would fail.
        for (int y = 0; y < v.Count(); ++y)
            for (int x = 0; x < v.Width(); ++x)
                EXPECT_TRUE(v[y][x] < 0 || v[y][x] == 40 + k || v[y][x] == f.Editor->SlpFile->RimColor() ||
                            (std::abs(x - 16) + std::abs(y - 12) <= 2))
                    << x << "," << y << " " << v[y][x];
    }
}

// The player list's item k names player k - 1 (item 0: none), whose shades
// the cells keep as player colours; the transparency list gives none,
// automatic or 255.
TEST(FramesCutJoiner, TheCutEncodesWithThePlayerAndTransparencyChosen)
{
    QTemporaryDir dir;
    // One cell of 6 x 4 on background 255: index 34 (player 1's third shade,
    // player 2 in the list) at (2, 1), index 50 (player 2's) at (3, 1).
    QImage img(6, 4, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(255);
    img.scanLine(1)[2] = 34;
    img.scanLine(1)[3] = 50;
    SaveBmp8(img, dir.filePath("cell.bmp"));
    const struct
    {
        int PlayerItem;
        int TransparentItem;
        int At21;       // drawn as player 5 (its shades start at 96)
        int At31;
        int Background; // a pixel of index 255
    } cases[] = {
        {0, 2, 34, 50, -1},      // no player; 255 transparent
        {2, 2, 96 + 2, 50, -1},  // item 2 is player 1: 34 becomes its third shade
        {3, 2, 34, 96 + 2, -1},  // item 3 is player 2
        {2, 0, 96 + 2, 50, 255}, // no transparent index: 255 is drawn
        {2, 1, 96 + 2, 50, -1},  // automatic: the corners' 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.PlayerItem << " " << c.TransparentItem);
        // A new editor for each case keeps the count at one, since a cut appends to what is
        // already there.
        TJoinerFixture f(0);
        f.Form->EditBmpLoad->setText(dir.filePath("cell.bmp"));
        f.Form->EditLineJioner->setText("1");
        f.Form->EditRowJoiner->setText("1");
        f.Form->ComboBox1->setCurrentIndex(c.PlayerItem);
        f.Form->ComboBox2->setCurrentIndex(c.TransparentItem);
        f.Form->CheckBox1->setChecked(false);
        TBoxRecorder boxes;
        f.Form->BitBtn6Click();
        ASSERT_EQ(f.Editor->SlpFile->Count(), 1);
        // Drawing for another player tells the two kinds of pixel apart. A pixel stored as a
        // player colour moves to the new range, 34 = 32 + 2 becoming 96 + 2 = 98, while one stored
        // as a plain index stays 34.
        f.Editor->SlpFile->SetPlayerNumber(5);
        const TListColorArray v = f.Editor->SlpFile->Draw(0);
        ASSERT_EQ(v.Width(), 6);
        EXPECT_EQ(v[1][2], c.At21);
        EXPECT_EQ(v[1][3], c.At31);
        EXPECT_EQ(v[2][4], c.Background);
    }
}

// Dividing lines need both margins: a box ticked while they were set is
// ignored by a join after one margin went back to 0.
TEST(FramesCutJoiner, AJoinWithAMarginOfZeroDrawsNoLinesEvenWithTheBoxTicked)
{
    QTemporaryDir dir;
    TJoinerFixture f(4);
    f.Form->EditBmpSave->setText(dir.filePath("joined.bmp"));
    f.Form->EditRowCount->setText("2");
    f.Form->EditAddW->setText("2");
    f.Form->EditAddH->setText("2");
    ASSERT_TRUE(f.Form->checkBoxDividingLine->isEnabled());
    // click() does nothing on a disabled box, so the box has to be enabled first, which takes both
    // margins.
    f.Form->checkBoxDividingLine->click();
    ASSERT_TRUE(f.Form->checkBoxDividingLine->isChecked());
    f.Form->EditAddW->setText("0");
    EXPECT_FALSE(f.Form->checkBoxDividingLine->isEnabled());
    TBoxRecorder boxes;
    f.Form->BitBtn3Click();
    // The same join from a window whose box was never ticked.
    TJoinerFixture plain(4);
    // This window keeps the fixture's width margin of 0 and gets the same height margin of 2, so
    // its cells have the same size and the two files can be compared pixel by pixel.
    plain.Form->EditBmpSave->setText(dir.filePath("plain.bmp"));
    plain.Form->EditRowCount->setText("2");
    plain.Form->EditAddH->setText("2");
    plain.Form->BitBtn3Click();
    const QImage joined = LoadBmp8(dir.filePath("joined.bmp"));
    ASSERT_EQ(joined.size(), QSize(2 * 35, 2 * 11)); // cells of 35 x (7 + 2 * 2)
    EXPECT_EQ(Pixels(joined), Pixels(LoadBmp8(dir.filePath("plain.bmp"))));
    // The line colour appears nowhere.
    for (int v : Pixels(joined))
        ASSERT_NE(v, 251);
}

TEST(FramesCutJoiner, AGridFinerThanTheBitmapAddsNothing)
{
    QTemporaryDir dir;
    TJoinerFixture f(2);
    QImage img(4, 4, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(3);
    SaveBmp8(img, dir.filePath("small.bmp"));
    f.Form->EditBmpLoad->setText(dir.filePath("small.bmp"));
    f.Form->EditLineJioner->setText("1");
    // Four pixels over five columns gives a cell width of 4 / 5 = 0, so there is nothing to cut
    // and the grid has to be refused.
    f.Form->EditRowJoiner->setText("5");
    TBoxRecorder boxes;
    EXPECT_FALSE(ErrorOf([&] { f.Form->BitBtn6Click(); }).isEmpty());
    EXPECT_TRUE(boxes.Seen.empty());
    EXPECT_EQ(f.Editor->SlpFile->Count(), 2);
    ExpectInStep(*f.Editor);
}

// The cutter adds only frames the editor can show: a cell of more than
// 4096 x 4096 pixels is refused with the editor's own refusal and the cut
// stops there, as the README says.
TEST(FramesCutJoiner, ACellLargerThanTheEditorShowsIsRefused)
{
    QTemporaryDir dir;
    TJoinerFixture f(2);
    // One column over the limit: 4097 x 4096 is 16,781,312 pixels against 16,777,216. The 1 x 1
    // grid makes the whole bitmap one cell.
    QImage img(4097, 4096, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(3);
    SaveBmp8(img, dir.filePath("large.bmp"), TSaveMode::Batch);
    f.Form->EditBmpLoad->setText(dir.filePath("large.bmp"));
    f.Form->EditLineJioner->setText("1");
    f.Form->EditRowJoiner->setText("1");
    f.Form->ComboBox2->setCurrentIndex(0); // no transparent index: every pixel stays
    f.Form->CheckBox1->setChecked(false);
    TBoxRecorder boxes;
    const QString error = ErrorOf([&] { f.Form->BitBtn6Click(); });
    // The editor's refusal: the decoding error, then a line naming the size.
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("解码 SLP 图像出错!"))) << error.toStdString();
    EXPECT_TRUE(error.contains("4097")) << error.toStdString();
    EXPECT_TRUE(boxes.Seen.empty());
    EXPECT_EQ(f.Editor->SlpFile->Count(), 2);
    ExpectInStep(*f.Editor);
}

TEST(FramesCutJoiner, WhenTheFramesCannotBeDrawnAgainTheCutIsTakenBack)
{
    QTemporaryDir dir;
    TJoinerFixture f(2);
    // Frame 0 becomes one the editor cannot draw; its old bitmap stays.
    QImage wide = BlockPicture(4096, 4097, 255, 0, 0, 0, 0, 9);
    // Replacing the frame in the sprite alone leaves the counts equal, so the lists are still in
    // step before the cut. At 4096 x 4097 the frame is one row too high to be shown.
    f.Editor->SlpFile->FrameReplace(0, wide, false, -1, 255, true);
    QImage img(6, 4, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(3);
    SaveBmp8(img, dir.filePath("grid.bmp"));
    f.Form->EditBmpLoad->setText(dir.filePath("grid.bmp"));
    f.Form->EditLineJioner->setText("1");
    f.Form->EditRowJoiner->setText("2");
    TBoxRecorder boxes;
    // The grid itself is valid and gives two cells of 3 x 4, so the error comes from frame 0. The
    // new frames have to be removed again, which is why the count is back at 2 rather than 4.
    EXPECT_FALSE(ErrorOf([&] { f.Form->BitBtn6Click(); }).isEmpty());
    EXPECT_TRUE(boxes.Seen.empty());
    EXPECT_EQ(f.Editor->SlpFile->Count(), 2);
    ExpectInStep(*f.Editor);
}

TEST(FramesCutJoiner, ViewHandsOnlyTheBitmapToTheDesktop)
{
    QTemporaryDir dir;
    TJoinerFixture f(1);
    std::vector<QString> opened;
    // The handler stands in for the desktop and notes what it is given. It refers to the local
    // vector, so it is removed at the end of the test, before the vector is gone.
    SetShellOpenHandler([&](const QString& u) {
        opened.push_back(u);
        return true;
    });
    f.Form->EditBmpLoad->setText(dir.filePath("none.bmp"));
    EXPECT_EQ(ErrorOf([&] { f.Form->BitBtn1Click(); }), QString::fromUtf8("无效的文件路径"));
    QImage img(2, 2, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(0);
    SaveBmp8(img, dir.filePath("v.bmp"));
    f.Form->EditBmpLoad->setText(" " + dir.filePath("v.bmp") + " ");
    f.Form->BitBtn1Click();
    // One entry also shows that the missing file above was refused without being handed over.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QFileInfo(dir.filePath("v.bmp")).canonicalFilePath());
    // The edit keeps what was typed.
    EXPECT_TRUE(f.Form->EditBmpLoad->text().startsWith(' '));
    SetShellOpenHandler({});
}

TEST(FramesCutJoiner, PicksGoToTheSettingsAtOnce)
{
    TJoinerFixture f(1);
    // Set before the window is built, because the constructor takes the dialog's starting name
    // from the settings.
    SLPWindowOptions->SetFramesCutJoiner_SaveBmpFileName("/a/j.bmp");
    TFramesCutJoiner form;
    EXPECT_EQ(form.SaveDialog1.FileName, "/a/j.bmp");
    TFileAnswer answer;
    answer.Files = {"/b/j.bmp"};
    // This window has no sprite attached; picking a file does not need one.
    form.BitBtn2Click();
    // Read while the window is still open, so the name must have been stored by the pick and not
    // on closing.
    EXPECT_EQ(SLPWindowOptions->FramesCutJoiner_SaveBmpFileName(), "/b/j.bmp");
    EXPECT_EQ(form.EditBmpSave->text(), "/b/j.bmp");
    answer.Files = {"/b/c.bmp"};
    form.BitBtn4Click();
    EXPECT_EQ(SLPWindowOptions->FramesCutJoiner_OpenBmpFileName(), "/b/c.bmp");
    EXPECT_EQ(form.EditBmpLoad->text(), "/b/c.bmp");
}

TEST(FramesCutJoiner, OpensFromTheEditorsMenuOnItsSprite)
{
    auto editor = MakeEditor(2);
    bool seen = false;
    // Registered before the menu action is triggered, because trigger() does not return until the
    // modal window is closed, and it is this callback that closes it.
    WhenModal<TFramesCutJoiner>([&](TFramesCutJoiner* f) {
        seen = true;
        // The same pointer, not an equal copy: a cut made in this window must reach the editor's
        // own sprite. The two colour rows below are the ones TJoinerFixture presets.
        EXPECT_EQ(f->SlpFile, editor->SlpFile.get());
        EXPECT_EQ(f->Combo_ColorSelect->currentIndex(), 252);
        EXPECT_EQ(f->ComboDividingLine->currentIndex(), 251);
        f->close();
    });
    editor->actDialogCutJoinerForm->trigger();
    // The checks inside the callback run only if the window opened, so without this line the test
    // could pass with no window at all.
    EXPECT_TRUE(seen);
}
