#pragma once
// The recent-files list of an editor: full paths, newest first, at most ten,
// shown as menu items whose digit is their access key. Names are kept and
// compared exactly as they are: on this file system "A.drs", "a.drs" and
// "a.drs " are three files.

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class QMenu;

constexpr int kMaxRecentFiles = 10;

// Puts the name first: an entry of the same name moves up, a new one is
// inserted and the oldest beyond the limit dropped. A name of blanks only is
// not added.
void AddRecentFile(QStringList& list, const QString& name, int limit = kMaxRecentFiles);
// Removes the entry of that name, if any; true when one went.
bool RemoveRecentFile(QStringList& list, const QString& name);
// Empties each menu and gives it one item per file (at most the limit),
// captioned "&<i> <path>"; clicking one calls onClick with its path. Each
// menu is enabled exactly when it has items.
void FillRecentFileMenus(std::initializer_list<QMenu*> menus, const QStringList& list,
                         const std::function<void(const QString&)>& onClick, int limit = kMaxRecentFiles);
