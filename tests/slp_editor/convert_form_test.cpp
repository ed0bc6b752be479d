/*
 * Drives the bitmap conversion dialog through its widgets and click handlers: files go into
 * ListBox1, the target folder into LabeledEdit1, and btnStartClick writes 8-bit copies. The window
 * options are created before the form, directly or through MakeEditor. Tests that convert work in
 * a temporary folder and read the results back from disk, while a TBoxRecorder collects the
 * message boxes, the last of which carries the number of failures.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>

#include "adjust_form_test_util.h"
#include "dialog_test_util.h"
#include "formats/bmp_file.h"
#include "slp_editor/convert_form.h"
#include "platform/app_paths.h"
#include "slp_editor/slp_window_options.h"
#include "tests/error_text.h"

namespace {

// Creates the parent folder first, because QFile does not make missing folders. The picture is 5 x
// 4, so a converted copy can be recognised by its width of 5.
QString Make24(QTemporaryDir& dir, const QString& rel)
{
    QDir().mkpath(QFileInfo(dir.filePath(rel)).path());
    const QString p = dir.filePath(rel);
    WriteBmpOfDepth(p, 5, 4, 24);
    return p;
}

// The closing message up to its number; tests append the expected count of failed files, "0" for a
// full success.
const QString kFailed = QString::fromUtf8("转换结束!失败: ");

} // namespace

TEST(ConvertForm, LooksFinished)
{
    CreateSLPWindowOptions();
    TConvertForm form;
    form.ListBox1->addItem("/some/folder/a.bmp");
    form.ListBox1->addItem("/some/folder/b.bmp");
    form.LabeledEdit1->setText("/tmp/out/");
    EXPECT_EQ(form.ComboBox1->itemText(0), "AOE2");
    EXPECT_TRUE(form.RadioButton1->isChecked());
    EXPECT_FALSE(form.Panel2->isVisible());
    GrabDialog(&form, "convert_form");
}

TEST(ConvertForm, AddsEachFileOnceAndKeepsTheDialogsFileName)
{
    CreateSLPWindowOptions();
    SLPWindowOptions->SetOptionsChangeBmpOpenFileName("/start/here.bmp");
    {
        // The inner block destroys the form before the last check, since the stored file name
        // changes only then.
        TConvertForm form;
        TFileAnswer answer;
        answer.Files = {"/x/A.bmp", "/x/b.bmp"};
        form.BtnAddClick();
        ASSERT_EQ(answer.Seen.size(), 1u);
        EXPECT_EQ(answer.Seen[0].Kind, TFileDialogKind::OpenMany);
        EXPECT_EQ(answer.Seen[0].Dir, "/start/here.bmp");
        // "/x/a.bmp" differs from the listed "/x/A.bmp" only in case and counts as the same file,
        // so the list grows from 2 to 3 rows and not to 4.
        answer.Files = {"/x/a.bmp", "/x/c.bmp"};
        form.BtnAddClick();
        ASSERT_EQ(form.ListBox1->count(), 3);
        EXPECT_EQ(form.ListBox1->item(2)->text(), "/x/c.bmp");
        form.ListBox1->item(1)->setSelected(true);
        form.btnDeleteClick();
        EXPECT_EQ(form.ListBox1->count(), 2);
        EXPECT_EQ(form.ListBox1->item(1)->text(), "/x/c.bmp");
        // Written back only when the window goes.
        EXPECT_EQ(SLPWindowOptions->OptionsChangeBmpOpenFileName(), "/start/here.bmp");
    }
    // The remembered name is the first file of the latest answer, even though that file was a
    // duplicate and added no row.
    EXPECT_EQ(SLPWindowOptions->OptionsChangeBmpOpenFileName(), "/x/a.bmp");
}

TEST(ConvertForm, ChecksTheListAndTheFolderFirst)
{
    CreateSLPWindowOptions();
    QTemporaryDir dir;
    TConvertForm form;
    // Both the list and the folder are missing here; the message about the list shows which is
    // checked first.
    EXPECT_EQ(ErrorOf([&] { form.btnStartClick(); }), QString::fromUtf8("请先添加要转换文件."));
    form.ListBox1->addItem(Make24(dir, "in/a.bmp"));
    EXPECT_EQ(ErrorOf([&] { form.btnStartClick(); }), QString::fromUtf8("请先选择保存目录."));
    // A folder that does not exist is refused like an empty field; it is not created on the way.
    form.LabeledEdit1->setText(dir.filePath("missing"));
    EXPECT_EQ(ErrorOf([&] { form.btnStartClick(); }), QString::fromUtf8("请先选择保存目录."));
    QDir().mkpath(dir.filePath("out"));
    // The blanks around the path are dropped and a slash is appended, and the cleaned path is put
    // back into the edit.
    form.LabeledEdit1->setText("  " + dir.filePath("out") + " ");
    TBoxRecorder boxes;
    form.btnStartClick();
    EXPECT_EQ(form.LabeledEdit1->text(), dir.filePath("out") + "/");
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, kFailed + "0");
    EXPECT_EQ(LoadBmp8(dir.filePath("out/a.bmp")).width(), 5);
    EXPECT_FALSE(form.Panel2->isVisible());
}

TEST(ConvertForm, CountsTheFilesThatFail)
{
    CreateSLPWindowOptions();
    QTemporaryDir dir;
    TConvertForm form;
    form.ListBox1->addItem(Make24(dir, "in/a.bmp"));
    QFile bad(dir.filePath("in/b.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a bitmap");
    bad.close();
    // The bad file stands between two good ones, so the output of c.bmp shows that a failure does
    // not end the run.
    form.ListBox1->addItem(bad.fileName());
    form.ListBox1->addItem(Make24(dir, "in/c.bmp"));
    QDir().mkpath(dir.filePath("out"));
    form.LabeledEdit1->setText(dir.filePath("out"));
    TBoxRecorder boxes;
    form.btnStartClick();
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, kFailed + "1");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("out/a.bmp")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("out/c.bmp")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out/b.bmp")));
}

// Every listed file is checked against half of the free memory by the
// picture its headers declare, before it is decoded: a tiny run-length file
// that claims a large picture fails and writes nothing.
TEST(ConvertForm, APictureBeyondHalfTheFreeMemoryFailsUnread)
{
    CreateSLPWindowOptions();
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("out"));
    TConvertForm form;
    form.ListBox1->addItem(Make24(dir, "in/a.bmp"));
    form.ListBox1->addItem(WriteTinyRleBmp(dir.filePath("in/tiny.bmp"), 4096, 4096));
    form.LabeledEdit1->setText(dir.filePath("out"));
    // 16u << 20 is 16 MiB, so the limit is 8 MiB. The claimed 4096 x 4096 pixels need 16 MiB at
    // one byte each and fail, while the 5 x 4 picture fits, which makes one failure.
    const TFreeMemoryOverride memory(16u << 20);
    TBoxRecorder boxes;
    form.btnStartClick();
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, kFailed + "1");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out/tiny.bmp")));
}

TEST(ConvertForm, ASourceIsReplacedOnlyWhenTheUserSaysSo)
{
    CreateSLPWindowOptions();
    QTemporaryDir dir;
    const QString a = Make24(dir, "in/a.bmp");
    TConvertForm form;
    form.ListBox1->addItem(a);
    // The output folder is the source's own folder, so the plain output name is the source file
    // itself.
    form.LabeledEdit1->setText(dir.filePath("in"));
    {
        TBoxRecorder boxes;
        boxes.Answer = QMessageBox::No;
        form.btnStartClick();
        // One box asks about replacing, the other is the closing message. After No the source
        // keeps its 24 bits and the result goes to a(1).bmp.
        ASSERT_EQ(boxes.Seen.size(), 2u);
        EXPECT_EQ(boxes.Seen[0].Icon, QMessageBox::Question);
        EXPECT_EQ(ReadBmpInfoFromFile(a).BitCount, 24);
        EXPECT_EQ(ReadBmpInfoFromFile(dir.filePath("in/a(1).bmp")).BitCount, 8);
    }
    {
        TBoxRecorder boxes;
        boxes.Answer = QMessageBox::Yes;
        form.btnStartClick();
        // Yes converts the source in place, so it now has 8 bits and no further numbered file
        // appears.
        EXPECT_EQ(ReadBmpInfoFromFile(a).BitCount, 8);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("in/a(2).bmp")));
    }
    // Numbering never replaces anything and asks nothing.
    form.RadioButton2->setChecked(true);
    TBoxRecorder boxes;
    form.btnStartClick();
    EXPECT_EQ(boxes.Seen.size(), 1u);
    // The names a.bmp and a(1).bmp are taken by now, so the next free number is 2.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("in/a(2).bmp")));
}

TEST(ConvertForm, OpensFromTheEditorsMenu)
{
    auto editor = MakeEditor(1);
    bool seen = false;
    // Must be queued before the trigger, which does not return until the modal dialog has closed.
    // The flag tells a dialog that opened from a menu action that did nothing.
    WhenModal<TConvertForm>([&](TConvertForm* f) {
        seen = true;
        f->close();
    });
    editor->actShowChangeBmp->trigger();
    EXPECT_TRUE(seen);
}

TEST(ConvertForm, TheChosenPaletteIsTheOutputsColourTable)
{
    CreateSLPWindowOptions();
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("exe/Palettes"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZP_TEST_DATA "/four_colors.pal"), dir.filePath("exe/Palettes/four.pal")));
    // The name sorts after "four", which puts the unreadable palette at index 2 of the combo box,
    // behind the built-in entry and the good one.
    QFile broken(dir.filePath("exe/Palettes/zbroken.pal"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a palette\n");
    broken.close();
    SetExeDirOverride(dir.filePath("exe"));
    TConvertForm form;
    // The palette list is filled while the form is constructed, so the override can end here and
    // does not reach later tests.
    SetExeDirOverride(QString());
    ASSERT_EQ(form.ComboBox1->count(), 3);
    EXPECT_EQ(form.ComboBox1->itemText(1), "four");
    form.ComboBox1->setCurrentIndex(1);
    form.ComboBox1Select();
    const TAok_Palette four = form.PaletteSLP->Palette();
    EXPECT_EQ(four[1], (_tagRGB{0, 255, 0}));
    // A palette that does not load leaves the one before in force.
    form.ComboBox1->setCurrentIndex(2);
    EXPECT_THROW(form.ComboBox1Select(), TException);
    EXPECT_EQ(form.PaletteSLP->Palette(), four);

    const QString src = dir.filePath("in.bmp");
    QImage rgb(3, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(250, 5, 5));
    rgb.setPixel(1, 0, qRgb(0, 0, 240));
    rgb.setPixel(2, 0, qRgb(16, 32, 48));
    ASSERT_TRUE(rgb.save(src, "BMP"));
    form.ListBox1->addItem(src);
    QDir().mkpath(dir.filePath("out"));
    form.LabeledEdit1->setText(dir.filePath("out"));
    TBoxRecorder boxes;
    form.btnStartClick();
    const QImage out = LoadBmp8(dir.filePath("out/in.bmp"));
    EXPECT_EQ(out.colorTable(), PaletteToColorTable(four));
    // The pixels need not match a palette entry exactly: they map to entries 0, 2 and 3. Entry 1,
    // the green checked above, is close to none of them.
    EXPECT_EQ(out.constScanLine(0)[0], 0);
    EXPECT_EQ(out.constScanLine(0)[1], 2);
    EXPECT_EQ(out.constScanLine(0)[2], 3);
}
