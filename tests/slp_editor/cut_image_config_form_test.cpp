/*
 * Checks how the dialog turns its combo box items into numbers and back, and that the caller's
 * variables change only on OK. Preset and GetResults are tried directly first; then
 * QueryCutImageConfig runs the full round, with a WhenModal handler set beforehand to play the
 * user.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "dialog_test_util.h"
#include "slp_editor/cut_image_config_form.h"

namespace {

TEST(CutImageConfigForm, TransparencyPresetsAndResults)
{
    struct TCase
    {
        int Preset;
        int Item;
        int Returned;
    };
    // 37 matches no item, so it falls back to item 0 and comes back as -2.
    const TCase cases[] = {{-2, 0, -2}, {-1, 1, -1}, {255, 2, 255}, {37, 0, -2}};
    for (const TCase& c : cases) {
        TCutImageConfigForm form;
        form.Preset(true, 0, c.Preset, true);
        EXPECT_EQ(form.ComboBox2->currentIndex(), c.Item);
        bool keep = false, rim = false;
        // The starting values differ from the expected ones, so a result left unwritten would
        // show.
        int player = 3, bg = 0;
        form.GetResults(keep, player, bg, rim);
        EXPECT_EQ(bg, c.Returned);
        EXPECT_TRUE(keep);
        EXPECT_TRUE(rim);
        EXPECT_EQ(player, 0);
    }
}

TEST(CutImageConfigForm, QueryWritesBackOnOkOnly)
{
    bool keep = true, rim = true;
    int player = 0, bg = -1;
    WhenModal<TCutImageConfigForm>([](TCutImageConfigForm* form) {
        form->CheckBox1->setChecked(false);
        form->CheckBox2->setChecked(false);
        form->ComboBox1->setCurrentIndex(0);
        form->reject();
    });
    EXPECT_FALSE(QueryCutImageConfig(keep, player, bg, rim));
    EXPECT_TRUE(keep);
    EXPECT_TRUE(rim);
    EXPECT_EQ(player, 0);
    EXPECT_EQ(bg, -1);

    WhenModal<TCutImageConfigForm>([](TCutImageConfigForm* form) {
        // Player 0 shows as item 1, so item 0 stands for -1. CheckBox2 is left alone and rim stays
        // true.
        EXPECT_EQ(form->ComboBox1->currentIndex(), 1);
        EXPECT_EQ(form->ComboBox2->currentIndex(), 1);
        form->CheckBox1->setChecked(false);
        form->ComboBox1->setCurrentIndex(0);
        form->ComboBox2->setCurrentIndex(2);
        form->btnok->click();
    });
    EXPECT_TRUE(QueryCutImageConfig(keep, player, bg, rim));
    EXPECT_FALSE(keep);
    EXPECT_TRUE(rim);
    EXPECT_EQ(player, -1);
    EXPECT_EQ(bg, 255);
}

TEST(CutImageConfigForm, Picture)
{
    TCutImageConfigForm form;
    form.Preset(true, 0, -1, true);
    GrabDialog(&form, "cut_image_config_form");
}

} // namespace
