/*
 * Lists the entries of an archive's first non-empty SLP table as thumbnail rows without blocking
 * the window. ReRun picks the table, empties the former rows and starts a zero-interval timer; at
 * each tick RunStep decodes one entry into a bitmap and appends its record and list item. BmpList,
 * Rows and ListBox1 run parallel: the same index names the same entry in the three, and the
 * delegate paints from the first two by row number. FWork doubles as the running flag, set by
 * ReRun and released by EndRun. A memory budget taken when the run starts limits both the
 * thumbnails and the number of rows.
 */
#include "drs_editor/show_slp_list_form.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <new>

#include "formats/drs_file.h"
#include "formats/errors.h"
#include "formats/frame_bitmap.h"
#include "formats/language.h"
#include "formats/slp_file.h"
#include "platform/memory_status.h"
#include "platform/tick_count.h"
#include "ui/error_guard.h"
#include "ui/popup_escape.h"
#include "ui/sprite_limits.h"

namespace {

// Rows show at most this many pixel rows of a thumbnail, so no more are kept.
constexpr int kMaxRowHeight = 255;
constexpr int kMinRowHeight = 20;
// A row without a bitmap starts from 13 and is raised to 20 by the clamp, while a 300 pixel
// thumbnail gives a row of 255.
constexpr int kDefaultItemHeight = 13;
constexpr int kTextLeft = 10;
constexpr int kThumbLeft = 100;
// What a row holds beside its thumbnail's pixels (the list item, the row's
// record, the bitmap's header), counted so that an archive of very many
// small entries is bounded as well.
constexpr uint64_t kRowBytes = 512;

// Error rows are drawn on a single line, so line breaks become blanks and simplified() collapses
// the runs: "a\r\n\r\nb" gives "a b".
QString OneLine(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s.simplified();
}

// The mark of an entry that could not be shown: a red cross on white.
void DrawDamagedMark(QImage& img)
{
    img.fill(Qt::white);
    QPainter p(&img);
    // On the 20 x 20 mark the frame starts at 1,1 and measures 18 x 18, and the cross runs between
    // 4 and 15, clear of the frame.
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawRect(1, 1, img.width() - 2, img.height() - 2);
    p.drawLine(4, 4, img.width() - 5, img.height() - 5);
    p.drawLine(img.width() - 5, 4, 4, img.height() - 5);
}

} // namespace

// ---- Rows ----

int TShowSlpListForm::RowHeight(int row) const
{
    int h = kDefaultItemHeight;
    if (row >= 0 && row < BmpList.Count())
        h = BmpList.Items(row)->height();
    return std::clamp(h, kMinRowHeight, kMaxRowHeight);
}

// The width must cover all that paint draws, or the horizontal scroll range would be too short. A
// damaged entry with the 20 pixel mark takes 100 + 20, then 8 and the width of its error text.
QSize TSlpListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    int w = kThumbLeft;
    if (row >= 0 && row < FForm->BmpList.Count())
        w += FForm->BmpList.Items(row)->width();
    if (row >= 0 && row < int(FForm->Rows.size()) && !FForm->Rows[size_t(row)].Error.isEmpty())
        w += 8 + option.fontMetrics.horizontalAdvance(FForm->Rows[size_t(row)].Error);
    return QSize(w, FForm->RowHeight(row));
}

void TSlpListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    // Both stores are checked because either index would otherwise run past its end if a row were
    // painted without its bitmap or record.
    if (row < 0 || row >= FForm->BmpList.Count() || row >= int(FForm->Rows.size()))
        return;
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(r, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    const QImage* img = FForm->BmpList.Items(row);
    painter->setClipRect(r);
    // The source is cut to the row's height; a thumbnail lower than the 20 pixel minimum leaves
    // the background showing below it.
    painter->drawImage(QPoint(r.left() + kThumbLeft, r.top()), *img, QRect(0, 0, img->width(), r.height()));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const TSlpListRow& data = FForm->Rows[size_t(row)];
    painter->drawText(QRect(r.left() + kTextLeft, r.top(), kThumbLeft - kTextLeft, r.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QStringLiteral("ID: %1").arg(data.ID));
    if (!data.Error.isEmpty()) {
        if (!selected)
            painter->setPen(QColor(180, 0, 0));
        // The extra 4096 keeps the text rectangle from cutting a long message, and the clip set
        // above still holds it inside the row. The max keeps the width positive when the thumbnail
        // reaches past the row's right edge.
        const int left = r.left() + kThumbLeft + img->width() + 8;
        painter->drawText(QRect(left, r.top(), std::max(r.right() - left, 0) + 4096, r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, data.Error);
    }
    // The separator lies on the row's last pixel line, so it covers the bottom line of a thumbnail
    // that fills the row.
    painter->setPen(Qt::black);
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->restore();
}

// ---- Window ----

TShowSlpListForm::TShowSlpListForm(QWidget* parent) : QDialog(parent)
{
    setSizeGripEnabled(true);
    Label2 = new QLabel(this);
    Label2->setWordWrap(true);
    Label2->setMargin(6);

    ListBox1 = new QListWidget(this);
    // A view does not take ownership of its delegate, so the list is passed as its parent and
    // frees it.
    ListBox1->setItemDelegate(new TSlpListDelegate(this, ListBox1));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListBox1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    Label1 = new QLabel(this);
    comboPalette = new QComboBox(this);
    comboPalette->setMaxVisibleItems(20);
    comboPalette->setMinimumContentsLength(12);
    Label1->setBuddy(comboPalette);

    AtRun = new QAction(this);
    atStop = new QAction(this);
    atExit = new QAction(this);
    SetEscapeShortcut(atExit);
    addAction(atExit);
    btnRun = new QPushButton(this);
    btnStop = new QPushButton(this);
    btnExit = new QPushButton(this);
    // Push buttons in a dialog are auto-default; switching that off keeps Enter from pressing one
    // of them.
    for (QPushButton* b : {btnRun, btnStop, btnExit})
        b->setAutoDefault(false);

    PanelNum = new QLabel(this);
    PanelNum->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelNum->setMinimumWidth(90);
    PanelTime = new QLabel(this);
    PanelTime->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelTime->setMinimumWidth(120);
    PanelTime->setToolTip(QStringLiteral("2.5 sec (file:aoe2_graphics.drs, cpu: i5 3450, RAM: 1600hz 8G)"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    // A range of 0..0 would show a moving busy bar. The maximum of 1 leaves an empty bar until
    // CheckSlpTable sets the real count.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setMaximum(1);

    auto* controls = new QHBoxLayout;
    controls->addWidget(Label1);
    controls->addWidget(comboPalette, 1);
    controls->addSpacing(12);
    controls->addWidget(btnRun);
    controls->addWidget(btnStop);
    controls->addWidget(btnExit);
    auto* status = new QHBoxLayout;
    status->addWidget(PanelNum);
    status->addWidget(PanelTime);
    status->addWidget(ProgressBar1, 1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(Label2);
    main->addWidget(ListBox1, 1);
    main->addLayout(controls);
    main->addLayout(status);

    Timer1 = new QTimer(this);
    // The first run waits half a second after the show, so the window can appear before any
    // decoding starts.
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);
    StepTimer = new QTimer(this);
    // An interval of 0 fires once per pass of the event loop, which lets painting and clicks in
    // between two entries.
    StepTimer->setInterval(0);

    connect(Timer1, &QTimer::timeout, this, Guarded(this, &TShowSlpListForm::ReRun));
    connect(StepTimer, &QTimer::timeout, this, Guarded(this, &TShowSlpListForm::RunStep));
    connect(AtRun, &QAction::triggered, this, Guarded(this, &TShowSlpListForm::ReRun));
    connect(atStop, &QAction::triggered, this, Guarded(this, &TShowSlpListForm::atStopExecute));
    connect(atExit, &QAction::triggered, this, Guarded(this, &TShowSlpListForm::atExitExecute));
    connect(btnRun, &QPushButton::clicked, AtRun, &QAction::trigger);
    connect(btnStop, &QPushButton::clicked, atStop, &QAction::trigger);
    connect(btnExit, &QPushButton::clicked, atExit, &QAction::trigger);
    // The buttons are not bound to their actions, so the enabled state of AtRun has to be carried
    // over to btnRun by hand.
    connect(AtRun, &QAction::changed, this, [this] { btnRun->setEnabled(AtRun->isEnabled()); });
    // activated is emitted for a choice by the user only, not for setCurrentIndex, which is why
    // SetPalettes calls comboPaletteChange itself.
    connect(comboPalette, &QComboBox::activated, this, Guarded(this, &TShowSlpListForm::comboPaletteChange));
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, Guarded(this, &TShowSlpListForm::ListBox1DblClick));

    FBlankMark = QImage(kMinRowHeight, kMinRowHeight, QImage::Format_RGB32);
    FBlankMark.fill(Qt::white);
    FDamagedMark = QImage(kMinRowHeight, kMinRowHeight, QImage::Format_RGB32);
    DrawDamagedMark(FDamagedMark);

    LandLanguage();
    resize(627, 569);
}

TShowSlpListForm::~TShowSlpListForm() = default;

void TShowSlpListForm::LandLanguage()
{
    setWindowTitle(GetLangText(201, QString::fromUtf8("列表预览 SLP 文件")));
    Label2->setText(GetLangText(
        202, QString::fromUtf8("列表预览整个 drs 文件里的 SLP 图像.要终止任务,请点击\"关闭\"按钮.")));
    Label1->setText(GetLangText(203, QString::fromUtf8("调色板")));
    atExit->setText(GetLangText(204, QString::fromUtf8("关闭(Esc)")));
    AtRun->setText(GetLangText(205, QString::fromUtf8("重载(&R))")));
    atStop->setText(GetLangText(206, QString::fromUtf8("停止(&S)")));
    btnExit->setText(atExit->text());
    btnRun->setText(AtRun->text());
    btnStop->setText(atStop->text());
}

void TShowSlpListForm::showEvent(QShowEvent* e)
{
    LandLanguage();
    QDialog::showEvent(e);
    // Spontaneous shows, such as a restore from the minimised state, start nothing, nor does a
    // show while rows exist or a run is active.
    if (!e->spontaneous() && !Timer1->isActive() && !IsRunning() && ListBox1->count() == 0)
        Timer1->start();
}

void TShowSlpListForm::SetPalettes(const QList<TPaletteChoice>& choices, int index)
{
    Palettes = choices;
    comboPalette->clear();
    for (const TPaletteChoice& c : choices)
        comboPalette->addItem(c.Name);
    comboPalette->setCurrentIndex(index);
    comboPaletteChange();
}

// Index 0 and an empty selection (-1) both give DefaultPalette, but only 0 sets UseDefaultPalette.
// CurPalette is read as each thumbnail is drawn, so a change during a run colours the later rows
// only; the finished ones keep their colours until the next ReRun.
void TShowSlpListForm::comboPaletteChange()
{
    const int index = comboPalette->currentIndex();
    UseDefaultPalette = index == 0;
    if (index <= 0) {
        CurPalette = DefaultPalette;
        return;
    }
    LoadPaletteChoice(CurPalette, Palettes, index);
}

void TShowSlpListForm::CheckSlpTable()
{
    // Reset first, so a failed search leaves -1 and not the index of an earlier one. A null
    // DrsFile skips the loop and ends in the same error, which lets ReRun use DrsFile without a
    // test of its own.
    SlpTableIndex = -1;
    for (int i = 0; DrsFile && i < DrsFile->Count(); ++i) {
        const TDrsTable* t = DrsFile->GetTable(i);
        // The same reading of the stored extension as the table list's, so
        // " pls" and "pls\0" both name an SLP table.
        if (!IsSlpExtension(TDrsFile::GetRealFileExt(FileExtText(t->TableHeader()))) || t->Count() < 1)
            continue;
        ProgressBar1->setMaximum(t->Count());
        ProgressBar1->setValue(0);
        SlpTableIndex = i;
        return;
    }
    RaiseError(GetLangText(207, QString::fromUtf8("当前的文件不包含 SLP 文件.")));
}

bool TShowSlpListForm::IsRunning() const { return FWork != nullptr; }

void TShowSlpListForm::ReRun()
{
    // A manual reload within the first half second replaces the delayed start.
    Timer1->stop();
    if (IsRunning())
        return;
    // This may raise, so it comes before anything is cleared or FWork is set: on failure the
    // former rows stay and the window does not count as running.
    CheckSlpTable();
    // The items go before the bitmaps and records they are painted from.
    ListBox1->clear();
    BmpList.Clear();
    Rows.clear();
    FWork = std::make_unique<TSlpFile>();
    Stoped = false;
    AtRun->setEnabled(false);
    FStartTick = GetTickCount();
    FNext = 0;
    FCount = DrsFile->GetTable(SlpTableIndex)->Count();
    // Measured after the former rows are gone. An unreadable probe (0)
    // says nothing about memory, so nothing is refused on it.
    const uint64_t avail = GetAvailPhysMem();
    // With 1 GiB free the budget is 512 MiB, enough for 1,048,576 rows of 512 bytes when none has
    // a thumbnail.
    FBudget = avail != 0 ? avail / 2 : UINT64_MAX;
    FHeldBytes = 0;
    PanelNum->setText(QStringLiteral("0/%1").arg(FCount));
    StepTimer->start();
}

void TShowSlpListForm::RunStep()
{
    if (!IsRunning()) {
        StepTimer->stop();
        return;
    }
    // The table is fetched anew at each tick and its present count checked beside FCount, so a
    // table that became shorter ends the run instead of being read past its end.
    const TDrsTable* table = DrsFile ? DrsFile->GetTable(SlpTableIndex) : nullptr;
    if (Stoped || !table || FNext >= FCount || FNext >= table->Count()) {
        EndRun();
        return;
    }
    // Even rows without thumbnails hold memory: past half of what was free
    // the run stops rather than take the rest.
    if (FHeldBytes + kRowBytes > FBudget) {
        // The run is ended before the error is raised; otherwise the timer would go on and raise
        // it again at every tick. The rows made so far stay listed.
        const int made = FNext;
        EndRun();
        RaiseError(GetLangText(355, QString::fromUtf8("列表所需的内存超过了可用内存的一半, 列表已停止.")) +
                   QStringLiteral(" (%1/%2)").arg(made).arg(FCount));
    }
    FHeldBytes += kRowBytes;
    // FNext moves on before the entry is decoded, so an entry that fails is not tried again.
    const TAOK_TableEntries* e = table->GetEntriesP(FNext++);
    TSlpListRow row;
    row.ID = e->ID;
    try {
        AddSlpThumbnail(DrsFile->ReadEntryData(*e));
    } catch (const TException& err) {
        // One damaged entry is shown as such; the others still list.
        row.Error = OneLine(err.Message());
    } catch (const std::bad_alloc&) {
        row.Error = OutOfMemoryText();
    }
    // Marks share one bitmap, so marked rows cost no pixels of their own.
    if (!row.Error.isEmpty())
        *BmpList.New(0, 0) = FDamagedMark;
    // Reached for good and failed entries alike, after exactly one bitmap was appended, which
    // keeps the list, Rows and BmpList in step.
    AddEntryItem(row);
    if (FNext >= FCount)
        EndRun();
}

void TShowSlpListForm::AddSlpThumbnail(const QByteArray& data)
{
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    // Only frame 0 becomes a bitmap, so only its size is checked, before
    // anything is decoded.
    const auto infos = TSlpFile::PeekFrameInfos(buf);
    if (infos && !infos->empty()) {
        const TfFrameInfo& first = infos->front();
        CheckFramesShowable({first});
        // The thumbnails held together stay within half of the memory that
        // was free when the run began; one past that is not made.
        const uint64_t need =
            uint64_t(std::max(first.Width, 0)) * uint64_t(std::clamp(first.Height, 0, kMaxRowHeight)) * 4;
        // Four bytes per pixel are counted for the lines that are kept: a 200 x 300 frame needs
        // 200 * 255 * 4 = 204000 bytes. Negative sizes are raised to 0 before the cast, which
        // would turn them into huge numbers. The refusal concerns this entry only, so a smaller
        // one later may still fit.
        if (FHeldBytes + need > FBudget)
            RaiseError(
                GetLangText(354, QString::fromUtf8("缩略图所需的内存超过了可用内存的一半, 不再显示.")) +
                QStringLiteral(" (%1 x %2)").arg(first.Width).arg(first.Height));
    }
    FWork->LoadFromStream(buf);
    // An SLP without frames is no error: it gets the blank mark and no message.
    if (FWork->Count() < 1) {
        *BmpList.New(0, 0) = FBlankMark;
        return;
    }
    const TfFrameInfo& fi = FWork->Items(0)->FrameInfo();
    TListColorArray values;
    try {
        values = FWork->Draw(0);
    } catch (const EAbort&) {
        // EAbort passes unchanged, while any other failure of Draw, lack of memory included, is
        // reported as language text 1.
        throw;
    } catch (...) {
        RaiseError(GetLangText(1, QString::fromUtf8("解码 SLP 图像出错!")));
    }
    // A row never shows more than its top 255 pixel rows.
    QImage img(std::max(fi.Width, 0), std::clamp(fi.Height, 0, kMaxRowHeight), QImage::Format_RGB32);
    // A frame of zero width or height yields a null image and is listed without a picture. With a
    // positive size, null means that the pixels could not be allocated.
    if (fi.Width > 0 && fi.Height > 0 && img.isNull())
        RaiseError(GetLangText(1, QString::fromUtf8("解码 SLP 图像出错!")));
    DrawColorArrayToBitmap(values, img, CurPalette, qRgb(255, 255, 255));
    *BmpList.New(0, 0) = img;
    // Charged only once the bitmap is stored, so a failed entry costs no more than its kRowBytes.
    FHeldBytes += uint64_t(img.sizeInBytes());
}

void TShowSlpListForm::AddEntryItem(const TSlpListRow& row)
{
    // The record goes in before the list item, because adding the item can make the view ask the
    // delegate for that row's size at once.
    Rows.push_back(row);
    ProgressBar1->setValue(ProgressBar1->value() + 1);
    PanelNum->setText(QStringLiteral("%1/%2").arg(ProgressBar1->value()).arg(ProgressBar1->maximum()));
    // The delegate draws the ID from Rows; the item's own text serves the list's keyboard search.
    ListBox1->addItem(QString::number(row.ID));
}

// Reached from RunStep, Stop and done, possibly twice for one run; the second call returns at the
// IsRunning test, so the time is taken once.
void TShowSlpListForm::EndRun()
{
    StepTimer->stop();
    if (!IsRunning())
        return;
    // A start at 4294967000 and an end at 704 give 1000 ms.
    RunTime = GetTickCount() - FStartTick; // modulo 2^32: survives the wrap
    PanelTime->setText(RunTimeText(RunTime));
    FWork.reset();
    AtRun->setEnabled(true);
}

QString TShowSlpListForm::RunTimeText(uint32_t ms)
{
    // Dividing by 1000.0 keeps the milliseconds, and the shortest form drops needless zeros: 3000
    // ms reads "3".
    return GetLangText(208, QString::fromUtf8("用时:")) + QLatin1Char(' ') +
           QLocale().toString(ms / 1000.0, 'g', QLocale::FloatingPointShortest) + QStringLiteral(" Sec");
}

void TShowSlpListForm::atStopExecute()
{
    Stoped = true;
    EndRun();
}

void TShowSlpListForm::atExitExecute()
{
    Stoped = true;
    // close() leads through QDialog's reject to done, which ends the run.
    close();
}

void TShowSlpListForm::ListBox1DblClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    // Rows are appended in entry order from 0, damaged ones included, so the row number is the
    // entry's position in the table.
    ResultIndex = row;
    atExitExecute();
}

// Stopping Timer1 matters for a window closed within its first half second, which would otherwise
// start a run after closing.
void TShowSlpListForm::done(int r)
{
    // However the window goes (Close, Esc, the close box, a pick), the run
    // ends with it.
    Timer1->stop();
    Stoped = true;
    EndRun();
    QDialog::done(r);
}

// The archive is only borrowed and must outlive the call. The palettes are set before exec, so the
// first thumbnail already uses the chosen one. SlpTable means something only when ResultIndex is
// not -1, since a pick needs a row and a row needs a found table.
void ShowSlpListDialog(TDrsFile* DrsFile, const QList<TPaletteChoice>& Palettes, int PaletteIndex, int& ResultIndex,
                       int& SlpTable, QWidget* parent)
{
    ResultIndex = -1;
    TShowSlpListForm form(parent);
    form.DrsFile = DrsFile;
    form.SetPalettes(Palettes, PaletteIndex);
    form.exec();
    ResultIndex = form.ResultIndex;
    SlpTable = form.SlpTableIndex;
}
