#pragma once
// The four application runners: each sets up the application object with
// its title, creates its main window, sets its icon and runs the message
// loop until the main window closes.

#include <QString>

#include "launcher/dispatch.h"

// The version text that follows every application title.
extern const char* const kVersionText;

QString ApplicationTitle(TAppKind kind);
// Resource path of the application's icon.
QString ApplicationIconPath(TAppKind kind);

int RunSlpEditorApp(int& argc, char** argv);
int RunDrsEditorApp(int& argc, char** argv);
int RunOverviewApp(int& argc, char** argv);
int RunLauncherApp(int& argc, char** argv);
int RunApplication(TAppKind kind, int& argc, char** argv);
