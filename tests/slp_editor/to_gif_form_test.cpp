/*
 * Tests the window that saves a list of pictures as an animated GIF. Pictures carry an id in their
 * top-left pixel, so the helpers can read the list's order back from the images themselves, and
 * the delay of a picture is the x of its point in xyList. Clicks and keys are sent as real events
 * where the window has to tell user input from changes made by code. Saving goes through a file
 * dialog answered in advance, and the file is parsed again to compare its blocks with the list.
 * SetUp creates the settings before a window is built, because windows exchange the last file name
 * with them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include "dialog_test_util.h"
#include "formats/bmp_list.h"
#include "formats/errors.h"
#include "formats/xy_list.h"
#include "slp_editor/slp_window_options.h"
#include "slp_editor/to_gif_form.h"
#include "tests/formats/gif_test_util.h"

namespace {

QList<QRgb> Colors()
{
    // Red equals the index, so no two entries are alike and a shifted or reordered table shows up
    // in a comparison. Green wraps at 256: entry 37 has 259 & 0xFF = 3.
    QList<QRgb> t;
    for (int i = 0; i < 256; ++i)
        t << qRgb(i, (i * 7) & 0xFF, 255 - i);
    return t;
}

// Picture `id`: 12 x 8, its top-left pixel the id, the rest a pattern, and
// a border of 252 in the last column and row like the editor's pictures.
QImage Picture(int id, int w = 12, int h = 8)
{
    // The pattern stays below 200, so with the small ids used here 252 appears in the border
    // alone. The bottom-left pixel belongs to that border, which makes 252 the transparent index
    // of such a picture.
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorTable(Colors());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.scanLine(y)[x] = uchar((x == w - 1 || y == h - 1) ? 252 : (x + 3 * y + id * 11) % 200);
    // Written last, over the pattern, because Order() reads the id from this pixel.
    img.scanLine(0)[0] = uchar(id);
    return img;
}

struct TGifFormFixture : ::testing::Test
{
    void SetUp() override { CreateSLPWindowOptions(); }

    // A window with `count` pictures, picture i with id i and delay 100.
    std::unique_ptr<TToGifForm> MakeForm(int count)
    {
        auto form = std::make_unique<TToGifForm>();
        for (int i = 0; i < count; ++i)
            form->AddBmp(Picture(i), 100);
        form->show();
        form->activateWindow();
        // Lets the window be shown, laid out and activated before a test asks for item positions
        // or moves the focus.
        QApplication::processEvents();
        return form;
    }
};

std::vector<int> Order(const TToGifForm& form)
{
    // Also checks that the list box, the pictures and the delays have the same length, so tests
    // that compare the order cover this as well.
    std::vector<int> out;
    EXPECT_EQ(form.listbox->count(), form.BmpList->Count());
    EXPECT_EQ(form.xyList->Count(), form.BmpList->Count());
    for (int i = 0; i < form.BmpList->Count(); ++i)
        out.push_back(form.BmpList->Items(i)->pixelIndex(0, 0));
    return out;
}

std::vector<int> Selected(const TToGifForm& form)
{
    // Gives the rows from top to bottom, whatever order they were selected in.
    std::vector<int> out;
    for (int i = 0; i < form.listbox->count(); ++i)
        if (form.listbox->item(i)->isSelected())
            out.push_back(i);
    return out;
}

std::vector<int> Delays(const TToGifForm& form)
{
    std::vector<int> out;
    for (int i = 0; i < form.xyList->Count(); ++i)
        out.push_back(form.Delay(i));
    return out;
}

void Select(TToGifForm& form, std::initializer_list<int> rows)
{
    // Selects by code, without a mouse event and without moving the current row. Tests about what
    // a click does use ClickItem instead.
    form.listbox->clearSelection();
    for (int r : rows)
        form.listbox->item(r)->setSelected(true);
}

// A click on item `row` as the user makes it, with Ctrl to add to the selection.
void ClickItem(TToGifForm& form, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Mouse events of an item view go to its viewport, and visualItemRect is in the viewport's
    // coordinates. The release is sent with no button held, since the state passed is the one
    // after the event.
    const QPoint at = form.listbox->visualItemRect(form.listbox->item(row)).center();
    QWidget* vp = form.listbox->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      mods);
    QApplication::sendEvent(vp, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        mods);
    QApplication::sendEvent(vp, &release);
    QApplication::processEvents();
}

// Types the text key by key into the edit, as the user does.
void Type(QLineEdit* edit, const QString& text)
{
    // setFocus() without a reason does not select the text, so the keys add to what is there; call
    // ClearEdit first to replace it. Going key by key makes the window see the steps in between,
    // "2" before "25".
    edit->setFocus();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

void ClearEdit(QLineEdit* edit)
{
    // Deletes with a key event because a line edit reports textEdited for the user's changes but
    // not for setText() or clear(). It also takes the edit through the empty state that a user
    // would pass.
    edit->setFocus();
    edit->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
}

QString Notice14()
{
    return QString::fromUtf8("你输入了一个不正确的数值描述,因此本次修改(延迟时间)失效.");
}

TEST_F(TGifFormFixture, StartsWithTheCaptionsAndAnEmptyDisabledDelay)
{
    TToGifForm form;
    EXPECT_EQ(form.windowTitle(), "To GIF");
    EXPECT_EQ(form.le_DelayLabel->text(), QString::fromUtf8("延迟时间(毫秒)"));
    EXPECT_EQ(form.le_LoopLabel->text(), QString::fromUtf8("循环次数(值 0 为无限)"));
    EXPECT_EQ(form.SpeedButton1->text(), QString::fromUtf8("保存为..."));
    EXPECT_FALSE(form.le_Delay->isEnabled());
    EXPECT_TRUE(form.le_Delay->text().isEmpty());
    EXPECT_EQ(form.le_Loop->text(), "0");
    EXPECT_EQ(form.listbox->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// Shown with its pictures, the window puts the focus in the list, which
// makes the first picture its current one: that is no click, so the delay
// edit stays disabled and empty until the user clicks a picture.
TEST_F(TGifFormFixture, DelayStaysDisabledAndEmptyUntilAPictureIsClicked)
{
    auto form = MakeForm(3);
    form->listbox->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(form->listbox->currentRow(), 0);
    EXPECT_FALSE(form->le_Delay->isEnabled());
    EXPECT_TRUE(form->le_Delay->text().isEmpty());
    // A delay unlike the default 100 shows that the edit takes its value from the clicked picture.
    form->xyList->SetItems(2, QPoint(70, 0));
    ClickItem(*form, 2);
    EXPECT_TRUE(form->le_Delay->isEnabled());
    EXPECT_EQ(form->le_Delay->text(), "70");
    // A click on the picture that is already current counts as well.
    Type(form->le_Delay, "5");
    // The stored delay is changed behind the edit, so the 80 can appear only if a click on the
    // current row reads it again.
    form->xyList->SetItems(2, QPoint(80, 0));
    ClickItem(*form, 2);
    EXPECT_EQ(form->le_Delay->text(), "80");
    // Moving with the keys selects, and so chooses, the next picture.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // The key moves from row 2 up to row 1, which still has the default delay of 100. Keys go to
    // the list itself, not to its viewport.
    QApplication::sendEvent(form->listbox, &down);
    EXPECT_EQ(form->le_Delay->text(), "100");
}

TEST_F(TGifFormFixture, AddBmpKeepsItsOwnCopy)
{
    TToGifForm form;
    QImage canvas = Picture(5);
    form.AddBmp(canvas, 100);
    // The caller's image is overwritten after it was added. If the list shared its pixels, the
    // first id would turn from 5 into 0 and the corner checked below would no longer be 252.
    canvas.fill(0);
    form.AddBmp(canvas, 40);
    EXPECT_EQ(Order(form), (std::vector<int>{5, 0}));
    EXPECT_EQ(form.BmpList->Items(0)->pixelIndex(11, 7), 252);
    EXPECT_EQ(form.BmpList->Items(0)->colorTable(), Colors());
    EXPECT_EQ(Delays(form), (std::vector<int>{100, 40}));
    EXPECT_EQ(form.xyList->GetItems(1), QPoint(40, 0));
}

TEST_F(TGifFormFixture, UpAndDownMoveTheSelectedBlock)
{
    auto form = MakeForm(5);
    form->xyList->SetItems(2, QPoint(30, 0));
    Select(*form, {2, 3});
    // The block moves up one row as a whole and picture 1, which was above it, ends up below it.
    // The selection follows the pictures from rows 2 and 3 to rows 1 and 2, so the button can be
    // pressed again.
    form->SpeedButton5->click();
    EXPECT_EQ(Order(*form), (std::vector<int>{0, 2, 3, 1, 4}));
    EXPECT_EQ(Selected(*form), (std::vector<int>{1, 2}));
    // The delay travels with its picture.
    EXPECT_EQ(Delays(*form), (std::vector<int>{100, 30, 100, 100, 100}));

    form = MakeForm(5);
    Select(*form, {2, 3});
    form->SpeedButton4->click();
    EXPECT_EQ(Order(*form), (std::vector<int>{0, 1, 4, 2, 3}));
    EXPECT_EQ(Selected(*form), (std::vector<int>{3, 4}));
}

TEST_F(TGifFormFixture, UpWithTheFirstAndDownWithTheLastSelectedDoNothing)
{
    auto form = MakeForm(5);
    // Row 0 cannot go up, and that holds back row 3 too, although it has room: the move is done
    // for the whole selection or not at all.
    Select(*form, {0, 3});
    form->SpeedButton5->click();
    EXPECT_EQ(Order(*form), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Selected(*form), (std::vector<int>{0, 3}));
    Select(*form, {1, 4});
    form->SpeedButton4->click();
    EXPECT_EQ(Order(*form), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Selected(*form), (std::vector<int>{1, 4}));
    // An empty list neither.
    form = MakeForm(0);
    form->SpeedButton5->click();
    form->SpeedButton4->click();
    EXPECT_EQ(form->listbox->count(), 0);
}

TEST_F(TGifFormFixture, DeleteAndSelectAll)
{
    auto form = MakeForm(5);
    form->xyList->SetItems(4, QPoint(7, 0));
    // The rows are not neighbours, so the order of removal matters. Taking row 1 first and then
    // row 3 would remove picture 4, which has moved up by then, and leave 0, 2, 3.
    Select(*form, {1, 3});
    form->SpeedButton3->click();
    EXPECT_EQ(Order(*form), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(Delays(*form), (std::vector<int>{100, 100, 7}));
    form->SpeedButton6->click();
    EXPECT_EQ(Selected(*form), (std::vector<int>{0, 1, 2}));
    form->SpeedButton3->click();
    EXPECT_EQ(Order(*form), std::vector<int>{});
}

TEST_F(TGifFormFixture, TypedDelayGoesToEverySelectedPicture)
{
    TBoxRecorder boxes;
    auto form = MakeForm(4);
    ClickItem(*form, 1);
    ClickItem(*form, 2, Qt::ControlModifier);
    ASSERT_EQ(Selected(*form), (std::vector<int>{1, 2}));
    ASSERT_TRUE(form->le_Delay->isEnabled());
    ClearEdit(form->le_Delay);
    // The blanks are dropped from the edit while typing, and the delays change before the focus
    // leaves it.
    Type(form->le_Delay, " 25 ");
    EXPECT_EQ(form->le_Delay->text(), "25");
    EXPECT_EQ(Delays(*form), (std::vector<int>{100, 25, 25, 100}));
    form->listbox->setFocus();
    QApplication::processEvents();
    // Leaving the edit with a valid number shows no notice, even though the edit was empty for a
    // moment.
    EXPECT_TRUE(boxes.Seen.empty());
}

TEST_F(TGifFormFixture, ClickingWithSeveralSelectedKeepsTheirDelays)
{
    TBoxRecorder boxes;
    auto form = MakeForm(4);
    // Delays that differ from one another would show at once if a click wrote the edit's value to
    // the other selected pictures.
    form->xyList->SetItems(0, QPoint(40, 0));
    form->xyList->SetItems(3, QPoint(70, 0));
    ClickItem(*form, 0);
    EXPECT_EQ(form->le_Delay->text(), "40");
    // Each click shows the clicked picture's delay and gives it to no one.
    ClickItem(*form, 1, Qt::ControlModifier);
    EXPECT_EQ(form->le_Delay->text(), "100");
    ClickItem(*form, 3, Qt::ControlModifier);
    EXPECT_EQ(form->le_Delay->text(), "70");
    EXPECT_EQ(Selected(*form), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Delays(*form), (std::vector<int>{40, 100, 100, 70}));
    // Nor does leaving the edit after a click.
    form->le_Delay->setFocus();
    form->listbox->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Delays(*form), (std::vector<int>{40, 100, 100, 70}));
    EXPECT_TRUE(boxes.Seen.empty());
}

TEST_F(TGifFormFixture, DelaysThatAreNoNumberOrOutOfRangeAreRefusedOnLeaving)
{
    // The values cover text, one past the upper end, one below the lower end and a number too
    // large for 32 bits.
    for (const char* bad : {"ab", "65536", "-1", "99999999999"}) {
        SCOPED_TRACE(bad);
        TBoxRecorder boxes;
        auto form = MakeForm(2);
        ClickItem(*form, 0);
        ClickItem(*form, 1, Qt::ControlModifier);
        ClearEdit(form->le_Delay);
        Type(form->le_Delay, QString::fromLatin1(bad));
        // Typing 65536 passes through 6, 65, 655 and 6553, which are valid delays and count as
        // soon as they are typed. Once the text is out of range the delays must read 100 again,
        // with no trace of those steps.
        EXPECT_EQ(Delays(*form), (std::vector<int>{100, 100}));
        form->listbox->setFocus();
        QApplication::processEvents();
        // The notice waits until the focus leaves the edit and comes once, not for each key. The
        // bad text is kept so that the user can correct it.
        ASSERT_EQ(boxes.Seen.size(), 1u);
        EXPECT_EQ(boxes.Seen[0].Text, Notice14());
        EXPECT_EQ(form->le_Delay->text(), QString::fromLatin1(bad));
        EXPECT_EQ(Delays(*form), (std::vector<int>{100, 100}));
    }
    // The ends of the range are taken.
    for (const char* good : {"0", "65535"}) {
        auto form = MakeForm(1);
        ClickItem(*form, 0);
        ClearEdit(form->le_Delay);
        Type(form->le_Delay, QString::fromLatin1(good));
        EXPECT_EQ(form->Delay(0), QString::fromLatin1(good).toInt());
    }
}

TEST_F(TGifFormFixture, MillisecondsBecomeHundredthsRoundedToTheNearest)
{
    // GIF stores delays in hundredths of a second. Halves go up: 5 ms becomes 1, and 25 ms becomes
    // 3, where rounding halves to the even number would give 2. At the upper end 65535 becomes
    // 6554.
    const struct
    {
        int ms;
        int hundredths;
    } cases[] = {{0, 0}, {4, 0}, {5, 1}, {100, 10}, {25, 3}, {1234, 123}, {65535, 6554}};
    for (const auto& c : cases)
        EXPECT_EQ(TToGifForm::GifDelay(c.ms), c.hundredths) << c.ms;
}

// Saves through the answered file dialog and reads the file back.
TReadGif SaveAndRead(TToGifForm& form, const QString& path)
{
    // The answer has to exist before the save starts, because the file dialog is opened inside the
    // click handler.
    TFileAnswer files;
    files.Files = QStringList{path};
    form.SpeedButton1Click();
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return ReadGif(f.readAll());
}

TEST_F(TGifFormFixture, SavedFileHoldsThePicturesInListOrderWithTheirBlocks)
{
    QTemporaryDir tmp;
    TBoxRecorder boxes;
    auto form = MakeForm(3);
    // Picture 2 first, with a delay of its own; 3 loops.
    Select(*form, {2});
    // Two steps up take picture 2 to the front and give the order 2, 0, 1. The delays set next go
    // by row in that new order: 250 for picture 2, the default 100 for picture 0 and 0 for picture
    // 1.
    form->SpeedButton5->click();
    form->SpeedButton5->click();
    form->xyList->SetItems(0, QPoint(250, 0));
    form->xyList->SetItems(2, QPoint(0, 0));
    form->le_Loop->setText(" 3 ");
    const QString path = tmp.path() + "/anim.gif";
    const TReadGif gif = SaveAndRead(*form, path);
    ASSERT_TRUE(gif.Ok);
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, "OK");

    EXPECT_EQ(gif.Signature, "GIF89a");
    // The looping block belongs to the whole animation, so it is written once and comes before the
    // first image.
    EXPECT_EQ(gif.LoopingBlocks, 1);
    EXPECT_EQ(gif.LoopingBlockImage, 0);
    EXPECT_EQ(gif.LoopingBlockPosition, 0);
    EXPECT_EQ(gif.Loops, 3);
    ASSERT_EQ(gif.Images.size(), 3u);
    const int ids[] = {2, 0, 1};
    const int delays[] = {25, 10, 0};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const TReadGifImage& img = gif.Images[k];
        EXPECT_EQ(img.GraphicControls, 1);
        // Clearing a picture's area before the next one is drawn matters because the pictures have
        // transparent pixels; otherwise the earlier picture would show through them.
        EXPECT_EQ(img.Disposal, DISPOSE_BACKGROUND);
        EXPECT_EQ(img.Delay, delays[k]);
        EXPECT_EQ(img.Transparent, 252);
        const QImage src = Picture(ids[k]);
        ASSERT_EQ(QSize(img.Width, img.Height), src.size());
        std::vector<int> want;
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                want.push_back(src.pixelIndex(x, y));
        EXPECT_EQ(img.Pixels, want);
        const QList<QRgb> colors = Colors();
        // Every image is compared with the full table of 256 colours, so the indexes in its pixels
        // keep their meaning.
        EXPECT_EQ(img.Colors, std::vector<QRgb>(colors.begin(), colors.end()));
    }
    // The window stays open and remembers the file for the settings.
    EXPECT_TRUE(form->isVisible());
    // The window is destroyed before the settings are read, so the name must have been stored by
    // the time it is gone.
    form.reset();
    EXPECT_EQ(SLPWindowOptions->OptionsGifSaveFileName(), path);
}

TEST_F(TGifFormFixture, TransparentIndexIsEachPicturesBottomLeftPixel)
{
    QTemporaryDir tmp;
    TBoxRecorder boxes;
    auto form = MakeForm(0);
    QImage a = Picture(1);
    // For a picture 8 high this is the pixel (0, 7). The second picture keeps 252 there, so one
    // index shared by the whole file would fail for one of the two.
    a.setPixel(0, a.height() - 1, 17);
    form->AddBmp(a, 100);
    form->AddBmp(Picture(2), 100);
    const TReadGif gif = SaveAndRead(*form, tmp.path() + "/t.gif");
    ASSERT_EQ(gif.Images.size(), 2u);
    EXPECT_EQ(gif.Images[0].Transparent, 17);
    EXPECT_EQ(gif.Images[1].Transparent, 252);
}

TEST_F(TGifFormFixture, LoopCountsOutsideTheRangeAreRefused)
{
    QTemporaryDir tmp;
    // 4294967296 is 2 to the 32nd. Cut down to 32 bits it would become 0, which is in range and
    // means an endless loop, so the check has to see the full number.
    for (const char* bad : {"65536", "-1", "4294967296"}) {
        SCOPED_TRACE(bad);
        TBoxRecorder boxes;
        TFileAnswer files;
        files.Files = QStringList{tmp.path() + "/x.gif"};
        auto form = MakeForm(1);
        form->le_Loop->setText(QString::fromLatin1(bad));
        form->SpeedButton1Click();
        // The dialog was not opened, so the loop count is checked before the user is asked for a
        // file name.
        EXPECT_TRUE(files.Seen.empty());
        EXPECT_FALSE(QFile::exists(tmp.path() + "/x.gif"));
        ASSERT_EQ(boxes.Seen.size(), 1u);
        EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("请重新输入一个正确的数值."));
        EXPECT_EQ(form->focusWidget(), form->le_Loop);
    }
    // A text that is no number raises the conversion error before anything is built.
    TFileAnswer files;
    auto form = MakeForm(1);
    form->le_Loop->setText("abc");
    // Unlike a number out of range, which brings up a box, this ends in an exception. The handler
    // is called directly so that the exception reaches the test and does not have to pass through
    // Qt's signal handling.
    EXPECT_THROW(form->SpeedButton1Click(), TException);
    EXPECT_TRUE(files.Seen.empty());
    // The ends of the range are taken.
    for (const int loops : {0, 65535}) {
        TBoxRecorder boxes;
        form->le_Loop->setText(QString::number(loops));
        const TReadGif gif = SaveAndRead(*form, tmp.path() + QStringLiteral("/l%1.gif").arg(loops));
        EXPECT_EQ(gif.Loops, loops);
    }
}

TEST_F(TGifFormFixture, SaveWithNoPicturesOrCancelledWritesNothing)
{
    QTemporaryDir tmp;
    TBoxRecorder boxes;
    auto form = MakeForm(2);
    // Select all, then delete: the window had pictures and lost them, which must be refused like
    // one that had none.
    form->SpeedButton6->click();
    form->SpeedButton3->click();
    try {
        form->SpeedButton1Click();
        ADD_FAILURE() << "saved an empty list";
    } catch (const TException& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("没有任何图像用于生成 GIF"));
    }

    // The first window is destroyed before the name is set, so nothing it stores on its way out
    // can replace that name. The next window is built afterwards and has to offer it in its
    // dialog.
    form.reset();
    SLPWindowOptions->SetOptionsGifSaveFileName(tmp.path() + "/last.gif");
    form = MakeForm(2);
    TFileAnswer files; // answers with no file: cancelled
    form->SpeedButton1Click();
    ASSERT_EQ(files.Seen.size(), 1u);
    EXPECT_EQ(files.Seen[0].Kind, TFileDialogKind::Save);
    EXPECT_EQ(files.Seen[0].Dir, tmp.path() + "/last.gif");
    EXPECT_EQ(files.Seen[0].DefaultSuffix, "gif");
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(boxes.Seen.empty());
    form.reset();
    // A cancelled save leaves the remembered name as it was, even after the window is gone.
    EXPECT_EQ(SLPWindowOptions->OptionsGifSaveFileName(), tmp.path() + "/last.gif");
}

// A file that cannot be written ends the save with the writer's error: no
// "OK", and nothing left beside the target, neither a part of the file nor
// a temporary one.
TEST_F(TGifFormFixture, AWriteFailureShowsNoOkAndLeavesNoFile)
{
    QTemporaryDir tmp;
    // The target's name is taken by a folder, and another target lies in a
    // folder that does not exist.
    ASSERT_TRUE(QDir(tmp.path()).mkdir("taken.gif"));
    for (const QString& target : {tmp.path() + "/taken.gif", tmp.path() + "/missing/x.gif"}) {
        SCOPED_TRACE(target.toStdString());
        TBoxRecorder boxes;
        auto form = MakeForm(2);
        TFileAnswer files;
        files.Files = {target};
        bool raised = false;
        try {
            form->SpeedButton1Click();
        } catch (const TException&) {
            raised = true;
        }
        EXPECT_TRUE(raised);
        EXPECT_TRUE(boxes.Seen.empty());
        // Hidden entries are listed too, so a temporary file with a leading dot would be found.
        // The folder made above is the one entry expected, for both targets.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"taken.gif"}));
        EXPECT_TRUE(QDir(tmp.path() + "/taken.gif").isEmpty());
    }
}

TEST_F(TGifFormFixture, EscapeAndCancelClose)
{
    auto form = MakeForm(1);
    // Action1 closes the window just as the Cancel button does.
    form->Action1->trigger();
    EXPECT_FALSE(form->isVisible());
    form = MakeForm(1);
    form->SpeedButton2->click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TGifFormFixture, Picture)
{
    auto form = MakeForm(0);
    // Pictures like the editor's: a figure on a 252 canvas.
    for (int i = 0; i < 6; ++i) {
        QImage img(60, 48, QImage::Format_Indexed8);
        img.setColorTable(Colors());
        img.fill(252);
        // The figure moves 3 pixels to the right from picture to picture, covering x = 10 to 29 in
        // the first and 25 to 44 in the last. Its indexes run from 40 to 99, clear of the 252
        // around it.
        for (int y = 8; y < 40; ++y)
            for (int x = 10 + i * 3; x < 30 + i * 3; ++x)
                img.scanLine(y)[x] = uchar(40 + (x + y) % 60);
        form->AddBmp(img, 100);
    }
    form->xyList->SetItems(3, QPoint(250, 0));
    Select(*form, {1, 2});
    // The Select flag makes row 2 current and keeps row 1 selected; setCurrentRow without a flag
    // would reduce the selection to the one row.
    form->listbox->setCurrentRow(2, QItemSelectionModel::Select);
    GrabDialog(form.get(), "to_gif_form");
}

} // namespace
