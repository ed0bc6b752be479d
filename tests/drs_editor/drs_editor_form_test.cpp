// The DRS Editor main window's document: open, save in both flavours, the
// unsaved-changes question, failed opens, recent files, drop, command line.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QTableView>

#include "tests/grab_path.h"
#include "drs_editor/drs_entry_list_model.h"
#include "drs_editor/drs_table_list_model.h"
#include "formats/errors.h"
#include "tests/drs_editor/drs_editor_test_util.h"

using namespace drs_test;

namespace {

// Runs f and turns its outcome into text, so one comparison covers every case: the message of a
// TException, "(abort)" for an EAbort, or "(no error)" when f returns normally. An exception of
// another type is not caught here and fails the calling test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const TException& e) {
        return e.what();
    } catch (const EAbort&) {
        return "(abort)";
    }
    return "(no error)";
}

// Panel 0 holds the flavour text and panel 2 the file name. The index is not checked, so it must
// name an existing panel.
QString Status(const TDrsEditorForm& form, int panel) { return form.StatusPanels[panel]->text(); }

} // namespace

TEST(DrsEditorForm, StartsEmptyWithNoFlavourShown)
{
    TDrsEditorEnv env;
    auto form = env.MakeForm();
    EXPECT_EQ(form->DrsFile->Count(), 0);
    EXPECT_EQ(form->CurTable, -1);
    EXPECT_FALSE(form->FileChanged);
    EXPECT_TRUE(form->CurFileName.isEmpty());
    EXPECT_TRUE(Status(*form, 0).isEmpty());
    // The table list has one row more than the archive has tables: no tables give 1 row here, and
    // the three-table archive used further down gives 4.
    EXPECT_EQ(form->TableModel->rowCount(), 1);
    EXPECT_EQ(form->EntryModel->rowCount(), 0);
    EXPECT_EQ(form->windowTitle(), AppTitle());
}

TEST(DrsEditorForm, OpenEditSaveAndReopenInBothFlavours)
{
    // Runs all four pairs of source flavour and chosen filter, so both keeping and converting the
    // flavour are covered. Each pass builds its own environment and forms, and the trace names the
    // pair that failed.
    for (TDrsFileType from : {dftAOE, dftSWBG}) {
        for (int filter : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "from " << int(from) << " filter " << filter);
            TDrsEditorEnv env;
            const QString src = env.Write("in.drs", Build(from, ThreeTables(), true));
            auto form = env.MakeForm();
            form->DoLoadFile(src);
            EXPECT_EQ(Status(*form, 0), from == dftSWBG ? "Drs of SWBG" : "Drs of AOE");
            EXPECT_EQ(Status(*form, 2), src);
            // FilterIndex counts from 1, while the split filter list in the handler below counts
            // from 0: an SWBG archive gives FilterIndex 2 and preselects filters[1].
            EXPECT_EQ(form->SaveDialog1.FilterIndex, from == dftSWBG ? 2 : 1);
            ASSERT_EQ(form->EntryModel->rowCount(), 5);

            // An edit through the list's model: the row shows the new ID.
            form->EntryModel->Entry(4)->ID = 77;
            // Writing through the entry pointer tells neither the model nor the form. RowsChanged
            // announces row 4, the last of five, and SetFileChanged marks the archive as changed;
            // an edit needs both calls after it.
            form->EntryModel->RowsChanged(4, 4);
            form->SetFileChanged();
            EXPECT_EQ(form->EntryModel->index(4, 0).data().toString(), "77");

            const QString out = env.Path("out.drs");
            env.Files.Files = {out};
            // The handler checks that the dialog opens with the filter of the loaded flavour, then
            // answers with the filter of this pass. It captures locals of the loop body by
            // reference, so it has to be removed before they go out of scope.
            SetFileDialogHandler([&](const TFileDialogRequest& r) {
                const QStringList filters = r.Filter.split(";;");
                EXPECT_EQ(r.SelectedFilter, filters[from == dftSWBG ? 1 : 0]);
                return TFileDialogResult{{out}, filters[filter - 1]};
            });
            ASSERT_TRUE(form->DoQuerySaveAs());
            SetFileDialogHandler({});
            // The filter returned by the dialog decides the saved flavour, not the one that was
            // loaded. An AOE source with filter 2 is therefore written as SWBG, and panel 0 has to
            // follow.
            const TDrsFileType want = filter == 1 ? dftAOE : dftSWBG;
            EXPECT_FALSE(form->FileChanged);
            EXPECT_EQ(form->CurFileName, out);
            EXPECT_EQ(Status(*form, 0), want == dftSWBG ? "Drs of SWBG" : "Drs of AOE");
            EXPECT_EQ(form->HotMenuItemSL.value(0), out);

            // A second form reads the file from disk, so the checks below see what was written and
            // not what the first form still holds in memory.
            auto again = env.MakeForm();
            again->DoLoadFile(out);
            EXPECT_EQ(again->DrsFile->FileType(), want);
            ASSERT_EQ(again->EntryModel->rowCount(), 5);
            EXPECT_EQ(again->EntryModel->Entry(4)->ID, 77);
            // Entry 3 was not edited, so its data must come through the save and any change of
            // flavour unaltered.
            EXPECT_EQ(again->DrsFile->ReadEntryData(*again->EntryModel->Entry(3)), Bytes(2048, 4));
            // Saved again under its name, the archive keeps its flavour.
            again->DoSave();
            TDrsFile check{TStoreEnvironment{}};
            check.LoadFromFile(out);
            EXPECT_EQ(check.FileType(), want);
        }
    }
}

TEST(DrsEditorForm, AFailedOpenKeepsTheOpenArchiveItsNameAndItsChangedState)
{
    TDrsEditorEnv env;
    const QString good = env.Write("good.drs", Build(dftSWBG, ThreeTables(), true));
    QByteArray damaged = Build(dftAOE, ThreeTables(), true);
    // Overwrites one 32-bit field in an otherwise well-formed archive, so this file fails later
    // than the header check that stops the next one.
    PutI32(damaged, 64 + 4, 100000); // the first table's list lies past the end
    const QString bad = env.Write("bad.drs", damaged);
    QByteArray other(4096, 'x');
    const QString neither = env.Write("neither.drs", other);
    const QString missing = env.Path("missing.drs");

    // Three ways to fail: a damaged archive, a file with neither header, and a path where no file
    // exists. All must leave the form in the same state.
    for (const QString& f : {bad, neither, missing}) {
        SCOPED_TRACE(f.toStdString());
        // Written anew in each pass, because the save near the end of the pass overwrites this
        // file.
        env.Write("good.drs", Build(dftSWBG, ThreeTables(), true));
        auto form = env.MakeForm();
        form->DoLoadFile(good);
        form->SetFileChanged();
        // Kept only to compare addresses: after the failed open the form must still own the very
        // same archive object, not a reloaded copy.
        const TDrsFile* before = form->DrsFile.get();
        const std::string error = ErrorOf([&] { form->DoLoadFile(f); });
        EXPECT_NE(error, "(no error)");
        EXPECT_EQ(form->DrsFile.get(), before);
        EXPECT_EQ(form->DrsFile->FileType(), dftSWBG);
        EXPECT_EQ(form->CurFileName, good);
        EXPECT_TRUE(form->FileChanged);
        EXPECT_EQ(Status(*form, 0), "Drs of SWBG");
        EXPECT_EQ(Status(*form, 2), good);
        EXPECT_EQ(form->EntryModel->rowCount(), 5);
        EXPECT_EQ(form->TableModel->rowCount(), 4);
        // The name still goes first in the recent list.
        EXPECT_EQ(form->HotMenuItemSL.value(0), f);
        // Saving now writes the archive that is open, not the failed one.
        form->DoSave();
        TDrsFile check{TStoreEnvironment{}};
        check.LoadFromFile(good);
        EXPECT_EQ(check.GetEntriesCount(), 5);
    }
    // The message quotes the bare file name without its folder, which is why the expected text is
    // built from fileName().
    auto form = env.MakeForm();
    EXPECT_EQ(ErrorOf([&] { form->DoLoadFile(neither); }),
              "\"" + QFileInfo(neither).fileName().toStdString() +
                  "\" 不是 DRS 文件: 其文件头既不是 AOE 类型也不是 SWBG 类型.");
}

TEST(DrsEditorForm, UnsavedChangesQuestion)
{
    TDrsEditorEnv env;
    const QString good = env.Write("good.drs", Build(dftAOE, ThreeTables(), true));
    auto form = env.MakeForm();

    // Nothing changed: nothing asked.
    form->CheckSave();
    EXPECT_TRUE(env.Boxes.Seen.empty());

    // Cancel ends the operation; No goes on.
    form->SetFileChanged();
    env.Boxes.Answer = QMessageBox::Cancel;
    // A cancelled question leaves DoNew as an EAbort, so the steps after the check never run and
    // the changed state survives.
    EXPECT_EQ(ErrorOf([&] { form->DoNew(); }), "(abort)");
    EXPECT_TRUE(form->FileChanged);
    ASSERT_EQ(env.Boxes.Seen.size(), 1u);
    EXPECT_EQ(env.Boxes.Seen[0].Text, QStringLiteral("尚未保存文件,现在保存?"));
    EXPECT_EQ(env.Boxes.Seen[0].Buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

    // Yes on a never-saved archive asks for a name; cancelling that dialog
    // is Cancel: the changes stay and the operation ends.
    env.Boxes.Answer = QMessageBox::Yes;
    // An empty file list makes the dialog answer as if it had been cancelled.
    env.Files.Files = {};
    EXPECT_EQ(ErrorOf([&] { form->DoNew(); }), "(abort)");
    EXPECT_TRUE(form->FileChanged);
    // The cancelled dialog is counted too, which proves that the name was really asked for.
    EXPECT_EQ(env.Files.Seen.size(), 1u);

    // Yes with a name saves, then the operation goes on.
    const QString out = env.Path("saved.drs");
    env.Files.Files = {out};
    // The box still answers Yes from above. DoNew saves to the given name first and then starts an
    // empty archive, so the file exists while CurFileName is empty again.
    form->DoNew();
    EXPECT_FALSE(form->FileChanged);
    EXPECT_TRUE(QFileInfo(out).isFile());
    EXPECT_TRUE(form->CurFileName.isEmpty());

    // No drops the changes.
    form->DoLoadFile(good);
    form->SetFileChanged();
    env.Boxes.Answer = QMessageBox::No;
    form->DoNew();
    EXPECT_FALSE(form->FileChanged);
    EXPECT_EQ(form->EntryModel->rowCount(), 0);
    EXPECT_EQ(form->TableModel->rowCount(), 1);
    // New keeps the flavour of the archive before.
    EXPECT_EQ(Status(*form, 0), "Drs of AOE");
}

TEST(DrsEditorForm, CancelOnClosingKeepsTheWindowOpen)
{
    TDrsEditorEnv env;
    auto form = env.MakeForm();
    form->SetFileChanged();
    env.Boxes.Answer = QMessageBox::Cancel;
    // Here the cancelled question shows up as a false result from close(), not as an exception
    // reaching the caller as it does with DoNew.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->FileChanged);
    env.Boxes.Answer = QMessageBox::No;
    EXPECT_TRUE(form->close());
}

TEST(DrsEditorForm, NewOnASwbgArchiveSavesSwbgByDefault)
{
    TDrsEditorEnv env;
    const QString src = env.Write("s.drs", Build(dftSWBG, ThreeTables(), true));
    auto form = env.MakeForm();
    form->DoLoadFile(src);
    // Nothing changed since the load, so no question comes up. The file name is dropped but the
    // flavour stays, and that flavour decides the default filter of the next save.
    form->DoNew();
    EXPECT_EQ(Status(*form, 0), "Drs of SWBG");
    const QString out = env.Path("new.drs");
    env.Files.Files = {out};
    // The answer keeps the preselected filter.
    ASSERT_TRUE(form->DoSave());
    // With no current file name DoSave falls back to asking for one, hence exactly one dialog.
    ASSERT_EQ(env.Files.Seen.size(), 1u);
    EXPECT_EQ(env.Files.Seen[0].SelectedFilter, QStringLiteral("Drs files for SWGB(*.drs)"));
    TDrsFile check{TStoreEnvironment{}};
    check.LoadFromFile(out);
    EXPECT_EQ(check.FileType(), dftSWBG);
}

TEST(DrsEditorForm, RecentFilesKeepTheCaseOfNames)
{
    TDrsEditorEnv env;
    auto form = env.MakeForm();
    // Eleven names go into a list that holds ten, newest first. Adding f10 pushes out f0, so the
    // list runs from f10 down to f1.
    for (int i = 0; i < 11; ++i)
        form->AddRecentFile(QStringLiteral("/x/f%1.drs").arg(i));
    ASSERT_EQ(form->HotMenuItemSL.size(), 10);
    EXPECT_EQ(form->HotMenuItemSL.first(), "/x/f10.drs");
    EXPECT_EQ(form->HotMenuItemSL.last(), "/x/f1.drs");
    // A name already in the list moves to the front instead of being added twice, so the size
    // stays at 10.
    form->AddRecentFile("/x/f5.drs");
    EXPECT_EQ(form->HotMenuItemSL.first(), "/x/f5.drs");
    EXPECT_EQ(form->HotMenuItemSL.size(), 10);
    // Another case of letters is another file here.
    form->AddRecentFile("/x/F5.drs");
    EXPECT_EQ(form->HotMenuItemSL.value(0), "/x/F5.drs");
    EXPECT_EQ(form->HotMenuItemSL.value(1), "/x/f5.drs");
    // Both menus mirror the list, and each must be rebuilt when it changes. The item text starts
    // with the position in the list, marked as its shortcut key.
    EXPECT_EQ(form->MenuItem_HotFile->actions().size(), 10);
    EXPECT_EQ(form->DropDownMenu->actions().size(), 10);
    EXPECT_EQ(form->MenuItem_HotFile->actions()[0]->text(), "&0 /x/F5.drs");
}

TEST(DrsEditorForm, AVanishedRecentFileAsksWhetherToDropIt)
{
    TDrsEditorEnv env;
    auto form = env.MakeForm();
    form->AddRecentFile(env.Path("gone.drs"));
    env.Boxes.Answer = QMessageBox::No;
    // The click finds no file at that path and asks. No keeps the item, so the second click below
    // can ask about it again.
    form->RecentFileClick(0);
    ASSERT_EQ(env.Boxes.Seen.size(), 1u);
    EXPECT_EQ(env.Boxes.Seen[0].Text,
              QStringLiteral("文件已经不存在,是否将项目从菜单中删除?\r\n") + env.Path("gone.drs"));
    EXPECT_EQ(form->HotMenuItemSL.size(), 1);
    env.Boxes.Answer = QMessageBox::Yes;
    form->RecentFileClick(0);
    EXPECT_TRUE(form->HotMenuItemSL.isEmpty());
    EXPECT_TRUE(form->MenuItem_HotFile->actions().isEmpty());
    // With its last item gone the menu is also disabled.
    EXPECT_FALSE(form->MenuItem_HotFile->isEnabled());
}

TEST(DrsEditorForm, DropOpensTheFirstFileWhenItIsAnArchive)
{
    TDrsEditorEnv env;
    const QString upper = env.Write("UP.DRS", Build(dftAOE, ThreeTables(), true));
    const QString slp = env.Write("a.slp", QByteArray("x"));
    // A folder whose name ends in .drs passes the extension test, so the drop must also check that
    // it is a file.
    QDir().mkpath(env.Path("folder.drs"));
    auto form = env.MakeForm();
    // Only the first dropped name counts: the archive behind the .slp file is not looked for, and
    // the form stays empty.
    form->DropFiles({slp, upper});
    EXPECT_TRUE(form->CurFileName.isEmpty());
    form->DropFiles({env.Path("folder.drs")});
    EXPECT_TRUE(form->CurFileName.isEmpty());
    form->DropFiles({upper, slp});
    EXPECT_EQ(form->CurFileName, upper);
}

TEST(DrsEditorForm, CommandLineOpensTheFirstExistingArchive)
{
    TDrsEditorEnv env;
    const QString txt = env.Write("a.txt", "x");
    const QString one = env.Write("one.Drs", "x");
    const QString two = env.Write("two.drs", "x");
    // Unlike a drop, this search passes over names that do not fit: the program name, a wrong
    // extension and a missing file. The files contain just "x", so the choice rests on extension
    // and existence, not on content.
    EXPECT_EQ(TDrsEditorForm::FindCommandLineFile({"exe", txt, env.Path("missing.drs"), one, two}), one);
    EXPECT_EQ(TDrsEditorForm::FindCommandLineFile({"exe", txt}), QString());
    // Only the part after the last dot counts, in either case of letters, and a name without a dot
    // has no extension.
    EXPECT_TRUE(TDrsEditorForm::HasDrsExtension("a.b.DRS"));
    EXPECT_FALSE(TDrsEditorForm::HasDrsExtension("a.drs.bak"));
    EXPECT_FALSE(TDrsEditorForm::HasDrsExtension("drs"));
}

TEST(DrsEditorForm, WindowGrab)
{
    TDrsEditorEnv env;
    env.Write("csvs/units.csv", "1, archer\r\n2, Knight on horse\r\n10, bell\r\n");
    const QString src = env.Write("g.drs", Build(dftAOE, ThreeTables(), true));
    auto form = env.MakeForm();
    form->DoLoadFile(src);
    form->csvCombo->setCurrentIndex(1);
    form->SelectSingleRow(1);
    // Lets pending events run before the window is drawn into the picture. Neither the picture nor
    // the result of save() is checked.
    QCoreApplication::processEvents();
    form->grab().save(GrabPath(QStringLiteral("grab-drs-editor.png")));
}

TEST(DrsEditorForm, WorksWithoutSoundWhenTheAudioDeviceDoesNotStart)
{
    TDrsEditorEnv env;
    {
        // The inner scope destroys this form before the second one is made, so the two never exist
        // together.
        auto form = env.MakeForm();
        EXPECT_TRUE(form->BassIsInit);
        EXPECT_TRUE(form->MusicPlayer);
        EXPECT_TRUE(env.Boxes.Seen.empty());
    }
    // Whether the variable was set is remembered apart from its value, because an unset and an
    // empty variable both read as empty. It belongs to the whole process, so it is restored as
    // soon as the form is made and later tests keep their driver.
    const bool hadDriver = qEnvironmentVariableIsSet("SDL_AUDIODRIVER");
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    auto form = env.MakeForm();
    if (hadDriver)
        qputenv("SDL_AUDIODRIVER", driver);
    else
        qunsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(form->BassIsInit);
    EXPECT_FALSE(form->MusicPlayer);
    ASSERT_EQ(env.Boxes.Seen.size(), 1u);
    EXPECT_EQ(env.Boxes.Seen[0].Text, QStringLiteral("Cant not initialize the Bass.dll."));
    EXPECT_EQ(env.Boxes.Seen[0].Icon, QMessageBox::Critical);
    // Without sound the form must still open archives as usual.
    form->DoLoadFile(env.Write("t.drs", Build(dftAOE, ThreeTables(), true)));
    EXPECT_EQ(form->EntryModel->rowCount(), 5);
}

// The program ends with its main window, also while another window of it
// is open; a close that is cancelled ends nothing.
TEST(DrsEditorForm, ClosingTheMainWindowEndsTheProgram)
{
    TDrsEditorEnv env;
    auto form = env.MakeForm();
    QWidget other;
    other.show();
    bool timedOut = false;
    // A zero timer fires only once exec() below is running, so both closes happen inside the event
    // loop that the second one has to end.
    QTimer::singleShot(0, form.get(), [&] {
        form->SetFileChanged();
        env.Boxes.Answer = QMessageBox::Cancel;
        form->close();
        EXPECT_TRUE(form->isVisible());
        env.Boxes.Answer = QMessageBox::No;
        form->close();
    });
    // Keeps the test from hanging if closing the form does not end the loop. With the other window
    // as its context, the pending timer goes away with that window and cannot fire later on
    // variables that are gone.
    QTimer::singleShot(5000, &other, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    QApplication::exec();
    EXPECT_FALSE(timedOut);
    // Asked once for each close, not again by the ending program.
    EXPECT_EQ(env.Boxes.Seen.size(), 2u);
    EXPECT_FALSE(form->isVisible());
    // Ending the program closes its other windows too.
    EXPECT_FALSE(other.isVisible());
}
