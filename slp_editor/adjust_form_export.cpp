// The SLP Editor main window's bitmap export and GIF command: the selected
// frames, decoded with the window's drawing settings and placed by their
// edited anchors, as bitmap files or as the pictures of the GIF maker.
#include <QAction>
#include <QFileInfo>
#include <QListWidget>

#include "formats/errors.h"
#include "formats/frame_export.h"
#include "formats/language.h"
#include "formats/xy_list.h"
#include "platform/memory_status.h"
#include "platform/tick_count.h"
#include "slp_editor/adjust_form.h"
#include "slp_editor/export_bmp_form.h"
#include "slp_editor/slp_window_options.h"
#include "slp_editor/to_gif_form.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"

namespace {

// The delay the GIF command gives every picture: a tenth of a second.
constexpr int kGifFrameDelayMs = 100;

QString Megabytes(uint64_t bytes) { return QString::number((bytes + 1048575) / 1048576); }

// Refuses `copies` bitmaps of the canvas when they would take more than
// half of the free memory. The canvas was checked, so nothing overflows.
void CheckCanvasMemory(const TFrameCanvas& canvas, uint64_t copies)
{
    const uint64_t rowBytes = (uint64_t(canvas.Width) + 3) & ~uint64_t(3);
    const uint64_t need = rowBytes * uint64_t(canvas.Height) * copies;
    // An unreadable probe (0) says nothing about memory.
    const uint64_t avail = GetAvailPhysMem();
    if (avail != 0 && need > avail / 2)
        RaiseError(GetLangText(6, QString::fromUtf8("解码 SLP 图像出错!")) +
                   QStringLiteral("\r\n\r\n") +
                   GetLangText(339, QString::fromUtf8("(%1 张 %2 x %3 像素的图像需要 %4 MB,超过了可用内存的一半 (可用 %5 MB).)"))
                       .arg(copies)
                       .arg(canvas.Width)
                       .arg(canvas.Height)
                       .arg(Megabytes(need))
                       .arg(Megabytes(avail)));
}

} // namespace

void TAdjustForm::InitExportActions()
{
    const std::pair<QAction*, void (TAdjustForm::*)()> commands[] = {
        {actCreateBmp, &TAdjustForm::actCreateBmpExecute},
        {actToGifForm, &TAdjustForm::actToGifFormExecute},
    };
    for (const auto& [act, slot] : commands)
        connect(act, &QAction::triggered, this, Guarded(this, slot));
}

// The selected frames in ascending order, each with its edited anchor.
static std::vector<TExportFrame> ExportFrameList(const TAdjustForm& form)
{
    std::vector<TExportFrame> frames;
    for (int i : form.SelectedFrames())
        frames.push_back(TExportFrame{i, form.xyList->GetItems(i)});
    return frames;
}

void TAdjustForm::actCreateBmpExecute()
{
    if (listbox->count() == 0)
        RaiseError(GetLangText(50, QString::fromUtf8("没有任何将要提取的图像,或许你该重新载入一个 SLP 文件.")));
    const std::vector<TExportFrame> frames = ExportFrameList(*this);
    if (frames.empty())
        RaiseError(GetLangText(51, QString::fromUtf8("至少选中一个要提取的图像(帧)")));

    QString Dir;
    bool NeedSpace = SLPWindowOptions->ExportBmpNeedSpace();
    int Added = SLPWindowOptions->ExportBmpAddedSpaceValue();
    int BgIdx = SLPWindowOptions->ExportBmp_BlackColorIndex();
    if (!QueryExportBmp(Dir, NeedSpace, Added, BgIdx, SlpFile->Palette(), this))
        return;
    SLPWindowOptions->SetExportBmpNeedSpace(NeedSpace);
    SLPWindowOptions->SetExportBmpAddedSpaceValue(Added);
    SLPWindowOptions->SetExportBmp_BlackColorIndex(uint8_t(BgIdx));

    // The dialog can be left with no folder chosen: the files would land
    // wherever the program happens to run.
    if (Dir.isEmpty() || !QFileInfo(Dir).isDir())
        RaiseError(GetLangText(89, QString::fromUtf8("无效的文件路径.")));

    const QString base = ExportBaseName(GetFileName(), GetTickCount());
    if (NeedSpace) {
        const TFrameCanvas canvas = AlignedExportCanvas(*SlpFile, frames, Added);
        CheckCanvasSize(canvas);
        // The canvas and its file's bytes.
        CheckCanvasMemory(canvas, 2);
        ExportFramesAligned(*SlpFile, frames, Dir, base, Added, uint8_t(BgIdx));
    } else {
        ExportFramesOwnSize(*SlpFile, frames, Dir, base, uint8_t(BgIdx));
    }
    ShowNotice(this, QStringLiteral("OK"));
}

void TAdjustForm::actToGifFormExecute()
{
    if (listbox->count() == 0)
        RaiseError(GetLangText(
            7, QString::fromUtf8("没有任何将要制作成 GIF 的图像,或许你该重新载入一个 SLP 文件.")));
    const std::vector<TExportFrame> frames = ExportFrameList(*this);
    if (frames.empty())
        RaiseError(GetLangText(13, QString::fromUtf8("至少要选中一个帧")));

    const TFrameCanvas place = GifCanvas(*SlpFile, frames);
    CheckCanvasSize(place);
    // The window's copy of every picture, the canvas, and the file's bytes.
    CheckCanvasMemory(place, uint64_t(frames.size()) + 2);
    QImage canvas = NewIndexedBitmap(int(place.Width), int(place.Height), SlpFile->CreatePaletteHandle());
    TToGifForm form;
    for (const TExportFrame& f : frames) {
        DrawCanvasFrame(canvas, place, *SlpFile, f, kGifFillIndex);
        form.AddBmp(canvas, kGifFrameDelayMs);
    }
    form.exec();
}
