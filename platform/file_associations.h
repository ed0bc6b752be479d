#pragma once
// The suite as the program that opens ".slp" and ".drs" files, for the
// current user, the freedesktop way. A registration is:
//  - a file type per extension ("application/x-slp-sprite" for "*.slp",
//    "application/x-drs-archive" for "*.drs") in a shared-mime-info
//    package of our own, $XDG_DATA_HOME/mime/packages/zorvel-pack-slp.xml,
//    with the mime database rebuilt;
//  - a hidden desktop entry of our own that opens the executable with the
//    file, $XDG_DATA_HOME/applications/zorvel-pack-slp.desktop;
//  - that entry as the type's default program in the user's mimeapps.list.
// Only these files of ours are ever removed, and of mimeapps.list only our
// own entry: another program's type, entries and choices stay as they are.

#include <QString>

enum class TAssociatedType
{
    atSlp,
    atDrs
};

struct TAssociationInfo
{
    QString Extension;   // ".slp"
    QString MimeType;    // "application/x-slp-sprite"
    QString DesktopId;   // "zorvel-pack-slp.desktop"
    QString PackageName; // "zorvel-pack-slp.xml"
    int IconIndex;       // the editor's icon: 1 or 2
};
TAssociationInfo AssociationInfo(TAssociatedType type);

// The Exec value of the handler entry for executable `exePath`: the path
// in double quotes and the file placeholder.
QString GetOpenCommand(const QString& exePath);

// Whether the registration is in place for executable `exePath`: our type
// package is there, the user's default program for the type is our entry
// (the name compared without regard to case) and our entry's command is
// this executable's (also without regard to case).
bool IsAssociated(TAssociatedType type, const QString& exePath);
// Writes the registration for `exePath` and rebuilds the mime database.
// False, with the reason in `error` when given, when a step failed. A
// failed write leaves every file as it was before (our own removed, the
// user's list and an earlier registration of ours as they were); when
// everything is written and only the rebuild of the database fails, the
// registration stays in place and the reason says exactly that.
bool Associate(TAssociatedType type, const QString& exePath, QString* error = nullptr);
// Removes the registration, only when the type's default program is our
// entry: our entry leaves the default list (the programs listed after it
// stay), our package and desktop entry are deleted and the mime database is
// rebuilt. False, and nothing changed, when the default is another
// program's or there is none; false, and every file as it was, when a step
// failed; false, with the registration gone, when only the rebuild of the
// database failed. The reason goes to `error` when given.
bool Unassociate(TAssociatedType type, QString* error = nullptr);

// The same for the running executable.
bool IsSlpAssociated();
bool AssociateSlp(QString* error = nullptr);
bool UnassociateSlp(QString* error = nullptr);
bool IsDrsAssociated();
bool AssociateDrs(QString* error = nullptr);
bool UnassociateDrs(QString* error = nullptr);
