/*
 * Drives the sprite editor's frame commands (add, replace, delete, move, trim) through the real
 * form and checks that the document and the window's lists still agree afterwards. Where a command
 * opens a dialog, its answer is queued with WhenModal before the command runs, because the command
 * does not return until the dialog closes. ExpectInStep and Order compare the sprite, the bitmaps,
 * the anchors and the list rows, which a command must change together, even when it fails halfway.
 * The last two tests chain the commands, save, and reopen in a second editor to compare pixels and
 * anchors. Options and the free-memory override are shared by the whole program.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <map>

#include "adjust_form_test_util.h"
#include "dialog_test_util.h"
#include "formats/bmp_file.h"
#include "platform/memory_status.h"
#include "slp_editor/cut_image_config_form.h"
#include "slp_editor/frame_new_form.h"
#include "slp_editor/input_point_form.h"
#include "slp_editor/query_frame_params_form.h"
#include "slp_editor/slp_window_options.h"
#include "tests/formats/slp_test_bytes.h"

namespace {

// The four lists have one entry per frame.
void ExpectInStep(const TAdjustForm& form)
{
    // These are EXPECT checks, so the loop still runs after a count mismatch; the std::min keeps
    // it from indexing past the end of a bitmap list that is too short. Comparing sizes as well
    // catches a bitmap that was not rebuilt after its frame changed.
    const int n = form.SlpFile->Count();
    EXPECT_EQ(form.BmpList->Count(), n);
    EXPECT_EQ(form.xyList->Count(), n);
    EXPECT_EQ(form.listbox->count(), n);
    for (int i = 0; i < std::min(n, form.BmpList->Count()); ++i) {
        EXPECT_EQ(form.BmpList->Items(i)->width(), form.SlpFile->Items(i)->FrameInfo().Width) << i;
        EXPECT_EQ(form.BmpList->Items(i)->height(), form.SlpFile->Items(i)->FrameInfo().Height) << i;
    }
}

// Frame i of MakeEditor is 4 + i wide: the widths tell the order.
std::vector<int> Order(const TAdjustForm& form)
{
    // The frame's original number is read back from its width, and the bitmap and the anchor (10 *
    // id, id) must carry the same number, so a command that moves one list but not another fails
    // here. It holds only for frames from MakeEditor whose size and anchor have not been edited
    // since.
    std::vector<int> out;
    for (int i = 0; i < form.SlpFile->Count(); ++i) {
        const int id = form.SlpFile->Items(i)->FrameInfo().Width - 4;
        EXPECT_EQ(form.BmpList->Items(i)->width() - 4, id);
        EXPECT_EQ(form.xyList->GetItems(i), QPoint(10 * id, id));
        out.push_back(id);
    }
    return out;
}

// Copies the selection into a plain vector so that it can be compared with a literal list.
std::vector<int> Selected(const TAdjustForm& form)
{
    std::vector<int> out;
    for (int i : form.SelectedFrames())
        out.push_back(i);
    return out;
}

// Call this before DoFrameNew. The answer runs later, when the dialog is open, so files and bgItem
// are captured by value; references to the parameters would be dangling by then. Item 1 of
// ComboBox2 is stored as transparent index -1 and item 2 as 255.
void AcceptNewFrames(const QStringList& files, int bgItem = 1)
{
    WhenModal<TFrameNewForm>([files, bgItem](TFrameNewForm* dlg) {
        for (const QString& f : files)
            dlg->ListBox1->addItem(f);
        dlg->ComboBox2->setCurrentIndex(bgItem);
        dlg->btnOK->click();
    });
}

TEST(FrameOperations, AddStopsAtTheFirstBitmapThatIsNotEightBit)
{
    QTemporaryDir tmp;
    const QString a = tmp.path() + "/a.bmp", b = tmp.path() + "/b.bmp", c = tmp.path() + "/c.bmp",
                  d = tmp.path() + "/d.bmp";
    // The list given to the dialog is 8-bit, 24-bit, 8-bit. Only the first may be added: the one
    // frame from MakeEditor plus a makes 2, and c is not reached although it would be acceptable.
    SaveBmp8(BlockPicture(8, 4, 0, 2, 1, 5, 2, 7), a);
    WriteBmpOfDepth(b, 5, 5, 24);
    SaveBmp8(BlockPicture(6, 6, 0, 1, 1, 4, 4, 9), c);
    WriteBmpOfDepth(d, 5, 5, 4);

    auto form = MakeEditor(1);
    SLPWindowOptions->SetOptionsIn_NeedRim(true);
    SLPWindowOptions->SetOptionsIn_PlayerColorIndex(2);
    // The option starts at a value that neither dialog item used here stores, so the later check
    // for -1 shows that accepting the dialog wrote it.
    SLPWindowOptions->SetOptionsImportBmpTransparentColorIndex(-2);
    TBoxRecorder boxes;
    AcceptNewFrames({a, b, c});
    form->DoFrameNew();
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("只支持 256 色的位图.以下文件不兼容:") + "\n\n" + b);
    EXPECT_EQ(boxes.Seen[0].Icon, QMessageBox::Warning);
    ASSERT_EQ(form->SlpFile->Count(), 2);
    ExpectInStep(*form);
    // The encoder's anchor of the new frame (its figure touches no edge, so no border).
    const TfFrameInfo& info = form->SlpFile->Items(1)->FrameInfo();
    EXPECT_EQ(info.Width, 8);
    // A new frame has no earlier anchor to keep, so it gets the middle of its width and three
    // quarters of its height: (4, 3) for an 8 x 4 frame.
    EXPECT_EQ(form->xyList->GetItems(1), QPoint(info.Width / 2, 3 * info.Height / 4));
    EXPECT_TRUE(form->FChanged);
    EXPECT_EQ(form->Panel6->text(), "2");
    // The dialog's choices are stored; the dialog had "auto" chosen.
    EXPECT_EQ(SLPWindowOptions->OptionsImportBmpTransparentColorIndex(), -1);

    // A 4-bit file first: nothing is added at all.
    boxes.Seen.clear();
    // The refused file now comes first, so the good one behind it is not added either. The
    // dialog's choice is stored all the same: the option becomes 255 while the frame count stays
    // at 2.
    AcceptNewFrames({d, a}, 2);
    form->DoFrameNew();
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_TRUE(boxes.Seen[0].Text.endsWith(d));
    EXPECT_EQ(form->SlpFile->Count(), 2);
    EXPECT_EQ(SLPWindowOptions->OptionsImportBmpTransparentColorIndex(), 255);
    ExpectInStep(*form);
}

// Of a list of bitmaps, a damaged one is named in the error.
TEST(FrameOperations, AddNamesTheBitmapThatFails)
{
    QTemporaryDir tmp;
    const QString ok = tmp.path() + "/ok.bmp", bad = tmp.path() + "/bad.bmp";
    SaveBmp8(BlockPicture(8, 4, 0, 2, 1, 5, 2, 7), ok);
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts with the bitmap signature, but no usable header follows. Unlike a wrong
    // colour depth, which is reported in a message box, this ends the command with an exception.
    f.write("BM not a bitmap at all");
    f.close();
    auto form = MakeEditor(0);
    AcceptNewFrames({ok, bad, ok});
    try {
        form->DoFrameNew();
        // Without this line a command that threw nothing would skip the catch block and its
        // message check.
        ADD_FAILURE() << "not refused";
    } catch (const TException& e) {
        EXPECT_TRUE(e.Message().endsWith("\r\n\r\n(" + bad + ")")) << e.Message().toStdString();
    }
    // The good bitmap before the damaged one stays in the document, and the one after it is never
    // added.
    EXPECT_EQ(form->SlpFile->Count(), 1);
    ExpectInStep(*form);
}

TEST(FrameOperations, AddRefusesABitmapTooWideAndKeepsTheListsInStep)
{
    QTemporaryDir tmp;
    const QString ok = tmp.path() + "/ok.bmp", wide = tmp.path() + "/wide.bmp";
    SaveBmp8(BlockPicture(8, 4, 0, 2, 1, 5, 2, 7), ok);
    // At 8193 x 1 the picture has very few pixels, so it is the width that is refused here and not
    // the area or the memory needed.
    SaveBmp8(BlockPicture(8193, 1, 0, 0, 0, 0, 0, 7), wide);
    auto form = MakeEditor(0);
    AcceptNewFrames({ok, wide, ok});
    EXPECT_THROW(form->DoFrameNew(), TException);
    EXPECT_EQ(form->SlpFile->Count(), 1);
    ExpectInStep(*form);
}

// The display takes frames of at most 4096 x 4096 pixels; a larger frame
// could be saved but never shown or opened again, so it never enters the
// document.
TEST(FrameOperations, AddRefusesAFrameTooLargeToShow)
{
    QTemporaryDir tmp;
    const QString ok = tmp.path() + "/ok.bmp", big = tmp.path() + "/big.bmp";
    SaveBmp8(BlockPicture(8, 4, 0, 2, 1, 5, 2, 7), ok);
    // One column more than the largest frame that can be shown. The good file before it is kept,
    // giving 1 + 1 = 2 frames, and the good one after it is not added.
    SaveBmp8(BlockPicture(4097, 4096, 0, 1, 1, 9, 9, 7), big);
    auto form = MakeEditor(1);
    AcceptNewFrames({ok, big, ok}, 2);
    EXPECT_THROW(form->DoFrameNew(), TException);
    EXPECT_EQ(form->SlpFile->Count(), 2);
    ExpectInStep(*form);
}

TEST(FrameOperations, ReplaceRefusesAFrameTooLargeToShow)
{
    struct TCase
    {
        bool Rim;      // the figure touches every edge, so an outline adds a border
        bool Refused;
    };
    QTemporaryDir tmp;
    const QString f = tmp.path() + "/edge.bmp";
    // The figure fills the whole 4096 x 4096 picture. An outline needs one more pixel on each
    // side, which makes 4098 x 4098 and is refused; without the outline the frame is exactly at
    // the limit and is accepted.
    SaveBmp8(BlockPicture(4096, 4096, 0, 0, 0, 4095, 4095, 7), f);
    for (const TCase& c : {TCase{true, true}, TCase{false, false}}) {
        auto form = MakeEditor(2);
        // The encoded bytes are copied before the command, so the comparison after a refusal shows
        // that the old frame was not touched.
        const TCharArray before = form->SlpFile->Items(1)->Datas();
        WhenModal<TQueryFrameParamsForm>([&c](TQueryFrameParamsForm* dlg) {
            dlg->CheckBox1->setChecked(c.Rim);
            dlg->ComboBox2->setCurrentIndex(2);
            dlg->btnok->click();
        });
        if (c.Refused) {
            EXPECT_THROW(form->DoFrameReplace(f, 1), TException);
            EXPECT_EQ(form->SlpFile->Items(1)->Datas(), before);
        } else {
            form->DoFrameReplace(f, 1);
            EXPECT_EQ(form->SlpFile->Items(1)->FrameInfo().Width, 4096);
        }
        ExpectInStep(*form);
    }
}

// Bitmaps that would not fit in half of the free memory are refused before
// they are built, when frames are added (all the bitmaps of one addition
// counted together) and when a frame is replaced.
TEST(FrameOperations, AddAndReplaceRefuseBitmapsBeyondHalfTheFreeMemory)
{
    struct TMemory
    {
        // The destructor clears the override at the end of the block, also when an exception or a
        // failed ASSERT leaves it early. Otherwise the small figure would stay in force for the
        // tests that follow.
        explicit TMemory(uint64_t bytes) { SetAvailPhysMemOverride([bytes] { return bytes; }); }
        ~TMemory() { SetAvailPhysMemOverride({}); }
    };
    QTemporaryDir tmp;
    const QString f = tmp.path() + "/mid.bmp";
    SaveBmp8(BlockPicture(300, 300, 0, 1, 1, 290, 290, 7), f); // 360 KB as a 32-bit bitmap
    {
        auto form = MakeEditor(1);
        // Half of this is 500000 bytes. One bitmap takes 300 * 300 * 4 = 360000 and fits, but two
        // take 720000, so the second file is refused even though it would fit by itself.
        const TMemory memory(1000000);
        AcceptNewFrames({f, f, f}, 2);
        try {
            form->DoFrameNew();
            ADD_FAILURE() << "not refused";
        } catch (const TException& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8("超过了可用内存的一半"))) << e.Message().toStdString();
        }
        EXPECT_EQ(form->SlpFile->Count(), 2); // the first bitmap fitted alone
        ExpectInStep(*form);
    }
    {
        auto form = MakeEditor(2);
        const TCharArray before = form->SlpFile->Items(1)->Datas();
        // Half is now 250000 bytes, less than the 360000 of the single replacement, so the frame
        // must keep its old data.
        const TMemory memory(500000);
        WhenModal<TQueryFrameParamsForm>([](TQueryFrameParamsForm* dlg) { dlg->btnok->click(); });
        EXPECT_THROW(form->DoFrameReplace(f, 1), TException);
        EXPECT_EQ(form->SlpFile->Items(1)->Datas(), before);
        ExpectInStep(*form);
    }
}

// A bitmap file is checked against half of the free memory by the picture
// its headers declare, before it is decoded: a file of a few dozen bytes
// may claim any size.
TEST(FrameOperations, AddAndReplaceRefuseADeclaredPictureBeyondHalfTheFreeMemory)
{
    QTemporaryDir tmp;
    const QString tiny = WriteTinyRleBmp(tmp.filePath("tiny.bmp"), 4096, 4096); // 16 MiB as a picture
    // Half of the free memory is 8 MiB, below the 16 MiB declared. The size itself is within the
    // display limit of 4096 x 4096, so memory is the reason for the refusal. The override covers
    // both blocks below.
    const TFreeMemoryOverride memory(16u << 20);
    // Only a message that quotes the declared size counts as the expected refusal. Any other error
    // text is returned as it is, so that a failing comparison shows what went wrong instead.
    const auto refusedUnread = [](const std::function<void()>& act) {
        try {
            act();
            return std::string("not refused");
        } catch (const TException& e) {
            return std::string(e.Message().contains("4096 x 4096") ? "refused" : e.what());
        }
    };
    {
        auto form = MakeEditor(1);
        AcceptNewFrames({tiny});
        EXPECT_EQ(refusedUnread([&] { form->DoFrameNew(); }), "refused");
        EXPECT_EQ(form->SlpFile->Count(), 1);
        ExpectInStep(*form);
    }
    {
        auto form = MakeEditor(2);
        const TCharArray before = form->SlpFile->Items(1)->Datas();
        WhenModal<TQueryFrameParamsForm>([](TQueryFrameParamsForm* dlg) { dlg->btnok->click(); });
        EXPECT_EQ(refusedUnread([&] { form->DoFrameReplace(tiny, 1); }), "refused");
        EXPECT_EQ(form->SlpFile->Items(1)->Datas(), before);
        ExpectInStep(*form);
    }
}

TEST(FrameOperations, ReplaceKeepsTheEditedAnchor)
{
    QTemporaryDir tmp;
    const QString f = tmp.path() + "/new.bmp";
    SaveBmp8(BlockPicture(20, 10, 0, 3, 3, 9, 7, 44), f);
    auto form = MakeEditor(3);
    // This edit exists only in xyList; the frame itself still stores (10, 1). The two values
    // differ so that the checks below can tell which one the replacement kept in each place.
    form->xyList->SetItems(1, QPoint(77, -88));
    WhenModal<TQueryFrameParamsForm>([&](TQueryFrameParamsForm* dlg) {
        // The dialog must open with the chosen file already filled in, the outline switched on and
        // the second item of both lists selected.
        EXPECT_EQ(dlg->LabeledEdit1->text(), f);
        EXPECT_TRUE(dlg->CheckBox1->isChecked());
        EXPECT_EQ(dlg->ComboBox1->currentIndex(), 1);
        EXPECT_EQ(dlg->ComboBox2->currentIndex(), 1);
        dlg->btnok->click();
    });
    form->DoFrameReplace(f, 1);
    const TfFrameInfo& info = form->SlpFile->Items(1)->FrameInfo();
    // The outline is on, but the figure spans only columns 3 to 9 and rows 3 to 7. It touches no
    // edge, so no border is added and the width stays 20.
    EXPECT_EQ(info.Width, 20);
    EXPECT_EQ(info.HotspotX, 10); // the stored anchor of the replaced frame
    EXPECT_EQ(info.HotspotY, 1);
    EXPECT_EQ(form->xyList->GetItems(1), QPoint(77, -88));
    EXPECT_TRUE(form->FChanged);
    ExpectInStep(*form);

    // A bitmap of another depth changes nothing.
    const QString deep = tmp.path() + "/deep.bmp";
    WriteBmpOfDepth(deep, 4, 4, 24);
    const TCharArray before = form->SlpFile->Items(2)->Datas();
    WhenModal<TQueryFrameParamsForm>([](TQueryFrameParamsForm* dlg) { dlg->btnok->click(); });
    // Replacing reports a wrong depth with an exception, whereas adding shows a message box and
    // stops.
    EXPECT_THROW(form->DoFrameReplace(deep, 2), TException);
    EXPECT_EQ(form->SlpFile->Items(2)->Datas(), before);
    ExpectInStep(*form);
}

TEST(FrameOperations, ReplaceWantsExactlyOneSelectedFrame)
{
    auto form = MakeEditor(3);
    TBoxRecorder boxes;
    // No dialog answer is queued in this test, so both attempts have to end at their message box
    // before the parameter dialog opens. The first runs with no frame selected, the second with
    // two.
    form->actFrameReplace->trigger();
    SelectRows(*form, {0, 2});
    form->actFrameReplace->trigger();
    ASSERT_EQ(boxes.Seen.size(), 2u);
    EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("请先选中一个将要被替换的帧."));
    EXPECT_EQ(boxes.Seen[1].Text, QString::fromUtf8("为了避免误操作,请仅仅选中一帧."));
}

TEST(FrameOperations, DeleteRemovesTheSelectedFramesFromEveryList)
{
    auto form = MakeEditor(5);
    TBoxRecorder boxes;
    SelectRows(*form, {1, 3});
    // Answering No must leave the frames as they are. The same selection is then used again for
    // the Yes, without selecting the rows a second time.
    boxes.Answer = QMessageBox::No;
    form->actFrameDelete->trigger();
    EXPECT_EQ(form->SlpFile->Count(), 5);
    boxes.Answer = QMessageBox::Yes;
    form->actFrameDelete->trigger();
    EXPECT_EQ(boxes.Seen.back().Text, QString::fromUtf8("是否要删除所选帧?"));
    // Frames 1 and 3 are gone. Removing a frame shifts the later ones down: if 1 went first and
    // index 3 was then removed unadjusted, frame 4 would be lost instead and the result would be
    // 0, 2, 3.
    EXPECT_EQ(Order(*form), (std::vector<int>{0, 2, 4}));
    ExpectInStep(*form);
    EXPECT_EQ(form->Panel6->text(), "3");
    EXPECT_TRUE(form->FChanged);
}

TEST(FrameOperations, DeletingEveryFrameClearsTheDisplayAndTheFramePanels)
{
    auto form = MakeEditor(2);
    TBoxRecorder boxes;
    boxes.Answer = QMessageBox::Yes;
    form->actSelectAll->trigger();
    form->actFrameDelete->trigger();
    EXPECT_EQ(form->SlpFile->Count(), 0);
    ExpectInStep(*form);
    // With no frame left there is nothing for these two panels to describe, so they must be
    // emptied and not keep the text of the last frame.
    EXPECT_EQ(form->StatusPanels[2]->text(), QString());
    EXPECT_EQ(form->StatusPanels[3]->text(), QString());
    const QImage& picture = form->Picture;
    // The corner pixel is taken as the background, and every seventh pixel in both directions must
    // match it, so that nothing of a deleted frame stays visible.
    const QRgb bg = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7)
            ASSERT_EQ(picture.pixel(x, y), bg) << x << "," << y;
}

TEST(FrameOperations, MoveCarriesEachRunOfSelectedFramesOnePlace)
{
    auto form = MakeEditor(4);
    // Moving up has to start with the topmost selected frame: 0 1 2 3 becomes 1 0 2 3 and then 1 2
    // 0 3. The selection moves along with the frames, from rows 1 and 2 to rows 0 and 1.
    SelectRows(*form, {1, 2});
    form->actFrameUp->trigger();
    EXPECT_EQ(Order(*form), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(Selected(*form), (std::vector<int>{0, 1}));
    EXPECT_TRUE(form->FChanged);
    // Frame 0 among the selected: nothing at all.
    form->ClearChanged();
    form->actFrameUp->trigger();
    EXPECT_EQ(Order(*form), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_FALSE(form->FChanged);

    // Non-contiguous frames move down, the last one first.
    SelectRows(*form, {0, 2});
    // From 1 2 0 3 with rows 0 and 2 selected, row 2 moves first and gives 1 2 3 0, then row 0
    // gives 2 1 3 0. The selection ends on rows 1 and 3, and as row 3 is the last one, the second
    // move down does nothing.
    form->actFrameDown->trigger();
    EXPECT_EQ(Order(*form), (std::vector<int>{2, 1, 3, 0}));
    EXPECT_EQ(Selected(*form), (std::vector<int>{1, 3}));
    form->ClearChanged();
    form->actFrameDown->trigger();
    EXPECT_EQ(Order(*form), (std::vector<int>{2, 1, 3, 0}));
    EXPECT_FALSE(form->FChanged);
    ExpectInStep(*form);

    form->actSelectAll->trigger();
    EXPECT_EQ(Selected(*form), (std::vector<int>{0, 1, 2, 3}));
}

// Queues the answer to the trim dialog, so it must be called before the command. keepPos decides
// whether the anchor moves with the cut, and rim whether the trimmed frame gets an outline.
void AcceptTrim(bool keepPos, bool rim)
{
    WhenModal<TCutImageConfigForm>([keepPos, rim](TCutImageConfigForm* dlg) {
        dlg->CheckBox1->setChecked(keepPos);
        dlg->CheckBox2->setChecked(rim);
        dlg->btnok->click();
    });
}

TEST(FrameOperations, TrimShiftsTheAnchorByWhatWasCutAway)
{
    struct TCase
    {
        bool KeepPos, Rim;
        QPoint Anchor;
        int W, H;
    };
    // The figure covers columns 10 to 59 and rows 5 to 74, so it is 50 x 70. Keeping the position
    // moves the anchor (50, 60) by the 10 columns and 5 rows cut away, to (40, 55). The outline
    // adds one pixel on each side, which gives 52 x 72 and (41, 56). Without keeping the position
    // the anchor's numbers stay as they were.
    for (const TCase& c : {TCase{true, true, {41, 56}, 52, 72}, TCase{true, false, {40, 55}, 50, 70},
                           TCase{false, true, {50, 60}, 52, 72}}) {
        auto form = MakeEditor(0);
        QImage img = BlockPicture(100, 80, 255, 10, 5, 59, 74, 5);
        bool shadow = false;
        form->SlpFile->FrameAdd(shadow, img, false, -1, 255, true);
        form->SlpFile->Items(0)->ReSetHotspot(50, 60);
        // The frame was put straight into the sprite, past the window's own commands, so the
        // bitmaps, the anchors and the list rows have to be refreshed by hand. The hotspot must be
        // set before this, because the anchors are read from the frames.
        form->ReDrawBmpList();
        form->ReadAnchorsFromSlp();
        form->UpdateListBoxCount();
        // Neither setting is the concern of the trim command, so both must have these same values
        // once it is done.
        form->SetDrawMode(dmAll);
        form->SlpFile->SetPlayerNumber(3);
        SelectRows(*form, {0});
        AcceptTrim(c.KeepPos, c.Rim);
        form->actFrameClearSpace->trigger();
        EXPECT_EQ(form->SlpFile->Items(0)->FrameInfo().Width, c.W);
        EXPECT_EQ(form->SlpFile->Items(0)->FrameInfo().Height, c.H);
        EXPECT_EQ(form->xyList->GetItems(0), c.Anchor);
        EXPECT_EQ(form->SlpFile->DrawMode(), dmAll);
        EXPECT_EQ(form->SlpFile->PlayerNumber(), 3);
        ExpectInStep(*form);
    }
}

TEST(FrameOperations, TrimThatChangesNothingLeavesTheDocumentUnchanged)
{
    auto form = MakeEditor(2); // frames filled edge to edge
    SelectRows(*form, {0, 1});
    const TCharArray before = form->SlpFile->Items(1)->Datas();
    // A cancelled dialog comes first. The accepted one after it asks for an outline, but frames
    // without a blank margin have nothing to cut, so they are not encoded again and get no border.
    WhenModal<TCutImageConfigForm>([](TCutImageConfigForm* dlg) { dlg->reject(); });
    form->actFrameClearSpace->trigger();
    EXPECT_FALSE(form->FChanged);
    TBoxRecorder boxes;
    AcceptTrim(true, true);
    form->actFrameClearSpace->trigger();
    EXPECT_FALSE(form->FChanged);
    EXPECT_TRUE(boxes.Seen.empty()); // nothing to trim is no frame left as it was
    EXPECT_EQ(form->SlpFile->Items(1)->Datas(), before);
    EXPECT_EQ(Order(*form), (std::vector<int>{0, 1}));
}

// Frames whose trimmed copy would change a pixel are named, by number.
TEST(FrameOperations, TrimNamesTheFramesItLeftAsTheyWere)
{
    auto form = MakeEditor(0);
    // Shadow beside colour, with blank space around: encoded again, the
    // shadow would not come back as it was.
    const TTestRow blank{{0x0F}, kEmptyRowEdge};
    const TTestRow mixedRow{{0x09, 0x2B, 0x04, 9, 0x0F}};
    const TTestRow plainRow{{0x09, 0x0C, 9, 9, 9, 0x0F}};
    const TTestFrame mixed{10, {blank, mixedRow, mixedRow, blank}};
    const TTestFrame plain{10, {blank, plainRow, plainRow, blank}};
    // The frame that can be trimmed lies between two that cannot, so the command has to go on
    // after the first one it leaves alone and collect both numbers for a single message.
    LoadSlpBytes(*form->SlpFile, BuildSlp({mixed, plain, mixed}));
    form->ReDrawBmpList();
    form->ReadAnchorsFromSlp();
    form->UpdateListBoxCount();
    SelectRows(*form, {0, 1, 2});
    TBoxRecorder boxes;
    AcceptTrim(true, false);
    form->actFrameClearSpace->trigger();
    EXPECT_EQ(form->SlpFile->Items(1)->FrameInfo().Width, 3);
    EXPECT_EQ(form->SlpFile->Items(0)->FrameInfo().Width, 10);
    EXPECT_EQ(form->SlpFile->Items(2)->FrameInfo().Width, 10);
    // One trimmed frame is enough to mark the document as changed, even though the other two were
    // left alone.
    EXPECT_TRUE(form->FChanged);
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("帧 0, 2 保持原样: 裁剪后无法在不改变像素的情况下重新编码."));
    ExpectInStep(*form);
}

} // namespace

namespace {

// Every frame's picture as the display's draw settings decode it.
std::vector<std::vector<int16_t>> Pixels(TSlpFile& slp)
{
    // Draw follows the sprite's current draw mode, player and background, so two documents can be
    // compared this way only while these settings are the same in both.
    std::vector<std::vector<int16_t>> out;
    for (int i = 0; i < slp.Count(); ++i) {
        const TListColorArray v = slp.Draw(i);
        std::vector<int16_t> flat;
        for (int r = 0; r < v.Count(); ++r)
            flat.insert(flat.end(), v[r], v[r] + v.Width());
        out.push_back(flat);
    }
    return out;
}

TEST(FrameOperations, ASpriteBuiltFromBitmapsSurvivesSaveAndReopen)
{
    QTemporaryDir tmp;
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        files << tmp.path() + QStringLiteral("/f%1.bmp").arg(i);
        SaveBmp8(BlockPicture(30 + i, 20, 0, 5, 4, 20 + i, 15, 40 + i), files.last());
    }
    const QString replacement = tmp.path() + "/r.bmp";
    // The figure reaches the left, right and top edges, so the outline widens the frame from 12 to
    // 14 pixels; the last line of this test checks that width after reopening.
    SaveBmp8(BlockPicture(12, 12, 0, 0, 0, 11, 5, 77), replacement);

    auto form = MakeEditor(0);
    TBoxRecorder boxes;
    boxes.Answer = QMessageBox::Yes;
    AcceptNewFrames(files);
    form->DoFrameNew();
    ASSERT_EQ(form->SlpFile->Count(), 4);
    SelectRows(*form, {3});
    form->actFrameUp->trigger(); // 0 1 3 2
    WhenModal<TQueryFrameParamsForm>([](TQueryFrameParamsForm* dlg) { dlg->btnok->click(); });
    form->DoFrameReplace(replacement, 0);
    // The numbers selected from here on are rows, not original frame numbers. After the move the
    // rows hold 0 1 3 2, so this trims frames 1 and 3, and deleting row 3 further down removes
    // frame 2.
    SelectRows(*form, {1, 2});
    AcceptTrim(true, true);
    form->actFrameClearSpace->trigger();
    SelectRows(*form, {3});
    form->actFrameDelete->trigger(); // 0 1 3
    // Anchors three ways: a nudge, a typed point and a drag.
    SelectRows(*form, {0});
    form->actAdjustLeft->trigger();
    SelectRows(*form, {1});
    WhenModal<TInputPointForm>([](TInputPointForm* dlg) {
        dlg->LabeledEdit1->setText("-3");
        dlg->LabeledEdit2->setText("44");
        dlg->btnok->click();
    });
    form->actDoInputPoint->trigger();
    SelectRows(*form, {2});
    // Changing the current row can change the selection as well, so the row is selected again
    // before the drag.
    form->listbox->setCurrentRow(2);
    SelectRows(*form, {2});
    const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
    // The drag goes from (50, 50) to (40, 47) with Ctrl held. Press, move and release must come in
    // this order, as they would from the mouse.
    form->Image1MouseDown(Qt::LeftButton, ctrl, 50, 50);
    form->Image1MouseMove(ctrl, 40, 47);
    form->Image1MouseUp(Qt::LeftButton, ctrl, 40, 47);
    ExpectInStep(*form);

    // The anchors are taken from the window's list after the last edit, not from the frames.
    // Finding the same values in the reopened file shows that saving wrote the edited anchors.
    std::vector<QPoint> anchors;
    for (int i = 0; i < form->xyList->Count(); ++i)
        anchors.push_back(form->xyList->GetItems(i));
    const auto pixels = Pixels(*form->SlpFile);
    const QString path = tmp.path() + "/built.slp";
    form->SaveFile(path);
    EXPECT_FALSE(form->IsDocumentChanged());

    // A second editor loads the file, so the comparison cannot be met by anything the first one
    // still holds in memory.
    auto reopened = MakeEditor(0);
    reopened->LoadFile(path);
    ASSERT_EQ(reopened->SlpFile->Count(), 3);
    ExpectInStep(*reopened);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reopened->xyList->GetItems(i), anchors[size_t(i)]) << i;
    EXPECT_EQ(Pixels(*reopened->SlpFile), pixels);
    EXPECT_EQ(reopened->SlpFile->Items(0)->FrameInfo().Width, 12 + 2);
}

} // namespace

namespace {

using TScreen = std::map<std::pair<int, int>, int>;

// The drawn pixels of a picture, keyed by their place relative to `anchor`:
// what a viewer sees around the object's position. `blank` is not drawn.
TScreen PictureScreen(const QImage& img, int blank, QPoint anchor)
{
    // Keys relative to the anchor do not depend on the size of the canvas: with anchor (7, 8),
    // pixel (9, 9) has the key (2, 1). If a trim cuts two columns on the left and moves the anchor
    // by two, the key stays the same, so pictures from before and after can be compared directly.
    TScreen out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.constScanLine(y)[x] != blank)
                out[{x - anchor.x(), y - anchor.y()}] = img.constScanLine(y)[x];
    return out;
}

// The same for frame i of the window's document, drawn at its edited anchor.
TScreen FrameScreen(TAdjustForm& form, int i)
{
    TSlpFile& slp = *form.SlpFile;
    // These settings make undrawn pixels come back as -1, which cannot be confused with a colour
    // index, and with player 0 the drawn values can be compared with the bitmap's own indices.
    // They stay set on the form's sprite after the call.
    slp.SetDrawMode(dmOnlyPrimary);
    slp.SetPlayerNumber(0);
    slp.SetBgColor(-1);
    const TListColorArray v = slp.Draw(i);
    const QPoint a = form.xyList->GetItems(i);
    TScreen out;
    for (int r = 0; r < v.Count(); ++r)
        for (int c = 0; c < v.Width(); ++c)
            if (v[r][c] != -1)
                out[{c - a.x(), r - a.y()}] = v[r][c];
    return out;
}

// Figure of many indices (the player range and the shadow index among them)
// inside a margin of 255.
QImage ManyColourPicture(int w, int h, int seed)
{
    // The canvas starts out entirely as 255. The remainder by 255 below gives 0 to 254, so no
    // pixel of the figure can turn transparent: for seed 0, pixel (2, 1) gets 14 + 13 = 27. The
    // margin is at least two columns on the left and one pixel on the other sides, which leaves
    // something to trim.
    QImage img = BlockPicture(w, h, 255, 0, 0, 0, 0, 255);
    for (int y = 1 + seed % 3; y < h - 1; ++y)
        for (int x = 2; x < w - 1 - seed % 2; ++x)
            img.scanLine(y)[x] = uchar((x * 7 + y * 13 + seed * 31) % 255);
    return img;
}

// Bitmaps made into frames, replaced, moved, deleted and trimmed, then saved
// and opened again: every frame shows exactly its bitmap's pixels around its
// anchor.
TEST(FrameOperations, EveryPixelOfTheBitmapsSurvivesEditingSaveAndReopen)
{
    QTemporaryDir tmp;
    QStringList files;
    std::vector<TScreen> expected;
    for (int i = 0; i < 4; ++i) {
        const QImage img = ManyColourPicture(14 + 3 * i, 11 + 2 * i, i);
        files << tmp.path() + QStringLiteral("/p%1.bmp").arg(i);
        SaveBmp8(img, files.last());
        // The expected anchor is the one a newly added frame gets. The first picture is 14 x 11,
        // so with whole-number division it is (7, 8).
        expected.push_back(PictureScreen(img, 255, QPoint(img.width() / 2, 3 * img.height() / 4)));
    }
    const QImage replacement = ManyColourPicture(25, 9, 7);
    const QString replacementFile = tmp.path() + "/r.bmp";
    SaveBmp8(replacement, replacementFile);

    auto form = MakeEditor(0);
    TBoxRecorder boxes;
    boxes.Answer = QMessageBox::Yes;
    // No player colour, 255 transparent, no outline: the frames are the bitmaps.
    WhenModal<TFrameNewForm>([files](TFrameNewForm* dlg) {
        for (const QString& f : files)
            dlg->ListBox1->addItem(f);
        dlg->ComboBox1->setCurrentIndex(0);
        dlg->ComboBox2->setCurrentIndex(2);
        dlg->CheckBox1->setChecked(false);
        dlg->btnOK->click();
    });
    form->DoFrameNew();
    ASSERT_EQ(form->SlpFile->Count(), 4);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(FrameScreen(*form, i), expected[size_t(i)]) << i;

    // The replacement is drawn at the frame's edited anchor.
    form->xyList->SetItems(1, QPoint(-4, 30));
    // The expectation is rebuilt around the edited anchor, because that is what the window draws
    // with and the replacement must not reset it.
    expected[1] = PictureScreen(replacement, 255, QPoint(-4, 30));
    WhenModal<TQueryFrameParamsForm>([](TQueryFrameParamsForm* dlg) {
        dlg->ComboBox1->setCurrentIndex(0);
        dlg->ComboBox2->setCurrentIndex(2);
        dlg->CheckBox1->setChecked(false);
        dlg->btnok->click();
    });
    form->DoFrameReplace(replacementFile, 1);
    SelectRows(*form, {3});
    form->actFrameUp->trigger();
    SelectRows(*form, {0});
    form->actFrameDelete->trigger();
    // The frames stood as 0 1 2 3. Moving the last one up gives 0 1 3 2, and deleting the first
    // leaves 1 3 2.
    const std::vector<TScreen> order = {expected[1], expected[3], expected[2]};
    std::vector<QSize> sizes;
    for (int i = 0; i < 3; ++i)
        sizes.push_back(QSize(form->SlpFile->Items(i)->FrameInfo().Width, form->SlpFile->Items(i)->FrameInfo().Height));
    form->actSelectAll->trigger();
    // The position box is left as the dialog opens it. The comparison at the end holds only if it
    // is on, since the anchors have to follow the columns and rows cut away.
    WhenModal<TCutImageConfigForm>([](TCutImageConfigForm* dlg) {
        dlg->ComboBox1->setCurrentIndex(0);
        dlg->CheckBox2->setChecked(false);
        dlg->btnok->click();
    });
    form->actFrameClearSpace->trigger();
    ExpectInStep(*form);

    std::vector<QPoint> anchors;
    for (int i = 0; i < 3; ++i) {
        // Without this check the final comparison would also pass if nothing had been trimmed,
        // because untrimmed frames show the same pixels around the same anchors.
        EXPECT_LT(form->SlpFile->Items(i)->FrameInfo().Width, sizes[size_t(i)].width()) << "frame " << i << " trimmed";
        anchors.push_back(form->xyList->GetItems(i));
    }
    const QString path = tmp.path() + "/edited.slp";
    form->SaveFile(path);
    auto reopened = MakeEditor(0);
    reopened->LoadFile(path);
    ASSERT_EQ(reopened->SlpFile->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reopened->xyList->GetItems(i), anchors[size_t(i)]) << i;
        // Both maps must have the same keys and values, so a pixel that is missing, added, moved
        // or recoloured anywhere in the whole chain of edits fails here.
        EXPECT_EQ(FrameScreen(*reopened, i), order[size_t(i)]) << i;
    }
}

} // namespace
