#pragma once
// Helpers for the tests of the DRS Editor's previews and small windows:
// answer message boxes and file dialogs, act inside a modal loop, wait on
// timers, and grab a window to a picture.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/dialog_answers.h"
#include "tests/grab_path.h"
#include "ui/dialogs.h"

namespace preview_test {

using TBoxes = TBoxRecorder;
using TFiles = TFileAnswer;

// Runs `act` on the modal window of type T once its loop runs; any other
// modal window is closed.
template <class T>
void WhenModal(std::function<void(T*)> act, int delayMs = 0)
{
    QTimer::singleShot(delayMs, [act] {
        QWidget* w = QApplication::activeModalWidget();
        if (T* form = qobject_cast<T*>(w))
            act(form);
        else if (w)
            w->close();
    });
}

// Processes events until `done` holds or `ms` pass; true when it held.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Processes events for `ms` milliseconds.
inline void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Saves a picture of the shown window as grab-<name>.png in the tests' folder
// of grabs (GrabPath).
inline void Grab(QWidget* w, const char* name)
{
    QApplication::processEvents();
    const QString out = GrabPath(QStringLiteral("grab-%1.png").arg(QLatin1String(name)));
    EXPECT_TRUE(w->grab().save(out));
    std::printf("%s grabbed to %s\n", name, qPrintable(out));
}

} // namespace preview_test

#include "formats/drs_file.h"
#include "tests/formats/drs_test_util.h"
#include "tests/formats/slp_test_bytes.h"

namespace preview_test {

// A frame of `w` x `h` pixels of palette index `c` (w below 64).
inline TTestFrame SolidFrame(int w, int h, uint8_t c, int hx = 0, int hy = 0)
{
    TTestRow row;
    row.Cmds.push_back(uint8_t(w << 2));
    row.Cmds.insert(row.Cmds.end(), size_t(w), c);
    row.Cmds.push_back(0x0F);
    TTestFrame f;
    f.Width = w;
    f.Rows.assign(size_t(h), row);
    f.HotspotX = hx;
    f.HotspotY = hy;
    return f;
}

inline QByteArray SolidSlp(int w, int h, uint8_t c, int frames = 1)
{
    std::vector<TTestFrame> fs;
    for (int i = 0; i < frames; ++i)
        fs.push_back(SolidFrame(w, h, uint8_t(c + i), w / 2, h / 2));
    return BuildSlp(fs);
}

// An SLP whose first frame claims `w` x `h` pixels, too large to show.
inline QByteArray HugeSlp(int w, int h)
{
    QByteArray b = BuildSlp({SolidFrame(4, 1, 1)});
    PutLE32At(b, FrameInfoPos(0) + kWidthField, uint32_t(w));
    PutLE32At(b, FrameInfoPos(0) + kHeightField, uint32_t(h));
    return b;
}

} // namespace preview_test
