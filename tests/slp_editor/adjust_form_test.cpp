// The SLP Editor main window, driven headless: message boxes and file
// dialogs are answered through the dialog seams, the settings file lives in
// a temporary folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <map>
#include <memory>

#include "tests/grab_path.h"
#include "formats/bmp_list.h"
#include "formats/errors.h"
#include "formats/xy_list.h"
#include "formats/palette.h"
#include "platform/app_paths.h"
#include "slp_editor/adjust_form.h"
#include "slp_editor/cut_image_config_form.h"
#include "slp_editor/export_bmp_form.h"
#include "slp_editor/frame_new_form.h"
#include "slp_editor/query_frame_params_form.h"
#include "formats/language.h"
#include "ui/color_value.h"
#include "slp_editor/slp_window_options.h"
#include "ui/dialogs.h"

namespace {

// ---- Hand-built SLP files ----

// A frame as rows of pixels: -1 where nothing is drawn, 0..255 a palette
// index, and 1000 + p a player colour byte p.
struct TTestFrame
{
    // Anchor of the frame, counted from its top-left pixel. It may be negative or lie outside the
    // frame, since BuildSlp writes it as a 32-bit two's complement value.
    int HotspotX = 0;
    int HotspotY = 0;
    // Indexed Rows[y][x]. All rows must have the same length, because Width() looks at the first
    // one alone and that width goes into the frame record.
    std::vector<std::vector<int>> Rows;
    int Width() const { return Rows.empty() ? 0 : int(Rows[0].size()); }
    int Height() const { return int(Rows.size()); }
};

// Appends v with the low byte first: 0x00001234 becomes 34 12 00 00. The mask before the cast
// keeps each step to one byte.
void Put32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
void Put16(QByteArray& b, uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
// Overwrites four bytes that must already exist in b. BuildSlp reserves its tables as zeros and
// fills them in through this once the offsets are known; the tests use it to spoil single fields
// of a finished file.
void Set32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The commands of one row: runs of copies, skips and player copies, then
// the end of the row.
QByteArray EncodeRow(const std::vector<int>& row)
{
    // Example: the row {-1, 20, 20, 20} gives a skip of one, (1 << 2) | 1 = 5, then a copy of
    // three, 3 << 2 = 12, followed by 20 20 20, and last the end byte 0x0F.
    QByteArray out;
    size_t i = 0;
    while (i < row.size()) {
        const int kind = row[i] < 0 ? 0 : row[i] >= 1000 ? 2 : 1;
        size_t j = i;
        // A run ends where the kind of pixel changes, or after 15 pixels. The limit comes from the
        // player copy, which keeps its count in the upper four bits: 15 gives 0xF6, while 16 would
        // no longer fit the byte. A longer stretch simply becomes several commands.
        while (j < row.size() && j - i < 15 && (row[j] < 0 ? 0 : row[j] >= 1000 ? 2 : 1) == kind)
            ++j;
        // At least 1, because pixel i itself matches its own kind. That is what makes the outer
        // loop advance.
        const int n = int(j - i);
        if (kind == 0) {
            out.append(char((n << 2) | 1));
        } else if (kind == 1) {
            out.append(char(n << 2));
            for (size_t k = i; k < j; ++k)
                out.append(char(row[k]));
        } else {
            out.append(char((n << 4) | 6));
            // Takes off the 1000 that marks a player colour in TTestFrame, so the file holds the
            // bare byte p.
            for (size_t k = i; k < j; ++k)
                out.append(char(row[k] - 1000));
        }
        i = j;
    }
    // Written for a row without pixels too, so each entry of the row table leads to a terminated
    // command list.
    out.append(char(0x0F));
    return out;
}

// An Aoe2 (or Aoe1) SLP file laid out as this suite writes it.
QByteArray BuildSlp(const std::vector<TTestFrame>& frames, bool aoe1 = false)
{
    // Signature, frame count and comment make 4 + 4 + 24 = 32 bytes, followed by one 32-byte
    // record per frame. Tests that patch a field rely on this: the width of frame 0 is at 32 + 16,
    // that of frame 1 at 32 + 32 + 16.
    QByteArray b("2.0N", 4);
    Put32(b, uint32_t(frames.size()));
    QByteArray comment(24, '\0');
    // This text is the one difference between the two flavours here, so it is what a loader has to
    // tell them apart by. Both texts (18 and 23 characters) fit into the 24 bytes and leave at
    // least one zero behind them, and replacing like for like keeps the field's length.
    const char* text = aoe1 ? "RGE RLE shape file" : "ArtDesk 1.00 SLP Writer";
    comment.replace(0, int(strlen(text)), text);
    b.append(comment);
    const int table = b.size();
    // Reserved now and filled in at the end of each pass, because a record holds offsets that are
    // known only after the frame's tables have been placed.
    b.append(QByteArray(32 * int(frames.size()), '\0'));
    for (size_t f = 0; f < frames.size(); ++f) {
        const TTestFrame& fr = frames[f];
        const int h = fr.Height();
        const int outline = b.size();
        // Two zero words per row: the outline declares no margin on either side. Transparent
        // pixels at the edge of a row, such as the first one of ThreeFrames(), are written as skip
        // commands instead.
        for (int r = 0; r < h; ++r) {
            Put16(b, 0);
            Put16(b, 0);
        }
        const int cmdTable = b.size();
        b.append(QByteArray(4 * h, '\0'));
        for (int r = 0; r < h; ++r) {
            // The offset counts from the start of the file and must be stored before the row is
            // appended, while b.size() is still the place where its commands will begin.
            Set32(b, cmdTable + 4 * r, uint32_t(b.size()));
            b.append(EncodeRow(fr.Rows[r]));
        }
        // Start of this frame's record. The fields that follow are the row table, the outline
        // table, two zero words, width, height and the anchor, four bytes each.
        const int rec = table + 32 * int(f);
        Set32(b, rec + 0, uint32_t(cmdTable));
        Set32(b, rec + 4, uint32_t(outline));
        Set32(b, rec + 8, 0);
        Set32(b, rec + 12, 0);
        Set32(b, rec + 16, uint32_t(fr.Width()));
        Set32(b, rec + 20, uint32_t(h));
        Set32(b, rec + 24, uint32_t(fr.HotspotX));
        Set32(b, rec + 28, uint32_t(fr.HotspotY));
    }
    return b;
}

// Fills the whole frame with one value, in the coding of TTestFrame, so -1 or 1000 + p would work
// as well as a palette index. The last two arguments are the anchor.
TTestFrame SolidFrame(int w, int h, int index, int hx, int hy)
{
    TTestFrame f;
    f.HotspotX = hx;
    f.HotspotY = hy;
    f.Rows.assign(h, std::vector<int>(w, index));
    return f;
}

// Three frames of different sizes: a 4 x 3 block whose top-left pixel is
// transparent, a 6 x 2 block of index 36 and a 2 x 5 block of index 51.
std::vector<TTestFrame> ThreeFrames()
{
    // Besides the transparent corner, this frame carries one pixel of index 68 at x = 2, y = 1.
    // Having it off the diagonal shows up a decoder that swaps rows and columns.
    TTestFrame a = SolidFrame(4, 3, 20, 1, 2);
    a.Rows[0][0] = -1;
    a.Rows[1][2] = 68;
    return {a, SolidFrame(6, 2, 36, 3, 1), SolidFrame(2, 5, 51, 0, 4)};
}

// Expected colour of palette index i, which must lie in 0..255. It reads the built-in palette, so
// it holds for a form only while that palette is the one chosen.
QRgb PaletteRgb(int i) { return qRgb(DefaultPalette[i].R, DefaultPalette[i].G, DefaultPalette[i].B); }

// Gives an empty array when the file cannot be opened, so a file that was not written looks the
// same as an empty one to the caller.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- Fixture ----

class AdjustFormTest : public ::testing::Test
{
protected:
    // Stands in for the program's folder during the test; the settings, palettes and sprites of a
    // test all live here and are deleted with it.
    QTemporaryDir Dir;
    // Null until a test calls MakeForm() or builds the form itself. Tests that simulate a restart
    // reset it and make a new one over the same folder.
    std::unique_ptr<TAdjustForm> Form;
    // Each message box the form asked for, in order. The handler only appends, so a test that
    // counts boxes more than once has to clear it in between.
    std::vector<TMessageBoxRequest> Boxes;
    // Replies handed out from the front, one per message box. With none left the reply is Ok.
    // Tests usually assign the whole queue, which also drops leftovers of an earlier step.
    std::deque<QMessageBox::StandardButton> Answers;
    std::vector<TFileDialogRequest> Dialogs;
    // Results handed out from the front, one per file dialog. With none left the dialog returns an
    // empty result, which the form takes as cancelled; several tests rely on that and queue
    // nothing.
    std::deque<TFileDialogResult> DialogAnswers;

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // From here on the settings file, the "Palettes" folder and the language file are looked
        // up in the temporary folder, so a test can plant them there before it makes the form.
        SetExeDirOverride(Dir.path());
        SetAppTitle(QStringLiteral("SLP Editor 1.0"));
        CreateSLPWindowOptions();
        // The handler runs inside the call that would have shown the box, so answers must be
        // queued before the action is triggered. It holds a pointer to this fixture, which is why
        // TearDown has to remove it.
        SetMessageBoxHandler([this](const TMessageBoxRequest& r) {
            Boxes.push_back(r);
            if (Answers.empty())
                return QMessageBox::Ok;
            const auto a = Answers.front();
            Answers.pop_front();
            return a;
        });
        SetFileDialogHandler([this](const TFileDialogRequest& r) {
            Dialogs.push_back(r);
            if (DialogAnswers.empty())
                return TFileDialogResult{};
            TFileDialogResult a = DialogAnswers.front();
            DialogAnswers.pop_front();
            return a;
        });
    }

    void TearDown() override
    {
        // The form goes first, while the handlers and the window options it works with still
        // exist.
        Form.reset();
        SetMessageBoxHandler({});
        SetFileDialogHandler({});
        // One test installs a colour handler that captures its local variables by reference. Those
        // are gone by now, so it must not outlive the test.
        SetColorDialogHandler({});
        FreeSLPWindowOptions();
        SetExeDirOverride(QString());
    }

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // Creates or overwrites a file and returns its full path. The name may contain a subfolder,
    // which has to exist already. The data is on disk when the caller gets the path, because the
    // QFile closes as it goes out of scope.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Path(name);
    }

    void MakeForm()
    {
        Form = std::make_unique<TAdjustForm>();
        // Set before the window is shown, so that bounds restored from the settings at show time
        // win over this size. The test of the maximized window expects exactly that.
        Form->resize(900, 640);
        Form->show();
        // Lets the show and layout events run, so that the restored settings and the real widget
        // sizes are in place before a test reads them.
        QApplication::processEvents();
    }

    // The document is spread over parallel lists in which one index means the same frame: the
    // sprite's frames, their bitmaps, their anchors and the list items. Each operation that adds,
    // drops or replaces frames must leave them equally long, with the count shown in Panel6.
    void ExpectInStep(int n)
    {
        EXPECT_EQ(Form->SlpFile->Count(), n);
        EXPECT_EQ(Form->BmpList->Count(), n);
        EXPECT_EQ(Form->xyList->Count(), n);
        EXPECT_EQ(Form->listbox->count(), n);
        EXPECT_EQ(Form->Panel6->text(), QString::number(n));
    }

    // Queues the reply to one save dialog. filterIndex counts from 1, as in the dialog: 1 is Aoe2,
    // 2 is Aoe1 and 3 is all files. The texts must match those the form offers, because the chosen
    // filter comes back to it as text.
    void AnswerSaveAs(const QString& file, int filterIndex = 1)
    {
        const QStringList filters = {QStringLiteral("Aoe2 SLP File(*.slp)"), QStringLiteral("Aoe1 SLP File(*.slp)"),
                                     QStringLiteral("All file(*.*)")};
        DialogAnswers.push_back({{file}, filters[filterIndex - 1]});
    }
};

// ---- Opening ----

TEST_F(AdjustFormTest, OpeningFillsTheFourListsInStepAndShowsTheFirstFrame)
{
    MakeForm();
    const QString f = WriteFile(QStringLiteral("unit.slp"), BuildSlp(ThreeFrames()));
    DialogAnswers.push_back({{f}, QString()});
    Form->actOpen->trigger();

    // The message is streamed only when the assertion fails, and then Boxes has an entry, so the
    // index is valid.
    ASSERT_TRUE(Boxes.empty()) << Boxes[0].Text.toStdString();
    ExpectInStep(3);
    EXPECT_EQ(Form->GetFileName(), f);
    // The current frame and the selection are separate things: opening makes frame 0 current and
    // shows it, but selects nothing.
    EXPECT_EQ(Form->GetSelectIndex(), 0);
    EXPECT_TRUE(Form->listbox->selectedItems().isEmpty());
    EXPECT_FALSE(Form->FChanged);
    EXPECT_FALSE(Form->IsDocumentChanged());
    // The anchors are copied from the frames' hotspots into a list of their own. Edits change that
    // list and reach the sprite file when it is saved.
    EXPECT_EQ(Form->xyList->GetItems(0), QPoint(1, 2));
    EXPECT_EQ(Form->xyList->GetItems(1), QPoint(3, 1));
    EXPECT_EQ(Form->xyList->GetItems(2), QPoint(0, 4));
    // Each bitmap is its frame's size, drawn through the palette with the
    // background colour where nothing is drawn.
    const QImage* bmp = Form->BmpList->Items(0);
    ASSERT_EQ(bmp->size(), QSize(4, 3));
    EXPECT_EQ(bmp->pixel(0, 0), ColorValueToQColor(Form->FBmpBgColor).rgb());
    EXPECT_EQ(bmp->pixel(1, 0), PaletteRgb(20));
    EXPECT_EQ(bmp->pixel(2, 1), PaletteRgb(68));
    EXPECT_EQ(Form->BmpList->Items(1)->size(), QSize(6, 2));
    // Panels 2 and 3 describe the frame on display, its anchor and its size.
    EXPECT_EQ(Form->StatusPanels[2]->text(), QStringLiteral("X: 1 Y: 2"));
    EXPECT_EQ(Form->StatusPanels[3]->text(), QStringLiteral("W: 4 H: 3"));
    EXPECT_EQ(Form->RecordFiles, QStringList{f});
    // The open dialog offers sprites first.
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_EQ(Dialogs[0].Kind, TFileDialogKind::Open);
    EXPECT_TRUE(Dialogs[0].Filter.startsWith(QStringLiteral("SLP File(*.slp)")));
}

// Loading has to be all or nothing: the new file must be read completely before any list, the file
// name, the change flag or the recent list is touched.
TEST_F(AdjustFormTest, AFileThatFailsToLoadLeavesTheOpenDocumentAsItWas)
{
    MakeForm();
    const QString good = WriteFile(QStringLiteral("good.slp"), BuildSlp(ThreeFrames()));
    Form->LoadFile(good);
    Form->xyList->SetItems(1, QPoint(7, 7));
    Form->DoChanged();
    // A frame other than the first, so that a load which quietly reset the current frame would be
    // noticed.
    Form->SetCurrentItem(2);

    QByteArray badHeader = BuildSlp(ThreeFrames());
    badHeader[3] = 'n';
    QByteArray truncated = BuildSlp(ThreeFrames());
    // The last frame has 5 rows of 2 pixels, each encoded in 4 bytes: the command, two indices and
    // the end byte. The 20 bytes cut off are therefore all of its commands, and its row table now
    // points at or past the end of the file.
    truncated.chop(20);
    QByteArray huge = BuildSlp({SolidFrame(2, 2, 20, 0, 0)});
    Set32(huge, 32 + 16, 100000); // a width no row can hold
    const struct
    {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {{"header.slp", badHeader}, {"truncated.slp", truncated}, {"huge.slp", huge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString bad = WriteFile(QString::fromLatin1(c.Name), c.Bytes);
        Boxes.clear();
        // The document still counts as changed after a failed load, so each round of the loop
        // meets the question again.
        Answers = {QMessageBox::No}; // drop nothing yet: the question comes first
        DialogAnswers.push_back({{bad}, QString()});
        Form->actOpen->trigger();
        // The question, then the load error.
        ASSERT_EQ(Boxes.size(), 2u);
        EXPECT_EQ(Boxes[1].Icon, QMessageBox::Critical);
        ExpectInStep(3);
        EXPECT_EQ(Form->GetFileName(), good);
        EXPECT_EQ(Form->xyList->GetItems(1), QPoint(7, 7));
        // Answering No gives up the edits only if another file really opens. As this one did not,
        // the edits and the flag remain.
        EXPECT_TRUE(Form->FChanged);
        EXPECT_EQ(Form->GetSelectIndex(), 2);
        EXPECT_EQ(Form->RecordFiles, QStringList{good});
    }
}

// A frame of negative width has no pixels: it opens as an empty frame, can
// be shown and is saved back as it was.
TEST_F(AdjustFormTest, AFrameOfNegativeWidthOpensAsAnEmptyFrame)
{
    MakeForm();
    QByteArray bytes = BuildSlp(ThreeFrames());
    // The width field of the second frame: 32 bytes of header, 32 of the first record, then 16. As
    // an unsigned value, -5 is stored as 0xFFFFFFFB.
    Set32(bytes, 32 + 32 + 16, uint32_t(-5));
    const QString f = WriteFile(QStringLiteral("negative.slp"), bytes);
    Form->LoadFile(f);
    ExpectInStep(3);
    // The list still has an entry for the frame, holding a null image, so the indices of the other
    // frames do not shift.
    EXPECT_TRUE(Form->BmpList->Items(1)->isNull());
    Form->SetCurrentItem(1);
    QApplication::processEvents();
    // Forces a paint, which has to cope with the null image.
    Form->grab();
    EXPECT_TRUE(Boxes.empty());
    const QString out = Path(QStringLiteral("negative_saved.slp"));
    Form->SaveFile(out);
    // Byte for byte the same, so the negative width and the row commands it hides must survive
    // loading and saving.
    EXPECT_EQ(ReadAll(out), bytes);
}

// A sprite named on the command line was picked in no dialog: its error
// names it.
TEST_F(AdjustFormTest, ASpriteFromTheCommandLineThatFailsIsNamed)
{
    MakeForm();
    QByteArray truncated = BuildSlp(ThreeFrames());
    truncated.chop(20);
    const QString bad = WriteFile(QStringLiteral("cut.slp"), truncated);
    try {
        // Here the failure reaches the caller as an exception and not as a message box. The first
        // argument stands for the program's own name.
        Form->LoadParamFile({QStringLiteral("exe"), bad});
        ADD_FAILURE() << "loaded";
    } catch (const TException& e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("不正确的文件类型"))) << e.Message().toStdString();
        // The path follows after an empty line, in brackets and with the platform's separators.
        EXPECT_TRUE(e.Message().endsWith("\r\n\r\n(" + QDir::toNativeSeparators(bad) + ")")) << e.Message().toStdString();
    }
    EXPECT_EQ(Form->SlpFile->Count(), 0);
}

// Reading the file and drawing its frames are two steps, and this file passes the first and fails
// in the second. The open document must survive that too.
TEST_F(AdjustFormTest, AFrameTooLargeToShowIsReportedAndNothingChanges)
{
    MakeForm();
    const QString good = WriteFile(QStringLiteral("good.slp"), BuildSlp(ThreeFrames()));
    // 4096 rows of one pixel each, declared 8192 pixels wide: a valid file,
    // but a bitmap of 32 million pixels.
    QByteArray big = BuildSlp({SolidFrame(1, 4096, 20, 0, 0)});
    // Only the declared width changes; each row still holds a single pixel. 8192 x 4096 makes
    // 33,554,432 pixels, from a file of a few dozen kilobytes.
    Set32(big, 32 + 16, 8192);
    const QString bad = WriteFile(QStringLiteral("big.slp"), big);
    Form->LoadFile(good);
    DialogAnswers.push_back({{bad}, QString()});
    Form->actOpen->trigger();
    // One box and no question before it, because the open document has no changes.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(Boxes[0].Text.startsWith(QStringLiteral("解码 SLP 图像出错!")));
    EXPECT_TRUE(Boxes[0].Text.contains(QStringLiteral("8192 x 4096")));
    ExpectInStep(3);
    EXPECT_EQ(Form->GetFileName(), good);
    EXPECT_EQ(Form->RecordFiles, QStringList{good});
}

// ---- The unsaved-changes question ----

TEST_F(AdjustFormTest, UnsavedChangesQuestionForEachAnswer)
{
    MakeForm();
    const QString first = WriteFile(QStringLiteral("first.slp"), BuildSlp(ThreeFrames()));
    const QString second = WriteFile(QStringLiteral("second.slp"), BuildSlp({SolidFrame(3, 3, 40, 1, 1)}));
    // Taken before any edit, to prove later that answering No writes nothing to the old file.
    const QByteArray firstBytes = ReadAll(first);

    // Cancel: document, lists and file name as they were; no open dialog.
    Form->LoadFile(first);
    // DoChanged() is not called: an anchor that differs from the loaded one is enough to bring up
    // the question.
    Form->xyList->SetItems(0, QPoint(9, 9));
    Answers = {QMessageBox::Cancel};
    Form->actOpen->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("尚未保存结果,现在保存?"));
    EXPECT_EQ(Boxes[0].Caption, QStringLiteral("SLP Editor 1.0"));
    EXPECT_EQ(Boxes[0].Buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(Boxes[0].Icon, QMessageBox::Question);
    EXPECT_TRUE(Dialogs.empty());
    ExpectInStep(3);
    EXPECT_EQ(Form->GetFileName(), first);
    EXPECT_EQ(Form->xyList->GetItems(0), QPoint(9, 9));

    // No: the new file opens, the edits are gone, the old file untouched.
    Answers = {QMessageBox::No};
    DialogAnswers.push_back({{second}, QString()});
    Form->actOpen->trigger();
    ExpectInStep(1);
    EXPECT_EQ(Form->GetFileName(), second);
    EXPECT_EQ(ReadAll(first), firstBytes);

    // Yes on a named document saves it under its name first.
    Form->xyList->SetItems(0, QPoint(-5, 12));
    Answers = {QMessageBox::Yes};
    DialogAnswers.push_back({{first}, QString()});
    Form->actOpen->trigger();
    EXPECT_EQ(Form->GetFileName(), first);
    // Read back with a separate object, so the check covers what is on disk and not what the form
    // has in memory.
    TSlpFile saved;
    saved.LoadFromFile(second);
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_EQ(saved.Items(0)->FrameInfo().HotspotX, -5);
    EXPECT_EQ(saved.Items(0)->FrameInfo().HotspotY, 12);
}

TEST_F(AdjustFormTest, YesWithACancelledSaveAsKeepsTheEdits)
{
    MakeForm();
    const QString f = WriteFile(QStringLiteral("a.slp"), BuildSlp(ThreeFrames()));
    Form->LoadFile(f);
    // No changes so far, so this asks nothing and leaves an empty document without a file name.
    Form->actNew->trigger();
    ExpectInStep(0);
    // An unnamed document with a change: Yes asks for a name; cancelling
    // that dialog must end the operation as Cancel would.
    Form->DoChanged();
    Answers = {QMessageBox::Yes};
    // No dialog result is queued, so the save dialog counts as cancelled. An open dialog appearing
    // after it would show as a second entry in Dialogs.
    Form->actOpen->trigger();
    ASSERT_EQ(Dialogs.size(), 1u); // the save-as dialog only
    EXPECT_EQ(Dialogs[0].Kind, TFileDialogKind::Save);
    EXPECT_TRUE(Form->FChanged);

    // The same when closing: the window stays open.
    Dialogs.clear();
    Answers = {QMessageBox::Yes};
    // close() returns false when the window refuses its close event.
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->FChanged);
    // Cancel keeps it open too; No lets it close.
    Answers = {QMessageBox::Cancel};
    EXPECT_FALSE(Form->close());
    Answers = {QMessageBox::No};
    EXPECT_TRUE(Form->close());
}

// IsDocumentChanged() says yes on either of two grounds: the anchors differ from those in the
// file, or DoChanged() has set the flag. Moving an anchor back removes the first ground but not
// the second.
TEST_F(AdjustFormTest, AnAnchorMovedAndBackStillCountsAsChanged)
{
    MakeForm();
    Form->LoadFile(WriteFile(QStringLiteral("a.slp"), BuildSlp(ThreeFrames())));
    EXPECT_FALSE(Form->IsDocumentChanged());
    Form->actNew->trigger(); // nothing to ask
    EXPECT_TRUE(Boxes.empty());

    Form->LoadFile(Path(QStringLiteral("a.slp")));
    Form->xyList->SetItems(0, QPoint(2, 2));
    EXPECT_TRUE(Form->IsDocumentChanged());
    Form->xyList->SetItems(0, QPoint(1, 2));
    EXPECT_FALSE(Form->IsDocumentChanged());
    Form->DoChanged();
    EXPECT_TRUE(Form->IsDocumentChanged());
}

TEST_F(AdjustFormTest, NewEmptiesTheDocumentAndKeepsTheDisplaySettings)
{
    MakeForm();
    Form->LoadFile(WriteFile(QStringLiteral("a.slp"), BuildSlp(ThreeFrames())));
    // Player numbers count from 0, so this is the third player.
    Form->SetPlayerNumber(2);
    Form->SetDrawMode(dmAll);
    Form->actNew->trigger();
    ExpectInStep(0);
    EXPECT_EQ(Form->GetFileName(), QString());
    // -1 means that no frame is current.
    EXPECT_EQ(Form->GetSelectIndex(), -1);
    EXPECT_EQ(Form->SlpFile->PlayerNumber(), 2);
    EXPECT_EQ(Form->SlpFile->DrawMode(), dmAll);
    EXPECT_FALSE(Form->FChanged);
    EXPECT_EQ(Form->StatusPanels[2]->text(), QString());
}

// Before any frame has been shown the display is blank white, the colour
// it is cleared with until a frame sets the background colour; New keeps it.
TEST_F(AdjustFormTest, TheDisplayIsWhiteUntilAFrameIsShown)
{
    MakeForm();
    const QRgb white = qRgb(255, 255, 255);
    ASSERT_FALSE(Form->Picture.isNull());
    EXPECT_EQ(Form->Picture.pixel(0, 0), white);
    EXPECT_EQ(Form->Image1->grab().toImage().pixel(5, 5), white);
    Form->actNew->trigger();
    // The centre is where the cross would be drawn, so white here also shows that there is no
    // cross on an empty display.
    EXPECT_EQ(Form->Picture.pixel(Form->CenterXY), white);

    Form->LoadFile(WriteFile(QStringLiteral("a.slp"), BuildSlp(ThreeFrames())));
    Form->actNew->trigger();
    EXPECT_EQ(Form->Picture.pixel(Form->CenterXY), ColorValueToQColor(Form->FBmpBgColor).rgb());
}

// A sprite of no frames shows nothing of the sprite that was open before.
TEST_F(AdjustFormTest, OpeningASpriteWithoutFramesClearsTheDisplay)
{
    MakeForm();
    Form->LoadFile(WriteFile(QStringLiteral("a.slp"), BuildSlp(ThreeFrames())));
    // A colour of its own for the cross makes it recognisable at the centre. The assertion below
    // makes sure it was there, or its absence at the end would prove nothing.
    Form->SetxyColor(0x0000FF00);
    ASSERT_EQ(Form->Picture.pixel(Form->CenterXY), qRgb(0, 0xFF, 0));
    // Just the 32-byte header with a frame count of 0, which is a valid sprite.
    const QString empty = WriteFile(QStringLiteral("empty.slp"), BuildSlp({}));
    Form->LoadFile(empty);
    ASSERT_TRUE(Boxes.empty());
    ExpectInStep(0);
    EXPECT_EQ(Form->GetFileName(), empty);
    EXPECT_EQ(Form->StatusPanels[2]->text(), QString());
    EXPECT_EQ(Form->StatusPanels[3]->text(), QString());
    EXPECT_EQ(Form->Picture.pixel(Form->CenterXY), ColorValueToQColor(Form->FBmpBgColor).rgb());
}

// ---- Saving ----

TEST_F(AdjustFormTest, SaveAndReopenGiveTheSameBytesAndAnchors)
{
    MakeForm();
    const QByteArray original = BuildSlp(ThreeFrames());
    const QString f = WriteFile(QStringLiteral("orig.slp"), original);
    Form->LoadFile(f);

    const QString copy = Path(QStringLiteral("copy.slp"));
    AnswerSaveAs(copy);
    Form->actSaveAs->trigger();
    // Identical bytes are possible because BuildSlp lays a file out in the same order as the
    // program's own writer. A change of layout in either one breaks this test.
    EXPECT_EQ(ReadAll(copy), original);
    // After saving under another name the document belongs to the new file, so the plain save
    // below goes there without a dialog.
    EXPECT_EQ(Form->GetFileName(), copy);
    EXPECT_EQ(Form->RecordFiles.first(), copy);

    // Edited anchors are written into the file and come back on reopening.
    Form->xyList->SetItems(2, QPoint(-3, 40));
    Form->DoChanged();
    Form->actSave->trigger();
    EXPECT_FALSE(Form->FChanged);
    Form->LoadFile(copy);
    EXPECT_EQ(Form->xyList->GetItems(2), QPoint(-3, 40));
    EXPECT_EQ(Form->xyList->GetItems(0), QPoint(1, 2));
}

TEST_F(AdjustFormTest, SavingWritesTheFileThatWasOpenedEvenWithBlanksInItsName)
{
    MakeForm();
    const QByteArray original = BuildSlp(ThreeFrames());
    const QByteArray other("another file, not a sprite");
    const QString plain = WriteFile(QStringLiteral("unit.slp"), other);
    // This name differs from the other one by its trailing blank alone. If the form trimmed file
    // names, saving would overwrite the wrong file.
    const QString padded = WriteFile(QStringLiteral("unit.slp "), original);
    Form->LoadFile(padded);
    Form->xyList->SetItems(0, QPoint(5, 6));
    Form->DoChanged();
    Form->actSave->trigger();
    EXPECT_FALSE(Form->FChanged);
    EXPECT_EQ(ReadAll(plain), other);
    EXPECT_NE(ReadAll(padded), original);
    Form->LoadFile(padded);
    EXPECT_EQ(Form->xyList->GetItems(0), QPoint(5, 6));
}

TEST_F(AdjustFormTest, SaveAsChoosesTheFlavourByFilter)
{
    MakeForm();
    const QString f = WriteFile(QStringLiteral("old.slp"), BuildSlp(ThreeFrames(), true));
    Form->LoadFile(f);
    // Recognised by the comment text, the one thing in which this file differs from an Aoe2 one.
    EXPECT_EQ(Form->SlpFile->FileVersion(), fvAoe1);

    // Loaded as Aoe1: the second filter is preselected; the third saves Aoe2.
    AnswerSaveAs(Path(QStringLiteral("x.slp")), 3);
    Form->actSaveAs->trigger();
    ASSERT_EQ(Dialogs.size(), 1u);
    // The filter offered is the document's flavour before saving. The third filter names no
    // flavour and gives Aoe2, and from then on the document is Aoe2, which is what the next dialog
    // preselects.
    EXPECT_EQ(Dialogs[0].SelectedFilter, QStringLiteral("Aoe1 SLP File(*.slp)"));
    EXPECT_EQ(Form->SlpFile->FileVersion(), fvAoe2);
    EXPECT_EQ(ReadAll(Path(QStringLiteral("x.slp"))).mid(8, 23), QByteArray("ArtDesk 1.00 SLP Writer"));

    AnswerSaveAs(Path(QStringLiteral("y.slp")), 2);
    Form->actSaveAs->trigger();
    EXPECT_EQ(Dialogs[1].SelectedFilter, QStringLiteral("Aoe2 SLP File(*.slp)"));
    // Switching the flavour changes the comment and nothing else in the file.
    EXPECT_EQ(ReadAll(Path(QStringLiteral("y.slp"))), BuildSlp(ThreeFrames(), true));

    // Cancelled: nothing changes.
    Form->actSaveAs->trigger();
    EXPECT_EQ(Form->SlpFile->FileVersion(), fvAoe1);
    EXPECT_EQ(Form->GetFileName(), Path(QStringLiteral("y.slp")));
}

// ---- Recent files ----

TEST_F(AdjustFormTest, RecentFilesKeepTenNewestFirstWithoutDuplicates)
{
    MakeForm();
    EXPECT_FALSE(Form->N17->isEnabled());
    const QByteArray bytes = BuildSlp({SolidFrame(2, 2, 20, 0, 0)});
    QStringList names;
    // One file more than the list holds, so names[0] falls out and names[1] becomes the oldest
    // entry.
    for (int i = 0; i < 11; ++i) {
        names << WriteFile(QStringLiteral("f%1.slp").arg(i), bytes);
        Form->LoadFile(names.last());
    }
    ASSERT_EQ(Form->RecordFiles.size(), 10);
    EXPECT_EQ(Form->RecordFiles.first(), names[10]);
    EXPECT_EQ(Form->RecordFiles.last(), names[1]);

    // With a blank after it, it names another file, which gets its own
    // entry; the oldest goes.
    const QString blank = names[5] + QStringLiteral(" ");
    // The list is full, so this new entry pushes out names[1].
    Form->AddRecordFile(blank);
    EXPECT_EQ(Form->RecordFiles.size(), 10);
    EXPECT_EQ(Form->RecordFiles.first(), blank);
    EXPECT_FALSE(Form->RecordFiles.contains(names[1]));
    // Again exactly: it moves to the top, no second entry.
    Form->AddRecordFile(names[5]);
    // Moving an existing entry to the top drops none: the size stays 10 and the blank variant
    // keeps its place.
    EXPECT_EQ(Form->RecordFiles.size(), 10);
    EXPECT_EQ(Form->RecordFiles.first(), names[5]);
    EXPECT_EQ(Form->RecordFiles.count(names[5]), 1);
    EXPECT_EQ(Form->RecordFiles.count(blank), 1);
    // Blanks alone name no file.
    Form->AddRecordFile(QStringLiteral("  "));
    EXPECT_EQ(Form->RecordFiles.first(), names[5]);

    // File names keep their case and differ by it.
    const QString upper = WriteFile(QStringLiteral("F9.SLP"), bytes);
    Form->LoadFile(upper);
    EXPECT_EQ(Form->RecordFiles.first(), upper);
    EXPECT_TRUE(Form->RecordFiles.contains(names[9]));

    // Both menus list the entries with their digit.
    ASSERT_EQ(Form->N17->actions().size(), 10);
    ASSERT_EQ(Form->dropDownMenu->actions().size(), 10);
    // The digit is the position in the list, with 0 for the newest. The names[5] entry was on top
    // until this file was opened, so it now has digit 1.
    EXPECT_EQ(Form->N17->actions()[0]->text(), QStringLiteral("&0 ") + upper);
    EXPECT_EQ(Form->dropDownMenu->actions()[1]->text(), QStringLiteral("&1 ") + names[5]);
    EXPECT_TRUE(Form->N17->isEnabled());
}

TEST_F(AdjustFormTest, ClickingAVanishedRecentFileAsksToDropIt)
{
    MakeForm();
    const QString f = WriteFile(QStringLiteral("gone.slp"), BuildSlp(ThreeFrames()));
    const QString g = WriteFile(QStringLiteral("kept.slp"), BuildSlp(ThreeFrames()));
    Form->LoadFile(f);
    Form->LoadFile(g);
    // The newest file comes first, so the deleted one is entry 1 in both menus.
    QFile::remove(f);
    Answers = {QMessageBox::Cancel};
    Form->N17->actions()[1]->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("文件已不存在,是否于菜单中删除该记录?"));
    EXPECT_EQ(Boxes[0].Buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(Form->RecordFiles.size(), 2);

    // The same entry again, this time through the toolbar menu. Both menus must be rebuilt when
    // the entry goes, whichever one was clicked.
    Answers = {QMessageBox::Ok};
    Form->dropDownMenu->actions()[1]->trigger();
    EXPECT_EQ(Form->RecordFiles, QStringList{g});
    EXPECT_EQ(Form->N17->actions().size(), 1);
    EXPECT_EQ(Form->dropDownMenu->actions().size(), 1);

    // An existing entry opens.
    Form->actNew->trigger();
    Form->N17->actions()[0]->trigger();
    EXPECT_EQ(Form->GetFileName(), g);
    ExpectInStep(3);
}

// ---- Dropped files and the command line ----

TEST_F(AdjustFormTest, OnlyTheFirstDroppedFileCountsAndOnlyWhenItIsAnSlpFile)
{
    MakeForm();
    const QString bmp = WriteFile(QStringLiteral("pic.bmp"), QByteArray("BM"));
    const QString upper = WriteFile(QStringLiteral("UNIT.SLP"), BuildSlp(ThreeFrames()));
    const QString other = WriteFile(QStringLiteral("other.slp"), BuildSlp({SolidFrame(2, 2, 20, 0, 0)}));
    // The list starts with a file of another kind. It is ignored without a message, and the sprite
    // behind it is not tried instead.
    Form->DropFiles({bmp, other});
    EXPECT_EQ(Form->GetFileName(), QString());
    Form->DropFiles({Path(QStringLiteral("missing.slp")), other});
    EXPECT_EQ(Form->GetFileName(), QString());
    // The upper-case extension counts as a sprite as well.
    Form->DropFiles({upper, other});
    EXPECT_EQ(Form->GetFileName(), upper);
    ExpectInStep(3);
    EXPECT_TRUE(Boxes.empty());
}

// ---- The display ----

TEST_F(AdjustFormTest, TheDisplayDrawsTheFrameAroundItsAnchorWithTheCross)
{
    MakeForm();
    Form->LoadFile(WriteFile(QStringLiteral("a.slp"), BuildSlp(ThreeFrames())));
    Form->SetBmpBgColor(0x00102030);
    Form->SetxyColor(0x0000FF00);
    // The edited anchor places the frame clear of the cross.
    const QPoint a(-20, -6);
    Form->xyList->SetItems(0, a);
    // Colour values keep red in the lowest byte, so 0x00102030 has red 0x30, green 0x20 and blue
    // 0x10.
    const QRgb bg = qRgb(0x30, 0x20, 0x10);
    const QRgb cross = qRgb(0, 0xFF, 0);
    const QPoint c = Form->CenterXY;
    EXPECT_EQ(c, QPoint(Form->Panel2->width() / 2, Form->Panel2->height() / 2));

    struct TCase
    {
        // Blowup is the setting, Factor the magnification it stands for. L and S are the
        // horizontal and vertical reach of the cross from the centre.
        int Blowup, Factor, L, S;
    };
    for (const TCase t : {TCase{0, 1, 16, 9}, TCase{2, 4, 60, 36}}) {
        SCOPED_TRACE(t.Blowup);
        Form->SetBlowup(t.Blowup);
        Form->ShowFrame(0);
        QApplication::processEvents();
        const QImage shot = Form->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), Form->Picture.size());
        // Frame pixel (x, y) starts at centre + factor * ((x, y) - anchor).
        auto at = [&](int x, int y, int dx = 0, int dy = 0) {
            return shot.pixel(c.x() + t.Factor * (x - a.x()) + dx, c.y() + t.Factor * (y - a.y()) + dy);
        };
        EXPECT_EQ(at(3, 0), PaletteRgb(20));
        // The opposite corner of the same square: a magnified pixel is one even block, without
        // smoothing.
        EXPECT_EQ(at(3, 0, t.Factor - 1, t.Factor - 1), PaletteRgb(20));
        EXPECT_EQ(at(2, 1), PaletteRgb(68));
        EXPECT_EQ(at(0, 0), bg); // drawn nothing: the background colour
        EXPECT_EQ(at(4, 0), bg); // right of the frame
        EXPECT_EQ(at(3, 3), bg); // below the frame
        // The cross: from its start points, without its end points.
        EXPECT_EQ(shot.pixel(c.x() - t.L, c.y() - t.S), cross);
        EXPECT_EQ(shot.pixel(c.x() - t.L, c.y() + t.S), cross);
        EXPECT_EQ(shot.pixel(c.x(), c.y()), cross);
        // One end point is left out, and the pixel just before a start point is not painted
        // either, which fixes the exact length of the lines.
        EXPECT_NE(shot.pixel(c.x() + t.L, c.y() + t.S), cross);
        EXPECT_NE(shot.pixel(c.x() - t.L - 1, c.y() - t.S), cross);
    }
}

TEST_F(AdjustFormTest, SettingsRebuildTheBitmapsButValuesBeyondThePaletteStayBackground)
{
    MakeForm();
    TTestFrame f = SolidFrame(3, 1, 20, 0, 0);
    // Two player colour bytes, 3 and 200, and one ordinary index. Only the first two depend on the
    // player number.
    f.Rows[0] = {1000 + 3, 1000 + 200, 40};
    Form->LoadFile(WriteFile(QStringLiteral("p.slp"), BuildSlp({f})));
    Form->SetBmpBgColor(0x00000001);
    const QRgb bg = ColorValueToQColor(0x00000001).rgb();
    // Player 1: byte 3 is entry 19.
    EXPECT_EQ(Form->BmpList->Items(0)->pixel(0, 0), PaletteRgb(19));
    // A player byte p maps to p + 16 * (number + 1): for byte 3, number 0 gives 19 and number 2
    // gives 3 + 48 = 51. With number 7, byte 200 gives 200 + 128 = 328, beyond the 256 entries.
    Form->SetPlayerNumber(2);
    EXPECT_EQ(Form->BmpList->Items(0)->pixel(0, 0), PaletteRgb(51));
    // Player 8 makes byte 200 the value 328: no palette entry, nothing drawn.
    Form->SetPlayerNumber(7);
    EXPECT_EQ(Form->BmpList->Items(0)->pixel(1, 0), bg);
    EXPECT_EQ(Form->BmpList->Items(0)->pixel(2, 0), PaletteRgb(40));
    // Only the outline remains in rim mode.
    Form->SetDrawMode(dmOnlyRim);
    EXPECT_EQ(Form->BmpList->Items(0)->pixel(2, 0), bg);
    // The background is part of each bitmap.
    Form->SetBmpBgColor(0x00FFFFFF);
    EXPECT_EQ(Form->BmpList->Items(0)->pixel(2, 0), qRgb(255, 255, 255));
    // The player combo follows.
    Form->SyncControls();
    EXPECT_EQ(Form->ComboBox1->currentIndex(), 7);
    EXPECT_TRUE(Form->actShowRim->isChecked());
}

TEST_F(AdjustFormTest, TheColourCommandsGoThroughTheColourDialog)
{
    MakeForm();
    Form->LoadFile(WriteFile(QStringLiteral("a.slp"), BuildSlp(ThreeFrames())));
    QColor offered;
    bool accept = true;
    // The colour comes in as the dialog's starting value and goes out as the choice. The return
    // value says whether the user accepted, and on false the colour is left alone.
    SetColorDialogHandler([&](QColor& c) {
        offered = c;
        if (accept)
            c = QColor(1, 2, 3);
        return accept;
    });
    Form->actSelectBgColor->trigger();
    EXPECT_EQ(offered, ColorValueToQColor(0x6A6F11));
    // QColor(1, 2, 3) turns into 0x030201, with red in the lowest byte.
    EXPECT_EQ(Form->FBmpBgColor, 0x030201u);
    EXPECT_EQ(Form->BmpList->Items(0)->pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(Form->Panel4->palette().color(QPalette::Window), QColor(1, 2, 3));

    // The same colour again rebuilds nothing.
    const TBmpList* before = Form->BmpList.get();
    Form->actSelectBgColor->trigger();
    EXPECT_EQ(Form->BmpList.get(), before);

    accept = false;
    Form->actSelectPointColor->trigger();
    EXPECT_EQ(Form->FxyColor, 0x8CF2FBu);
    accept = true;
    Form->actSelectPointColor->trigger();
    EXPECT_EQ(Form->FxyColor, 0x030201u);
    // The cross is drawn over the display and is no part of the bitmaps, so its colour must not
    // cause a rebuild.
    EXPECT_EQ(Form->BmpList.get(), before);
}

TEST_F(AdjustFormTest, ListItemsAreAsHighAsTheirFramesUpTo255)
{
    MakeForm();
    Form->LoadFile(WriteFile(QStringLiteral("t.slp"),
                             BuildSlp({SolidFrame(40, 300, 20, 0, 0), SolidFrame(5, 10, 20, 0, 0)})));
    QApplication::processEvents();
    // The frame is 300 rows high, but the item stops at 255. The second frame has 10 rows and its
    // item 14, so a small frame gets 4 pixels more than its height.
    EXPECT_EQ(Form->listbox->visualItemRect(Form->listbox->item(0)).height(), 255);
    EXPECT_EQ(Form->listbox->visualItemRect(Form->listbox->item(1)).height(), 14);
}

// A left click on an item of the frame list, as the mouse gives it.
void ClickListItem(QListWidget* list, int row)
{
    // The item must already be laid out, otherwise its rectangle has no useful centre. Callers let
    // pending events run first.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    const QPoint global = list->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Mouse events of an item view go to its viewport, so the position is in viewport coordinates
    // and the events are sent there and not to the list itself.
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
}

TEST_F(AdjustFormTest, ClickingTheCurrentItemShowsTheFrameNowThere)
{
    MakeForm();
    Form->LoadFile(WriteFile(QStringLiteral("a.slp"), BuildSlp(ThreeFrames())));
    QApplication::processEvents();
    ASSERT_EQ(Form->StatusPanels[3]->text(), QStringLiteral("W: 4 H: 3"));
    // Frame 1 moves up under the current item 0; a move leaves the display
    // as it was.
    Form->listbox->item(1)->setSelected(true);
    Form->actFrameUp->trigger();
    ASSERT_EQ(Form->GetSelectIndex(), 0);
    EXPECT_EQ(Form->StatusPanels[3]->text(), QStringLiteral("W: 4 H: 3"));

    // The current row does not change with this click, so Qt reports no change of row. The display
    // can be brought up to date only by handling the click itself.
    ClickListItem(Form->listbox, 0);
    EXPECT_EQ(Form->GetSelectIndex(), 0);
    // The anchor and size of the 6 x 2 frame, which has taken the place of the first one.
    EXPECT_EQ(Form->StatusPanels[2]->text(), QStringLiteral("X: 3 Y: 1"));
    EXPECT_EQ(Form->StatusPanels[3]->text(), QStringLiteral("W: 6 H: 2"));
    // A click elsewhere shows that frame, as before.
    ClickListItem(Form->listbox, 2);
    EXPECT_EQ(Form->StatusPanels[3]->text(), QStringLiteral("W: 2 H: 5"));
}

TEST_F(AdjustFormTest, ScreenToImageTruncatesTowardZero)
{
    MakeForm();
    Form->SetBlowup(3);
    // These results fit a magnification of 6: 11 / 6 is 1, 5 / 6 is 0 and -7 / 6 is -1. Rounding
    // down would give -2 for the last.
    EXPECT_EQ(Form->ScreenToImage(11), 1);
    EXPECT_EQ(Form->ScreenToImage(5), 0);
    EXPECT_EQ(Form->ScreenToImage(-7), -1);
    // Out of range values are pulled to the nearest end: 9 becomes 3, and -1 becomes 0, where
    // screen and image pixels are the same size.
    Form->SetBlowup(9);
    EXPECT_EQ(Form->FBlowup, 3);
    Form->SetBlowup(-1);
    EXPECT_EQ(Form->ScreenToImage(-7), -7);
}

// ---- Animation ----

TEST_F(AdjustFormTest, TheTimerRunsThroughAllFramesAndWraps)
{
    MakeForm();
    Form->LoadFile(WriteFile(QStringLiteral("a.slp"), BuildSlp(ThreeFrames())));
    // A selection of one frame, to show that the animation neither limits itself to it nor alters
    // it.
    Form->listbox->item(1)->setSelected(true);
    Form->actRenderNow->trigger();
    EXPECT_TRUE(Form->Timer1->isActive());
    EXPECT_EQ(Form->Timer1->timerType(), Qt::PreciseTimer) << "each frame shows for its interval, to the ms";
    EXPECT_TRUE(Form->actRenderNow->isChecked());

    // The timer's handler is called directly, so the steps do not depend on real time. The timer
    // itself fires only from the event loop, which this test does not run.
    Form->Timer1Timer();
    EXPECT_EQ(Form->GetSelectIndex(), 1);
    Form->Timer1Timer();
    EXPECT_EQ(Form->GetSelectIndex(), 2);
    EXPECT_EQ(Form->StatusPanels[3]->text(), QStringLiteral("W: 2 H: 5"));
    // From the last frame, 2, back to frame 0.
    Form->Timer1Timer();
    EXPECT_EQ(Form->GetSelectIndex(), 0);
    // The selection is left alone.
    ASSERT_EQ(Form->listbox->selectedItems().size(), 1);
    EXPECT_TRUE(Form->listbox->item(1)->isSelected());

    Form->actStopNow->trigger();
    EXPECT_FALSE(Form->Timer1->isActive());
}

TEST_F(AdjustFormTest, SpeedStepsSetTheTimerInterval)
{
    MakeForm();
    // Milliseconds per frame for the steps -2 to 2, so the step plus 2 is the index. A higher step
    // means a shorter interval.
    const int expected[5] = {800, 250, 70, 35, 10};
    for (int step = -2; step <= 2; ++step) {
        Form->TrackBar2->setValue(step);
        EXPECT_EQ(Form->RenderRec.speedParam, step);
        EXPECT_EQ(Form->Timer1->interval(), expected[step + 2]);
    }
    // A step beyond the scale is pulled back to its end, 2.
    Form->SetSpeedParam(9);
    EXPECT_EQ(Form->RenderRec.speedParam, 2);
}

// ---- Settings and captions ----

TEST_F(AdjustFormTest, SettingsAreWrittenOnCloseAndAppliedAtTheNextShow)
{
    MakeForm();
    Form->SetBlowup(2);
    Form->SetDrawMode(dmAll);
    Form->SetPlayerNumber(4);
    Form->SetSpeedParam(-1);
    Form->SetBmpBgColor(0x00123456);
    // The setters were called from code, so the controls are brought into line before the window
    // closes.
    Form->SyncControls();
    // Loaded before closing so that the recent list also has something to carry over.
    Form->LoadFile(WriteFile(QStringLiteral("a.slp"), BuildSlp(ThreeFrames())));
    ASSERT_TRUE(Form->close());
    EXPECT_TRUE(QFile::exists(TAdjustForm::SettingsFileName()));
    Form.reset();

    // Throws away the options held in memory and makes fresh ones. What the next form shows must
    // therefore come from the settings file.
    FreeSLPWindowOptions();
    CreateSLPWindowOptions();
    MakeForm();
    EXPECT_EQ(Form->FBlowup, 2);
    EXPECT_EQ(Form->SlpFile->DrawMode(), dmAll);
    EXPECT_EQ(Form->SlpFile->PlayerNumber(), 4);
    EXPECT_EQ(Form->ComboBox1->currentIndex(), 4);
    EXPECT_EQ(Form->RenderRec.speedParam, -1);
    // Step -1 stands for 250 ms, so the restored speed has reached the timer and not just the
    // slider.
    EXPECT_EQ(Form->Timer1->interval(), 250);
    EXPECT_EQ(Form->FBmpBgColor, 0x00123456u);
    EXPECT_TRUE(Form->actViewsize4->isChecked());
    EXPECT_TRUE(Form->actShowALL->isChecked());
    EXPECT_EQ(Form->TrackBar2->value(), -1);
    EXPECT_EQ(Form->RecordFiles, QStringList{Path(QStringLiteral("a.slp"))});
    EXPECT_EQ(Form->N17->actions().size(), 1);
}

TEST_F(AdjustFormTest, AMaximizedWindowKeepsTheBoundsOfItsLastNormalClose)
{
    MakeForm();
    Form->setGeometry(50, 60, 700, 500);
    ASSERT_TRUE(Form->close());
    Form.reset();

    MakeForm();
    EXPECT_EQ(Form->geometry(), QRect(50, 60, 700, 500));
    EXPECT_FALSE(Form->isMaximized());
    // The bounds of the maximized window must not replace the stored normal ones, or the window
    // would have no smaller size to return to in a later session.
    Form->setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(Form->close());
    Form.reset();

    TSLPWindowOptions stored;
    QStringList records;
    // The recent files are read into a list the caller supplies, so it is attached before loading.
    stored.RecordFile = &records;
    stored.LoadFromFile(TAdjustForm::SettingsFileName());
    EXPECT_TRUE(stored.WindowsMax());
    EXPECT_EQ(QRect(stored.WindowsLeft(), stored.WindowsTop(), stored.WindowsWidth(), stored.WindowsHeight()),
              QRect(50, 60, 700, 500));

    MakeForm();
    EXPECT_TRUE(Form->windowState() & Qt::WindowMaximized);
}

TEST_F(AdjustFormTest, WithoutASettingsFileTheDefaultsApply)
{
    MakeForm();
    EXPECT_EQ(Form->FBlowup, 0);
    EXPECT_EQ(Form->SlpFile->DrawMode(), dmOnlyPrimary);
    EXPECT_EQ(Form->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(Form->FBmpBgColor, 0x6A6F11u);
    EXPECT_EQ(Form->FxyColor, 0x8CF2FBu);
    // Item 0 is the built-in palette; files from the "Palettes" folder follow it.
    EXPECT_EQ(Form->ComboBox2->currentIndex(), 0);
    EXPECT_EQ(Form->ComboBox2->itemText(0), QStringLiteral("AOE2"));
    // The interval of speed step 0. It is set from the start although the timer is not running
    // yet.
    EXPECT_EQ(Form->Timer1->interval(), 70);
    EXPECT_FALSE(Form->Timer1->isActive());
}

TEST_F(AdjustFormTest, APaletteThatFailsAtStartUpIsReportedAndTheRestStillApplies)
{
    QDir(Dir.path()).mkdir(QStringLiteral("Palettes"));
    WriteFile(QStringLiteral("Palettes/broken.pal"), QByteArray("not a palette\r\n"));
    // Index 1 means the first palette file, here the broken one. The player number 12 is beyond
    // the range and is expected to end up as 7, the last player.
    WriteFile(QStringLiteral("SLP Editor.ini"), QByteArray("[Options]\r\nPaletteIndex=1\r\nBlowup=2\r\n"
                                                           "PlayerNumber=12\r\n"));
    const QString f = WriteFile(QStringLiteral("a.slp"), BuildSlp(ThreeFrames()));
    Form = std::make_unique<TAdjustForm>();
    Form->show();
    QApplication::processEvents();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("file is invalid\r\n\r\n(") +
                                 QDir::toNativeSeparators(Path(QStringLiteral("Palettes/broken.pal"))) + ")");
    EXPECT_EQ(Form->ComboBox2->count(), 2);
    // The broken file is still offered in the list, under its name without the extension; its
    // content matters only when it is chosen.
    EXPECT_EQ(Form->ComboBox2->itemText(1), QStringLiteral("broken"));
    EXPECT_EQ(Form->ComboBox2->currentIndex(), 0);
    EXPECT_EQ(Form->SlpFile->Palette(), DefaultPalette);
    // This and the checks below show that the error did not cut short the rest of the start-up.
    EXPECT_EQ(Form->FBlowup, 2);
    EXPECT_EQ(Form->ComboBox1->currentIndex(), 7);
    EXPECT_EQ(Form->actOpen->text(), QStringLiteral("打开"));

    // Choosing it later: the error again, the palette in use stays chosen.
    Form->LoadFile(f);
    Boxes.clear();
    Form->ComboBox2->setCurrentIndex(1);
    // Setting the index from code does not emit activated(), which Qt keeps for choices made by
    // the user. The test emits it by hand to play the user's part.
    Form->ComboBox2->activated(1);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Form->ComboBox2->currentIndex(), 0);
    EXPECT_EQ(Form->BmpList->Items(1)->pixel(0, 0), PaletteRgb(36));
}

// Each palette of the list colours the frames with its own colours: the
// list's items and its files stay in step.
TEST_F(AdjustFormTest, APalettePickedFromTheListColoursTheFrames)
{
    QDir(Dir.path()).mkdir(QStringLiteral("Palettes"));
    // Builds the text of a palette file in which all 256 entries have one colour, so a single
    // pixel is enough to tell which file was loaded.
    const auto solid = [](int r, int g, int b) {
        QByteArray text("JASC-PAL\r\n0100\r\n256\r\n");
        for (int i = 0; i < 256; ++i)
            text += QByteArray::number(r) + ' ' + QByteArray::number(g) + ' ' + QByteArray::number(b) + "\r\n";
        return text;
    };
    WriteFile(QStringLiteral("Palettes/first.pal"), solid(10, 20, 30));
    WriteFile(QStringLiteral("Palettes/second.pal"), solid(200, 100, 50));
    MakeForm();
    Form->LoadFile(WriteFile(QStringLiteral("a.slp"), BuildSlp(ThreeFrames())));
    ASSERT_EQ(Form->ComboBox2->count(), 3);
    // Taken from the last item to the first, so that a list whose items and files had drifted
    // apart would give the wrong colour. Ending at item 0 also shows the way back to the built-in
    // palette.
    const struct
    {
        int Item;
        QRgb Colour;
    } cases[] = {{2, qRgb(200, 100, 50)}, {1, qRgb(10, 20, 30)}, {0, PaletteRgb(36)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        Form->ComboBox2->setCurrentIndex(c.Item);
        Form->ComboBox2->activated(c.Item);
        EXPECT_TRUE(Boxes.empty());
        EXPECT_EQ(Form->BmpList->Items(1)->pixel(0, 0), c.Colour);
    }
    EXPECT_EQ(Form->ComboBox2->itemText(1), QStringLiteral("first"));
    EXPECT_EQ(Form->ComboBox2->itemText(2), QStringLiteral("second"));
}

TEST_F(AdjustFormTest, APaletteChoiceThatFailedAtStartUpIsKeptInTheSettings)
{
    QDir(Dir.path()).mkdir(QStringLiteral("Palettes"));
    WriteFile(QStringLiteral("Palettes/broken.pal"), QByteArray("not a palette\r\n"));
    WriteFile(QStringLiteral("SLP Editor.ini"), QByteArray("[Options]\r\nPaletteIndex=1\r\n"));
    Form = std::make_unique<TAdjustForm>();
    Form->show();
    QApplication::processEvents();
    // The combo box shows the palette in use, which is now the built-in one. The stored index must
    // therefore not be taken from the combo box when the window closes.
    EXPECT_EQ(Form->ComboBox2->currentIndex(), 0);
    ASSERT_TRUE(Form->close());
    Form.reset();

    // Reads the index from the settings file through an options object of its own, so it does not
    // see what the running program holds in memory.
    auto storedPalette = [] {
        TSLPWindowOptions stored;
        QStringList records;
        stored.RecordFile = &records;
        stored.LoadFromFile(TAdjustForm::SettingsFileName());
        return stored.OptionsPaletteIndex();
    };
    EXPECT_EQ(storedPalette(), 1);

    // Once the user picks a palette that loads, that choice is stored.
    Boxes.clear();
    Form = std::make_unique<TAdjustForm>();
    Form->show();
    QApplication::processEvents();
    // The combo box is at 0 already, so this line alone changes nothing. The signal on the next
    // line is what marks the index as the user's choice.
    Form->ComboBox2->setCurrentIndex(0);
    Form->ComboBox2->activated(0);
    ASSERT_TRUE(Form->close());
    Form.reset();
    EXPECT_EQ(storedPalette(), 0);
}

TEST_F(AdjustFormTest, CaptionsAndToolTipsComeFromTheLanguageTexts)
{
    MakeForm();
    EXPECT_EQ(Form->actNew->text(), QStringLiteral("新建(&N)"));
    // The tool tip leaves out the access key that the command's text carries. The menu entry below
    // is the bare text followed by a tab.
    EXPECT_EQ(Form->actNew->toolTip(), QStringLiteral("新建"));
    EXPECT_TRUE(Form->N3->text().startsWith(QStringLiteral("新建\t")));
    EXPECT_EQ(Form->actFrameClearSpace->toolTip(), QStringLiteral("剪裁空白像素..."));
    EXPECT_EQ(Form->atShowTerrainManagerForm->text(), QStringLiteral("地形图分合工具..."));
    EXPECT_EQ(Form->actDialogCutJoinerForm->text(), QStringLiteral("分割合并帧..."));
    EXPECT_EQ(Form->N1->title(), QStringLiteral("文件(&F)"));
    EXPECT_EQ(Form->N17->title(), QStringLiteral("最近的文件"));
    EXPECT_EQ(Form->lbl1->text(), QStringLiteral("显示参数"));
    EXPECT_EQ(Form->actSaveAs->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(Form->actFrameDown->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    EXPECT_EQ(Form->actViewsize6->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("SLP Editor 1.0"));
}

TEST_F(AdjustFormTest, EveryCommandIsThereAndEnabled)
{
    MakeForm();
    // The list is kept by hand, so a new command is covered only once it is added here.
    for (QAction* a : {Form->actNew, Form->actOpen, Form->actSave, Form->actSaveAs, Form->actClose,
                       Form->actShowAbout, Form->actRenderNow, Form->actViewSize2, Form->actFrameNew,
                       Form->actFrameDelete, Form->actFrameReplace, Form->actSelectAll, Form->actFrameUp,
                       Form->actFrameDown, Form->actFrameClearSpace, Form->actAdjustLeft, Form->actAdjustRight,
                       Form->actAdjustTop, Form->actAdjustdown, Form->actDoInputPoint, Form->actLoadAnchor,
                       Form->actSaveAnchor, Form->actCreateBmp, Form->actToGifForm, Form->actShowChangeBmp,
                       Form->atShowTerrainManagerForm, Form->actDialogCutJoinerForm}) {
        SCOPED_TRACE(a->objectName().toStdString());
        EXPECT_TRUE(a->isEnabled());
        EXPECT_FALSE(a->text().isEmpty());
    }
}

TEST_F(AdjustFormTest, ScreenshotWithASpriteOpenAndNothingClipped)
{
    MakeForm();
    std::vector<TTestFrame> frames;
    for (int k = 0; k < 8; ++k) {
        TTestFrame f;
        f.HotspotX = 20;
        f.HotspotY = 30;
        const int w = 40, h = 44;
        f.Rows.assign(h, std::vector<int>(w, -1));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Draws a disc with a radius of about 17 whose centre moves from y = 24 up to y =
                // 21 over four frames. The inner part uses player byte k, the ring around it the
                // indices 66 to 70, and the rest stays transparent.
                const int dx = x - 20, dy = y - 22 + (k % 4) - 2;
                if (dx * dx + dy * dy < 300)
                    f.Rows[y][x] = (dx * dx + dy * dy < 90) ? 1000 + k : 66 + (x + y) % 5;
            }
        frames.push_back(f);
    }
    Form->resize(1000, 680);
    Form->LoadFile(WriteFile(QStringLiteral("unit.slp"), BuildSlp(frames)));
    Form->SetBlowup(1);
    Form->SyncControls();
    Form->listbox->item(1)->setSelected(true);
    QApplication::processEvents();

    // Every control of the left panel gets at least the room it asks for.
    for (QWidget* w : Form->Panel1->findChildren<QWidget*>()) {
        // Hidden widgets have no meaningful size, and other kinds of widget are left out, so the
        // check covers visible buttons, labels, combo boxes and sliders.
        if (!w->isVisible() || !(qobject_cast<QToolButton*>(w) || qobject_cast<QLabel*>(w) ||
                                 qobject_cast<QComboBox*>(w) || qobject_cast<QSlider*>(w)))
            continue;
        SCOPED_TRACE(w->metaObject()->className());
        EXPECT_GE(w->width(), w->minimumSizeHint().width());
        EXPECT_GE(w->height(), w->minimumSizeHint().height());
    }
    // A picture of the window for a person to look at.
    const QString out = GrabPath(QStringLiteral("grab-slp-editor.png"));
    ASSERT_TRUE(Form->grab().save(out));
    std::printf("SLP Editor window grabbed to %s\n", qPrintable(out));
    // The menu has not been popped up, so it must be given its proper size before it can be
    // grabbed.
    Form->N1->adjustSize();
    ASSERT_TRUE(Form->N1->grab().save(GrabPath(QStringLiteral("grab-slp-editor-file-menu.png"))));
}

// A "Language.lg" beside the program replaces the texts it numbers, read
// through the real language table: line 15 names the open command, and so
// on for a few captions of the window and of each of its dialogs.
TEST_F(AdjustFormTest, TheLanguageFileChangesTheCaptionsItNames)
{
    // Each line number, counted from 0, is the number of a text. The filler lines keep the count
    // right, and a caption that used a wrong number would show up as "text N".
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("text %1").arg(i);
    const std::map<int, QString> used = {{15, "Open"}, {56, "New frame"}, {59, "&File"}, {49, "Palette"},
                                         {79, "Trim options"}, {73, "&OK"}, {81, "Export options"},
                                         {128, "Encoding"}, {127, "Source"}};
    for (const auto& [number, text] : used)
        lines[number] = text;
    WriteFile(QStringLiteral("Language.lg"), lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    // An empty result means that the table was loaded.
    ASSERT_EQ(InitLanguage(Dir.path()), QString());
    // Frees the table however the test ends, including an early return from a failed assertion.
    // Without it, the tests that expect the built-in Chinese captions would see these texts.
    struct TLanguageReset
    {
        ~TLanguageReset() { FreeLanguage(); }
    } reset;

    // The window and the dialogs are made after the table is loaded, so that they take their
    // captions from it.
    MakeForm();
    TCutImageConfigForm trim;
    TExportBmpForm exportForm;
    TFrameNewForm newFrame;
    TQueryFrameParamsForm params;
    // Numbers 56 and 73 each appear twice, because the command and its dialog share one text, as
    // do the two OK buttons.
    const struct
    {
        const char* Name;
        QString Shown;
        QString Expected;
    } cases[] = {
        {"open", Form->actOpen->text(), "Open"},
        {"new frame", Form->actFrameNew->text(), "New frame"},
        {"file menu", Form->N1->title(), "&File"},
        {"palette label", Form->Label1->text(), "Palette"},
        {"trim dialog", trim.windowTitle(), "Trim options"},
        {"trim OK", trim.btnok->text(), "&OK"},
        {"export dialog", exportForm.windowTitle(), "Export options"},
        {"export OK", exportForm.btnok->text(), "&OK"},
        {"new frame dialog", newFrame.windowTitle(), "New frame"},
        {"encoding dialog", params.windowTitle(), "Encoding"},
        {"encoding source", params.LabeledEdit1Label->text(), "Source"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Shown, c.Expected) << c.Name;
}

TEST(AdjustFormParams, TheFirstExistingSlpArgumentIsOpened)
{
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("a.bmp"));
    const QString s1 = dir.filePath(QStringLiteral("one.SLP"));
    const QString s2 = dir.filePath(QStringLiteral("two.slp"));
    // The files are created empty: the search goes by extension and existence and does not look at
    // the content.
    for (const QString& f : {bmp, s1, s2}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The switch and the bitmap are passed over, the upper-case extension counts, and of two
    // sprites the first one wins.
    EXPECT_EQ(TAdjustForm::FindParamFile({QStringLiteral("exe"), QStringLiteral("-app:SlpEditor"), bmp, s1, s2}), s1);
    EXPECT_EQ(TAdjustForm::FindParamFile({QStringLiteral("exe"), dir.filePath(QStringLiteral("no.slp"))}), QString());
    EXPECT_EQ(TAdjustForm::FindParamFile({s2}), QString()); // the program's own name does not count
}

} // namespace
