#include <QStringList>

#include "formats/language.h"
#include "launcher/dispatch.h"
#include "launcher/runners.h"
#include "platform/app_paths.h"
#include "slp_editor/slp_window_options.h"

int main(int argc, char** argv)
{
    // Both exist before any window, whichever application runs.
    // A language file that cannot be read costs only its texts: the error is
    // shown once the application's window is up.
    const QString languageError = InitLanguage(ExeDir());
    CreateSLPWindowOptions();

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const int rc = RunApplication(ChooseApplication(args), argc, argv, languageError);

    FreeSLPWindowOptions();
    FreeLanguage();
    return rc;
}
