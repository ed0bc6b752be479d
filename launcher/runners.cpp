/*
 * Turns a TAppKind into a running application. RunApplication picks the runner, each runner names
 * its form class, and the RunApp template does the common work: resources, application object,
 * Qt's translation, title and font, then the form and the event loop. That order matters, because
 * fonts, icons and widgets need the application object, and icon paths need the resources.
 */
#include "launcher/runners.h"

#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <memory>

#include "drs_editor/drs_editor_form.h"
#include "launcher/program_list_form.h"
#include "platform/app_icons.h"
#include "preview/overview_form.h"
#include "slp_editor/adjust_form.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"

const char* const kVersionText = "1.0";


// Gives "SLP Editor 1.0" or, for the launcher, "Zorvel Pack 1.0". Shortcut file names are made
// from this text too, so a new version text also changes the name of new links.
QString ApplicationTitle(TAppKind kind)
{
    const char* name = "Zorvel Pack";
    switch (kind) {
    case TAppKind::SlpEditor: name = "SLP Editor"; break;
    case TAppKind::DrsEditor: name = "DRS Editor"; break;
    case TAppKind::Overview: name = "Animation Preview"; break;
    case TAppKind::Launcher: break;
    }
    return QStringLiteral("%1 %2").arg(QLatin1String(name), QLatin1String(kVersionText));
}

QString ApplicationIconPath(TAppKind kind)
{
    switch (kind) {
    case TAppKind::SlpEditor: return QStringLiteral(":/icons/MAINICON2.png");
    case TAppKind::DrsEditor: return QStringLiteral(":/icons/MAINICON3.png");
    case TAppKind::Overview: return QStringLiteral(":/icons/MAINICON4.png");
    case TAppKind::Launcher: break;
    }
    return QStringLiteral(":/icons/MAINICON.png");
}

// The texts are Chinese: make sure a font that has the glyphs comes first.
static void PreferCjkFont()
{
    const QStringList families = QFontDatabase::families();
    // The first installed name wins and is placed after the current family, which goes on drawing
    // the letters it has. With none installed the font stays as it is.
    for (const char* name : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Droid Sans Fallback"}) {
        if (families.contains(QLatin1String(name))) {
            QFont f = QApplication::font();
            f.setFamilies({QApplication::font().family(), QLatin1String(name)});
            QApplication::setFont(f);
            return;
        }
    }
}

// Qt's own words follow the user's language, as the system's own dialogs
// do; without a translation for it they stay in English.
bool InstallQtTranslation(QTranslator& translator)
{
    // Qt tries the locale's names from the most specific down, such as qtbase_zh_CN and then
    // qtbase_zh.
    if (!translator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

void PrepareApplication(TAppKind kind)
{
    SetAppTitle(ApplicationTitle(kind));
    // The launcher's icon for every kind; RunApp replaces it afterwards for the tools.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/MAINICON.png")));
    PreferCjkFont();
}

template <class TForm>
static int RunApp(TAppKind kind, int& argc, char** argv, const QString& startupError)
{
    InitAppResources();
    TApplication app(argc, argv);
    // installTranslator keeps only a pointer, so the object has to live until the event loop has
    // ended.
    QTranslator qtTranslation;
    InstallQtTranslation(qtTranslation);
    PrepareApplication(kind);
    int rc = 0;
    Guard([&] {
        // Owned inside the guarded block, so the form is destroyed before `app`, as widgets must
        // be.
        auto form = std::make_unique<TForm>();
        if (kind != TAppKind::Launcher) {
            QIcon icon(ApplicationIconPath(kind));
            QApplication::setWindowIcon(icon);
            form->setWindowIcon(icon);
        }
        form->show();
        // A zero timer fires only once exec() runs, so the box opens over a visible window. With
        // the form as context, the call is dropped if the form is gone first.
        if (!startupError.isEmpty())
            QTimer::singleShot(0, form.get(), [startupError] { ShowErrorText(startupError); });
        rc = app.exec();
    });
    return rc;
}

int RunSlpEditorApp(int& argc, char** argv, const QString& startupError)
{
    return RunApp<TAdjustForm>(TAppKind::SlpEditor, argc, argv, startupError);
}
int RunDrsEditorApp(int& argc, char** argv, const QString& startupError)
{
    return RunApp<TDrsEditorForm>(TAppKind::DrsEditor, argc, argv, startupError);
}
int RunOverviewApp(int& argc, char** argv, const QString& startupError)
{
    return RunApp<TOverviewForm>(TAppKind::Overview, argc, argv, startupError);
}
int RunLauncherApp(int& argc, char** argv, const QString& startupError)
{
    return RunApp<TProgramListForm>(TAppKind::Launcher, argc, argv, startupError);
}

int RunApplication(TAppKind kind, int& argc, char** argv, const QString& startupError)
{
    switch (kind) {
    case TAppKind::SlpEditor: return RunSlpEditorApp(argc, argv, startupError);
    case TAppKind::DrsEditor: return RunDrsEditorApp(argc, argv, startupError);
    case TAppKind::Overview: return RunOverviewApp(argc, argv, startupError);
    case TAppKind::Launcher: break;
    }
    return RunLauncherApp(argc, argv, startupError);
}
