// Test entry point shared by every test program. Widget tests need an
// application object; format tests only need Qt's core, so the GUI
// application is made only when the Widgets module is linked in.
#include <gtest/gtest.h>

#include <QtGlobal>
#if __has_include(<QApplication>) && defined(QT_WIDGETS_LIB)
#include <QApplication>
using TTestApp = QApplication;
#else
#include <QGuiApplication>
using TTestApp = QGuiApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    ::testing::InitGoogleTest(&argc, argv);
    TTestApp app(argc, argv);
    return RUN_ALL_TESTS();
}
