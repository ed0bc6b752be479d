#include "preview/unit_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "formats/draw_helpers.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/read_file.h"
#include "platform/memory_status.h"
#include "ui/sprite_limits.h"

void DrawFrameToBmp(int Index, TSlpFile& Slp, QImage& Bmp)
{
    if (!Bmp.isNull())
        Bmp.fill(uint(kUndrawnIndex));
    // Pixels the frame leaves undrawn decode to the sprite's background
    // value (-1) and are skipped, keeping kUndrawnIndex.
    DrawSlpFrameToBitmap(Bmp, Slp, Index, 0, 0);
}

void MirrorBmp(QImage& Dest, const QImage& Src)
{
    const int w = std::min(Dest.width(), Src.width());
    const int h = std::min(Dest.height(), Src.height());
    if (Src.format() != QImage::Format_Indexed8 || Dest.format() != QImage::Format_Indexed8)
        return;
    for (int y = 0; y < h; ++y) {
        const uchar* s = Src.constScanLine(y);
        uchar* d = Dest.scanLine(y);
        for (int x = 0; x < w; ++x)
            d[x] = s[Src.width() - 1 - x];
    }
}

QPoint MirrorHotspot(const QPoint& Hotspot, int Width)
{
    // Taken modulo 2^32 like the stored 32-bit values, so that any hotspot
    // a file holds mirrors without overflow.
    return QPoint(int32_t(uint32_t(Width) - uint32_t(Hotspot.x()) - 1u), Hotspot.y());
}

namespace {

[[noreturn]] void RaiseFrameCountError(const QString& FileName)
{
    RaiseError(GetLangText(90, QString::fromUtf8("不支持帧总数小于 5 的文件:")) + FileName);
}

} // namespace

void CheckFrameCount(const TSlpFile& Slp, const QString& FileName)
{
    if (Slp.Count() < 5)
        RaiseFrameCountError(FileName);
}

namespace {

// The frames of a unit file that become bitmaps: 5n decoded, then frames
// n .. 4n - 1 once more for their mirrored copies. Frames past 5n are
// never read.
std::vector<TfFrameInfo> KeptFrames(const std::vector<TfFrameInfo>& infos)
{
    const size_t n = infos.size() / 5;
    std::vector<TfFrameInfo> kept(infos.begin(), infos.begin() + ptrdiff_t(5 * n));
    kept.insert(kept.end(), infos.begin() + ptrdiff_t(n), infos.begin() + ptrdiff_t(4 * n));
    return kept;
}

} // namespace

void CheckUnitSpriteShowable(QIODevice& s, const QString& name)
{
    if (const auto infos = TSlpFile::PeekFrameInfos(s))
        CheckFramesShowable(KeptFrames(*infos), name, 1, 1);
}

void NamingUnitFile(const QString& FileName, const std::function<void()>& body)
{
    const QString name = QDir::toNativeSeparators(FileName);
    const auto named = [&](const QString& text) {
        return text.contains(name) ? text : text + QStringLiteral("\r\n\r\n(") + name + QLatin1Char(')');
    };
    try {
        body();
    } catch (const TException& e) {
        if (e.Message().contains(name))
            throw;
        RaiseError(named(e.Message()));
    } catch (const std::bad_alloc&) {
        RaiseError(named(GetLangText(359, QString::fromUtf8("内存不足."))));
    }
}

void CheckUnitFilesShowable(const QStringList& FileNames)
{
    uint64_t need = 0;
    for (const QString& f : FileNames) {
        NamingUnitFile(f, [&] {
            QFile file(f);
            OpenFileToRead(file);
            const QString name = QDir::toNativeSeparators(f);
            const auto infos = TSlpFile::PeekFrameInfos(file);
            if (!infos)
                return;
            const std::vector<TfFrameInfo> kept = KeptFrames(*infos);
            CheckFramesShowable(kept, name, 1, 1);
            need += SpriteBitmapBytes(kept, 1);
            const uint64_t avail = GetAvailPhysMem();
            if (avail != 0 && need > avail / 2)
                RaiseError(GetLangText(1, QStringLiteral("解码 SLP 图像出错!")) +
                           QStringLiteral("\r\n\r\n") +
                           GetLangText(338, QString::fromUtf8("(%1: 该单位到此文件为止的位图需要 %2 MB,"
                                                              "超过了可用内存的一半 (可用 %3 MB).)"))
                               .arg(name)
                               .arg((need + 1048575) / 1048576)
                               .arg((avail + 1048575) / 1048576));
        });
    }
}

void LoadUnitState(TSlpFile& Slp, const QString& FileName, TRenderBmpList& Bmps, TxyList& Points,
                   const std::function<void()>& StepProgress)
{
    // The file is opened once: the size check and the load read the same
    // bytes, whatever happens to the file meanwhile.
    QFile file(FileName);
    OpenFileToRead(file);
    // Too few frames is seen in the frame records, before any frame is read.
    if (const auto infos = TSlpFile::PeekFrameInfos(file); infos && infos->size() < 5)
        RaiseFrameCountError(FileName);
    CheckUnitSpriteShowable(file, QDir::toNativeSeparators(FileName));
    Slp.LoadFromStream(file);
    file.close();
    CheckFrameCount(Slp, FileName);

    const int n = Slp.Count() / 5;
    Bmps.SetTrendSize(n);
    const QList<QRgb> colors = Slp.CreatePaletteHandle();
    for (int i = 0; i < 5 * n; ++i) {
        const TfFrameInfo& fi = Slp.Items(i)->FrameInfo();
        // The bitmap first: when it cannot be made, neither list grows.
        QImage* bmp = Bmps.NewIndexed(fi.Width, fi.Height, colors);
        Points.Add(QPoint(fi.HotspotX, fi.HotspotY));
        DrawFrameToBmp(i, Slp, *bmp);
    }
    if (StepProgress)
        StepProgress();
    for (int i = n; i < 4 * n; ++i) {
        const QImage* src = Bmps.Items(i);
        QImage* bmp = Bmps.NewIndexed(src->width(), src->height(), colors);
        Points.Add(MirrorHotspot(Points.Items(i), src->width()));
        MirrorBmp(*bmp, *src);
    }
    if (StepProgress)
        StepProgress();
}
