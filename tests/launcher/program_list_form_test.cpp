/*
 * Clicks the real buttons of the launcher window and the file-type dialog, and catches what would
 * leave the program: process starts and opened addresses go to handlers, message boxes to a
 * recorder, shortcuts and registrations to the sandbox folders. What was caught or written is then
 * read back. Where a command line results, its arguments go through ChooseApplication, so that
 * button, command line and start-up dispatch are checked as one chain.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QPushButton>
#include <vector>

#include "launcher/dispatch.h"
#include "launcher/options_form.h"
#include "launcher/program_list_form.h"
#include "launcher/runners.h"
#include "platform/app_paths.h"
#include "platform/desktop_entry.h"
#include "platform/file_associations.h"
#include "platform/process_start.h"
#include "platform/shell_open.h"
#include "platform/shortcuts.h"
#include "tests/platform/xdg_sandbox.h"
#include "ui/dialogs.h"
#include "tests/dialog_answers.h"
#include "tests/grab_path.h"

namespace {

using TBoxes = TBoxRecorder;

// Takes the place of the process start for as long as it lives and keeps what each call asked for.
// The handler holds this object's address, so the object must stay where it was built.
struct TStarts
{
    struct TStart
    {
        QString Program;
        QStringList Arguments;
        QString Dir;
    };
    std::vector<TStart> Seen;
    // Read at the time of each start, so a test can set it after construction. A start that is
    // made to fail is recorded all the same.
    bool Succeed = true;
    TStarts()
    {
        SetProcessStartHandler([this](const QString& p, const QStringList& a, const QString& d) {
            Seen.push_back({p, a, d});
            return Succeed;
        });
    }
    // Without this the handler would outlive the object and the next start would write into freed
    // memory.
    ~TStarts() { SetProcessStartHandler({}); }
};

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// in the caller.
QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ProgramListForm : public ::testing::Test
{
protected:
    // The title belongs to the whole program and another test may have changed it; the caption
    // check on the shortcut question relies on this value.
    void SetUp() override { SetAppTitle(ApplicationTitle(TAppKind::Launcher)); }
    TXdgSandbox Sandbox;
    TBoxes Boxes;
};

TEST_F(ProgramListForm, CaptionsAndFixedSize)
{
    TProgramListForm form;
    EXPECT_EQ(form.windowTitle(), "Zorvel Pack 1.0");
    EXPECT_EQ(form.Label1->text(), QString::fromUtf8("选择要启动的程序."));
    EXPECT_EQ(form.BitBtn7->text(), QString::fromUtf8("退出(&X)"));
    EXPECT_EQ(form.BitBtn1->text(), "SLP Editor 1.0");
    EXPECT_EQ(form.BitBtn2->text(), "DRS Editor 1.0");
    EXPECT_EQ(form.BitBtn3->text(), "Animation Preview 1.0");
    EXPECT_EQ(form.Label3->text(), LauncherWebAddress());
    EXPECT_FALSE(LauncherWebAddress().isEmpty());
    EXPECT_EQ(form.Label3->cursor().shape(), Qt::PointingHandCursor);
    // These buttons carry an icon and no text, so the tooltip is the only wording the user gets.
    for (QPushButton* b : {form.BitBtn4, form.BitBtn5, form.BitBtn6, form.BitBtn8}) {
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_FALSE(b->toolTip().isEmpty());
        EXPECT_FALSE(b->icon().isNull());
    }
    for (QPushButton* b : {form.BitBtn1, form.BitBtn2, form.BitBtn3})
        EXPECT_FALSE(b->icon().isNull());
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed in size";
    EXPECT_GE(form.width(), 296);
    EXPECT_GE(form.height(), 261);
    EXPECT_EQ(TProgramListForm::ShortcutConfirmText("SLP Editor 1.0"),
              QString::fromUtf8("确定要建立 SLP Editor 1.0 的快捷方式到桌面?"));

    // Pictures for a person to look at.
    form.show();
    EXPECT_TRUE(form.grab().save(GrabPath(QStringLiteral("grab-launcher.png"))));
    TOptionsForm options;
    options.show();
    EXPECT_TRUE(options.grab().save(GrabPath(QStringLiteral("grab-file_types.png"))));
}

// Each run button starts the executable again with its tool's switch, in
// the executable's folder, and the launcher goes.
TEST_F(ProgramListForm, RunButtonsStartTheToolAndClose)
{
    // Pointers to members let the table name a button before a form exists; each row needs a form
    // of its own, since the click closes it.
    struct
    {
        QPushButton* TProgramListForm::* Button;
        const char* Switch;
        TAppKind Kind;
    } cases[] = {{&TProgramListForm::BitBtn1, "-app:SlpEditor", TAppKind::SlpEditor},
                 {&TProgramListForm::BitBtn2, "-app:DrsEditor", TAppKind::DrsEditor},
                 {&TProgramListForm::BitBtn3, "-app:Overview", TAppKind::Overview}};
    for (const auto& c : cases) {
        // Built before the form and anew for each row, so the count below is always one click's
        // worth.
        TStarts starts;
        TProgramListForm form;
        form.show();
        (form.*c.Button)->click();
        // Stops the test here, as Seen[0] is read next and would be out of range in an empty list.
        ASSERT_EQ(starts.Seen.size(), 1u) << c.Switch;
        EXPECT_EQ(starts.Seen[0].Program, ExePath());
        EXPECT_EQ(starts.Seen[0].Arguments, QStringList{c.Switch});
        EXPECT_EQ(starts.Seen[0].Dir, ExeDir());
        // The recorded switch goes back through the dispatcher, which ties the button to the tool
        // that really opens.
        EXPECT_EQ(ChooseApplication(starts.Seen[0].Arguments), c.Kind);
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(Boxes.Seen.empty());
    }
}

TEST_F(ProgramListForm, AToolThatCannotStartIsReported)
{
    TStarts starts;
    starts.Succeed = false;
    TProgramListForm form;
    form.show();
    form.BitBtn2->click();
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_EQ(Boxes.Seen[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(Boxes.Seen[0].Text.contains("DRS Editor 1.0"));
    EXPECT_TRUE(form.isVisible()) << "the user can try again";
}

TEST_F(ProgramListForm, CancellingTheShortcutQuestionWritesNothing)
{
    // The recorder gives this answer to the question. A single box is expected because no result
    // message follows a cancelled question.
    Boxes.Answer = QMessageBox::Cancel;
    TProgramListForm form;
    form.BitBtn4->click();
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_EQ(Boxes.Seen[0].Text, TProgramListForm::ShortcutConfirmText("SLP Editor 1.0"));
    EXPECT_EQ(Boxes.Seen[0].Icon, QMessageBox::Question);
    EXPECT_EQ(Boxes.Seen[0].Buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(Boxes.Seen[0].Caption, "Zorvel Pack 1.0");
    // Not even the Desktop folder may be created before the user agrees.
    EXPECT_FALSE(QDir(Sandbox.Home() + "/Desktop").exists());
}

// A shortcut on the desktop starts its tool: its command line, read the
// way a desktop reads it, dispatches to that tool.
TEST_F(ProgramListForm, ShortcutsStartTheirTool)
{
    struct
    {
        QPushButton* TProgramListForm::* Button;
        const char* Title;
        TAppKind Kind;
    } cases[] = {{&TProgramListForm::BitBtn4, "SLP Editor 1.0", TAppKind::SlpEditor},
                 {&TProgramListForm::BitBtn5, "DRS Editor 1.0", TAppKind::DrsEditor},
                 {&TProgramListForm::BitBtn6, "Animation Preview 1.0", TAppKind::Overview}};
    // One form serves every row, because making a shortcut does not close the window as running a
    // tool does.
    TProgramListForm form;
    for (const auto& c : cases) {
        // Clearing makes the indexes below count from this row's first click.
        Boxes.Seen.clear();
        (form.*c.Button)->click();
        (form.*c.Button)->click(); // a second one replaces the first
        // Each click brings two boxes, the question and then the result, so two clicks give four:
        // index 0 is the first question and index 1 its "OK".
        ASSERT_EQ(Boxes.Seen.size(), 4u);
        EXPECT_EQ(Boxes.Seen[1].Text, "OK");
        EXPECT_EQ(Boxes.Seen[1].Icon, QMessageBox::Information);
        const QString file = Sandbox.Home() + "/Desktop/" + c.Title + ".desktop";
        // The Exec line must split into the executable and one switch; mid(1) drops the
        // executable, leaving what the program would receive as its arguments.
        const QStringList argv = DesktopExecArguments(DesktopEntryValue(ReadAll(file), "Exec"));
        ASSERT_EQ(argv.size(), 2) << c.Title;
        EXPECT_EQ(argv[0], ExePath());
        EXPECT_EQ(ChooseApplication(argv.mid(1)), c.Kind) << c.Title;
        EXPECT_TRUE(DesktopFileValid(file));
    }
    // Six clicks leave three files, which shows that the second shortcut replaced the first
    // instead of adding a numbered copy.
    EXPECT_EQ(QDir(Sandbox.Home() + "/Desktop").entryList(QDir::Files).size(), 3);
}

TEST_F(ProgramListForm, AShortcutThatCannotBeWrittenIsReported)
{
    // A plain file named Desktop stands where the folder should be, so nothing can be created
    // beneath it.
    QFile blocker(Sandbox.Home() + "/Desktop");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TProgramListForm form;
    form.BitBtn6->click();
    // The question still comes first, so the failure is the second box.
    ASSERT_EQ(Boxes.Seen.size(), 2u);
    EXPECT_EQ(Boxes.Seen[1].Icon, QMessageBox::Critical);
    EXPECT_TRUE(Boxes.Seen[1].Text.contains("Animation Preview 1.0"));
}

TEST_F(ProgramListForm, WebAddressLabel)
{
    QStringList opened;
    // The handler refers to the local list, so it has to be removed before the test ends.
    SetShellOpenHandler([&](const QString& target) {
        opened << target;
        return true;
    });
    TProgramListForm form;
    form.show();
    // Enter and leave are sent straight to the label, which keeps the colour checks independent of
    // where the real pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(form.Label3, &enter);
    EXPECT_EQ(form.Label3->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form.Label3, &leave);
    EXPECT_EQ(form.Label3->palette().color(QPalette::WindowText), QColor(Qt::black));
    // A point within the label. The release alone opens the address, with no press before it; the
    // held buttons are NoButton because the left one is already up by then.
    const QPointF inside(2, 2);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, form.Label3->mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.Label3, &release);
    EXPECT_EQ(opened, QStringList{LauncherWebAddress()});
    SetShellOpenHandler({});
}

TEST_F(ProgramListForm, OptionsButtonShowsTheFileTypeDialog)
{
    TProgramListForm form;
    QString seenTitle;
    // Must be queued before the click: the click blocks in the modal dialog's own event loop,
    // where this timer fires, notes the title and closes the dialog. If no dialog appears, the
    // title stays empty and the check fails.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            seenTitle = w->windowTitle();
            static_cast<QDialog*>(w)->reject();
        }
    });
    form.BitBtn8->click();
    EXPECT_EQ(seenTitle, QString::fromUtf8("设置"));
}

class OptionsForm : public ::testing::Test
{
protected:
    TXdgSandbox Sandbox;
    TBoxes Boxes;
    // The user's list of default applications. Tests plant another program's entry here, or block
    // the path to force a failure.
    QString ListFile() const { return Sandbox.ConfigHome() + "/mimeapps.list"; }
};

TEST_F(OptionsForm, CaptionsAndState)
{
    // Done before the form is built, as the boxes take their state from the registrations at that
    // time. With one type registered and the other not, a box that read the wrong type would be
    // caught.
    ASSERT_TRUE(AssociateDrs());
    TOptionsForm form;
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("设置"));
    EXPECT_EQ(form.checkbox_Drs->text(), QString::fromUtf8("设置文件关联: *.drs"));
    EXPECT_EQ(form.CheckBox_slp->text(), QString::fromUtf8("设置文件关联: *.slp"));
    EXPECT_EQ(form.BitBtn1->text(), QString::fromUtf8("确定(&O)"));
    EXPECT_EQ(form.BitBtn2->text(), QString::fromUtf8("取消(Esc)"));
    EXPECT_TRUE(form.Label1->text().contains(QString::fromUtf8("\"管理员身份\"")));
    EXPECT_TRUE(form.checkbox_Drs->isChecked());
    EXPECT_FALSE(form.CheckBox_slp->isChecked());
    EXPECT_TRUE(form.BitBtn1->isDefault());
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_GE(form.width(), 402);
    EXPECT_GE(form.height(), 149);
}

TEST_F(OptionsForm, OkAppliesTheChangedBoxes)
{
    {
        // The form goes at the end of the block, so the next one has to read its state from what
        // was written.
        TOptionsForm form;
        form.CheckBox_slp->setChecked(true);
        form.checkbox_Drs->setChecked(true);
        form.BitBtn1->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(IsSlpAssociated());
    EXPECT_TRUE(IsDrsAssociated());
    {
        // Both boxes start ticked here and just one is changed, so a dialog that applied every box
        // or cleared both types would fail below.
        TOptionsForm form;
        form.CheckBox_slp->setChecked(false);
        form.BitBtn1->click();
    }
    EXPECT_FALSE(IsSlpAssociated());
    EXPECT_TRUE(IsDrsAssociated()) << "a box left alone is not applied";
    EXPECT_TRUE(Boxes.Seen.empty());
}

// A double-clicked file starts the executable with the file, and the
// start-up dispatch picks the editor for it.
TEST_F(OptionsForm, AnAssociatedFileOpensInItsEditor)
{
    struct
    {
        TAssociatedType Type;
        // The blank must not split the name into two arguments, and the capitals must not hide the
        // extension.
        const char* File;
        TAppKind Kind;
    } cases[] = {{TAssociatedType::atSlp, "Unit Walk.SLP", TAppKind::SlpEditor},
                 {TAssociatedType::atDrs, "graphics.drs", TAppKind::DrsEditor}};
    for (const auto& c : cases) {
        {
            // The sandbox is shared by the rows, so the first type is still registered when the
            // second is added.
            TOptionsForm form;
            (c.Type == TAssociatedType::atSlp ? form.CheckBox_slp : form.checkbox_Drs)->setChecked(true);
            form.BitBtn1->click();
        }
        const QString file = Sandbox.Dir.filePath(c.File);
        // The file has to exist, because the dispatcher sends a missing one to the launcher.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        const TAssociationInfo info = AssociationInfo(c.Type);
        const QByteArray entry = ReadAll(Sandbox.DataHome() + "/applications/" + info.DesktopId);
        // The file is handed over as a desktop would do it on a double click, and must come out as
        // exactly one argument after the executable.
        const QStringList argv = DesktopExecArguments(DesktopEntryValue(entry, "Exec"), {file});
        ASSERT_EQ(argv, (QStringList{ExePath(), file}));
        EXPECT_EQ(ChooseApplication(argv.mid(1)), c.Kind) << c.File;
    }
}

TEST_F(OptionsForm, CancelChangesNothing)
{
    TOptionsForm form;
    form.CheckBox_slp->setChecked(true);
    form.BitBtn2->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(IsSlpAssociated());
    // The list is not created at all, which is stricter than finding no entry in it.
    EXPECT_FALSE(QFile::exists(ListFile()));
}

// Another program's registration stays, whatever the boxes said.
TEST_F(OptionsForm, AnotherProgramsTypeIsLeftAlone)
{
    const QByteArray theirs = "[Default Applications]\napplication/x-slp-sprite=other.desktop;\n";
    QDir().mkpath(Sandbox.ConfigHome());
    QFile f(ListFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(theirs);
    f.close();
    TOptionsForm form;
    // The type has a default program, but not this one, so the box is clear. Pressing OK without
    // touching it must leave the list the same byte for byte.
    EXPECT_FALSE(form.CheckBox_slp->isChecked());
    form.BitBtn1->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(ReadAll(ListFile()), theirs);
}

TEST_F(OptionsForm, AFailedChangeIsReportedAndTheDialogStays)
{
    // With a folder at that path the list can be neither read nor replaced as a file, so the
    // association fails part way.
    ASSERT_TRUE(QDir().mkpath(ListFile())); // a folder where the list should be
    TOptionsForm form;
    form.CheckBox_slp->setChecked(true);
    form.BitBtn1->click();
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_EQ(Boxes.Seen[0].Icon, QMessageBox::Critical);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.CheckBox_slp->isChecked()) << "the box shows what is in place";
    const TAssociationInfo info = AssociationInfo(TAssociatedType::atSlp);
    // The desktop entry and the type package belong to the same change, so a failure at the list
    // must not leave either of them in place.
    EXPECT_FALSE(QFile::exists(Sandbox.DataHome() + "/applications/" + info.DesktopId)) << "nothing left behind";
    EXPECT_FALSE(QFile::exists(Sandbox.DataHome() + "/mime/packages/" + info.PackageName));
}

// The registration is written and only the type database could not be
// rebuilt: the message says so and the box shows the registration in place.
TEST_F(OptionsForm, AFailedDatabaseUpdateIsReportedAsThat)
{
    // Has to stay in scope through the click, since the form runs the tool when OK is pressed. The
    // text given here is what the message box must repeat.
    TToolsFirst failing(FailingTool(Sandbox, "update-mime-database", "the disk is full"));
    TOptionsForm form;
    form.checkbox_Drs->setChecked(true);
    form.BitBtn1->click();
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_TRUE(Boxes.Seen[0].Text.startsWith(QString::fromUtf8("文件关联已写入, 但未能更新文件类型数据库")))
        << Boxes.Seen[0].Text.toStdString();
    EXPECT_TRUE(Boxes.Seen[0].Text.contains("the disk is full"));
    EXPECT_NE(form.result(), QDialog::Accepted);
    // Unlike a failed registration, the box stays ticked because the association itself is in
    // place, though the dialog is not accepted in either case.
    EXPECT_TRUE(form.checkbox_Drs->isChecked());
    EXPECT_TRUE(IsDrsAssociated());
}

} // namespace
