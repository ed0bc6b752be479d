// The DRS Editor main window's entry previews: SLP animation, WAV playback,
// text and palette views with their editors, and the SLP list window.
#include <QBuffer>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

#include "drs_editor/drs_editor_form.h"
#include "drs_editor/drs_entry_list_model.h"
#include "drs_editor/palette_editor_form.h"
#include "drs_editor/show_slp_list_form.h"
#include "drs_editor/text_editor_form.h"
#include "drs_editor/text_limits.h"
#include "formats/bmp_list.h"
#include "formats/errors.h"
#include "formats/frame_bitmap.h"
#include "formats/jasc_palette.h"
#include "formats/language.h"
#include "formats/slp_file.h"
#include "formats/text_utils.h"
#include "platform/mini_bass_player.h"
#include "platform/tick_count.h"
#include "ui/animation_timer.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"
#include "ui/sprite_limits.h"

namespace {

// Automatic previews start at most this often.
constexpr uint32_t kPreviewDelayMs = 200;

// The speed steps' frame times; -1 holds the frame.
constexpr int kSpeedTable[3] = {-1, 1000, 125};

QString DecodeErrorText() { return GetLangText(1, QString::fromUtf8("解码 SLP 图像出错!")); }

// Equal texts when only ASCII letters are taken without their case.
bool SameAsciiText(const QString& a, const char* b)
{
    // Lengths are compared first, so the loop can index both texts up to n.
    const qsizetype n = qsizetype(std::strlen(b));
    if (a.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = char16_t(uchar(b[i]));
        // Adding 32 turns A (65) into a (97), so "SLP" equals "slp". Characters outside A to Z are
        // compared as they are.
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// `n` bytes of an entry from `at` on, for a look at part of it.
QByteArray ReadEntryPart(const TDrsFile& drs, const TAOK_TableEntries& e, uint64_t at, uint64_t n)
{
    if (n == 0)
        return QByteArray();
    if (e.Offset < 0 || e.Size < 0)
        RaiseError(SStreamReadError);
    // Without a store the model raises its own error.
    if (!drs.Handle())
        return drs.ReadEntryData(e);
    return drs.Handle()->ReadData(uint64_t(e.Offset) + at, n);
}

// The paint box of the SLP panel: its painting and clicks go to the window.
class TSlpPaintBox : public QWidget
{
public:
    TSlpPaintBox(TDrsEditorForm* form, QWidget* parent) : QWidget(parent), FForm(form)
    {
        // Qt does not erase the background of an opaque widget, so PaintBoxSLPPaint has to fill
        // the whole rectangle before it draws.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(64, 64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Painting can raise errors, and Qt does not support exceptions that leave an event
        // handler, so the call runs inside Guard.
        Guard([&] { FForm->PaintBoxSLPPaint(p); });
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const Qt::MouseButton b = e->button();
        const int x = int(e->position().x());
        Guard([&] { FForm->PaintBoxSLPMouseDown(b, x); });
    }

private:
    TDrsEditorForm* FForm;
};

// Hands one kind of event of a widget to a function.
class TEventHook : public QObject
{
public:
    // The watched widget becomes the parent and deletes the hook with itself, which is why callers
    // keep no pointer to it.
    TEventHook(QObject* watched, QEvent::Type type, std::function<void(QEvent*)> f)
        : QObject(watched), FType(type), FFunc(std::move(f))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == FType)
            FFunc(e);
        // False passes the event on, so the widget still handles it in its usual way after the
        // function has run.
        return false;
    }

private:
    QEvent::Type FType;
    std::function<void(QEvent*)> FFunc;
};

} // namespace

// ---- Set-up ----

void TDrsEditorForm::InitPreviewActions()
{
    DelayRec.DelayTick = GetTickCount();
    DelayRec.Index = -1;

    PaintBoxSLP = new TSlpPaintBox(this, PanelSLP);
    PanelSLPLayout->insertWidget(kPanelSLPPaintBoxAt, PaintBoxSLP, 1);

    Timer_SLP = NewAnimationTimer(this, 125);
    Timer_Music = NewAnimationTimer(this, 50);
    Timer_PlayerDelay = new QTimer(this);
    Timer_PlayerDelay->setInterval(50);
    connect(Timer_SLP, &QTimer::timeout, this, Guarded(this, &TDrsEditorForm::Timer_SLPTimer));
    connect(Timer_Music, &QTimer::timeout, this, Guarded(this, &TDrsEditorForm::Timer_MusicTimer));
    connect(Timer_PlayerDelay, &QTimer::timeout, this, Guarded(this, &TDrsEditorForm::Timer_PlayerDelayTimer));
    Timer_PlayerDelay->start();

    // Deleted entries or tables, or all emptied: their previews end.
    connect(this, &TDrsEditorForm::EntriesRemoved, this, Guarded(this, &TDrsEditorForm::EndAllPlayer));
    connect(atViewListRich, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::atViewListRichExecute));
    connect(atCreateAndShowPaletteForm, &QAction::triggered, this,
            Guarded(this, &TDrsEditorForm::atCreateAndShowPaletteFormExecute));
    connect(atAutoPlay, &QAction::triggered, this, [this] { Guard([&] { SetPlayMode(pdmAuto); }); });
    connect(atCustomPlay, &QAction::triggered, this, [this] { Guard([&] { SetPlayMode(pdmManual); }); });
    connect(atMusicPlay, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::atMusicPlayExecute));
    connect(atMusicPause, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::atMusicPauseExecute));
    connect(atMusicStop, &QAction::triggered, this, Guarded(this, &TDrsEditorForm::atMusicStopExecute));
    connect(TrackBar2, &QSlider::valueChanged, this, Guarded(this, &TDrsEditorForm::TrackBar2Change));
    connect(btn_EditData, &QPushButton::clicked, this, Guarded(this, &TDrsEditorForm::btn_EditDataClick));

    // The list's selection: one pass per change, however many rows it
    // takes in or lets go (Select All, Ctrl+A, a Shift-click range).
    FPreviewConnections.List << connect(
        ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](const QItemSelection& selected, const QItemSelection& deselected) {
            Guard([&] { ListViewSelectionChanged(selected, deselected); });
        });
    FPreviewConnections.List << connect(ListView, &QAbstractItemView::doubleClicked, this,
                                        Guarded(this, &TDrsEditorForm::ListViewDblClick));
    // A click on the empty part of the list clears the selection; the
    // release comes after the view has done so.
    new TEventHook(ListView->viewport(), QEvent::MouseButtonRelease,
                   [this](QEvent*) { Guard([&] { ListViewClick(); }); });
    new TEventHook(ProgressBar1, QEvent::MouseButtonPress, [this](QEvent* e) {
        const int x = int(static_cast<QMouseEvent*>(e)->position().x());
        Guard([&] { ProgressBar1MouseDown(x); });
    });
}

// ---- When a preview starts ----

void TDrsEditorForm::ListViewSelectionChanged(const QItemSelection& selected,
                                              const QItemSelection& deselected)
{
    if (selected.isEmpty() && deselected.isEmpty())
        return;
    if (PlayDataMode == pdmManual) {
        SetCurPlayer(pdtNone);
        return;
    }
    // Of the rows that became selected only the current row counts, and it
    // is found once from the ranges, not once per row.
    const int row = CurrentRow();
    if (row >= 0 && selected.contains(EntryModel->index(row, 0)))
        ListViewSelectItem(row, true);
}

void TDrsEditorForm::ListViewSelectItem(int row, bool selected)
{
    // In manual mode a change of selection only ends the current preview; ListViewDblClick starts
    // the next one.
    if (PlayDataMode == pdmManual) {
        SetCurPlayer(pdtNone);
        return;
    }
    // Of several selected rows only the topmost is previewed: with rows 2 to 4 selected, the calls
    // for 3 and 4 stop here.
    if (!selected || row != CurrentRow())
        return;
    // A row starts at once only if another was already waiting and more than 200 ms have passed
    // since the last preview; otherwise it waits for the timer. After a preview at tick 1000, a
    // selection at 1100 is stored and starts at the first timer tick past 1200. Rows passed
    // quickly with the arrow keys replace each other in DelayRec.Index, so they are not all
    // loaded.
    const uint32_t now = GetTickCount();
    // Differences of the wrapping tick count, never sums, so that the
    // comparison holds across the wrap after 49.7 days.
    if (uint32_t(now - DelayRec.DelayTick) > kPreviewDelayMs && DelayRec.Index != -1)
        PreviewListItem(row);
    else
        DelayRec.Index = row;
}

void TDrsEditorForm::ListViewClick()
{
    // Only an empty selection matters here; a click on a row is handled through the selection
    // change.
    if (CurrentRow() < 0)
        EndAllPlayer();
}

void TDrsEditorForm::ListViewDblClick()
{
    // In automatic mode the selection change has already asked for the preview.
    if (PlayDataMode != pdmManual)
        return;
    const int row = CurrentRow();
    if (row >= 0)
        PreviewListItem(row);
}

void TDrsEditorForm::Timer_PlayerDelayTimer()
{
    // The other half of ListViewSelectItem's delay: a waiting row starts within about one 50 ms
    // tick after the pause is over.
    if (DelayRec.Index > -1 && uint32_t(GetTickCount() - DelayRec.DelayTick) > kPreviewDelayMs)
        PreviewListItem(DelayRec.Index);
}

TDrsEditorForm::TPlayDataType TDrsEditorForm::PreviewKindOfRow(int row) const
{
    // The kind comes from the table text shown in the row, without blanks around it and without
    // regard to ASCII case. Any other text gives pdtNone, which PreviewListItem leaves without a
    // preview.
    const QString ext = TrimBlanks(EntryModel->TableText(row));
    if (SameAsciiText(ext, "slp"))
        return pdtSLP;
    if (SameAsciiText(ext, "bina"))
        return pdtBIN;
    if (SameAsciiText(ext, "wav"))
        return pdtWAV;
    return pdtNone;
}

void TDrsEditorForm::PreviewListItem(int row)
{
    // A waiting row can outlive a refill that made the list shorter, so the range is checked here.
    if (row < 0 || row >= EntryModel->RowCount())
        return;
    // Cleared before loading, so an entry that raises an error is not tried again by the timer
    // every 50 ms.
    DelayRec.Index = -1;
    // The Begin methods take a position in the whole archive, while the row counts within the
    // listed table.
    const int g = GlobalIndexOfRow(row);
    switch (PreviewKindOfRow(row)) {
    case pdtSLP:
        BeginShowSLP(g);
        break;
    case pdtBIN:
        BeginShowBin(g);
        break;
    case pdtWAV:
        BeginPlayMusic(g);
        break;
    case pdtNone:
        break;
    }
    // Taken after loading, so the pause runs from the end of a slow preview and not from its
    // start.
    DelayRec.DelayTick = GetTickCount();
}

void TDrsEditorForm::SetPlayMode(TPlayDataMode mode)
{
    PlayDataMode = mode;
    // setChecked emits toggled but not triggered, and the actions are connected through triggered,
    // so this does not call SetPlayMode again.
    atAutoPlay->setChecked(mode == pdmAuto);
    atCustomPlay->setChecked(mode == pdmManual);
}

// ---- Panels ----

void TDrsEditorForm::SetCurPlayer(TPlayDataType newType)
{
    // Only a preview of another kind is ended. The Begin methods load their data before they call
    // this, and ending the same kind here would throw away what was just loaded.
    if (CurPlayer != newType) {
        switch (CurPlayer) {
        case pdtBIN:
            EndShowBin();
            break;
        case pdtSLP:
            EndShowSLP();
            break;
        case pdtWAV:
            EndPlayMusic();
            break;
        case pdtNone:
            break;
        }
    }
    CurPlayer = newType;
    // All three panels are hidden before one is shown, so the host never holds two visible at a
    // time. With pdtNone it stays empty.
    HideSlpPanel();
    HideBinPanel();
    HideWavPanel();
    if (newType == pdtSLP)
        ShowSlpPanel();
    else if (newType == pdtBIN)
        ShowBinPanel();
    else if (newType == pdtWAV)
        ShowWavPanel();
}

void TDrsEditorForm::EndAllPlayer()
{
    // Each kind is ended whatever CurPlayer says, and SetCurPlayer then ends the current one once
    // more, so the End methods must bear being called twice.
    EndShowSLP();
    EndShowBin();
    EndPlayMusic();
    SetCurPlayer(pdtNone);
}

namespace {
void ShowInHost(QWidget* panel, QWidget* host, QVBoxLayout* layout)
{
    // Setting the parent hides a widget, so it is done only when the host differs, and show()
    // comes last.
    if (panel->parentWidget() != host)
        panel->setParent(host);
    // A hidden panel keeps its place in the layout, so it is added only once.
    if (layout->indexOf(panel) < 0)
        layout->addWidget(panel, 1);
    panel->show();
}
} // namespace

void TDrsEditorForm::ShowSlpPanel() { ShowInHost(PanelSLP, PanelShowData, PanelShowDataLayout); }
void TDrsEditorForm::ShowBinPanel() { ShowInHost(PanelBin, PanelShowData, PanelShowDataLayout); }
void TDrsEditorForm::ShowWavPanel() { ShowInHost(PanelWAV, PanelShowData, PanelShowDataLayout); }
void TDrsEditorForm::HideSlpPanel() { PanelSLP->hide(); }
void TDrsEditorForm::HideBinPanel() { PanelBin->hide(); }
void TDrsEditorForm::HideWavPanel() { PanelWAV->hide(); }

// ---- SLP preview ----

void TDrsEditorForm::BeginShowSLP(int g)
{
    const TAOK_TableEntries* e = DrsFile->EntriesPByIndex(g);
    if (!e)
        return;
    int table = -1, at = -1;
    DrsFile->GetIndexInfo(g, table, at);
    // Without a table for the index the extension falls back to slp; an entry with ID 50 is then
    // named 50.slp.
    const QString ext = table >= 0 ? TDrsFile::GetRealFileExt(FileExtText(DrsFile->GetTable(table)->TableHeader()))
                                   : QStringLiteral("slp");
    LoadSlpFromArchive(*e, QStringLiteral("%1.%2").arg(e->ID).arg(ext));
    DrawFrameIndex = 0;
    // The panel has to be visible before the next line, because DrawSlpFrame does nothing while it
    // is hidden. Loading comes before both, so an error there leaves the panels as they were.
    SetCurPlayer(pdtSLP);
    DrawSlpFrame(0);
    Timer_SLP->start();
    labelShowFrameCount->setText(QString::number(SlpFile->Count()));
}

void TDrsEditorForm::EndShowSLP()
{
    // The timer stops first, then frames and bitmaps are emptied together, since painting uses the
    // same index for both. FPaintFrame at -1 makes painting fall back to DrawFrameIndex.
    Timer_SLP->stop();
    SlpFile->Clear();
    BmpList->Clear();
    FPaintFrame = -1;
    if (PaintBoxSLP)
        PaintBoxSLP->update();
}

void TDrsEditorForm::LoadSlpFromArchive(const TAOK_TableEntries& e, const QString& name)
{
    QBuffer buf;
    buf.setData(DrsFile->ReadEntryData(e));
    buf.open(QIODevice::ReadOnly);
    // The whole sprite becomes bitmaps, so every frame is checked, on the
    // frame records alone, before anything is decoded.
    CheckSpriteShowable(buf, name);
    // Loaded and rendered aside, so a damaged entry leaves the preview shown.
    auto slp = std::make_unique<TSlpFile>();
    // The new file takes over the palette in use, because RenderSlpFrames draws with the palette
    // of SlpFile.
    slp->SetPalette(SlpFile->Palette());
    // The check was given the same buffer, so reading starts again from the beginning.
    buf.seek(0);
    slp->LoadFromStream(buf);
    // RenderSlpFrames works on the members, so the new file has to be in place before it runs.
    // After the swap slp holds the old file, which is freed on return if all goes well.
    std::swap(SlpFile, slp);
    auto old = std::make_unique<TBmpList>();
    std::swap(BmpList, old);
    try {
        RenderSlpFrames();
    } catch (...) {
        // Both are put back as a pair; an old file with new bitmaps, or the reverse, would no
        // longer match frame by frame.
        std::swap(SlpFile, slp);
        std::swap(BmpList, old);
        throw;
    }
}

void TDrsEditorForm::RenderSlpFrames()
{
    // Frames are collected in a list of their own and moved into BmpList only when the last one is
    // done, so an error half way leaves no partial list there.
    auto fresh = std::make_unique<TBmpList>();
    // The same colour role that PaintBoxSLPPaint fills with, so the bitmaps' background matches
    // the box around them.
    const QRgb bg = PanelSLP->palette().color(QPalette::Button).rgb();
    for (int i = 0; i < SlpFile->Count(); ++i) {
        const TfFrameInfo& info = SlpFile->Items(i)->FrameInfo();
        CheckFrameShowable(i, info);
        TListColorArray values;
        try {
            values = SlpFile->Draw(i);
        } catch (const EAbort&) {
            // An abort passes through unchanged; any other failure of the decoder becomes the one
            // decoding message.
            throw;
        } catch (...) {
            RaiseError(DecodeErrorText());
        }
        // A frame without area still gets its bitmap, which keeps bitmap i in step with frame i.
        // Negative sizes count as 0.
        QImage* bmp = fresh->New(std::max(info.Width, 0), std::max(info.Height, 0));
        if (info.Width > 0 && info.Height > 0) {
            // Checked only for frames with an area, since an image of size 0 is null in any case.
            if (!bmp || bmp->isNull())
                RaiseError(DecodeErrorText());
            DrawColorArrayToBitmap(values, *bmp, SlpFile->Palette(), bg);
        }
    }
    BmpList = std::move(fresh);
    if (PaintBoxSLP)
        PaintBoxSLP->update();
}

void TDrsEditorForm::DrawSlpFrame(int index)
{
    if (!PanelSLP->isVisible() || SlpFile->Count() == 0)
        return;
    // An index outside the file is moved to the nearest frame: with 10 frames, 12 becomes 9.
    FPaintFrame = std::clamp(index, 0, SlpFile->Count() - 1);
    PaintBoxSLP->update();
}

void TDrsEditorForm::PaintBoxSLPPaint(QPainter& p)
{
    const QColor bg = PanelSLP->palette().color(QPalette::Button);
    // Filled even when there is no frame to draw, which also wipes the last picture after
    // EndShowSLP.
    p.fillRect(PaintBoxSLP->rect(), bg);
    if (!PanelSLP->isVisible() || SlpFile->Count() == 0)
        return;
    // The clamp is needed because Timer_SLPTimer steps DrawFrameIndex after drawing: with 10
    // frames it can stand at 10, and frame 9 is painted.
    const int index = std::clamp(FPaintFrame < 0 ? DrawFrameIndex : FPaintFrame, 0, SlpFile->Count() - 1);
    // Drawing never reaches past the bitmaps that exist: a frame without
    // one ends the preview.
    if (index >= BmpList->Count()) {
        // This empties the file, so the repaint it asks for stops at the count check above.
        EndShowSLP();
        return;
    }
    int x = 0, y = 0;
    // A single frame is drawn at the top left corner. With several, each hotspot is put at the
    // middle of the box, so the animation does not jump when frame sizes differ: a box 301 wide
    // has its middle at 150, and a hotspot at 20 puts the left edge at 130.
    if (SlpFile->Count() != 1) {
        const TfFrameInfo& fi = SlpFile->Items(index)->FrameInfo();
        // Halves go to the even neighbour.
        x = int(std::nearbyint(PaintBoxSLP->width() / 2.0)) - fi.HotspotX;
        y = int(std::nearbyint(PaintBoxSLP->height() / 2.0)) - fi.HotspotY;
    }
    p.drawImage(QPoint(x, y), *BmpList->Items(index));
}

void TDrsEditorForm::PaintBoxSLPMouseDown(Qt::MouseButton button, int x)
{
    if (button != Qt::LeftButton || PaintBoxSLP->width() <= 10)
        return;
    const int count = SlpFile->Count();
    // The right half steps forward and wraps from the last frame to 0; the left half steps back
    // and stops at 0. With 5 frames a click on the right goes from 4 to 0.
    if (x > PaintBoxSLP->width() / 2)
        DrawFrameIndex = DrawFrameIndex + 1 >= count ? 0 : DrawFrameIndex + 1;
    else
        DrawFrameIndex = std::max(DrawFrameIndex - 1, 0);
    DrawSlpFrame(DrawFrameIndex);
}

void TDrsEditorForm::Timer_SLPTimer()
{
    const int count = SlpFile->Count();
    // The step past the last frame is taken back here, one tick later: 3 frames are drawn as 0, 1,
    // 2, the index becomes 3, and the next tick starts at 0 again. This also covers a new file
    // with fewer frames.
    if (DrawFrameIndex >= count)
        DrawFrameIndex = 0;
    if (count > DrawFrameIndex && count > 0)
        DrawSlpFrame(DrawFrameIndex);
    // At the holding step the timer goes on and redraws the same frame, so moving the slider
    // resumes the animation without a restart.
    if (kSpeedTable[std::clamp(SlpRenderTag, 0, 2)] != -1)
        ++DrawFrameIndex;
}

void TDrsEditorForm::SetRenderSpeed(int step)
{
    step = std::clamp(step, 0, 2);
    // setValue comes back here through TrackBar2Change; by then the value equals the step, which
    // ends the loop.
    if (TrackBar2->value() != step)
        TrackBar2->setValue(step);
    SlpRenderTag = step;
    // Step 1 shows one frame a second and step 2 eight. Step 0 has no frame time, so the old
    // interval stays.
    if (kSpeedTable[step] != -1)
        Timer_SLP->setInterval(kSpeedTable[step]);
}

void TDrsEditorForm::TrackBar2Change() { SetRenderSpeed(TrackBar2->value()); }

// ---- Text and palette preview ----

bool TDrsEditorForm::ContainsZeroByte(const QByteArray& bytes) { return bytes.contains('\0'); }

void TDrsEditorForm::BeginShowBin(int g)
{
    const TAOK_TableEntries* e = DrsFile->EntriesPByIndex(g);
    if (!e)
        return;
    // Only the first part of a larger entry is read and shown, so that any
    // entry previews at once and the text box holds little.
    const qsizetype head = qsizetype(std::clamp<int64_t>(e->Size, 0, kPreviewMaxBytes));
    QByteArray bytes = ReadEntryPart(*DrsFile, *e, 0, uint64_t(head));
    const qsizetype cut = PreviewCut(bytes);
    const bool partial = cut < e->Size;
    if (partial)
        bytes.truncate(cut);
    BinText = DecodeStoredText(bytes);
    // A legacy double-byte character cut in two shows as nothing.
    if (partial && !BinText.Lines.isEmpty() && BinText.Lines.last().endsWith(QChar::ReplacementCharacter))
        BinText.Lines.last().chop(1);
    BinEntry = TBinEntry{g, e->ID, e->Offset, e->Size, ArchiveGeneration, partial};
    // The same rule as the palette editor's reader, so every entry offered
    // as a palette opens in it. An entry shown in part is judged by that
    // part; its edit looks at the whole.
    if (IsJascPaletteText(BinText.Lines))
        BinType = bdtPalette;
    else if (!bytes.isEmpty() && !ContainsZeroByte(bytes))
        BinType = bdtAnsiString;
    else
        BinType = bdtUnknow;
    // Zero characters would end the text in the memo; they show as a sign.
    QString shown = BinText.Text();
    shown.replace(QChar(0), QChar(0x2400));
    if (partial) {
        if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('\n')))
            shown += QLatin1Char('\n');
        shown += PreviewPartLine(cut, e->Size);
    }
    Memo_ShowBin->setPlainText(shown);
    btn_EditData->setEnabled(BinType != bdtUnknow);
    SetCurPlayer(pdtBIN);
}

TStoredText TDrsEditorForm::LoadWholeText(const TBinEntry& target) const
{
    CheckTargetInArchive(target);
    const TAOK_TableEntries* e = CheckTargetUnchanged(target);
    const QString name = QStringLiteral("ID %1").arg(target.ID);
    // Looked at in pieces first: the whole is read only when editing it
    // fits in memory.
    TTextShapeScan scan;
    constexpr uint64_t kPiece = 4 * kPreviewMaxBytes;
    for (uint64_t at = 0; at < uint64_t(e->Size); at += kPiece) {
        const QByteArray piece =
            ReadEntryPart(*DrsFile, *e, at, std::min<uint64_t>(kPiece, uint64_t(e->Size) - at));
        scan.Add(piece.constData(), piece.size());
    }
    const TTextShape shape = scan.Shape();
    if (BinType == bdtAnsiString && shape.HasZero)
        RaiseError(GetLangText(356, QString::fromUtf8("此项含有零字节, 不能作为文本编辑.")) +
                   QStringLiteral(" (%1)").arg(name));
    CheckTextEditable(shape, name);
    TStoredText whole = DecodeStoredText(DrsFile->ReadEntryData(*e));
    CheckTextBoxChars(whole, name);
    return whole;
}

void TDrsEditorForm::EndShowBin()
{
    Memo_ShowBin->clear();
    BinText = TStoredText();
    BinEntry = TBinEntry();
}

bool TDrsEditorForm::ConfirmUpdateData()
{
    return ShowMessageBox(this, GetLangText(247, QString::fromUtf8("确定要更新数据吗?")), QMessageBox::Question,
                          QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void TDrsEditorForm::btn_EditDataClick()
{
    if (CurrentRow() < 0 || BinType == bdtUnknow || BinEntry.GlobalIndex < 0)
        return;
    // Taken now: the delay timer may preview another row while the editor
    // is open, and the result belongs to the entry that was loaded.
    const TBinEntry target = BinEntry;
    // An entry shown in part is edited whole, never shortened.
    const TStoredText original = target.Partial ? LoadWholeText(target) : BinText;
    const TBinDataType kind = BinType;
    QString data = original.Text();
    bool ok = false;
    if (kind == bdtAnsiString)
        EditTextModal(data, ok, this);
    else
        EditPaletteModal(data, ok, this);
    if (!ok)
        return;
    const QByteArray bytes = EncodeStoredText(original, data);
    // Text returned unchanged keeps the entry as it is.
    if (bytes != original.Bytes) {
        CheckTargetInArchive(target);
        if (!ConfirmUpdateData())
            return;
        ReplaceEntryWithText(bytes, target);
    }
    ReShowCurrentRow(target.GlobalIndex);
}

void TDrsEditorForm::CheckTargetInArchive(const TBinEntry& target) const
{
    if (target.Archive != ArchiveGeneration)
        RaiseError(GetLangText(350, QString::fromUtf8("编辑的项目不属于当前打开的文件, 数据没有写入.")) +
                   QStringLiteral(" (ID %1)").arg(target.ID));
}

TAOK_TableEntries* TDrsEditorForm::CheckTargetUnchanged(const TBinEntry& target) const
{
    // The entry must still be the one that was loaded, holding the bytes
    // that were edited; otherwise it was replaced or removed meanwhile.
    TAOK_TableEntries* e = DrsFile->EntriesPByIndex(target.GlobalIndex);
    if (!e || e->Offset != target.Offset || e->Size != target.Size)
        RaiseError(GetLangText(342, QString::fromUtf8("ID 为 %1 的项目在编辑期间已被修改或删除,没有写入任何内容."))
                       .arg(target.ID));
    return e;
}

void TDrsEditorForm::ReShowCurrentRow(int editedGlobalIndex)
{
    const int row = CurrentRow();
    if (row < 0 || GlobalIndexOfRow(row) == editedGlobalIndex) {
        BeginShowBin(editedGlobalIndex);
        return;
    }
    // In manual mode the selection's move already ended the preview.
    if (PlayDataMode == pdmManual) {
        SetCurPlayer(pdtNone);
        return;
    }
    // The edited entry first, so that a row of no preview kind leaves the
    // new text shown rather than the old.
    BeginShowBin(editedGlobalIndex);
    PreviewListItem(row);
}

void TDrsEditorForm::ArchiveReplaced()
{
    ++ArchiveGeneration;
    DelayRec.Index = -1;
    if (CurPlayer == pdtBIN)
        SetCurPlayer(pdtNone);
    EndShowBin();
    BinType = bdtUnknow;
    btn_EditData->setEnabled(false);
}

void TDrsEditorForm::ReplaceEntryWithText(const QByteArray& data, const TBinEntry& target)
{
    CheckTargetInArchive(target);
    TAOK_TableEntries* e = CheckTargetUnchanged(target);
    QByteArray copy = data;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    const _TOffset at = DrsFile->AddData(buf);
    e->Offset = int64_t(at.Offset);
    e->Size = int32_t(at.Size);
    SetFileChanged();
    EntryModel->RowsChanged(0, EntryModel->RowCount() - 1);
}

// ---- Sound preview ----

void TDrsEditorForm::BeginPlayMusic(int g)
{
    // This and the next returns come before SetCurPlayer, so the panel on show stays when nothing
    // can be played.
    if (!BassIsInit || !MusicPlayer)
        return;
    const TAOK_TableEntries* e = DrsFile->EntriesPByIndex(g);
    if (!e || e->Size <= 0)
        return;
    // The player gets the archive's handle with the entry's offset and size, not a copy of its
    // bytes.
    if (!MusicPlayer->Open(DrsFile->Handle(), uint64_t(e->Offset), uint64_t(e->Size)))
        return;
    const uint32_t length = MusicPlayer->GetLength();
    FMusicShift = 0;
    // A progress bar counts in int, so a longer sound is halved until it fits: 3,000,000,000 gives
    // a shift of 1 and a maximum of 1,500,000,000. Timer_MusicTimer and ProgressBar1MouseDown use
    // the same shift.
    while ((length >> FMusicShift) > uint32_t(INT32_MAX))
        ++FMusicShift;
    ProgressBar1->setRange(0, int(length >> FMusicShift));
    ProgressBar1->setValue(0);
    MusicPlayer->Play();
    Timer_Music->start();
    // If a sound was already on show, SetCurPlayer does not call EndPlayMusic, which would close
    // the one just opened.
    SetCurPlayer(pdtWAV);
}

void TDrsEditorForm::EndPlayMusic()
{
    // Stopped before closing, so no tick asks a closed player for its position.
    Timer_Music->stop();
    if (MusicPlayer)
        MusicPlayer->Close();
}

void TDrsEditorForm::Timer_MusicTimer()
{
    if (MusicPlayer)
        ProgressBar1->setValue(int(MusicPlayer->GetCurrentPosition() >> FMusicShift));
}

void TDrsEditorForm::ProgressBar1MouseDown(int x)
{
    if (!MusicPlayer)
        return;
    const int width = ProgressBar1->width();
    uint64_t pos = 0;
    // The position is the clicked share of the whole length: at x = 50 of a width of 200, a length
    // of 1,000,000 gives 250,000. The product needs 64 bits, as a long sound times x passes 32. A
    // click at 0 or left of it goes to the start.
    if (x > 0 && width > 0)
        pos = (uint64_t(uint32_t(ProgressBar1->maximum())) << FMusicShift) * uint64_t(x) / uint64_t(width);
    // Limited before the cast, which would otherwise wrap a large value to a small position.
    MusicPlayer->SetCurrentPosition(uint32_t(std::min<uint64_t>(pos, UINT32_MAX)));
}

void TDrsEditorForm::atMusicPlayExecute()
{
    if (MusicPlayer)
        MusicPlayer->Play();
}

void TDrsEditorForm::atMusicPauseExecute()
{
    if (MusicPlayer)
        MusicPlayer->Pause();
}

void TDrsEditorForm::atMusicStopExecute()
{
    // The panel and Timer_Music stay as they are; the player is closed only in EndPlayMusic.
    if (MusicPlayer)
        MusicPlayer->Stop();
}

// ---- SLP list window and palette editor ----

void TDrsEditorForm::atViewListRichExecute()
{
    int result = -1, table = -1;
    ShowSlpListDialog(DrsFile.get(), PaletteChoices, comboPalette->currentIndex(), result, table, this);
    if (result < 0 || table < 0 || table >= DrsFile->Count())
        return;
    // The row worked out below counts over all tables, so the list must show them all first.
    if (ListBoxTable->currentIndex().row() != 0)
        ReSetTableIndex(-1);
    // The result counts within its table: with 3 entries in table 0, result 2 of table 1 is row 5.
    const int row = FirstIndexOfTable(table) + result;
    if (row < 0 || row >= EntryModel->RowCount())
        return;
    // Cleared first, so that a row that was already selected still gives a selection change, and
    // with it a preview in automatic mode.
    ListView->clearSelection();
    SelectSingleRow(row);
}

void TDrsEditorForm::atCreateAndShowPaletteFormExecute() { ShowPaletteEditor(); }
