// Opening a bitmap with its program: only real bitmaps reach the desktop.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <vector>

#include "formats/bmp_file.h"
#include "platform/shell_open.h"

namespace {

// Takes the place of the desktop's opener while it lives and keeps what it is asked to open. It
// answers true, so a false result in a test comes from the bitmap check and not from the opener.
// The handler captures this, so the destructor must remove it.
struct TOpenRecorder
{
    std::vector<QString> Seen;
    TOpenRecorder()
    {
        SetShellOpenHandler([this](const QString& u) {
            Seen.push_back(u);
            return true;
        });
    }
    ~TOpenRecorder() { SetShellOpenHandler({}); }
};

} // namespace

TEST(ShellOpenBitmap, OpensABitmapByItsFullPath)
{
    QTemporaryDir dir;
    QImage img(2, 2, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(3);
    // The blank, semicolon and $(x) would be split or run by a shell; the handler must get them
    // unchanged.
    const QString path = dir.filePath("a b;$(x).bmp");
    SaveBmp8(img, path);
    TOpenRecorder rec;
    EXPECT_TRUE(OpenBitmapWithAssociatedProgram(path));
    ASSERT_EQ(rec.Seen.size(), 1u);
    EXPECT_EQ(rec.Seen[0], path);
}

TEST(ShellOpenBitmap, RefusesAnythingButABitmap)
{
    QTemporaryDir dir;
    TOpenRecorder rec;
    // The name ends in .bmp but the content is a script, so the extension alone must not be
    // enough.
    const QString script = dir.filePath("run.bmp");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho hi\n");
    f.close();
    EXPECT_FALSE(OpenBitmapWithAssociatedProgram(script));
    EXPECT_FALSE(OpenBitmapWithAssociatedProgram(dir.filePath("missing.bmp")));
    EXPECT_FALSE(OpenBitmapWithAssociatedProgram(dir.path()));
    EXPECT_FALSE(OpenBitmapWithAssociatedProgram(QString()));
    // A script, a missing file, a folder and an empty name: none of them may get as far as the
    // handler.
    EXPECT_TRUE(rec.Seen.empty());
}
