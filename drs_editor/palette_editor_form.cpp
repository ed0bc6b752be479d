/*
 * Edits a 256-colour palette in a dialog: a list of palette lines, a panel of swatches, and a
 * slider and an edit for each of red, green and blue. The swatch panel holds the only working copy
 * of the colours; the list, sliders and edits are refreshed from it, and loading and saving go
 * through it. Choosing a colour in the list or the panel ends in SelectColor, while a change of a
 * slider or an edit ends in SetComponent. Both block the signals of the controls they refresh, so
 * that a refresh is not taken as new input. The dialog runs either modally, handing the palette
 * back as text, or as a window of its own.
 */
#include "drs_editor/palette_editor_form.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "drs_editor/ctl_color_panel_256.h"
#include "drs_editor/editor_tool_bar.h"
#include "formats/entry_text.h"
#include "formats/jasc_palette.h"
#include "formats/language.h"
#include "formats/save_file.h"
#include "formats/text_file.h"
#include "formats/text_utils.h"
#include "ui/error_guard.h"

namespace {

const char* const kPaletteEditorVersion = "1.0";

// A decimal integer 0..255 typed in an edit, blanks around it allowed;
// "$10" and "0x10" are no value.
bool ComponentValue(const QString& text, int& v)
{
    // Blanks are trimmed first, so " 255 " gives 255 while "256" and "-1" fail on the range.
    // Callers use v only after a true result.
    return TryStrToDecimalInt(TrimBlanks(text), v) && v >= 0 && v <= 255;
}

QString ColorLine(const TRGB& c) { return QStringLiteral("%1 %2 %3").arg(c.R).arg(c.G).arg(c.B); }

} // namespace

TPaletteEditorForm::TPaletteEditorForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fast Palette Editor %1").arg(QLatin1String(kPaletteEditorVersion)));
    setSizeGripEnabled(true);

    const TEditorToolBar bar = MakeEditorToolBar(this);
    ToolBar1 = bar.ToolBar;
    atOpen = bar.Open;
    atSaveAs = bar.SaveAs;
    atSaveAndResult = bar.SaveAndResult;
    atExit = bar.Exit;

    ListBox1 = new QListWidget(this);
    ListBox1->setFixedWidth(109);
    ListBox1->setUniformItemSizes(true);

    Panel_ColorPanelParent = new QFrame(this);
    Panel_ColorPanelParent->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_ColorPanelParent->setMinimumSize(100, 100);

    Panel2 = new QWidget(this);
    Panel2->setFixedWidth(98);
    auto* right = new QGridLayout(Panel2);
    right->setContentsMargins(4, 4, 4, 4);
    right->setHorizontalSpacing(4);
    // Pointers to the member pointers let one loop create each control and store it in its member.
    // BarOf and EditOf return these members, so the loops must run before the signals are
    // connected.
    QSlider** bars[] = {&tb_R, &tb_G, &tb_B};
    QLineEdit** edits[] = {&editR, &EditG, &EditB};
    const char* names[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        auto* top = new QLabel(QLatin1String(names[i]), Panel2);
        top->setAlignment(Qt::AlignHCenter);
        right->addWidget(top, 0, i);
        QSlider* bar = new QSlider(Qt::Vertical, Panel2);
        bar->setRange(0, 255);
        bar->setPageStep(10);
        bar->setTickPosition(QSlider::NoTicks);
        // The smallest value at the top, as the values read down the list.
        bar->setInvertedAppearance(true);
        // The keys and the wheel are turned round with the appearance, so that Up still moves the
        // handle up, here towards 0.
        bar->setInvertedControls(true);
        right->addWidget(bar, 1, i, Qt::AlignHCenter);
        *bars[i] = bar;
    }
    right->setRowStretch(1, 1);
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QLatin1String(names[i]), Panel2);
        QLineEdit* edit = new QLineEdit(Panel2);
        edit->setMaxLength(8);
        label->setBuddy(edit);
        right->addWidget(label, 2 + i, 0, Qt::AlignRight);
        right->addWidget(edit, 2 + i, 1, 1, 2);
        // The form sees the edit's key presses first, which lets Enter step through the edits.
        edit->installEventFilter(this);
        *edits[i] = edit;
    }

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    body->addWidget(ListBox1);
    body->addWidget(Panel_ColorPanelParent, 1);
    body->addWidget(Panel2);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->setSpacing(2);
    main->addWidget(ToolBar1);
    main->addLayout(body, 1);

    OpenDialog1.Filter = QStringLiteral("Palette file(*.pal)|*.pal");
    OpenDialog1.DefaultExt = QStringLiteral(".pal");
    // Copied only after the filter and extension are set, so both dialogs offer the same file
    // type.
    SaveDialog1 = OpenDialog1;

    // FormCreate: the swatches hold the palette; the list and edits show it.
    ColorPanel = new TColorPanel256(Panel_ColorPanelParent);
    ColorPanel->SetAlignClient(true);
    connect(ColorPanel, &TColorPanel256::SelectChanged, this, [this] { Guard([&] { ColorPanelSelectChanged(); }); });
    FillListBox();

    connect(atOpen, &QAction::triggered, this, Guarded(this, &TPaletteEditorForm::atOpenExecute));
    connect(atSaveAs, &QAction::triggered, this, Guarded(this, &TPaletteEditorForm::atSaveAsExecute));
    connect(atSaveAndResult, &QAction::triggered, this, Guarded(this, &TPaletteEditorForm::atSaveAndResultExecute));
    connect(atExit, &QAction::triggered, this, Guarded(this, &TPaletteEditorForm::atExitExecute));
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { Guard([&] { ListBox1Click(); }); });
    const TComponent comps[] = {cRed, cGreen, cBlue};
    for (TComponent c : comps) {
        // The current index is read when the signal arrives, not when it is connected, so the
        // change goes to the colour selected at that moment.
        connect(BarOf(c), &QSlider::valueChanged, this,
                [this, c](int v) { Guard([&] { SetComponent(c, ColorPanel->CurIndex(), v); }); });
        connect(EditOf(c), &QLineEdit::textChanged, this, [this, c] { Guard([&] { EditChange(c); }); });
    }

    LandLanguage();
    resize(643, 490);
}

TPaletteEditorForm::~TPaletteEditorForm() = default;

QLineEdit* TPaletteEditorForm::EditOf(TComponent c) const { return c == cRed ? editR : c == cGreen ? EditG : EditB; }
QSlider* TPaletteEditorForm::BarOf(TComponent c) const { return c == cRed ? tb_R : c == cGreen ? tb_G : tb_B; }

void TPaletteEditorForm::showEvent(QShowEvent* e)
{
    // The captions are read again at each showing, so a language changed since construction takes
    // effect.
    LandLanguage();
    QDialog::showEvent(e);
}

void TPaletteEditorForm::LandLanguage()
{
    LandEditorToolBar({ToolBar1, atOpen, atSaveAs, atSaveAndResult, atExit});
}

void TPaletteEditorForm::LoadFromFile(const QString& s) { LoadFromStrings(ReadTextLines(s)); }

void TPaletteEditorForm::LoadFromString(const QString& s) { LoadFromStrings(SplitTextLines(s)); }

void TPaletteEditorForm::LoadFromStrings(const QStringList& s)
{
    // The loader works on a local copy that starts from the present colours. If it throws, the
    // swatches have not been touched.
    TAok_Palette pal;
    for (int i = 0; i < 256; ++i) {
        const TRGB c = ColorPanel->GetItem(i);
        pal[size_t(i)] = _tagRGB{c.R, c.G, c.B};
    }
    LoadJascPalette(pal, s);
    for (int i = 0; i < 256; ++i)
        *ColorPanel->GetItemP(i) = TRGB{pal[size_t(i)].R, pal[size_t(i)].G, pal[size_t(i)].B};
    ColorPanel->update();
    FillListBox();
    // The sliders and edits still show the old colour's values until this call, even when colour 0
    // was already the selected one.
    SelectColor(0);
}

QString TPaletteEditorForm::SaveToString() const
{
    TAok_Palette pal;
    for (int i = 0; i < 256; ++i) {
        const TRGB c = ColorPanel->GetItem(i);
        pal[size_t(i)] = _tagRGB{c.R, c.G, c.B};
    }
    return JascPaletteText(pal);
}

void TPaletteEditorForm::FillListBox()
{
    QStringList lines{QStringLiteral("JASC-PAL"), QStringLiteral("0100"), QStringLiteral("256")};
    for (int i = 0; i < 256; ++i)
        lines << ColorLine(ColorPanel->GetItem(i));
    // Clearing the list loses its current row and would signal that as a choice. The row is
    // therefore noted, restored and kept silent; during construction there is none, and none is
    // set.
    const QSignalBlocker block(ListBox1);
    const int row = ListBox1->currentRow();
    ListBox1->clear();
    ListBox1->addItems(lines);
    if (row >= 0)
        ListBox1->setCurrentRow(row);
}

void TPaletteEditorForm::UpdateListLine(int Index)
{
    // Only the one line is rewritten, which keeps dragging a slider from refilling the whole list.
    // A row that does not exist gives a null item and is skipped.
    if (QListWidgetItem* item = ListBox1->item(ListIndexOfColor(Index)))
        item->setText(ColorLine(ColorPanel->GetItem(Index)));
}

void TPaletteEditorForm::SelectColor(int Index)
{
    // Stepping on from the last colour asks for 256 and stays at 255.
    Index = std::clamp(Index, 0, 255);
    // Firing SelectChanged when it changes, which comes back here once with
    // the same index.
    ColorPanel->SetCurIndex(Index);
    const TRGB c = ColorPanel->GetItem(Index);
    {
        // The blockers last to the end of this scope and cover all seven controls, so none of
        // these values comes back through SetComponent or ListBox1Click.
        const QSignalBlocker br(tb_R), bg(tb_G), bb(tb_B), er(editR), eg(EditG), eb(EditB), bl(ListBox1);
        tb_R->setValue(c.R);
        tb_G->setValue(c.G);
        tb_B->setValue(c.B);
        editR->setText(QString::number(c.R));
        EditG->setText(QString::number(c.G));
        EditB->setText(QString::number(c.B));
        ListBox1->setCurrentRow(ListIndexOfColor(Index));
    }
    ListBox1->scrollToItem(ListBox1->currentItem());
}

// The swatch is written first, because UpdateListLine reads the colour back from it.
void TPaletteEditorForm::SetComponent(TComponent comp, int Index, int Value)
{
    // This points into the panel's own colours, so the assignment below changes the palette itself
    // and the panel must then be told to repaint.
    PRGB c = ColorPanel->GetItemP(std::clamp(Index, 0, 255));
    uint8_t& field = comp == cRed ? c->R : comp == cGreen ? c->G : c->B;
    // Value must be within 0..255, since the cast keeps only its low eight bits. The sliders'
    // range and ComponentValue see to that for the controls.
    field = uint8_t(Value);
    ColorPanel->update();
    UpdateListLine(Index);
    // The edit keeps what is being typed when it already says this value.
    QLineEdit* edit = EditOf(comp);
    int typed = 0;
    // With " 7" typed, the number is already 7 and the text and cursor stay as they are; moving
    // the slider to 8 replaces the text with "8".
    if (!TryStrToDecimalInt(TrimBlanks(edit->text()), typed) || typed != Value) {
        const QSignalBlocker b(edit);
        edit->setText(QString::number(Value));
    }
    QSlider* bar = BarOf(comp);
    if (bar->value() != Value) {
        const QSignalBlocker b(bar);
        bar->setValue(Value);
    }
}

void TPaletteEditorForm::SetRed(int Index, int Value) { SetComponent(cRed, Index, Value); }
void TPaletteEditorForm::SetGreen(int Index, int Value) { SetComponent(cGreen, Index, Value); }
void TPaletteEditorForm::SetBlue(int Index, int Value) { SetComponent(cBlue, Index, Value); }

void TPaletteEditorForm::EditChange(TComponent c)
{
    int v = 0;
    // Text that is no valid component leaves the colour alone. Typing "300" sets 3, then 30, and
    // the last digit changes nothing.
    if (ComponentValue(EditOf(c)->text(), v))
        SetComponent(c, ColorPanel->CurIndex(), v);
}

// Enter goes from red to green to blue, then to the red edit of the next colour, so a palette can
// be typed in without the mouse. An invalid value keeps the focus and returns false.
bool TPaletteEditorForm::EditEnter(QLineEdit* edit)
{
    int v = 0;
    if (!ComponentValue(edit->text(), v))
        return false;
    if (edit == editR) {
        EditG->setFocus();
    } else if (edit == EditG) {
        EditB->setFocus();
    } else {
        SelectColor(ColorPanel->CurIndex() + 1);
        editR->setFocus();
    }
    return true;
}

bool TPaletteEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == editR || watched == EditG || watched == EditB)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Stays false if EditEnter refuses the value or throws; the key then continues on its
            // normal way. A consumed one stops here and does not reach the dialog.
            bool consumed = false;
            Guard([&] { consumed = EditEnter(static_cast<QLineEdit*>(watched)); });
            if (consumed)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPaletteEditorForm::ListBox1Click()
{
    const int row = ListBox1->currentRow();
    // Rows 0 to 2 are the palette's heading lines and -1 means no row. Row 3 is colour 0 and row
    // 258 is colour 255.
    if (row >= 3)
        SelectColor(row - 3);
}

void TPaletteEditorForm::ColorPanelSelectChanged() { SelectColor(ColorPanel->CurIndex()); }

void TPaletteEditorForm::atOpenExecute()
{
    if (OpenDialog1.ExecuteOpen(this))
        LoadFromFile(OpenDialog1.FileName);
}

void TPaletteEditorForm::atSaveAsExecute()
{
    if (SaveDialog1.ExecuteSave(this))
        SaveFileBytes(SaveDialog1.FileName, SaveToString().toLatin1());
}

void TPaletteEditorForm::atSaveAndResultExecute()
{
    // Stored before the dialog is accepted, because EditPaletteModal reads it once exec returns.
    ResultData = SaveToString();
    accept();
}

void TPaletteEditorForm::atExitExecute() { close(); }

void EditPaletteModal(QString& Data, bool& OK, QWidget* parent)
{
    // Set before loading, so an exception leaves OK false and Data unchanged. Data is replaced
    // only when the dialog was accepted.
    OK = false;
    TPaletteEditorForm form(parent);
    form.LoadFromString(Data);
    OK = form.exec() == QDialog::Accepted;
    if (OK)
        Data = form.ResultData;
}

TPaletteEditorForm* ShowPaletteEditor()
{
    auto* form = new TPaletteEditorForm(nullptr);
    // The form deletes itself when closed, so the returned pointer is valid only until then and
    // the caller must not delete it afterwards.
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Nobody waits for ResultData here, so the action that returns it is hidden.
    form->atSaveAndResult->setVisible(false);
    form->show();
    return form;
}
