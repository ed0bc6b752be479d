#pragma once
// A DRS Editor window for tests: the executable's folder points at a
// temporary folder (settings, "csvs", "Palettes"), message boxes and file
// dialogs are answered by the test, and archives are laid out by hand.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "drs_editor/drs_editor_form.h"
#include "platform/app_paths.h"
#include "tests/formats/drs_test_util.h"
#include "tests/slp_editor/dialog_test_util.h"

struct TDrsEditorEnv
{
    QTemporaryDir Dir;
    TBoxRecorder Boxes;
    TFileAnswer Files;

    TDrsEditorEnv() { SetExeDirOverride(Dir.path() + QLatin1Char('/')); }
    ~TDrsEditorEnv() { SetExeDirOverride(QString()); }

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // Writes bytes to a file of the temporary folder (folders made as needed)
    // and returns its path.
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString p = Path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return p;
    }

    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A window made the way the application makes it, shown once.
    std::unique_ptr<TDrsEditorForm> MakeForm(bool show = true) const
    {
        auto form = std::make_unique<TDrsEditorForm>();
        if (show)
            form->show();
        return form;
    }
};

// Tables of 3, 0 and 2 entries: " pls" IDs 1..3, "anib" empty, " vaw" IDs 10, 11.
inline std::vector<drs_test::TTableSpec> ThreeTables()
{
    using drs_test::Bytes;
    return {{drs_test::Ext4(" pls"), {{1, Bytes(10, 1)}, {2, Bytes(20, 2)}, {3, Bytes(30, 3)}}},
            {drs_test::Ext4("anib"), {}},
            {drs_test::Ext4(" vaw"), {{10, Bytes(2048, 4)}, {11, Bytes(1025, 5)}}}};
}
