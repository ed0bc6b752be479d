#include "formats/gif_writer.h"

#include <gif_lib.h>

#include <QList>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/save_file.h"

namespace {

QString GifErrorText(int code)
{
    const char* reason = GifErrorString(code);
    return GetLangText(332, QString::fromUtf8("无法写入 GIF 文件: %1"))
        .arg(reason ? QString::fromUtf8(reason) : QStringLiteral("error %1").arg(code));
}

// giflib writes through this into the buffer; an allocation that fails
// must not unwind through the C library, so it becomes a failed write.
int WriteToBuffer(GifFileType* gif, const GifByteType* data, int len)
{
    try {
        static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), len);
        return len;
    } catch (...) {
        return 0;
    }
}

struct TGifCloser
{
    void operator()(GifFileType* gif) const
    {
        int err = 0;
        EGifCloseFile(gif, &err);
    }
};
using TGifPtr = std::unique_ptr<GifFileType, TGifCloser>;

struct TMapFreer
{
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using TMapPtr = std::unique_ptr<ColorMapObject, TMapFreer>;

// The picture's colour table padded with black to the 256 entries its
// indices can name.
QList<QRgb> FullColorTable(const QImage& img)
{
    QList<QRgb> table = img.colorTable();
    table.resize(256, qRgb(0, 0, 0));
    return table;
}

TMapPtr MakeColorMap(const QList<QRgb>& table)
{
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                 GifByteType(qBlue(table[i]))};
    TMapPtr map(GifMakeMapObject(256, colors));
    if (!map)
        throw std::bad_alloc();
    return map;
}

void Check(int result, const GifFileType* gif)
{
    if (result == GIF_ERROR)
        RaiseError(GifErrorText(gif->Error));
}

void PutLoopingBlock(GifFileType* gif, uint16_t loops)
{
    static const char kId[] = "NETSCAPE2.0";
    const GifByteType sub[3] = {1, GifByteType(loops & 0xFF), GifByteType(loops >> 8)};
    Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), gif);
    Check(EGifPutExtensionBlock(gif, 11, kId), gif);
    Check(EGifPutExtensionBlock(gif, 3, sub), gif);
    Check(EGifPutExtensionTrailer(gif), gif);
}

void PutGraphicControl(GifFileType* gif, const TGifImage& image)
{
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = image.Disposal;
    gcb.UserInputFlag = false;
    gcb.DelayTime = image.Delay;
    gcb.TransparentColor = (image.TransparentIndex >= 0 && image.TransparentIndex <= 255) ? image.TransparentIndex
                                                                                            : NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    const size_t len = EGifGCBToExtension(&gcb, block);
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), block), gif);
}

} // namespace

QByteArray EncodeGif(const std::vector<TGifImage>& images, uint16_t loops)
{
    if (images.empty())
        RaiseError(GetLangText(12, QString::fromUtf8("没有任何图像用于生成 GIF")));
    int screenW = 0, screenH = 0;
    bool sameColors = true;
    const QList<QRgb> firstTable = FullColorTable(images.front().Bitmap);
    qint64 pixels = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        const QImage& img = images[i].Bitmap;
        if (img.isNull() || img.format() != QImage::Format_Indexed8)
            RaiseError(QStringLiteral("8 bit Bitmap are supported only"));
        if (img.width() > kMaxGifSide || img.height() > kMaxGifSide)
            RaiseError(PictureTooLargeToSaveText(img.width(), img.height()));
        screenW = std::max(screenW, img.width());
        screenH = std::max(screenH, img.height());
        pixels += qint64(img.width()) * img.height();
        if (sameColors && i > 0 && FullColorTable(img) != firstTable)
            sameColors = false;
    }

    QByteArray out;
    // LZW rarely grows sprite pictures; a quarter of the raw pixels is a
    // fair first guess that saves most of the regrowing.
    out.reserve(qsizetype(std::min<qint64>(pixels / 4 + 4096, qint64(1) << 28)));
    int err = 0;
    TGifPtr gif(EGifOpen(&out, WriteToBuffer, &err));
    if (!gif)
        RaiseError(GifErrorText(err));
    EGifSetGifVersion(gif.get(), true);

    const TMapPtr globalMap = sameColors ? MakeColorMap(firstTable) : nullptr;
    // Disposal to the background clears to this index; making it the first
    // image's transparent one keeps the cleared border transparent in
    // viewers that paint the background colour.
    const int firstTransparent = images.front().TransparentIndex;
    const int background = (sameColors && firstTransparent >= 0 && firstTransparent <= 255) ? firstTransparent : 0;
    Check(EGifPutScreenDesc(gif.get(), screenW, screenH, 8, background, globalMap.get()), gif.get());
    PutLoopingBlock(gif.get(), loops);

    std::vector<GifPixelType> line(size_t(screenW) + 1);
    for (const TGifImage& image : images) {
        const QImage& img = image.Bitmap;
        PutGraphicControl(gif.get(), image);
        const TMapPtr localMap = sameColors ? nullptr : MakeColorMap(FullColorTable(img));
        Check(EGifPutImageDesc(gif.get(), 0, 0, img.width(), img.height(), false, localMap.get()), gif.get());
        // giflib masks the pixels of the line it is given in place, so it
        // gets a copy rather than the picture's own (possibly shared) rows.
        for (int y = 0; y < img.height(); ++y) {
            std::memcpy(line.data(), img.constScanLine(y), size_t(img.width()));
            Check(EGifPutLine(gif.get(), line.data(), img.width()), gif.get());
        }
    }
    GifFileType* raw = gif.release();
    if (EGifCloseFile(raw, &err) == GIF_ERROR)
        RaiseError(GifErrorText(err));
    return out;
}

void SaveGifToFile(const QString& fileName, const std::vector<TGifImage>& images, uint16_t loops)
{
    const QByteArray bytes = EncodeGif(images, loops);
    SaveFileBytes(fileName, bytes);
}
