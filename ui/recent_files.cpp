/*
 * Keeps a list of names in order of last use and builds menus from it. The menus hold copies, so a
 * change to the list shows in them after the next FillRecentFileMenus.
 */
#include "ui/recent_files.h"

#include <QAction>
#include <QMenu>

#include "formats/text_utils.h"

void AddRecentFile(QStringList& list, const QString& name, int limit)
{
    if (TrimBlanks(name).isEmpty())
        return;
    const qsizetype at = list.indexOf(name);
    if (at >= 0) {
        // Moving keeps the length, so the limit is not applied here.
        list.move(at, 0);
        return;
    }
    list.insert(0, name);
    while (list.size() > limit)
        list.removeLast();
}

bool RemoveRecentFile(QStringList& list, const QString& name)
{
    const qsizetype at = list.indexOf(name);
    if (at < 0)
        return false;
    list.removeAt(at);
    return true;
}

void FillRecentFileMenus(std::initializer_list<QMenu*> menus, const QStringList& list,
                         const std::function<void(const QString&)>& onClick, int limit)
{
    const int n = std::min<int>(int(list.size()), limit);
    for (QMenu* menu : menus) {
        menu->clear();
        for (int i = 0; i < n; ++i) {
            // The digit after "&" is the access key; an "&" of the path is
            // doubled so that it shows as itself.
            QString shown = list[i];
            shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
            // The path is inserted last, so a "%1" or "%2" inside it stays as it is.
            QAction* item = menu->addAction(QStringLiteral("&%1 %2").arg(i).arg(shown));
            item->setData(i);
            const QString path = list[i];
            // The path is captured by value because the list may have changed by the time of the
            // click.
            QObject::connect(item, &QAction::triggered, menu, [onClick, path] { onClick(path); });
        }
        menu->setEnabled(n > 0);
        // The menu's own action is its entry in a parent menu, which greys out with it.
        menu->menuAction()->setEnabled(n > 0);
    }
}
