/*
 * Runs a modal dialog that writes the open sprite's frames into one 8-bit grid bitmap and cuts
 * such a bitmap back into frames appended to that sprite. ShowFramesCutJoiner builds the dialog
 * first and then hands it the editor's sprite, anchors and window, so the constructor runs while
 * those pointers are null. Margin edits pass through SetAppendSize, which keeps the size label and
 * the dividing-line controls in step with the margins BitBtn3Click gives to JoinFrames.
 * BitBtn6Click adds a frame and an anchor per cell, then goes through RefreshFather on success and
 * failure alike. Bad input leaves a handler through Refuse before the sprite or a file is touched.
 */
#include "slp_editor/frames_cut_joiner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "formats/bmp_file.h"
#include "formats/errors.h"
#include "formats/frame_grid.h"
#include "formats/language.h"
#include "formats/text_utils.h"
#include "formats/xy_list.h"
#include "platform/memory_status.h"
#include "platform/shell_open.h"
#include "slp_editor/dialog_layout.h"
#include "slp_editor/slp_window_options.h"
#include "ui/color_swatch_delegate.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"
#include "ui/player_combo.h"

namespace {

// With writeBack the edit shows the text that was really used; BitBtn1Click passes false because
// merely viewing a picture should not alter the field.
QString TrimmedText(QLineEdit* edit, bool writeBack = true)
{
    const QString s = TrimBlanks(edit->text());
    if (writeBack)
        edit->setText(s);
    return s;
}

// Moves the focus before raising, as nothing after RaiseError runs; a null field leaves the focus
// where it is. Being noreturn, it lets callers go on below a check as if the value were good.
[[noreturn]] void Refuse(QWidget* field, int number, const char* builtIn)
{
    if (field)
        field->setFocus();
    RaiseError(GetLangText(number, QString::fromUtf8(builtIn)));
}

// A margin typed into an edit: 0..200, 0 for a text that is no integer.
int MarginOf(const QString& text)
{
    // Examples: "12" gives 12, "250" gives 200, "-5" and "abc" give 0. The edit itself is not
    // rewritten, so it can still show 250 while the margin in use is 200.
    int v = 0;
    if (!TryStrToInt(text.trimmed(), v))
        return 0;
    return std::clamp(v, 0, 200);
}

// The colour lists leave the swatch out while they are disabled.
constexpr TSwatchStyle kColorListStyle{15, 2, false, false};

} // namespace

// Must not rely on SlpFile, xyList or Father, which are set after it returns. The colour lists
// stay empty here for the same reason: their colours come from the sprite's palette, through
// FillColorCombos.
TFramesCutJoiner::TFramesCutJoiner(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    SaveDialog1.Filter = QStringLiteral("bitmap file(*.bmp)|*.bmp");
    SaveDialog1.DefaultExt = QStringLiteral(".bmp");
    OpenDialog1.Filter = QStringLiteral("bmp file(*.bmp)|*.bmp");
    OpenDialog1.DefaultExt = QStringLiteral(".bmp");
    // Without settings the two dialogs simply start with no remembered name.
    if (SLPWindowOptions) {
        SaveDialog1.FileName = SLPWindowOptions->FramesCutJoiner_SaveBmpFileName();
        OpenDialog1.FileName = SLPWindowOptions->FramesCutJoiner_OpenBmpFileName();
    }

    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    GroupBox1 = new QGroupBox(this);
    EditBmpSaveLabel = new QLabel(GroupBox1);
    EditBmpSave = new QLineEdit(GroupBox1);
    BitBtn2 = new QPushButton(GroupBox1);
    EditRowCountLabel = new QLabel(GroupBox1);
    EditRowCount = new QLineEdit(QStringLiteral("10"), GroupBox1);
    Label5 = new QLabel(GroupBox1);
    Combo_ColorSelect = new QComboBox(GroupBox1);
    EditAddHLabel = new QLabel(GroupBox1);
    EditAddH = new QLineEdit(QStringLiteral("0"), GroupBox1);
    EditAddWLabel = new QLabel(GroupBox1);
    EditAddW = new QLineEdit(QStringLiteral("0"), GroupBox1);
    Label2 = new QLabel(GroupBox1);
    checkBoxDividingLine = new QCheckBox(GroupBox1);
    Label6 = new QLabel(GroupBox1);
    ComboDividingLine = new QComboBox(GroupBox1);
    BitBtn3 = new QPushButton(GroupBox1);

    GroupBox2 = new QGroupBox(this);
    EditBmpLoadLabel = new QLabel(GroupBox2);
    EditBmpLoad = new QLineEdit(GroupBox2);
    BitBtn4 = new QPushButton(GroupBox2);
    BitBtn1 = new QPushButton(GroupBox2);
    EditLineJionerLabel = new QLabel(GroupBox2);
    EditLineJioner = new QLineEdit(QStringLiteral("1"), GroupBox2);
    EditRowJoinerLabel = new QLabel(GroupBox2);
    EditRowJoiner = new QLineEdit(QStringLiteral("1"), GroupBox2);
    Label3 = new QLabel(GroupBox2);
    ComboBox1 = new QComboBox(GroupBox2);
    Label4 = new QLabel(GroupBox2);
    ComboBox2 = new QComboBox(GroupBox2);
    CheckBox1 = new QCheckBox(GroupBox2);
    CheckBox1->setChecked(true);
    BitBtn6 = new QPushButton(GroupBox2);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in one of the
    // edits would press a button and could start a join or a cut.
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn6})
        b->setAutoDefault(false);
    for (QComboBox* c : {Combo_ColorSelect, ComboDividingLine}) {
        SetColorSwatchStyle(c, kColorListStyle);
        c->setMaxVisibleItems(20);
    }
    EditBmpSaveLabel->setBuddy(EditBmpSave);
    EditRowCountLabel->setBuddy(EditRowCount);
    EditAddHLabel->setBuddy(EditAddH);
    EditAddWLabel->setBuddy(EditAddW);
    EditBmpLoadLabel->setBuddy(EditBmpLoad);
    EditLineJionerLabel->setBuddy(EditLineJioner);
    EditRowJoinerLabel->setBuddy(EditRowJoiner);

    auto* g1 = new QGridLayout(GroupBox1);
    g1->addWidget(EditBmpSaveLabel, 0, 0, 1, 3);
    g1->addWidget(EditBmpSave, 1, 0, 1, 2);
    g1->addWidget(BitBtn2, 1, 2);
    g1->addWidget(EditRowCountLabel, 2, 0);
    g1->addWidget(EditRowCount, 2, 1, 1, 2);
    g1->addWidget(Label5, 3, 0);
    g1->addWidget(Combo_ColorSelect, 3, 1, 1, 2);
    g1->addWidget(EditAddHLabel, 4, 0);
    g1->addWidget(EditAddH, 4, 1, 1, 2);
    g1->addWidget(EditAddWLabel, 5, 0);
    g1->addWidget(EditAddW, 5, 1, 1, 2);
    g1->addWidget(Label2, 6, 0, 1, 3);
    g1->addWidget(checkBoxDividingLine, 7, 0, 1, 3);
    g1->addWidget(Label6, 8, 0);
    g1->addWidget(ComboDividingLine, 8, 1, 1, 2);
    // The empty stretching row takes up spare height and keeps the start button at the bottom of
    // the group.
    g1->setRowStretch(9, 1);
    g1->addWidget(BitBtn3, 10, 2);
    g1->setColumnStretch(1, 1);

    auto* g2 = new QGridLayout(GroupBox2);
    g2->addWidget(EditBmpLoadLabel, 0, 0, 1, 3);
    g2->addWidget(EditBmpLoad, 1, 0, 1, 3);
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addStretch(1);
    fileButtons->addWidget(BitBtn4);
    fileButtons->addWidget(BitBtn1);
    g2->addLayout(fileButtons, 2, 0, 1, 3);
    g2->addWidget(EditLineJionerLabel, 3, 0);
    g2->addWidget(EditLineJioner, 3, 1, 1, 2);
    g2->addWidget(EditRowJoinerLabel, 4, 0);
    g2->addWidget(EditRowJoiner, 4, 1, 1, 2);
    g2->addWidget(Label3, 5, 0);
    g2->addWidget(ComboBox1, 5, 1, 1, 2);
    g2->addWidget(Label4, 6, 0);
    g2->addWidget(ComboBox2, 6, 1, 1, 2);
    g2->addWidget(CheckBox1, 7, 0, 1, 3);
    g2->setRowStretch(8, 1);
    g2->addWidget(BitBtn6, 9, 2);
    g2->setColumnStretch(1, 1);

    auto* groups = new QHBoxLayout;
    groups->addWidget(GroupBox1, 1);
    groups->addWidget(GroupBox2, 1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addLayout(groups, 1);

    // Each handler is connected through Guarded, since the handlers report bad input by raising an
    // error and an exception must not escape into Qt's event loop.
    const std::pair<QPushButton*, void (TFramesCutJoiner::*)()> clicks[] = {
        {BitBtn1, &TFramesCutJoiner::BitBtn1Click}, {BitBtn2, &TFramesCutJoiner::BitBtn2Click},
        {BitBtn3, &TFramesCutJoiner::BitBtn3Click}, {BitBtn4, &TFramesCutJoiner::BitBtn4Click},
        {BitBtn6, &TFramesCutJoiner::BitBtn6Click},
    };
    for (const auto& [button, slot] : clicks)
        connect(button, &QPushButton::clicked, this, Guarded(this, slot));
    // Connected after the edits got their first "0", so building the dialog triggers no margin
    // update.
    connect(EditAddH, &QLineEdit::textChanged, this, Guarded(this, &TFramesCutJoiner::EditAddHChange));
    connect(EditAddW, &QLineEdit::textChanged, this, Guarded(this, &TFramesCutJoiner::EditAddWChange));
    connect(checkBoxDividingLine, &QCheckBox::clicked, this,
            Guarded(this, &TFramesCutJoiner::UpdateDividingLineControls));

    FillPlayerCombo(ComboBox1, true);
    // Item 1 is player 0, because BitBtn6Click takes the item number minus one.
    ComboBox1->setCurrentIndex(1);
    UpdateDividingLineControls();
    LandLanguage();
    FixDialogSize(this, QSize(560, 430));
}

void TFramesCutJoiner::showEvent(QShowEvent* event)
{
    // Run again although the constructor did it: the sprite is known by now, so the size label can
    // show real numbers. It also puts the transparency choice back to automatic.
    LandLanguage();
    // The margins start at 0, and the edits say so.
    EditAddH->setText(QStringLiteral("0"));
    EditAddW->setText(QStringLiteral("0"));
    // Called directly because setText sends no textChanged when the edit already holds "0", and
    // the label and controls would then not be updated.
    SetAppendSize(0, 0);
    QDialog::showEvent(event);
}

void TFramesCutJoiner::LandLanguage()
{
    setWindowTitle(GetLangText(249, QString::fromUtf8("分割合并帧")));
    Label1->setText(GetLangText(250, QString::fromUtf8("你可以在一个位图中修改一个系列的多个帧.")));
    GroupBox1->setTitle(GetLangText(251, QString::fromUtf8("合并和保存")));
    EditBmpSaveLabel->setText(GetLangText(252, QString::fromUtf8("保存文件名")));
    BitBtn2->setText(GetLangText(253, QString::fromUtf8("保存")));
    EditRowCountLabel->setText(GetLangText(254, QString::fromUtf8("每行帧数")));
    Label5->setText(GetLangText(255, QString::fromUtf8("位图底色")));
    EditAddHLabel->setText(GetLangText(256, QString::fromUtf8("增加高(X2)")));
    EditAddWLabel->setText(GetLangText(257, QString::fromUtf8("增加宽(X2)")));
    Label2->setText(GetLangText(258, QString::fromUtf8("单帧高宽:")));
    UpdateCellSizeLabel();
    BitBtn3->setText(GetLangText(259, QString::fromUtf8("开始")));
    GroupBox2->setTitle(GetLangText(260, QString::fromUtf8("分割和导入")));
    EditBmpLoadLabel->setText(GetLangText(261, QString::fromUtf8("分割文件名")));
    BitBtn4->setText(GetLangText(262, QString::fromUtf8("打开")));
    EditLineJionerLabel->setText(GetLangText(263, QString::fromUtf8("行数")));
    EditRowJoinerLabel->setText(GetLangText(264, QString::fromUtf8("列数")));
    BitBtn1->setText(GetLangText(265, QString::fromUtf8("查看图片")));
    Label3->setText(GetLangText(69, QString::fromUtf8("玩家颜色")));
    Label4->setText(GetLangText(88, QString::fromUtf8("透明色索引号")));
    // Refilled on each call, which drops the user's choice and returns to item 1. The order of the
    // three items matters: BitBtn6Click turns their positions into encoder values.
    ComboBox2->clear();
    ComboBox2->addItem(GetLangText(271, QString::fromUtf8("无")));
    ComboBox2->addItem(GetLangText(87, QString::fromUtf8("自动获取")));
    ComboBox2->addItem(QStringLiteral("255"));
    ComboBox2->setCurrentIndex(1);
    CheckBox1->setText(GetLangText(70, QString::fromUtf8("自动添加边框颜色")));
    BitBtn6->setText(GetLangText(266, QString::fromUtf8("开始")));
    checkBoxDividingLine->setText(GetLangText(269, QString::fromUtf8("追加分割线")));
    Label6->setText(GetLangText(270, QString::fromUtf8("分割线颜色")));
}

// Width of a cell without margins, 0 while there is no sprite, no anchor list or no frame. The
// layout is asked for with zero margins, so UpdateCellSizeLabel has to add them itself.
int64_t TFramesCutJoiner::CellContentWidth() const
{
    if (!SlpFile || !xyList || SlpFile->Count() == 0)
        return 0;
    return ComputeJoinLayout(*SlpFile, *xyList, 1, QPoint(0, 0)).ContentWidth;
}

// The counterpart of CellContentWidth, with the same zero answer when nothing can be measured.
int64_t TFramesCutJoiner::CellContentHeight() const
{
    if (!SlpFile || !xyList || SlpFile->Count() == 0)
        return 0;
    return ComputeJoinLayout(*SlpFile, *xyList, 1, QPoint(0, 0)).ContentHeight;
}

// The one place that stores the margins. It clamps again because callers other than the edits may
// pass any number, and then updates the two displays that depend on the margins.
void TFramesCutJoiner::SetAppendSize(int X, int Y)
{
    CurFrameAppendSize = QPoint(std::clamp(X, 0, 200), std::clamp(Y, 0, 200));
    UpdateCellSizeLabel();
    UpdateDividingLineControls();
}

void TFramesCutJoiner::UpdateCellSizeLabel()
{
    // A margin counts twice, once on each side, and height is shown first: content 40 wide and 60
    // high with margins X 5 and Y 3 gives "66, 50".
    const int64_t w = CellContentWidth() + 2 * int64_t(CurFrameAppendSize.x());
    const int64_t h = CellContentHeight() + 2 * int64_t(CurFrameAppendSize.y());
    Label2->setText(GetLangText(258, QString::fromUtf8("单帧高宽:")) + QLatin1Char(' ') + QString::number(h) +
                    QStringLiteral(", ") + QString::number(w));
}

void TFramesCutJoiner::UpdateDividingLineControls()
{
    // Dividing lines can be chosen only when both margins are above 0. The box keeps its tick
    // while disabled, so whether lines are wanted is always enabled and checked together, here and
    // in BitBtn3Click.
    checkBoxDividingLine->setEnabled(CurFrameAppendSize.x() > 0 && CurFrameAppendSize.y() > 0);
    const bool lines = checkBoxDividingLine->isEnabled() && checkBoxDividingLine->isChecked();
    ComboDividingLine->setEnabled(lines);
    Label6->setEnabled(lines);
}

// Item i stands for palette index i, so currentIndex can be used as a colour index directly.
// Refilling loses the selection, so the caller selects its items afterwards.
void TFramesCutJoiner::FillColorCombos()
{
    const TAok_Palette pal = SlpFile ? SlpFile->Palette() : DefaultPalette;
    for (QComboBox* c : {Combo_ColorSelect, ComboDividingLine}) {
        c->clear();
        for (int i = 0; i < 256; ++i) {
            const _tagRGB& e = pal[size_t(i)];
            // Red goes in the lowest byte: R 255, G 128, B 0 gives 255 + 32768 = 33023.
            AddColorItem(c, QString::number(i), e.R + e.G * 256 + e.B * 65536);
        }
    }
}

// The height edit feeds Y and the width edit X; each handler passes the other margin on unchanged.
void TFramesCutJoiner::EditAddHChange() { SetAppendSize(CurFrameAppendSize.x(), MarginOf(EditAddH->text())); }

void TFramesCutJoiner::EditAddWChange() { SetAppendSize(MarginOf(EditAddW->text()), CurFrameAppendSize.y()); }

// Picks a name and writes no bitmap. Only an accepted name reaches the edit and the settings; a
// name typed into the edit by hand is not remembered.
void TFramesCutJoiner::BitBtn2Click()
{
    if (!SaveDialog1.ExecuteSave(this))
        return;
    EditBmpSave->setText(SaveDialog1.FileName);
    SLPWindowOptions->SetFramesCutJoiner_SaveBmpFileName(SaveDialog1.FileName);
}

void TFramesCutJoiner::BitBtn4Click()
{
    if (!OpenDialog1.ExecuteOpen(this))
        return;
    EditBmpLoad->setText(OpenDialog1.FileName);
    SLPWindowOptions->SetFramesCutJoiner_OpenBmpFileName(OpenDialog1.FileName);
}

void TFramesCutJoiner::BitBtn1Click()
{
    const QString name = TrimmedText(EditBmpLoad, false);
    // An empty name, a missing file and a folder all fail this test.
    if (!QFileInfo(name).isFile())
        Refuse(EditBmpLoad, 234, "无效的文件路径");
    // Only a bitmap is handed to the desktop; whether it opened is not
    // reported.
    OpenBitmapWithAssociatedProgram(name);
}

void TFramesCutJoiner::BitBtn3Click()
{
    // Comes first because the limits below need at least one frame: frames per row is held between
    // 1 and the frame count.
    if (SlpFile->Count() == 0)
        Refuse(nullptr, 267, "空白的列表.请先载入帧--在主窗口.");
    const QString name = TrimmedText(EditBmpSave);
    if (name.isEmpty())
        Refuse(EditBmpSave, 235, "请指定保存文件的路径");
    int perRow = 0;
    if (!TryStrToInt(TrimmedText(EditRowCount), perRow))
        Refuse(EditRowCount, 77, "请重新输入一个正确的数值.");
    // A number out of range is corrected, not refused, and the edit shows the corrected one. With
    // 12 frames, 0 becomes 1 and 50 becomes 12.
    if (perRow < 1) {
        perRow = 1;
        EditRowCount->setText(QStringLiteral("1"));
    } else if (perRow > SlpFile->Count()) {
        perRow = SlpFile->Count();
        EditRowCount->setText(QString::number(perRow));
    }
    // A list without a selection reports -1, which becomes 0; the clamp also keeps the cast to
    // uint8_t below from changing the value.
    const int bg = std::clamp(Combo_ColorSelect->currentIndex(), 0, 255);
    const bool lines = checkBoxDividingLine->isEnabled() && checkBoxDividingLine->isChecked();
    // -1 tells JoinFrames to draw no dividing lines.
    const int lineIndex = lines ? std::clamp(ComboDividingLine->currentIndex(), 0, 255) : -1;
    const QImage bmp = JoinFrames(*SlpFile, *xyList, perRow, CurFrameAppendSize, uint8_t(bg), lineIndex);
    SaveBmp8(bmp, name);
    // Reached only when joining and saving raised nothing.
    ShowNotice(this, QStringLiteral("OK"));
}

void TFramesCutJoiner::RefreshFather(int oldCount)
{
    try {
        Father->ReDrawBmpList();
    } catch (...) {
        // The old bitmaps stay, one per frame before this cut: take the new
        // frames out again so that all four lists agree.
        while (SlpFile->Count() > oldCount) {
            // Taken from the end, so the frames before the cut keep their numbers: with 10 old and
            // 3 new frames, 12, 11 and 10 go. The anchor list may be one entry behind if the cut
            // stopped between adding a frame and its anchor, hence the test before deleting there.
            const int last = SlpFile->Count() - 1;
            SlpFile->FrameDelete(last);
            if (xyList->Count() > last)
                xyList->Delete(last);
        }
        Father->UpdateListBoxCount();
        Father->CheckReShowSelectFrame();
        throw;
    }
    Father->UpdateListBoxCount();
    Father->CheckReShowSelectFrame();
}

// Checks all input and loads the bitmap before the first frame is added, so a refusal leaves the
// sprite as it was. Cells are appended row by row, left to right.
void TFramesCutJoiner::BitBtn6Click()
{
    const QString name = TrimmedText(EditBmpLoad);
    if (!QFileInfo(name).isFile())
        Refuse(EditBmpLoad, 234, "无效的文件路径");
    int rows = 0;
    // Below 1 is refused because the bitmap's size is divided by this number; the column count
    // follows the same rule.
    if (!TryStrToInt(TrimmedText(EditLineJioner), rows) || rows < 1)
        Refuse(EditLineJioner, 77, "请重新输入一个正确的数值.");
    int cols = 0;
    if (!TryStrToInt(TrimmedText(EditRowJoiner), cols) || cols < 1)
        Refuse(EditRowJoiner, 77, "请重新输入一个正确的数值.");
    QImage bmp;
    try {
        bmp = LoadBmp8(name, AvailPhysMemProbe());
    } catch (const EBmpNot8Bit&) {
        Refuse(nullptr, 245, "非标准 256 色位图");
    }
    // Done before cutting, or the lines would end up as pixels of the new frames. Note the order
    // of arguments: columns, then rows.
    EraseDividingLines(bmp, cols, rows);
    // Whole-number division: a bitmap 205 wide in 10 columns gives cells of 20, with 5 pixels left
    // over.
    const int cw = bmp.width() / cols;
    const int ch = bmp.height() / rows;
    const int choice = ComboBox2->currentIndex();
    // Item 0 gives -2 (no transparent index), item 2 gives 255; item 1 and an empty selection give
    // -1 (automatic).
    const int transparent = choice == 0 ? -2 : choice == 2 ? 255 : -1;
    const bool NeedRim = CheckBox1->isChecked();
    const int Player = ComboBox1->currentIndex() - 1;

    // Must be read before the first FrameAdd, as RefreshFather uses it to tell new frames from old
    // ones.
    const int oldCount = SlpFile->Count();
    try {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Exactly one cell: the rim border the encoder may add
                // grows this picture only.
                QImage cell = GridCell(bmp, r, c, cw, ch);
                bool IsShadow = false;
                SlpFile->FrameAdd(IsShadow, cell, NeedRim, Player, transparent, true);
                const int last = SlpFile->Count() - 1;
                // A copy: the frame may go again.
                const TfFrameInfo info = SlpFile->Items(last)->FrameInfo();
                // The frame is deleted first because CheckFrameShowable has to leave by an
                // exception: going on would add an anchor for a frame that is gone.
                if (!TAdjustForm::FrameShowable(info.Width, info.Height)) {
                    SlpFile->FrameDelete(last);
                    TAdjustForm::CheckFrameShowable(last, info);
                }
                Father->DoChanged();
                // One anchor per added frame, in the same order, keeps this list matching the
                // sprite by index.
                xyList->Add(QPoint(info.HotspotX, info.HotspotY));
            }
    } catch (...) {
        // Frames finished before the failure stay: if the 8th cell fails, 7 are kept and shown.
        // Should redrawing fail too, those 7 are removed and that error is the one reported.
        RefreshFather(oldCount);
        throw;
    }
    RefreshFather(oldCount);
    ShowNotice(this, QStringLiteral("OK"));
}

// The three pointers are only borrowed, and exec returns when the dialog closes, so they need to
// stay valid just for this call. SlpFile has to be set before FillColorCombos, which otherwise
// falls back to the default palette.
void ShowFramesCutJoiner(TSlpFile* SlpFile, TxyList* xyList, TAdjustForm* Father)
{
    TFramesCutJoiner form;
    form.SlpFile = SlpFile;
    form.xyList = xyList;
    form.Father = Father;
    form.FillColorCombos();
    form.Combo_ColorSelect->setCurrentIndex(252);
    form.ComboDividingLine->setCurrentIndex(251);
    form.exec();
}
