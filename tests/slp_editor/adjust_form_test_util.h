#pragma once
// A main window with a document made by the test: frames encoded from
// pictures of our own, anchors, bitmaps and list items in step.

#include <QImage>
#include <QListWidget>
#include <QString>
#include <memory>

#include "formats/bmp_list.h"
#include "formats/xy_list.h"
#include "slp_editor/adjust_form.h"

// An 8-bit picture of w x h filled with `bg` and a block of `index` from
// (left, top) to (right, bottom).
QImage BlockPicture(int w, int h, int bg, int left, int top, int right, int bottom, int index);

// A window whose document holds `count` frames; frame i is (4 + i) x 3 with
// a block of index 10 + i and the stored and edited anchor (10 * i, i).
std::unique_ptr<TAdjustForm> MakeEditor(int count);

void SelectRows(TAdjustForm& form, std::initializer_list<int> rows);

// Writes a bitmap file of another depth (4 or 24 bits per pixel).
void WriteBmpOfDepth(const QString& path, int w, int h, int bitCount);

// Writes a run-length bitmap file of a few dozen bytes that claims w x h
// pixels; returns its path.
QString WriteTinyRleBmp(const QString& path, int w, int h, int bitCount = 8);

// The free memory every window sees while it lives, in bytes.
struct TFreeMemoryOverride
{
    explicit TFreeMemoryOverride(uint64_t bytes);
    ~TFreeMemoryOverride();
};
