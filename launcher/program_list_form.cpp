#include "launcher/program_list_form.h"

#include <QIcon>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/app_paths.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"

TProgramListForm::TProgramListForm(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(AppTitle());
    auto* layout = new QVBoxLayout(this);
    struct TTool
    {
        const char* Caption;
        const char* Switch;
        const char* Icon;
    };
    for (const TTool& t : {TTool{"SLP Editor", "-app:SlpEditor", ":/icons/MAINICON2.png"},
                           TTool{"DRS Editor", "-app:DrsEditor", ":/icons/MAINICON3.png"},
                           TTool{"Animation Preview", "-app:Overview", ":/icons/MAINICON4.png"}}) {
        auto* button = new QPushButton(QIcon(QLatin1String(t.Icon)), QLatin1String(t.Caption), this);
        button->setIconSize(QSize(32, 32));
        button->setMinimumHeight(48);
        const QString sw = QLatin1String(t.Switch);
        connect(button, &QPushButton::clicked, this, [this, sw] {
            Guard([&] {
                if (!StartSelf({sw}))
                    RaiseError(QStringLiteral("Cannot start %1").arg(ExePath()));
                close();
            });
        });
        layout->addWidget(button);
    }
    resize(320, 200);
}

TProgramListForm::~TProgramListForm() = default;

bool TProgramListForm::StartSelf(const QStringList& args)
{
    return QProcess::startDetached(ExePath(), args, ExeDir());
}
