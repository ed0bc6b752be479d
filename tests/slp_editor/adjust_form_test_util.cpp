/*
 * Builds pictures, bitmap files and a ready editor window for tests. MakeEditor encodes
 * BlockPicture images as frames of the form's SlpFile, then refreshes bitmaps, anchors and list
 * rows from them, so that SelectRows has rows to pick. The two bitmap writers put files on disk,
 * and TFreeMemoryOverride replaces the free memory reading until it is destroyed.
 */
#include "adjust_form_test_util.h"

#include <QFile>
#include <QtEndian>

#include "platform/memory_status.h"
#include "slp_editor/slp_window_options.h"
#include "tests/formats/image_test_util.h"

QImage BlockPicture(int w, int h, int bg, int left, int top, int right, int bottom, int index)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorCount(256);
    img.fill(uint(bg));
    // Both ends are inclusive: (0, 0) to (3, 2) paints 4 x 3 pixels. Nothing clips the block, so
    // it must lie inside the picture.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            img.scanLine(y)[x] = uchar(index);
    return img;
}

std::unique_ptr<TAdjustForm> MakeEditor(int count)
{
    CreateSLPWindowOptions();
    auto form = std::make_unique<TAdjustForm>();
    for (int i = 0; i < count; ++i) {
        // The block covers the whole picture, so no pixel keeps the background 255. Frame 2 is 6 x
        // 3 of index 12.
        QImage img = BlockPicture(4 + i, 3, 255, 0, 0, 3 + i, 2, 10 + i);
        bool shadow = false;
        form->SlpFile->FrameAdd(shadow, img, false, -1, 255, true);
        form->SlpFile->Items(i)->ReSetHotspot(10 * i, i);
    }
    form->ReDrawBmpList();
    form->ReadAnchorsFromSlp();
    form->UpdateListBoxCount();
    form->ClearChanged();
    return form;
}

void SelectRows(TAdjustForm& form, std::initializer_list<int> rows)
{
    form.listbox->clearSelection();
    for (int r : rows)
        form.listbox->item(r)->setSelected(true);
}

QString WriteTinyRleBmp(const QString& path, int w, int h, int bitCount)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(TinyRleBmp(w, h, bitCount));
    return path;
}

TFreeMemoryOverride::TFreeMemoryOverride(uint64_t bytes) { SetAvailPhysMemOverride([bytes] { return bytes; }); }

TFreeMemoryOverride::~TFreeMemoryOverride() { SetAvailPhysMemOverride({}); }

void WriteBmpOfDepth(const QString& path, int w, int h, int bitCount)
{
    const int paletteEntries = bitCount <= 8 ? (1 << bitCount) : 0;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
    const int rowBytes = ((w * bitCount + 31) / 32) * 4;
    const int pixelOffset = 14 + 40 + 4 * paletteEntries;
    QByteArray b(pixelOffset + rowBytes * h, '\0');
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, quint32(b.size()));
    put32(10, quint32(pixelOffset));
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    put16(26, 1);
    put16(28, quint16(bitCount));
    put32(34, quint32(rowBytes * h));
    put32(46, quint32(paletteEntries));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(b);
}
