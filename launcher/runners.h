#pragma once
// The four application runners: each sets up the application object with
// its title, creates its main window, sets its icon and runs the message
// loop until the main window closes.

#include <QString>

class QTranslator;

#include "launcher/dispatch.h"

// The version text that follows every application title.
extern const char* const kVersionText;

QString ApplicationTitle(TAppKind kind);
// Resource path of the application's icon.
QString ApplicationIconPath(TAppKind kind);

// Gives the application object what every window of the application
// shares: its title (for captions, see AppTitle), icon and font.
void PrepareApplication(TAppKind kind);

// Loads Qt's own translation for the user's language into `translator` and
// installs it: the buttons of message boxes and the file dialogs then speak
// that language. False (and nothing installed) when there is none for it.
bool InstallQtTranslation(QTranslator& translator);

// `startupError`, when not empty, is shown in the error box once the main
// window is up (a start-up step that failed without stopping the program).
int RunSlpEditorApp(int& argc, char** argv, const QString& startupError = QString());
int RunDrsEditorApp(int& argc, char** argv, const QString& startupError = QString());
int RunOverviewApp(int& argc, char** argv, const QString& startupError = QString());
int RunLauncherApp(int& argc, char** argv, const QString& startupError = QString());
int RunApplication(TAppKind kind, int& argc, char** argv, const QString& startupError = QString());
