/*
 * Checks how a dialog maps a picture path, a rim flag, a player and a background value to its
 * controls and back. Preset and GetResults are tested on a bare form, while QueryFrameParams runs
 * modally and is answered by a WhenModal callback set up before the call. Real temporary files are
 * used because OK looks at the disk before it accepts a path.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "dialog_test_util.h"
#include "slp_editor/query_frame_params_form.h"

namespace {

TEST(QueryFrameParamsForm, OtherTransparencyValuesSelectNone)
{
    struct TCase
    {
        int Preset;
        int Item;
        int Returned;
    };
    // -2, -1 and 255 have items 0, 1 and 2 of their own. 37 matches none of them, so item 0 is
    // selected and the value comes back as -2: an unknown value does not survive the dialog.
    const TCase cases[] = {{-2, 0, -2}, {-1, 1, -1}, {255, 2, 255}, {37, 0, -2}};
    for (const TCase& c : cases) {
        TQueryFrameParamsForm form;
        form.Preset("x", true, 0, c.Preset);
        EXPECT_EQ(form.ComboBox2->currentIndex(), c.Item) << c.Preset;
        QString name;
        bool rim = false;
        int player = 9, bg = 0;
        form.GetResults(name, rim, player, bg);
        EXPECT_EQ(bg, c.Returned) << c.Preset;
    }
}

TEST(QueryFrameParamsForm, RefusesAPathThatIsNoFile)
{
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/any.txt";
    {
        // Opening for writing creates the empty file, and the end of the block closes it before
        // the form looks for it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TBoxRecorder boxes;
    TQueryFrameParamsForm form;
    form.show();
    form.activateWindow();
    // Three ways to be no file: no path at all, a directory that exists, and a name that is
    // missing from an existing directory.
    for (const QString& bad : {QString(), tmp.path(), tmp.path() + "/missing.bmp"}) {
        form.LabeledEdit1->setText(bad);
        // The focus is moved away first, so that finding it on the edit afterwards proves the
        // refusal put it there.
        form.btnok->setFocus();
        form.btnokClick();
        EXPECT_EQ(form.result(), QDialog::Rejected) << bad.toStdString();
        EXPECT_EQ(form.focusWidget(), form.LabeledEdit1);
    }
    ASSERT_EQ(boxes.Seen.size(), 3u);
    EXPECT_EQ(boxes.Seen[0].Text, QString::fromUtf8("无效的文件路径."));
    EXPECT_EQ(boxes.Seen[0].Icon, QMessageBox::Critical);
    // Any existing file is accepted, with blanks around it trimmed.
    form.LabeledEdit1->setText("  " + file + " ");
    form.btnokClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    QString name;
    bool rim;
    int player, bg;
    form.GetResults(name, rim, player, bg);
    EXPECT_EQ(name, file);
}

TEST(QueryFrameParamsForm, QueryClampsThePlayerEvenWhenCancelled)
{
    QString name = "  /a/b.bmp ";
    bool rim = true;
    // 12 is above the last player and becomes 7, shown as "Player 8". The clamped number reaches
    // the caller even though the dialog is rejected, while the name keeps its blanks although the
    // edit shows it trimmed.
    int player = 12, bg = -1;
    WhenModal<TQueryFrameParamsForm>([](TQueryFrameParamsForm* form) {
        EXPECT_EQ(form->ComboBox1->currentText(), "Player 8");
        EXPECT_EQ(form->LabeledEdit1->text(), "/a/b.bmp");
        form->reject();
    });
    EXPECT_FALSE(QueryFrameParams(name, rim, player, bg));
    EXPECT_EQ(player, 7);
    EXPECT_EQ(name, "  /a/b.bmp ");
    player = -3;
    WhenModal<TQueryFrameParamsForm>([](TQueryFrameParamsForm* form) {
        EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
        form->reject();
    });
    EXPECT_FALSE(QueryFrameParams(name, rim, player, bg));
    EXPECT_EQ(player, -1);
}

TEST(QueryFrameParamsForm, QueryWritesBackOnOk)
{
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/new.bmp";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TFileAnswer dialogs;
    dialogs.Files = {file};
    QString name = "/old.bmp";
    bool rim = true;
    int player = 0, bg = -1;
    WhenModal<TQueryFrameParamsForm>([](TQueryFrameParamsForm* form) {
        form->BitBtn1Click();
        form->CheckBox1->setChecked(false);
        // Item 0 stands for player -1, so the player is the item index less one: item 4 comes back
        // as 3.
        form->ComboBox1->setCurrentIndex(4);
        form->ComboBox2->setCurrentIndex(2);
        form->btnokClick();
    });
    EXPECT_TRUE(QueryFrameParams(name, rim, player, bg));
    EXPECT_EQ(dialogs.Seen.at(0).Dir, QString());
    EXPECT_EQ(name, file);
    EXPECT_FALSE(rim);
    EXPECT_EQ(player, 3);
    EXPECT_EQ(bg, 255);
}

TEST(QueryFrameParamsForm, Picture)
{
    TQueryFrameParamsForm form;
    form.Preset("/home/user/sprites/archer_attack_001.bmp", true, 0, -1);
    GrabDialog(&form, "query_frame_params_form");
}

} // namespace
