/*
 * Collects pictures with a delay each, lets the user reorder, delete and time them in a list, and
 * writes them as an animated GIF. Row i of the list box, picture i of BmpList and point i of
 * xyList describe the same frame, so the three have to keep the same length and order. The list
 * items hold no data: the delegate draws a row from the two lists. Typing a delay applies it at
 * once to the selected rows, with a snapshot to fall back on, and adding, moving or deleting
 * frames ends that typing session first.
 */
#include "slp_editor/to_gif_form.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "formats/bmp_list.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/save_file.h"
#include "formats/text_utils.h"
#include "formats/xy_list.h"
#include "slp_editor/number_text.h"
#include "slp_editor/slp_window_options.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"
#include "ui/popup_escape.h"

namespace {

QString FrameText() { return GetLangText(10, QString::fromUtf8("帧:")); }
QString DelayText() { return GetLangText(11, QString::fromUtf8("延迟:")); }

// Left edges of the two texts beside a picture, from the picture's right
// edge: the second moves right when the first would reach it.
int SecondTextOffset(const QFontMetrics& fm, int count)
{
    // Measured with the highest row number, so the second text starts at the same distance from
    // the picture whatever the row. A frame text 40 pixels wide gives 12 + 40 + 12 = 64 and the
    // minimum of 77 applies; one 60 pixels wide gives 84.
    const QString widest = FrameText() + QLatin1Char(' ') + QString::number(std::max(count - 1, 0));
    return std::max(77, 12 + fm.horizontalAdvance(widest) + 12);
}

// An optionally signed row of decimal digits, however long.
bool IsDecimalNumber(const QString& s)
{
    // Also matches numbers too long for an int, such as 99999999999, which lets SpeedButton1Click
    // tell an oversized count from text that is no number.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    return number.match(s).hasMatch();
}

} // namespace

// ---- Item drawing ----

TGifListDelegate::TGifListDelegate(TToGifForm* form, QObject* parent) : QStyledItemDelegate(parent), FForm(form) {}

QSize TGifListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int i = index.row();
    QSize bmp(0, 0);
    if (i >= 0 && i < FForm->BmpList->Count())
        bmp = FForm->BmpList->Items(i)->size();
    const QFontMetrics fm(option.font);
    const int textRight = bmp.width() + SecondTextOffset(fm, FForm->BmpList->Count()) +
                          fm.horizontalAdvance(DelayText() + QStringLiteral(" 00000")) + 8;
    // The picture starts 2 pixels down and keeps 2 below, so it shows whole.
    return QSize(textRight, std::max(bmp.height() + 4, fm.height() + 4));
}

void TGifListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(r, selected ? QColor(58, 109, 167) : QColor(Qt::white));
    const int i = index.row();
    int bmpWidth = 0;
    if (i >= 0 && i < FForm->BmpList->Count()) {
        const QImage* bmp = FForm->BmpList->Items(i);
        bmpWidth = bmp->width();
        // Clips only the picture, which may be larger than the row it is drawn in; the texts below
        // get their own rectangles.
        painter->setClipRect(r);
        painter->drawImage(r.topLeft() + QPoint(2, 2), *bmp);
        painter->setClipping(false);
        painter->setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
        painter->setFont(option.font);
        const QFontMetrics fm(option.font);
        // The texts are placed from the picture's right edge, so rows with pictures of different
        // widths do not line up. With r.left() 0 and a 50-pixel picture, the frame text starts at
        // 62 and the delay at 127 or further right.
        const int x1 = r.left() + bmpWidth + 12;
        const int x2 = r.left() + bmpWidth + SecondTextOffset(fm, FForm->BmpList->Count());
        const QString t1 = FrameText() + QLatin1Char(' ') + QString::number(i);
        const QString t2 = DelayText() + QLatin1Char(' ') + QString::number(FForm->Delay(i));
        painter->drawText(QRect(x1, r.top(), std::max(x2 - x1, 0), r.height()), Qt::AlignLeft | Qt::AlignVCenter, t1);
        painter->drawText(QRect(x2, r.top(), std::max(r.right() - x2, 0) + 1, r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, t2);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(selected ? QColor(Qt::white) : QColor(Qt::black), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen draws the outline one pixel beyond the rectangle's width and height, so
        // it is shrunk to keep the dotted frame inside the row.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// ---- The window ----

TToGifForm::TToGifForm(QWidget* parent) : QDialog(parent), BmpList(new TBmpList), xyList(new TxyList)
{
    setWindowTitle(QStringLiteral("To GIF"));
    setSizeGripEnabled(true);

    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    Label1->setMinimumHeight(33);
    Label1->setContentsMargins(6, 0, 6, 0);

    listbox = new QListWidget(this);
    listbox->setFrameShape(QFrame::NoFrame);
    listbox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listbox->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    listbox->setItemDelegate(new TGifListDelegate(this, listbox));

    le_DelayLabel = new QLabel(this);
    le_Delay = new QLineEdit(this);
    le_DelayLabel->setBuddy(le_Delay);
    le_Delay->setEnabled(false);
    le_LoopLabel = new QLabel(this);
    le_Loop = new QLineEdit(QStringLiteral("0"), this);
    le_LoopLabel->setBuddy(le_Loop);
    SpeedButton5 = new QPushButton(this);
    SpeedButton4 = new QPushButton(this);
    SpeedButton6 = new QPushButton(this);
    SpeedButton3 = new QPushButton(this);
    SpeedButton1 = new QPushButton(this);
    SpeedButton2 = new QPushButton(this);
    // Enter in an edit must not press one of the buttons.
    for (QPushButton* b : {SpeedButton5, SpeedButton4, SpeedButton6, SpeedButton3, SpeedButton1, SpeedButton2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* bottom = new QGridLayout;
    bottom->setContentsMargins(8, 6, 8, 8);
    bottom->addWidget(le_DelayLabel, 0, 0);
    bottom->addWidget(le_Delay, 1, 0);
    bottom->addWidget(le_LoopLabel, 0, 1);
    bottom->addWidget(le_Loop, 1, 1);
    bottom->setColumnStretch(2, 1);
    bottom->addWidget(SpeedButton5, 0, 3);
    bottom->addWidget(SpeedButton4, 0, 4);
    bottom->addWidget(SpeedButton6, 0, 5);
    bottom->addWidget(SpeedButton3, 1, 3);
    bottom->addWidget(SpeedButton1, 1, 4);
    bottom->addWidget(SpeedButton2, 1, 5);
    bottom->setColumnMinimumWidth(0, 150);
    bottom->setColumnMinimumWidth(1, 150);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 6, 0, 0);
    main->setSpacing(4);
    main->addWidget(Label1);
    main->addWidget(listbox, 1);
    main->addLayout(bottom);

    Action1 = new QAction(this);
    SetEscapeShortcut(Action1);
    addAction(Action1);
    connect(Action1, &QAction::triggered, this, &QDialog::reject);

    // A click, a move with the keys, or a change of the selection counts as
    // a click on the list. The list taking the focus makes its first item
    // the current one without selecting it: that is no click.
    connect(listbox, &QListWidget::itemSelectionChanged, this, Guarded(this, &TToGifForm::listboxClick));
    connect(listbox, &QListWidget::itemClicked, this, Guarded(this, &TToGifForm::listboxClick));
    connect(listbox, &QListWidget::currentRowChanged, this, [this](int) {
        if (FHadCurrentRow || !listbox->selectedItems().isEmpty())
            Guard([this] { listboxClick(); });
        // Updated after the test, so the next change sees whether a row was current before it. The
        // first automatic move from no row to row 0 is skipped, while a later arrow-key move from
        // row 0 to row 1 counts.
        FHadCurrentRow = listbox->currentRow() >= 0;
    });
    // textEdited fires only for the user's own changes, not for setText, so showing another
    // picture's delay or trimming the text does not start a typing session.
    connect(le_Delay, &QLineEdit::textEdited, this, Guarded(this, &TToGifForm::le_DelayChange));
    le_Delay->installEventFilter(this);
    connect(SpeedButton5, &QPushButton::clicked, this, Guarded(this, &TToGifForm::SpeedButton5Click));
    connect(SpeedButton4, &QPushButton::clicked, this, Guarded(this, &TToGifForm::SpeedButton4Click));
    connect(SpeedButton6, &QPushButton::clicked, this, Guarded(this, &TToGifForm::SpeedButton6Click));
    connect(SpeedButton3, &QPushButton::clicked, this, Guarded(this, &TToGifForm::SpeedButton3Click));
    connect(SpeedButton1, &QPushButton::clicked, this, Guarded(this, &TToGifForm::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);

    LandLanguage();
    if (SLPWindowOptions)
        SaveDialog1FileName = SLPWindowOptions->OptionsGifSaveFileName();

    resize(QSize(580, 570).expandedTo(minimumSizeHint()));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TToGifForm::~TToGifForm()
{
    // The edit is a child and is deleted later, by the base class, so the filter is taken off
    // while this object is still whole.
    le_Delay->removeEventFilter(this);
    if (SLPWindowOptions)
        SLPWindowOptions->SetOptionsGifSaveFileName(SaveDialog1FileName);
}

void TToGifForm::LandLanguage()
{
    Label1->setText(GetLangText(
        40, QString::fromUtf8("通过上下移动和删除等操作来确定 GIF 文件的结构,并设置其延迟间隔.最后点保存即可.")));
    le_DelayLabel->setText(GetLangText(41, QString::fromUtf8("延迟时间(毫秒)")));
    le_LoopLabel->setText(GetLangText(42, QString::fromUtf8("循环次数(值 0 为无限)")));
    SpeedButton5->setText(GetLangText(43, QString::fromUtf8("上移")));
    SpeedButton4->setText(GetLangText(44, QString::fromUtf8("下移")));
    SpeedButton6->setText(GetLangText(45, QString::fromUtf8("全选")));
    SpeedButton3->setText(GetLangText(46, QString::fromUtf8("删除")));
    SpeedButton1->setText(GetLangText(47, QString::fromUtf8("保存为...")));
    SpeedButton2->setText(GetLangText(48, QString::fromUtf8("取消")));
}

// ---- Pictures ----

void TToGifForm::AddBmp(const QImage& bmp, int Delay)
{
    // An indexed picture is deep-copied and any other is reduced to a colour table. The copy is
    // made and checked before either list grows, so running out of memory here leaves both lists
    // at the same length. A null input passes the check and is added as a null picture.
    QImage copy = bmp.format() == QImage::Format_Indexed8 ? bmp.copy() : bmp.convertToFormat(QImage::Format_Indexed8);
    if (copy.isNull() && !bmp.isNull())
        throw std::bad_alloc();
    EndTyping();
    *BmpList->New(0, 0) = std::move(copy);
    // The delay in milliseconds sits in x; y is unused and written as 0.
    xyList->Add(QPoint(Delay, 0));
    UpdateListBoxCount();
}

int TToGifForm::Delay(int Index) const { return xyList->GetItems(Index).x(); }

uint16_t TToGifForm::GifDelay(int milliseconds)
{
    // Rounds milliseconds to the nearest hundredth of a second, the unit of a GIF delay: 44 gives
    // 4 and 45 gives 5. The sum is taken in 64 bits so that adding 5 cannot overflow, negative
    // input counts as 0, and larger results stop at 65535, the largest 16-bit value.
    const int64_t hundredths = (int64_t(std::max(milliseconds, 0)) + 5) / 10;
    return uint16_t(std::min<int64_t>(hundredths, 65535));
}

std::vector<TGifImage> TToGifForm::BuildGifImages() const
{
    std::vector<TGifImage> images;
    images.reserve(size_t(BmpList->Count()));
    for (int i = 0; i < BmpList->Count(); ++i) {
        const QImage& bmp = *BmpList->Items(i);
        TGifImage image;
        image.Bitmap = bmp; // shared, not copied
        image.Delay = GifDelay(Delay(i));
        image.Disposal = kGifDisposeBackground;
        // The pictures of the editor keep a border of the fill index that
        // no frame covers: its bottom-left pixel names the transparent one.
        image.TransparentIndex =
            (!bmp.isNull() && bmp.format() == QImage::Format_Indexed8) ? bmp.pixelIndex(0, bmp.height() - 1) : -1;
        images.push_back(std::move(image));
    }
    return images;
}

void TToGifForm::UpdateListBoxCount()
{
    // The items are interchangeable blanks, so a surplus is cured by starting over. Clearing also
    // drops the selection, whereas adding the missing items keeps it.
    if (listbox->count() > BmpList->Count())
        listbox->clear();
    while (listbox->count() < BmpList->Count())
        listbox->addItem(QString());
}

void TToGifForm::Repaint()
{
    // Items take their heights from their pictures, which moved.
    listbox->doItemsLayout();
    listbox->viewport()->update();
}

std::vector<bool> TToGifForm::Selection() const
{
    std::vector<bool> selected(size_t(listbox->count()), false);
    for (const QModelIndex& idx : listbox->selectionModel()->selectedIndexes())
        if (idx.row() >= 0 && idx.row() < int(selected.size()))
            selected[size_t(idx.row())] = true;
    return selected;
}

void TToGifForm::SetSelection(const std::vector<bool>& selected)
{
    QItemSelection sel;
    QAbstractItemModel* model = listbox->model();
    // Joins neighbouring selected rows into one range before selecting: the flags 0 1 1 0 1 give
    // the ranges 1 to 2 and 4 to 4. ClearAndSelect then replaces the old selection in one step.
    for (size_t i = 0; i < selected.size();) {
        if (!selected[i]) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < selected.size() && selected[j + 1])
            ++j;
        sel.select(model->index(int(i), 0), model->index(int(j), 0));
        i = j + 1;
    }
    listbox->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

// ---- Events ----

void TToGifForm::listboxClick()
{
    const int i = listbox->currentRow();
    const bool focused = i >= 0 && i < listbox->count() && i < xyList->Count();
    le_Delay->setEnabled(focused);
    if (!focused)
        return;
    // Showing the clicked picture's delay is no edit: with several pictures
    // selected it must not become the delay of all of them.
    le_Delay->setText(QString::number(Delay(i)));
    EndTyping();
}

bool TToGifForm::ReadDelay(int& value) const
{
    int v = 0;
    if (!TryStrToInt(le_Delay->text(), v) || v < 0 || v > kMaxDelay)
        return false;
    value = v;
    return true;
}

void TToGifForm::le_DelayChange()
{
    // The first keystroke of a session records all delays, not only the selected ones. The
    // snapshot stays until EndTyping, so after a refused 70000 a Backspace to 7000 applies again.
    if (!FDelayTyped) {
        FDelayTyped = true;
        FDelaysBeforeTyping.clear();
        for (int i = 0; i < xyList->Count(); ++i)
            FDelaysBeforeTyping.push_back(Delay(i));
    }
    const QString trimmed = TrimBlanks(le_Delay->text());
    if (trimmed != le_Delay->text())
        le_Delay->setText(trimmed);
    int v = 0;
    if (!ReadDelay(v)) {
        // Typing "65536" passes through "6553" on its way: a text the window
        // refuses leaves every delay as it was before the typing began.
        RestoreDelaysBeforeTyping();
        return;
    }
    const std::vector<bool> selected = Selection();
    for (int i = int(selected.size()) - 1; i >= 0; --i)
        if (selected[size_t(i)])
            xyList->SetItems(i, QPoint(v, 0));
    // A repaint is enough here: row sizes depend on the picture and on a fixed five-digit reserve,
    // not on the delay itself.
    listbox->viewport()->update();
}

void TToGifForm::RestoreDelaysBeforeTyping()
{
    // A snapshot of another length would put delays on the wrong rows, so it is ignored.
    if (FDelaysBeforeTyping.size() != size_t(xyList->Count()))
        return;
    for (int i = 0; i < xyList->Count(); ++i)
        xyList->SetItems(i, QPoint(FDelaysBeforeTyping[size_t(i)], 0));
    listbox->viewport()->update();
}

void TToGifForm::EndTyping()
{
    FDelayTyped = false;
    FDelaysBeforeTyping.clear();
}

void TToGifForm::le_DelayExit()
{
    if (!FDelayTyped)
        return;
    // Cleared before any notice opens, so a further focus change finds no session and cannot
    // report twice. The delays need no repair here: le_DelayChange has already put them back when
    // it refused the text.
    EndTyping();
    const QString trimmed = TrimBlanks(le_Delay->text());
    if (trimmed != le_Delay->text())
        le_Delay->setText(trimmed);
    int v = 0;
    if (!ReadDelay(v))
        ShowNotice(this, GetLangText(14, QString::fromUtf8("你输入了一个不正确的数值描述,因此本次修改(延迟时间)失效.")));
}

bool TToGifForm::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the edit for another control counts; the window losing the
    // focus to another one, or closing, does not.
    if (watched == le_Delay && event->type() == QEvent::FocusOut && isVisible()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Guard([this] { le_DelayExit(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TToGifForm::SpeedButton5Click()
{
    EndTyping();
    std::vector<bool> sel = Selection();
    // With the first row selected there is no room to move up, so the whole selection stays put.
    if (sel.empty() || sel.front())
        return;
    int cur = listbox->currentRow();
    // Going upwards in index lets a block move as one: with rows A B C and B, C selected, B passes
    // A, then C passes A, giving B C A. In the other order C would pass B first and the block
    // would be scrambled.
    for (int i = 1; i < int(sel.size()); ++i) {
        if (!sel[size_t(i)])
            continue;
        BmpList->Move(i, i - 1);
        xyList->Move(i, i - 1);
        std::vector<bool>::swap(sel[size_t(i) - 1], sel[size_t(i)]);
        // The current row follows its picture, whether that picture is the one moved or the one it
        // trades places with.
        if (cur == i)
            cur = i - 1;
        else if (cur == i - 1)
            cur = i;
    }
    // Keeps listboxClick from running while the selection is rebuilt. The current picture is the
    // same one as before, so the edit needs no reload.
    const QSignalBlocker block(listbox);
    SetSelection(sel);
    listbox->selectionModel()->setCurrentIndex(listbox->model()->index(cur, 0), QItemSelectionModel::NoUpdate);
    Repaint();
}

void TToGifForm::SpeedButton4Click()
{
    EndTyping();
    std::vector<bool> sel = Selection();
    if (sel.empty() || sel.back())
        return;
    int cur = listbox->currentRow();
    // Runs from the bottom for the mirrored reason: with A, B selected in A B C, B passes C first,
    // then A does, giving C A B.
    for (int i = int(sel.size()) - 2; i >= 0; --i) {
        if (!sel[size_t(i)])
            continue;
        BmpList->Move(i, i + 1);
        xyList->Move(i, i + 1);
        std::vector<bool>::swap(sel[size_t(i)], sel[size_t(i) + 1]);
        if (cur == i)
            cur = i + 1;
        else if (cur == i + 1)
            cur = i;
    }
    const QSignalBlocker block(listbox);
    SetSelection(sel);
    listbox->selectionModel()->setCurrentIndex(listbox->model()->index(cur, 0), QItemSelectionModel::NoUpdate);
    Repaint();
}

void TToGifForm::SpeedButton6Click()
{
    const QSignalBlocker block(listbox);
    listbox->selectAll();
}

void TToGifForm::SpeedButton3Click()
{
    EndTyping();
    const std::vector<bool> sel = Selection();
    {
        const QSignalBlocker block(listbox);
        // Deletes from the bottom so that the flags still match the rows above. takeItem gives up
        // ownership of the item, hence the delete.
        for (int i = int(sel.size()) - 1; i >= 0; --i) {
            if (!sel[size_t(i)])
                continue;
            delete listbox->takeItem(i);
            BmpList->Delete(i);
            xyList->Delete(i);
        }
        UpdateListBoxCount();
    }
    Repaint();
}

void TToGifForm::SpeedButton1Click()
{
    if (BmpList->Count() == 0)
        RaiseError(GetLangText(12, QString::fromUtf8("没有任何图像用于生成 GIF")));
    const QString loopText = TrimBlanks(le_Loop->text());
    int loops = 0;
    // A count the file cannot hold is refused, not cut to 16 bits; text
    // that is no number at all is the conversion error.
    const bool isInt = TryStrToInt(loopText, loops);
    // StrToInt is called for its error only, and its result is dropped. 99999999999 is all digits,
    // so it skips this call and gets the number message below.
    if (!isInt && !IsDecimalNumber(loopText))
        StrToInt(loopText);
    if (!isInt || loops < 0 || loops > kMaxLoops) {
        le_Loop->setFocus();
        ShowNumberMessage(this);
        return;
    }
    // Encoded before a name is asked for, so a failure here shows no file dialog and touches no
    // file.
    const QByteArray bytes = EncodeGif(BuildGifImages(), uint16_t(loops));
    const QString name = GetSaveFileName(this, QString(), SaveDialog1FileName, QStringLiteral("GIF File(*.gif)"),
                                         nullptr, QStringLiteral("gif"));
    if (name.isEmpty())
        return;
    // Kept before writing, so the name survives a failed write; the destructor stores it in the
    // settings.
    SaveDialog1FileName = name;
    SaveFileBytes(name, bytes);
    ShowNotice(this, QStringLiteral("OK"));
}
