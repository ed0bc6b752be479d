/*
 * Refuses sprites too large to display, working from frame sizes alone. The file check opens the
 * file and hands it to the stream check, which reads the frame records and passes them to the list
 * check. That one tests each frame's size first, then weighs the bitmaps' total against free
 * memory. No state is kept between calls.
 */
#include "ui/sprite_limits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "formats/errors.h"
#include "formats/language.h"
#include "formats/read_file.h"
#include "platform/memory_status.h"

namespace {

QString DecodeErrorText() { return GetLangText(1, QStringLiteral("解码 SLP 图像出错!")); }

QString Lead(const QString& name) { return name.isEmpty() ? QString() : name + QStringLiteral(": "); }

// Rounds up, so 1 byte gives 1 and 1048577 bytes give 2; only 0 gives 0.
QString Megabytes(uint64_t bytes) { return QString::number((bytes + 1048575) / 1048576); }

} // namespace

bool FrameShowable(int Width, int Height)
{
    if (Height < 0 || Width > kMaxFrameWidth)
        return false;
    // The product is taken in 64 bits because two large ints could overflow. 4096 x 4096 just
    // passes; 4096 x 4097 does not.
    return Width < 1 || (long long)Width * Height <= kMaxFramePixels;
}

void CheckFrameShowable(int Index, const TfFrameInfo& info, const QString& name)
{
    if (!FrameShowable(info.Width, info.Height))
        RaiseError(DecodeErrorText() + QStringLiteral("\r\n\r\n") +
                   GetLangText(336, QString::fromUtf8("(%1帧 %2 为 %3 x %4 像素,太大,无法显示.)"))
                       .arg(Lead(name))
                       .arg(Index)
                       .arg(info.Width)
                       .arg(info.Height));
}

uint64_t SpriteBitmapBytes(const std::vector<TfFrameInfo>& infos, int bytesPerPixel)
{
    uint64_t total = 0;
    // Skipping sizes below 1 also keeps a negative one from turning into a huge unsigned number.
    for (const TfFrameInfo& fi : infos)
        if (fi.Width > 0 && fi.Height > 0)
            total += uint64_t(fi.Width) * uint64_t(fi.Height) * uint64_t(bytesPerPixel);
    return total;
}

void CheckFramesShowable(const std::vector<TfFrameInfo>& infos, const QString& name, int bytesPerPixel, int copies)
{
    // Must come before the sum, whose bound relies on every frame having passed.
    for (size_t i = 0; i < infos.size(); ++i)
        CheckFrameShowable(int(i), infos[i], name);
    // Each frame is at most 64 MiB, so the sum cannot overflow 64 bits.
    const uint64_t need = SpriteBitmapBytes(infos, bytesPerPixel) * uint64_t(std::max(copies, 1));
    // An unreadable probe (0) says nothing about memory, so nothing is refused on it.
    const uint64_t avail = GetAvailPhysMem();
    // Needing exactly half still passes: with 400 MB free, 200 MB is accepted.
    if (avail != 0 && need > avail / 2)
        RaiseError(DecodeErrorText() +
                   QStringLiteral("\r\n\r\n") +
                   GetLangText(337, QString::fromUtf8("(%1其 %2 帧的位图需要 %3 MB,超过了可用内存的一半 (可用 %4 MB).)"))
                       .arg(Lead(name))
                       .arg(infos.size())
                       .arg(Megabytes(need))
                       .arg(Megabytes(avail)));
}

void CheckSpriteShowable(QIODevice& s, const QString& name, int bytesPerPixel, int copies)
{
    // Without frame records the check ends silently, and the caller carries on.
    if (const auto infos = TSlpFile::PeekFrameInfos(s))
        CheckFramesShowable(*infos, name, bytesPerPixel, copies);
}

void CheckSpriteFileShowable(const QString& fileName, int bytesPerPixel, int copies)
{
    QFile file(fileName);
    OpenFileToRead(file);
    // The native separators serve only the message; the file was opened under the name as given.
    CheckSpriteShowable(file, QDir::toNativeSeparators(fileName), bytesPerPixel, copies);
}
