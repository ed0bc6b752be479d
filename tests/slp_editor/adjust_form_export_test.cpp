#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>

#include "adjust_form_test_util.h"
#include "dialog_test_util.h"
#include "formats/bmp_file.h"
#include "formats/errors.h"
#include "platform/tick_count.h"
#include "slp_editor/export_bmp_form.h"
#include "slp_editor/slp_window_options.h"
#include "slp_editor/to_gif_form.h"
#include "tests/formats/gif_test_util.h"

// While it is not 0, an allocation of exactly this many bytes fails: the
// decoding of one frame of a distinct size can so be made to fail in the
// middle of an export. Everything else allocates as usual.
static std::atomic<size_t> gFailingAllocationSize{0};

void* operator new(std::size_t n)
{
    if (n != 0 && n == gFailingAllocationSize.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Frame i of MakeEditor is (4 + i) x 3, all of index 10 + i, anchor (10 i, i).

std::string ErrorOf(const std::function<void()>& act)
{
    // Only TException is turned into text; anything else passes through and fails the test. A call
    // that returns normally gives "no error", so a missing refusal shows up as a readable
    // mismatch.
    try {
        act();
    } catch (const TException& e) {
        return e.what();
    }
    return "no error";
}

void AnswerExport(const QString& dir, bool aligned, const QString& added, int bg)
{
    // Captured by value, because the closure runs after this function has returned and its
    // parameters are gone.
    WhenModal<TExportBmpForm>([=](TExportBmpForm* form) {
        form->SelectFolder(dir);
        form->CheckBox1->setChecked(aligned);
        // In Qt setChecked does not emit clicked, so the click handler is called by hand.
        form->CheckBox1Click();
        form->LabeledEdit1->setText(added);
        form->Combo_ColorSelect->setCurrentIndex(bg);
        form->btnok->click();
    });
}

TEST(FrameExportCommands, NothingToDoIsRefusedBeforeAnyDialog)
{
    // Both recorders are in place before the commands run, so the empty lists at the end show that
    // no message box and no file question came up.
    TBoxRecorder boxes;
    TFileAnswer files;
    auto empty = MakeEditor(0);
    EXPECT_EQ(ErrorOf([&] { empty->actCreateBmpExecute(); }),
              "没有任何将要提取的图像,或许你该重新载入一个 SLP 文件.");
    EXPECT_EQ(ErrorOf([&] { empty->actToGifFormExecute(); }),
              "没有任何将要制作成 GIF 的图像,或许你该重新载入一个 SLP 文件.");
    auto form = MakeEditor(2);
    // Frames exist now but none is selected, which gets past the first refusal and reaches the
    // second.
    form->listbox->clearSelection();
    EXPECT_EQ(ErrorOf([&] { form->actCreateBmpExecute(); }), "至少选中一个要提取的图像(帧)");
    EXPECT_EQ(ErrorOf([&] { form->actToGifFormExecute(); }), "至少要选中一个帧");
    EXPECT_TRUE(boxes.Seen.empty());
    EXPECT_TRUE(files.Seen.empty());
}

TEST(FrameExportCommands, AlignedExportPlacesFramesByTheirEditedAnchors)
{
    QTemporaryDir tmp;
    TBoxRecorder boxes;
    auto form = MakeEditor(3);
    // The panel text has blanks around a full path. The expected names contain only "unit",
    // without blanks, folder or extension.
    form->StatusPanels[0]->setText(" " + tmp.path() + "/unit.slp ");
    // An anchor edit not yet saved into the frames.
    form->xyList->SetItems(2, QPoint(-5, 3));
    SelectRows(*form, {0, 2});
    // Set to the opposite of what the dialog is told, so the check below can pass only if the
    // export stored the choice.
    SLPWindowOptions->SetExportBmpNeedSpace(false);
    AnswerExport(tmp.path(), true, "0", 7);
    form->actCreateBmpExecute();

    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, "OK");
    EXPECT_TRUE(SLPWindowOptions->ExportBmpNeedSpace());
    EXPECT_EQ(SLPWindowOptions->ExportBmpAddedSpaceValue(), 0);
    EXPECT_EQ(SLPWindowOptions->ExportBmp_BlackColorIndex(), 7);
    // The prefix is the frame's number in the document, not its place in the selection: rows 0 and
    // 2 give 000 and 002, with no 001.
    EXPECT_EQ(QDir(tmp.path()).entryList({"*.bmp"}, QDir::Files, QDir::Name),
              QStringList({"000_unit.bmp", "002_unit.bmp"}));
    // Anchors (0, 0) and (-5, 3): the common anchor pixel is (0, 3); frame
    // 0 (4 x 3) starts there, frame 2 (6 x 3) at (5, 0); one extra column
    // and row.
    const QImage a = LoadBmp8(tmp.path() + "/000_unit.bmp");
    const QImage c = LoadBmp8(tmp.path() + "/002_unit.bmp");
    // The frames end at column 5 + 6 = 11 and at row 3 + 3 = 6. With the extra column and row that
    // makes 12 x 7, the same for both files.
    ASSERT_EQ(a.size(), QSize(12, 7));
    ASSERT_EQ(c.size(), QSize(12, 7));
    const QRect ra(0, 3, 4, 3), rc(5, 0, 6, 3);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x) {
            EXPECT_EQ(a.pixelIndex(x, y), ra.contains(x, y) ? 10 : 7) << x << "," << y;
            EXPECT_EQ(c.pixelIndex(x, y), rc.contains(x, y) ? 12 : 7) << x << "," << y;
        }
    EXPECT_EQ(a.colorTable(), form->SlpFile->CreatePaletteHandle());
}

TEST(FrameExportCommands, OwnSizeExportOfAnUnnamedDocumentIsNamedByTheTick)
{
    QTemporaryDir tmp;
    TBoxRecorder boxes;
    auto form = MakeEditor(3);
    SelectRows(*form, {1, 2});
    // Without alignment each file keeps its frame's own size, so no common canvas is involved
    // here.
    AnswerExport(tmp.path(), false, "0", 255);
    form->actCreateBmpExecute();
    const QStringList files = QDir(tmp.path()).entryList({"*.bmp"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    const QRegularExpression name(QStringLiteral("^(\\d{3})_(\\d+)\\.bmp$"));
    const QRegularExpressionMatch m1 = name.match(files[0]), m2 = name.match(files[1]);
    ASSERT_TRUE(m1.hasMatch()) << files[0].toStdString();
    ASSERT_TRUE(m2.hasMatch()) << files[1].toStdString();
    EXPECT_EQ(m1.captured(1), "001");
    EXPECT_EQ(m2.captured(1), "002");
    // One tick for the whole export.
    EXPECT_EQ(m1.captured(2), m2.captured(2));
    // It is the tick count in decimal.
    QTemporaryDir tmp2;
    // 4000000123 is above INT_MAX, so a tick count put through a signed 32-bit number would give a
    // different name.
    SetTickCountOverride([] { return 4000000123u; });
    AnswerExport(tmp2.path(), false, "0", 255);
    form->actCreateBmpExecute();
    // The override is global and has to be taken off again, or later tests would see the fixed
    // tick.
    SetTickCountOverride({});
    EXPECT_EQ(QDir(tmp2.path()).entryList({"*.bmp"}, QDir::Files, QDir::Name),
              QStringList({"001_4000000123.bmp", "002_4000000123.bmp"}));
    // Back to the files of the first export: frames 1 and 2 are 4 + 1 = 5 and 4 + 2 = 6 pixels
    // wide.
    EXPECT_EQ(LoadBmp8(tmp.path() + "/" + files[0]).size(), QSize(5, 3));
    const QImage c = LoadBmp8(tmp.path() + "/" + files[1]);
    ASSERT_EQ(c.size(), QSize(6, 3));
    // Two opposite corners hold index 10 + 2 = 12, so the picture is filled to its edges and no
    // background was added.
    EXPECT_EQ(c.pixelIndex(0, 0), 12);
    EXPECT_EQ(c.pixelIndex(5, 2), 12);
    EXPECT_FALSE(SLPWindowOptions->ExportBmpNeedSpace());
}

// Opened and confirmed at once, with the focus in the folder tree: no
// folder was chosen, so OK asks for one and nothing is written anywhere.
TEST(FrameExportCommands, OkAtOnceAsksForAFolderAndWritesNothing)
{
    TBoxRecorder boxes;
    auto form = MakeEditor(2);
    SelectRows(*form, {0, 1});
    SetTickCountOverride([] { return 4000000777u; });
    const QStringList strays = {"/000_4000000777.bmp", "/001_4000000777.bmp"};
    bool stayedOpen = false;
    WhenModal<TExportBmpForm>([&](TExportBmpForm* dlg) {
        // The window has the focus, as on a desktop, and the tree takes it.
        dlg->activateWindow();
        QApplication::processEvents();
        dlg->ShellTreeView1->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        dlg->btnok->click();
        stayedOpen = dlg->isVisible();
        if (stayedOpen)
            dlg->reject();
    });
    form->actCreateBmpExecute();
    SetTickCountOverride({});
    bool written = false;
    for (const QString& f : strays)
        if (QFile::exists(f)) {
            written = true;
            QFile::remove(f);
        }
    EXPECT_FALSE(written);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("无效的文件路径."));
}

// The window's draw mode and player are what the exported pixels show: a
// figure of index 40 with one pixel of player shade 2 and an outline.
TEST(FrameExportCommands, TheWindowsDrawModeAndPlayerReachTheExportedPixels)
{
    QTemporaryDir tmp;
    TBoxRecorder boxes;
    auto form = MakeEditor(0);
    QImage img = BlockPicture(8, 6, 255, 2, 1, 5, 4, 40);
    img.scanLine(2)[3] = 18; // player 0's shade 2
    bool shadow = false;
    form->SlpFile->FrameAdd(shadow, img, true, 0, 255, true);
    form->ReDrawBmpList();
    form->ReadAnchorsFromSlp();
    form->UpdateListBoxCount();
    SelectRows(*form, {0});
    const struct
    {
        QAction* Mode;
        int Player;
        int Shade;   // the player pixel (3, 2)
        int Figure;  // (2, 2)
        int Outline; // (1, 2), left of the figure
    } cases[] = {
        {form->actShowPrimary, 3, 4 * 16 + 2, 40, 0},
        {form->actShowALL, 3, 4 * 16 + 2, 40, 68},
        {form->actShowRim, 3, 0, 0, 68},
        {form->actShowALL, 7, 8 * 16 + 2, 40, 68},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        c.Mode->trigger();
        form->ComboBox1->setCurrentIndex(c.Player);
        form->ComboBox1Select();
        const QString dir = tmp.filePath(QString::number(n++));
        ASSERT_TRUE(QDir().mkpath(dir));
        form->StatusPanels[0]->setText(dir + "/unit.slp");
        AnswerExport(dir, false, "0", 0);
        form->actCreateBmpExecute();
        const QImage out = LoadBmp8(dir + "/000_unit.bmp");
        ASSERT_EQ(out.size(), QSize(8, 6));
        EXPECT_EQ(out.pixelIndex(3, 2), c.Shade);
        EXPECT_EQ(out.pixelIndex(2, 2), c.Figure);
        EXPECT_EQ(out.pixelIndex(1, 2), c.Outline);
        EXPECT_EQ(out.pixelIndex(0, 0), 0);
    }
}

// Files of the same names are replaced whole, not numbered or kept.
TEST(FrameExportCommands, AnExportReplacesFilesOfTheSameNames)
{
    QTemporaryDir tmp;
    TBoxRecorder boxes;
    auto form = MakeEditor(2);
    form->StatusPanels[0]->setText(tmp.path() + "/unit.slp");
    SelectRows(*form, {0, 1});
    // An older export of other sizes, and a longer file than the new one.
    SaveBmp8(BlockPicture(40, 30, 1, 0, 0, 0, 0, 1), tmp.filePath("000_unit.bmp"));
    QFile old(tmp.filePath("001_unit.bmp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
    old.close();
    AnswerExport(tmp.path(), false, "0", 9);
    form->actCreateBmpExecute();
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, "OK");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files, QDir::Name), QStringList({"000_unit.bmp", "001_unit.bmp"}));
    const QImage a = LoadBmp8(tmp.filePath("000_unit.bmp"));
    const QImage b = LoadBmp8(tmp.filePath("001_unit.bmp"));
    EXPECT_EQ(a.size(), QSize(4, 3));
    EXPECT_EQ(b.size(), QSize(5, 3));
    EXPECT_EQ(QFileInfo(tmp.filePath("001_unit.bmp")).size(), 14 + 40 + 1024 + 8 * 3);
    EXPECT_EQ(b.pixelIndex(0, 0), 11);
}

// The extra space typed into the dialog reaches the aligned canvas: every
// anchor moves that far right and down, and the canvas grows by it.
TEST(FrameExportCommands, ExtraSpaceTypedInTheDialogWidensTheAlignedCanvas)
{
    QTemporaryDir tmp;
    TBoxRecorder boxes;
    auto form = MakeEditor(2);
    form->StatusPanels[0]->setText(tmp.path() + "/unit.slp");
    SelectRows(*form, {0, 1});
    AnswerExport(tmp.path(), true, " 4 ", 7);
    form->actCreateBmpExecute();
    EXPECT_EQ(SLPWindowOptions->ExportBmpAddedSpaceValue(), 4);
    // Anchors (0, 0) and (10, 1): the anchor pixel is (10 + 4, 1 + 4); frame
    // 0 (4 x 3) starts there, frame 1 (5 x 3) at (4, 4); the canvas reaches
    // 18 x 8 and gets the 4 extra columns and rows.
    const QImage a = LoadBmp8(tmp.filePath("000_unit.bmp"));
    const QImage b = LoadBmp8(tmp.filePath("001_unit.bmp"));
    ASSERT_EQ(a.size(), QSize(18 + 4, 8 + 4));
    ASSERT_EQ(b.size(), a.size());
    const QRect ra(14, 5, 4, 3), rb(4, 4, 5, 3);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            EXPECT_EQ(a.pixelIndex(x, y), ra.contains(x, y) ? 10 : 7) << x << "," << y;
            EXPECT_EQ(b.pixelIndex(x, y), rb.contains(x, y) ? 11 : 7) << x << "," << y;
        }
}

// A frame that fails to decode ends the export there with language text 6:
// the files of the frames before it stay, none after it is written, and no
// "OK" is shown.
TEST(FrameExportCommands, AFrameThatFailsToDecodeEndsTheExportThere)
{
    for (const bool aligned : {false, true}) {
        SCOPED_TRACE(aligned);
        QTemporaryDir tmp;
        TBoxRecorder boxes;
        auto form = MakeEditor(3);
        // Frame 1 of a size no other allocation of the export has, and too
        // large for the small blocks the decoder keeps.
        QImage odd = BlockPicture(61, 41, 255, 1, 1, 50, 35, 50);
        form->SlpFile->FrameReplace(1, odd, false, -1, 255, true);
        form->ReDrawBmpList();
        form->StatusPanels[0]->setText(tmp.path() + "/unit.slp");
        SelectRows(*form, {0, 1, 2});
        AnswerExport(tmp.path(), aligned, "0", 0);
        // The decoded frame: its values and the decoder's spare ones.
        gFailingAllocationSize = (61 * 41 + TListColorArray::kSpare) * sizeof(int16_t);
        const std::string error = ErrorOf([&] { form->actCreateBmpExecute(); });
        gFailingAllocationSize = 0;
        EXPECT_EQ(error, "解码 SLP 图像出错!");
        EXPECT_EQ(QDir(tmp.path()).entryList({"*.bmp"}, QDir::Files, QDir::Name), QStringList({"000_unit.bmp"}));
        EXPECT_TRUE(boxes.Seen.empty());
    }
}

TEST(FrameExportCommands, CancelledExportWritesAndStoresNothing)
{
    QTemporaryDir tmp;
    TBoxRecorder boxes;
    auto form = MakeEditor(2);
    SelectRows(*form, {0});
    // These values differ from what the dialog is given below (ticked, 8), so storing them in
    // spite of the cancel would be noticed.
    SLPWindowOptions->SetExportBmpNeedSpace(false);
    SLPWindowOptions->SetExportBmpAddedSpaceValue(3);
    SLPWindowOptions->SetExportBmp_BlackColorIndex(9);
    WhenModal<TExportBmpForm>([&](TExportBmpForm* dlg) {
        dlg->SelectFolder(tmp.path());
        dlg->CheckBox1->setChecked(true);
        dlg->LabeledEdit1->setText("8");
        dlg->reject();
    });
    form->actCreateBmpExecute();
    EXPECT_TRUE(boxes.Seen.empty());
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(SLPWindowOptions->ExportBmpNeedSpace());
    EXPECT_EQ(SLPWindowOptions->ExportBmpAddedSpaceValue(), 3);
    EXPECT_EQ(SLPWindowOptions->ExportBmp_BlackColorIndex(), 9);
}

TEST(FrameExportCommands, GifCommandHandsTheMakerOnePictureAFrameOnTheCommonCanvas)
{
    QTemporaryDir tmp;
    TBoxRecorder boxes;
    auto form = MakeEditor(3);
    SelectRows(*form, {0, 2});
    const QString path = tmp.path() + "/unit.gif";
    // The checks inside the closure do not run if the dialog never opens, so this flag is asserted
    // after the command.
    bool shown = false;
    WhenModal<TToGifForm>([&](TToGifForm* gif) {
        shown = true;
        // A failed ASSERT returns from the function it stands in. The inner lambda limits that to
        // the checks, so the buttons below are still clicked.
        [&] {
            // Anchors (0, 0) and (20, 2): anchor pixel (20, 2); frame 0 at
            // (20, 2), frame 2 at (0, 0); a canvas of 25 x 6 filled with 252.
            ASSERT_EQ(gif->BmpList->Count(), 2);
            const QRect placed[] = {QRect(20, 2, 4, 3), QRect(0, 0, 6, 3)};
            const int index[] = {10, 12};
            for (int k = 0; k < 2; ++k) {
                const QImage& bmp = *gif->BmpList->Items(k);
                // Frame 0 ends at column 20 + 4 = 24 and row 2 + 3 = 5; the extra column and row
                // make 25 x 6.
                ASSERT_EQ(bmp.size(), QSize(25, 6));
                EXPECT_EQ(bmp.colorTable(), form->SlpFile->CreatePaletteHandle());
                EXPECT_EQ(gif->Delay(k), 100); // milliseconds: a tenth of a second
                for (int y = 0; y < 6; ++y)
                    for (int x = 0; x < 25; ++x)
                        EXPECT_EQ(bmp.pixelIndex(x, y), placed[k].contains(x, y) ? index[k] : 252)
                            << x << "," << y;
            }
        }();
        TFileAnswer files;
        // The answer to the file question has to be ready before the buttons are clicked.
        files.Files = QStringList{path};
        gif->SpeedButton1->click();
        gif->SpeedButton2->click();
    });
    form->actToGifFormExecute();
    ASSERT_TRUE(shown);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const TReadGif read = ReadGif(f.readAll());
    ASSERT_TRUE(read.Ok);
    EXPECT_EQ(read.LoopingBlocks, 1);
    // A loop count of 0 means that the animation repeats without end.
    EXPECT_EQ(read.Loops, 0);
    ASSERT_EQ(read.Images.size(), 2u);
    for (const TReadGifImage& img : read.Images) {
        // GIF counts delays in hundredths of a second, so the 100 milliseconds of the dialog
        // become 10.
        EXPECT_EQ(img.Delay, 10);
        EXPECT_EQ(img.Disposal, DISPOSE_BACKGROUND);
        EXPECT_EQ(img.Transparent, 252);
        EXPECT_EQ(QSize(img.Width, img.Height), QSize(25, 6));
    }
    // Pixels are stored row by row, 25 to a row: 2 * 25 + 20 is the top left pixel of frame 0 at
    // (20, 2). The index 5 * 25 + 24 below is the last pixel of the canvas, which frame 2 does not
    // cover.
    EXPECT_EQ(read.Images[0].Pixels[size_t(2 * 25 + 20)], 10);
    EXPECT_EQ(read.Images[1].Pixels[0], 12);
    EXPECT_EQ(read.Images[1].Pixels[size_t(5 * 25 + 24)], 252);
}

TEST(FrameExportCommands, AnAbsurdCanvasIsRefusedBeforeAnyWindow)
{
    QTemporaryDir tmp;
    TBoxRecorder boxes;
    auto form = MakeEditor(2);
    // The two anchors lie 4294967295 pixels apart, a distance that does not fit in an int.
    form->xyList->SetItems(0, QPoint(INT_MAX, 0));
    form->xyList->SetItems(1, QPoint(INT_MIN, 0));
    SelectRows(*form, {0, 1});
    // Closes whatever window the command might show.
    bool shown = false;
    // The timer fires in the next event loop to run, be it that of a dialog or the processEvents
    // call below. It holds shown by reference, so it must have fired before the test ends.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = true;
            w->close();
        }
    });
    EXPECT_THROW(form->actToGifFormExecute(), TException);
    QApplication::processEvents();
    // Alignment is chosen in the dialog, so this command gets an answer with the box ticked. The
    // refusal must still leave the folder empty.
    AnswerExport(tmp.path(), true, "0", 0);
    EXPECT_THROW(form->actCreateBmpExecute(), TException);
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
