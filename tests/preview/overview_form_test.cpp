/*
 * Drives a real TOverviewForm through its fields, actions and timer slots, and checks its
 * settings, loading, playback, walking and painting. The tests write small unit files in which the
 * palette index of a frame tells its state and number, so a single painted pixel shows what is
 * being played. The fixture replaces the program directory, the tick count and the message box for
 * the whole process, and takes them back after each test. Playback is checked by TTickDriver,
 * which moves the test's clock and fires the frame timer's signal itself; only the last test lets
 * the real clock and timers run.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QMimeData>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#include "tests/grab_path.h"
#include "formats/draw_helpers.h"
#include "formats/ini_file.h"
#include "formats/palette.h"
#include "platform/app_paths.h"
#include "platform/tick_count.h"
#include "preview/overview_form.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"
#include "unit_test_util.h"

namespace {

// A drop as the platform delivers it: entering, then dropping.
void DropOn(QWidget* target, const QList<QUrl>& urls)
{
    // The events keep only a pointer to the mime data. sendEvent returns after the target has
    // handled the event, so a local object lives long enough. The entering comes first because Qt
    // passes a drop on to the widget that accepted the drag.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

// Gives the colour an unmirrored sprite pixel of this index has on screen. Together with
// FrameIndexOf it turns a sampled pixel back into a state and a frame. States lie 30 indices
// apart, so a state may have at most 30 frames in its file, six per facing, before it runs into
// the next one; the highest index is then 40 + 120 + 29 = 189, still below the 199 of the left
// column.
QRgb PaletteRgb(int index) { return ColorToRgb(RGBToColor(DefaultPalette[size_t(index)])); }

// The index of frame i of state s in the test unit.
int FrameIndexOf(int s, int i) { return 40 + 30 * s + i; }

// Gives each test an empty program directory of its own, a clock that stands still until the test
// moves it, and message boxes that are collected instead of shown.
class OverviewFormTest : public ::testing::Test
{
protected:
    // The overrides have to be in place before a window is constructed, since the forms find their
    // settings and palettes under the program directory.
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        SetExeDirOverride(FDir.path());
        // Reads FNow at each call, so a test moves the window's time by assigning to the field.
        SetTickCountOverride([this] { return FNow; });
        // Answers at once, so that a message box cannot hold up the test. The collected texts let
        // a test check both what was said and how often.
        SetMessageBoxHandler([this](const TMessageBoxRequest& r) {
            FMessages << r.Text;
            return QMessageBox::Ok;
        });
    }
    // The handlers capture the fixture or locals of a test and must not outlive them. The colour
    // and file dialog handlers are set by single tests, but are cleared here so that those tests
    // need not do it, even when an ASSERT leaves them early.
    void TearDown() override
    {
        SetExeDirOverride(QString());
        SetTickCountOverride({});
        SetMessageBoxHandler({});
        SetColorDialogHandler({});
        SetFileDialogHandler({});
    }

    // A unit file of state s with n frames per facing: frame i is 4 x 4 of
    // FrameIndexOf(s, i), left column index 199, its bottom-right pixel
    // undrawn, hotspot (1, 1).
    QString WriteState(int s, int n, const QString& name = QString())
    {
        // The default name depends on the state alone, so writing a state again replaces its file.
        // A test that needs a second file of the same state passes a name.
        const QString path = FDir.filePath(name.isEmpty() ? QStringLiteral("state %1.slp").arg(s) : name);
        // A file holds five facings of n frames; the window makes the other three by mirroring.
        // With n = 4 the file has 20 frames and the loaded list 32.
        WriteUnitFile(path, 5 * n, [s](int i) {
            QImage img = SolidPicture(4, 4, FrameIndexOf(s, i), 199);
            img.setPixel(3, 3, 255);
            return TTestFrame{img, 1, 1};
        });
        return path;
    }

    // A shown window whose fields name a unit of these frames per facing.
    std::unique_ptr<TOverviewForm> MakeForm(std::array<int, 5> n = {2, 2, 2, 3, 4})
    {
        // Only fills in the names. Nothing is loaded until actReload is triggered, so a test can
        // still change fields, speed or files before that. A second call in the same test writes
        // the five files anew.
        auto form = std::make_unique<TOverviewForm>();
        form->show();
        for (int s = 0; s < kUnitStateCount; ++s)
            form->LabeledEdits[size_t(s)]->setText(WriteState(s, n[size_t(s)]));
        return form;
    }

    // Reads the picture the paint box holds, not the screen. It shows the state of the last paint,
    // so a test that changes the form has to call PaintFrame() first.
    QRgb PixelAt(TOverviewForm& form, int x, int y) { return form.PaintBox1->Picture().pixel(x, y); }

    QTemporaryDir FDir;
    // Milliseconds. The start is not 0 because the form's Interval is 0 while playback is stopped;
    // a load at this time sets it to 1000.
    uint32_t FNow = 1000;
    QStringList FMessages;
};

// The temporary directory holds neither an ini file nor palettes here, so these are the values the
// window falls back to.
TEST_F(OverviewFormTest, AFirstStartShowsTheDefaults)
{
    TOverviewForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), AppTitle());
    for (QLineEdit* e : form.LabeledEdits)
        EXPECT_TRUE(e->text().isEmpty());
    EXPECT_EQ(form.ComboBox1->currentText(), "AOE2");
    EXPECT_EQ(form.ComboBox2->currentText(), "Player 1");
    EXPECT_EQ(form.ComboBox2->count(), 8);
    EXPECT_EQ(form.comboZoom->currentText(), "100%");
    // Colours of the form are in blue, green, red order from the high byte down: 0x6A6F11 has red
    // 0x11, green 0x6F and blue 0x6A.
    EXPECT_EQ(form.bgColor, 0x6A6F11u);
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_EQ(form.Timer1->interval(), 80);
    EXPECT_EQ(form.MoveTimer->interval(), 8);
    EXPECT_EQ(form.CurState, usStand);
    EXPECT_EQ(form.CurTrend, teTop);
    EXPECT_FALSE(form.Runing);
    EXPECT_EQ(form.ProgressBar1->maximum(), 10);
    EXPECT_EQ(form.actReload->text(), QString::fromUtf8("重新载入(F8)"));
    EXPECT_EQ(form.BitBtn6->text(), QString::fromUtf8("重新载入(F8)"));
    EXPECT_EQ(form.actReload->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(form.actUnitDeath->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_EQ(form.FileActions[4]->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(form.Panel3->text(), QString::fromUtf8("右键移动,左键攻击,F12 死亡"));
    EXPECT_EQ(form.EditLabels[4]->text(), QString::fromUtf8("尸体"));
    EXPECT_FALSE(form.acceptDrops()) << "the window itself takes no drops";
}

// The built-in entry stays first and the files follow, sorted without their extension. Only the
// last extension is cut, so c.d.pal becomes c.d, and .PAL counts as well as .pal.
TEST_F(OverviewFormTest, PalettesAreListedByName)
{
    // A directory whose name ends in .pal must not turn up in the list.
    QDir(FDir.path()).mkpath("Palettes/x.pal");
    for (const char* name : {"b.pal", "A.PAL", "c.d.pal", "e.txt"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZP_TEST_DATA "/four_colors.pal"), FDir.filePath("Palettes/") + name));
    TOverviewForm form;
    QStringList items;
    for (int i = 0; i < form.ComboBox1->count(); ++i)
        items << form.ComboBox1->itemText(i);
    EXPECT_EQ(items, QStringList({"AOE2", "A", "b", "c.d"}));
    // The list runs parallel to the combo box, the built-in entry included, so index 2 is b.pal in
    // both.
    ASSERT_EQ(form.palettelist.size(), 4);
    EXPECT_TRUE(form.palettelist[2].Path.endsWith("/Palettes/b.pal"));
}

TEST_F(OverviewFormTest, SettingsRoundTrip)
{
    // Two palette files make index 2 a valid choice below; without them the restored index would
    // be out of range and replaced by 0.
    QDir(FDir.path()).mkpath("Palettes");
    for (const char* name : {"one.pal", "two.pal"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZP_TEST_DATA "/four_colors.pal"), FDir.filePath("Palettes/") + name));
    {
        TOverviewForm form;
        form.show();
        // None of these files exists: the names are stored and restored as typed, unchecked. The
        // empty one and the blanks around the last one test that the ini file keeps both.
        const char* names[] = {"/u/stand.slp", "/u/walk it.slp", "", "/u/die.slp", " /u/corpse.slp "};
        for (int i = 0; i < 5; ++i)
            form.LabeledEdits[size_t(i)]->setText(QString::fromUtf8(names[i]));
        form.OpenDialogFileName = "/u/last.slp";
        form.ComboBox1->setCurrentIndex(2);
        form.ComboBox2->setCurrentIndex(5);
        form.comboZoom->setCurrentIndex(2);
        form.SetBgColor(0x123456);
        form.CheckBox1->click();
        EXPECT_EQ(form.Timer1->interval(), 240);
        EXPECT_EQ(form.MoveTimer->interval(), 65);
        form.setGeometry(40, 50, 700, 460);
        // Closing writes the settings. The block then ends the first window before the file is
        // read and a second window is opened on it.
        form.close();
    }
    const TIniFile ini(FDir.filePath("OverviewForm.ini"));
    EXPECT_EQ(ini.ReadString("Options", "Move", ""), "/u/walk it.slp");
    EXPECT_EQ(ini.ReadString("Options", "Corpse", ""), " /u/corpse.slp ");
    EXPECT_EQ(ini.ReadInteger("Options", "Background", 0), 0x123456);
    // Flags are stored as the texts 1 and 0.
    EXPECT_EQ(ini.ReadString("Options", "Slow", ""), "1");
    EXPECT_EQ(ini.ReadString("Options", "WindowIsMax", ""), "0");
    EXPECT_EQ(ini.ReadInteger("Options", "WinWidth", 0), 700);

    TOverviewForm form;
    form.show();
    EXPECT_EQ(form.LabeledEdits[0]->text(), "/u/stand.slp");
    EXPECT_EQ(form.LabeledEdits[1]->text(), "/u/walk it.slp");
    EXPECT_EQ(form.LabeledEdits[1]->cursorPosition(), form.LabeledEdits[1]->text().size());
    EXPECT_EQ(form.LabeledEdits[2]->text(), "");
    EXPECT_EQ(form.LabeledEdits[4]->text(), " /u/corpse.slp ");
    EXPECT_EQ(form.OpenDialogFileName, "/u/last.slp");
    EXPECT_EQ(form.ComboBox1->currentIndex(), 2);
    EXPECT_EQ(form.ComboBox2->currentIndex(), 5);
    EXPECT_EQ(form.comboZoom->currentIndex(), 2);
    EXPECT_EQ(form.bgColor, 0x123456u);
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_EQ(form.Timer1->interval(), 240);
    EXPECT_EQ(form.size(), QSize(700, 460));
}

// Each case writes three indices and names the three expected ones. There are no palette files
// here, so 0 is the only palette index that exists and 4 falls back to it. A player of 9 becomes
// 7, the last of eight, and a zoom of 7 becomes 3; negative values become 0.
TEST_F(OverviewFormTest, OutOfRangeSettingsAreClampedOrReplaced)
{
    const struct
    {
        int Palette, Player, Zoom;
        int WantPalette, WantPlayer, WantZoom;
    } cases[] = {{4, 9, 7, 0, 7, 3}, {-1, -3, -2, 0, 0, 0}, {0, 3, 1, 0, 3, 1}};
    for (const auto& c : cases) {
        TIniFile ini(FDir.filePath("OverviewForm.ini"));
        ini.WriteInteger("Options", "PaletteIndex", c.Palette);
        ini.WriteInteger("Options", "PlayerNumber", c.Player);
        ini.WriteInteger("Options", "Zoom", c.Zoom);
        ini.WriteString("Options", "Background", "teal");
        // Writes the file out before the form below reads it.
        ini.UpdateFile();
        TOverviewForm form;
        form.show();
        EXPECT_EQ(form.ComboBox1->currentIndex(), c.WantPalette);
        EXPECT_EQ(form.ComboBox2->currentIndex(), c.WantPlayer);
        EXPECT_EQ(form.comboZoom->currentIndex(), c.WantZoom);
        EXPECT_EQ(form.bgColor, 0x6A6F11u) << "no number: the default";
    }
}

// The bounds in the ini file come from an earlier normal window. A maximized close may only set
// the flag: writing the maximized size would lose the bounds to go back to.
TEST_F(OverviewFormTest, AMaximizedCloseKeepsTheBoundsOfTheLastNormalOne)
{
    {
        TIniFile ini(FDir.filePath("OverviewForm.ini"));
        ini.WriteInteger("Options", "WinLeft", 11);
        ini.WriteInteger("Options", "WinWidth", 612);
        ini.UpdateFile();
    }
    TOverviewForm form;
    form.show();
    form.showMaximized();
    // The change of the window state may reach the form only through the event loop, so
    // isMaximized() is asked after the events have run.
    QCoreApplication::processEvents();
    if (!form.isMaximized())
        GTEST_SKIP() << "the platform does not maximize";
    form.close();
    const TIniFile ini(FDir.filePath("OverviewForm.ini"));
    EXPECT_EQ(ini.ReadString("Options", "WindowIsMax", ""), "1");
    EXPECT_EQ(ini.ReadInteger("Options", "WinLeft", 0), 11);
    EXPECT_EQ(ini.ReadInteger("Options", "WinWidth", 0), 612);
}

// A drop fills the field it lands on and no other. The further files are ignored and not handed on
// to the fields that follow.
TEST_F(OverviewFormTest, AFileDropTakesTheFirstFileWhole)
{
    TOverviewForm form;
    form.show();
    // Longer than any fixed buffer, with blanks inside.
    const QString first = FDir.filePath(QString(300, QLatin1Char('a')) + " b c.slp");
    const QList<QUrl> urls = {QUrl::fromLocalFile(first), QUrl::fromLocalFile("/x/second.slp"),
                              QUrl::fromLocalFile("/x/3.slp")};
    DropOn(form.LabeledEdits[2], urls);
    EXPECT_EQ(form.LabeledEdits[2]->text(), first);
    EXPECT_EQ(form.LabeledEdits[2]->cursorPosition(), first.size());
    for (int i : {0, 1, 3, 4})
        EXPECT_TRUE(form.LabeledEdits[size_t(i)]->text().isEmpty());

    // The paint area and the panel take no files, so a drop there must not end up in the first
    // field.
    DropOn(form.PaintBox1, urls);
    DropOn(form.Panel1, urls);
    EXPECT_TRUE(form.LabeledEdits[0]->text().isEmpty());
}

// FileActions and LabeledEdits share their index: action 2 fills field 2. The chosen name is also
// kept in OpenDialogFileName, and the next dialog starts from it, whichever field it is opened
// for.
TEST_F(OverviewFormTest, TheOpenDialogFillsItsFieldAndKeepsItsName)
{
    TOverviewForm form;
    form.show();
    QString seenDir;
    SetFileDialogHandler([&](const TFileDialogRequest& r) {
        seenDir = r.Dir;
        return TFileDialogResult{{"/u/attack.slp"}, QString()};
    });
    form.FileActions[2]->trigger();
    EXPECT_EQ(form.LabeledEdits[2]->text(), "/u/attack.slp");
    EXPECT_EQ(form.OpenDialogFileName, "/u/attack.slp");
    form.FileActions[3]->trigger();
    EXPECT_EQ(seenDir, "/u/attack.slp");
    // An empty result stands for a cancelled dialog, which must leave the field as it was.
    SetFileDialogHandler([](const TFileDialogRequest&) { return TFileDialogResult{}; });
    form.FileActions[0]->trigger();
    EXPECT_TRUE(form.LabeledEdits[0]->text().isEmpty());
}

// The names are checked before any list is emptied. Two files are missing, yet only the first in
// field order is reported and focused. Playback stops, but the frames of the earlier load remain.
TEST_F(OverviewFormTest, AMissingFileIsReportedAndFocusedAndNothingIsCleared)
{
    auto form = MakeForm();
    // A good load first, so that there are frames to keep and a running playback to stop.
    form->actReload->trigger();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
    EXPECT_TRUE(form->Runing);
    form->LabeledEdits[1]->setText("  " + FDir.filePath("gone.slp") + " ");
    form->LabeledEdits[3]->setText(FDir.filePath("gone too.slp"));
    form->actReload->trigger();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], ErrorDisplayText(QString::fromUtf8("无效的文件路径: 文件不存在")));
    EXPECT_EQ(form->focusWidget(), form->LabeledEdits[1]);
    EXPECT_EQ(form->LabeledEdits[1]->text(), FDir.filePath("gone.slp")) << "trimmed in the field";
    EXPECT_FALSE(form->Runing);
    for (int s = 0; s < 5; ++s)
        EXPECT_GT(form->BmpLists[size_t(s)].Count(), 0) << s;
}

// Each state has its own number of frames per facing where it matters, so that a list filled from
// another state's file shows up in the counts.
TEST_F(OverviewFormTest, AReloadFillsEveryStateAndStartsPlayback)
{
    auto form = MakeForm({1, 2, 1, 3, 4});
    // Set before the load to show that loading leaves both alone, while it puts the unit back at
    // (200, 200).
    form->CurState = usAttack;
    form->CurTrend = teLeft;
    form->actReload->trigger();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
    const int n[] = {1, 2, 1, 3, 4};
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(form->BmpLists[size_t(s)].TrendSize(), n[s]);
        EXPECT_EQ(form->BmpLists[size_t(s)].Count(), 8 * n[s]);
        EXPECT_EQ(form->XyLists[size_t(s)].Count(), 8 * n[s]);
    }
    EXPECT_EQ(form->ProgressBar1->value(), 10);
    EXPECT_TRUE(form->Runing);
    EXPECT_TRUE(form->Timer1->isActive());
    // Interval holds the tick count at which the present state began, here the fixture's 1000, and
    // goes back to 0 on stop.
    EXPECT_EQ(form->Interval, 1000u);
    EXPECT_EQ(form->CurPos, QPoint(200, 200));
    EXPECT_EQ(form->CurState, usAttack) << "state and facing stay";
    EXPECT_EQ(form->CurTrend, teLeft);
    form->actStop->trigger();
    EXPECT_FALSE(form->Runing);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->Interval, 0u);
}

// The load lets events through at each progress step, so a second load could start inside the
// first and empty lists that are being filled. DoReLoad() has to return false then.
TEST_F(OverviewFormTest, AReloadAskedForDuringAReloadIsRefusedAndTheListsDoNotMix)
{
    auto form = MakeForm();
    // One frame per facing instead of four: if the load took the name from the field when it
    // reached the corpse, TrendSize() would be 1.
    const QString other = WriteState(4, 1, "other corpse.slp");
    int steps = 0;
    bool nested = true;
    form->SetProgressHook([&] {
        // Only the first step interferes. The count below stays at 10, which also shows that the
        // refused loads made no progress steps of their own.
        if (steps++ == 0) {
            // What the window would do on F8 and on an edit while the load
            // lets window messages through.
            form->actReload->trigger();
            nested = form->DoReLoad();
            form->LabeledEdits[4]->setText(other);
        }
    });
    form->actReload->trigger();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
    EXPECT_FALSE(nested);
    EXPECT_EQ(steps, 10);
    EXPECT_FALSE(form->Loading());
    EXPECT_EQ(form->BmpLists[usAshes].TrendSize(), 4) << "the names the load began with";
    EXPECT_EQ(form->BmpLists[usAshes].Count(), 32);
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(form->BmpLists[size_t(s)].Count(), 8 * form->BmpLists[size_t(s)].TrendSize()) << s;
    EXPECT_TRUE(form->Runing);
}

// What the paint area shows: the state and the frame of its facing.
struct TShown
{
    // Frame counts within the facing from 0. The driver uses -1 for a picture it does not
    // recognise, which no expected sequence contains.
    TUnitState State;
    int Frame;
    bool operator==(const TShown& o) const { return State == o.State && Frame == o.Frame; }
};
// Lets GoogleTest print a failed comparison as "death 2" instead of raw bytes. The names are
// indexed by the state's value and must keep its order.
std::ostream& operator<<(std::ostream& os, const TShown& s)
{
    const char* const names[kUnitStateCount] = {"stand", "move", "attack", "death", "corpse"};
    return os << names[s.State] << ' ' << s.Frame;
}
std::vector<TShown> Frames(TUnitState s, std::initializer_list<int> frames)
{
    std::vector<TShown> out;
    for (int f : frames)
        out.push_back({s, f});
    return out;
}
// Joins expected sequences, so that a run through several states reads as one expression.
std::vector<TShown> operator+(std::vector<TShown> a, const std::vector<TShown>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The frame timer of a window on the test's clock, ticking as Qt's timers
// do: one interval after it was last started and every interval after
// that. A precise timer's tick may come a few milliseconds late, without
// moving the ticks after it; a coarse one may stretch every interval by up
// to 5 %, and does so here. Each tick is the timer's own signal, so the
// window runs what the real timer runs. After every tick, and after every
// command through Record(), the driver notes what the paint area shows.
class TTickDriver
{
public:
    // Keeps references to both. The clock has to be the one the tick count override reads, or the
    // window would not see the time move.
    TTickDriver(TOverviewForm& form, uint32_t& now) : FForm(form), FNow(now) {}

    // Runs the ticks due up to `ms` after the clock's present time; the
    // clock then stands at that time, or at the last tick when it came
    // later.
    void RunFor(uint32_t ms)
    {
        // May wrap past 2^32, as the due times below may.
        const uint32_t end = FNow + ms;
        for (;;) {
            // Asked again on each round, because a tick can change the state and start the timer
            // anew, which moves the next due time.
            Sync();
            if (!FForm.Timer1->isActive())
                break;
            // Reckoned from the start and not from the last tick, so lateness does not add up.
            // Started at 1000 with 80 ms, the third tick is due at 1240 and comes at 1249, the
            // fourth is due at 1320 and comes at 1321.
            const uint32_t due = FStart + uint32_t(FTicks + 1) * Step();
            // The differences wrap like the tick count.
            if (int32_t(due - end) > 0)
                break;
            FNow = due + (FForm.Timer1->timerType() == Qt::PreciseTimer ? kLate[FTicks % 5] : 0);
            // Counted before the signal. If the tick starts the timer anew, Record() sets the
            // count back to 0, and counting after that would skip the new timer's first tick.
            ++FTicks;
            // Invoked by name, because timeout is a private signal of QTimer that other classes
            // cannot emit. In the same thread the connected slots run before the call returns.
            QMetaObject::invokeMethod(FForm.Timer1, "timeout");
            Record();
        }
        // The last tick may have come later than the end; the clock must not be turned back then.
        if (int32_t(end - FNow) > 0)
            FNow = end;
    }

    // Notes the picture the paint area holds now.
    void Record()
    {
        // A command before this call may have started the timer anew.
        Sync();
        // With the unit at (200, 200), hotspot (1, 1) and 100% zoom, this is sprite pixel (2, 1),
        // which is neither in the left column nor the undrawn corner. The driver therefore relies
        // on that position and zoom and on the facing teTop.
        const QRgb c = FForm.PaintBox1->Picture().pixel(201, 200);
        for (int s = 0; s < kUnitStateCount; ++s) {
            const int n = FForm.BmpLists[size_t(s)].TrendSize();
            // Facing teTop is block 4: the file's frames 4n .. 5n - 1.
            for (int f = 0; f < n; ++f)
                if (c == PaletteRgb(FrameIndexOf(s, 4 * n + f))) {
                    Shown.push_back({TUnitState(s), f});
                    return;
                }
        }
        // No frame matched, for instance because only background is there. The entry is still
        // made, so the record keeps one entry for each tick and command.
        Shown.push_back({usStand, -1});
    }

    // What was shown from entry `from` of the record on.
    std::vector<TShown> ShownFrom(size_t from) const
    {
        // A start beyond the end gives an empty list instead of an invalid range.
        return std::vector<TShown>(Shown.begin() + ptrdiff_t(std::min(from, Shown.size())), Shown.end());
    }

    // One entry for each tick and each Record(), not for each change: a frame that stays on screen
    // is listed again.
    std::vector<TShown> Shown;

private:
    // Lateness in milliseconds by tick number, repeating after five. It has to stay well below the
    // shortest interval of 80 ms, so that a tick cannot pass the next one.
    static constexpr uint32_t kLate[5] = {0, 3, 9, 1, 5};

    // A coarse timer is taken at its worst: 80 ms become 84 and 240 become 252.
    uint32_t Step() const
    {
        const uint32_t t = uint32_t(FForm.Timer1->interval());
        return FForm.Timer1->timerType() == Qt::PreciseTimer ? t : t + t / 20;
    }
    // A timer started anew counts its ticks from then.
    void Sync()
    {
        // A new start is recognised by its time. FSynced makes the first call take the start over
        // even when it happens to equal the initial 0.
        if (FForm.FrameTimerStart != FStart || !FSynced) {
            FStart = FForm.FrameTimerStart;
            FTicks = 0;
            FSynced = true;
        }
    }

    TOverviewForm& FForm;
    uint32_t& FNow;
    uint32_t FStart = 0;
    int FTicks = 0;
    bool FSynced = false;
};

// Coarse timers may drift by up to 5 %, and the frames shown would then no longer keep step with
// the clock.
TEST_F(OverviewFormTest, TheTimersAreKeptToTheMillisecond)
{
    TOverviewForm form;
    EXPECT_EQ(form.Timer1->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(form.MoveTimer->timerType(), Qt::PreciseTimer);
}

// Under the timer's ticks every frame of the death and of the corpse shows
// for its interval, in turn, and each state starts at its frame 0; the
// clock wraps past 2^32 on the way.
TEST_F(OverviewFormTest, ADeathShowsEachOfItsFramesThenTheCorpseThenStands)
{
    auto form = MakeForm({2, 2, 2, 3, 4});
    // The count wraps 451 ms after the load. The key comes at 277 ms, so the wrap falls into the
    // last frame of the death.
    FNow = 0xFFFFFFFFu - 450;
    TTickDriver ticks(*form, FNow);
    form->actReload->trigger();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
    ticks.Record();
    // Ticks are due at 80, 160 and 240 ms and the next one only at 320, which gives three entries
    // after the recorded first picture.
    ticks.RunFor(80 * 3 + 37); // the key comes between two ticks
    EXPECT_EQ(ticks.Shown, Frames(usStand, {0, 1, 0, 1}));

    const size_t from = ticks.Shown.size();
    form->actUnitDeath->trigger();
    ticks.Record();
    // Ten ticks after the recorded frame 0 make eleven entries: three of the death, four of the
    // corpse and four of standing.
    ticks.RunFor(80 * 10);
    EXPECT_EQ(ticks.ShownFrom(from), Frames(usDeath, {0, 1, 2}) + Frames(usAshes, {0, 1, 2, 3}) +
                                         Frames(usStand, {0, 1, 0, 1}));
    EXPECT_EQ(form->CurState, usStand);

    // Once more, the key in the same millisecond as a tick.
    const size_t again = ticks.Shown.size();
    form->actUnitDeath->trigger();
    ticks.Record();
    ticks.RunFor(80 * 8);
    EXPECT_EQ(ticks.ShownFrom(again),
              Frames(usDeath, {0, 1, 2}) + Frames(usAshes, {0, 1, 2, 3}) + Frames(usStand, {0, 1}));
}

TEST_F(OverviewFormTest, ADeathOfOneFrameShowsItForItsInterval)
{
    // With one frame per facing a state is over at its first tick. Both the death and the corpse
    // must still get their own picture before the unit stands again.
    auto form = MakeForm({2, 2, 2, 1, 1});
    TTickDriver ticks(*form, FNow);
    form->actReload->trigger();
    ticks.RunFor(100);
    const size_t from = ticks.Shown.size();
    form->actUnitDeath->trigger();
    ticks.Record();
    ticks.RunFor(80 * 4);
    EXPECT_EQ(ticks.ShownFrom(from), Frames(usDeath, {0}) + Frames(usAshes, {0}) + Frames(usStand, {0, 1, 0}));
}

// Five minutes of slow play: no frame is skipped or shown twice, a death in
// the middle included.
TEST_F(OverviewFormTest, ALongSlowRunShowsEveryFrameInTurn)
{
    // Six frames per facing are 30 in the file, indices 40 to 69, the most that fit below the 70
    // where the walk begins.
    auto form = MakeForm({6, 2, 2, 3, 4});
    form->CheckBox1->click();
    ASSERT_EQ(form->Timer1->interval(), 240);
    TTickDriver ticks(*form, FNow);
    form->actReload->trigger();
    ticks.Record();
    // 150000 / 240 = 625 ticks. The last one is due exactly at the end and still runs.
    ticks.RunFor(150000);
    form->actUnitDeath->trigger();
    ticks.Record();
    ticks.RunFor(150000);

    std::vector<TShown> want;
    // The first picture and a tick every 240 ms.
    for (int i = 0; i < 1 + 625; ++i)
        want.push_back({usStand, i % 6});
    want = want + Frames(usDeath, {0, 1, 2}) + Frames(usAshes, {0, 1, 2, 3});
    // The key's own picture and 625 ticks make 626 entries, of which the death and the corpse take
    // 3 + 4 = 7. Standing begins again at frame 0.
    for (int i = 0; i < 1 + 625 - 7; ++i)
        want.push_back({usStand, i % 6});
    // Checked first, so that the loop below cannot index past the record.
    ASSERT_EQ(ticks.Shown.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(ticks.Shown[i], want[i]) << "paint " << i;
}

// The frame on screen stays when the speed changes, and the ones after it
// follow at the new pace.
TEST_F(OverviewFormTest, ChangingTheSpeedKeepsTheFrameOnScreen)
{
    auto form = MakeForm({6, 2, 2, 3, 4});
    TTickDriver ticks(*form, FNow);
    form->actReload->trigger();
    ticks.Record();
    ticks.RunFor(80 * 2 + 50);
    form->CheckBox1->click();
    ticks.Record();
    ticks.RunFor(240 * 4);
    form->CheckBox1->click();
    ticks.Record();
    ticks.RunFor(80 * 2);
    // The second 2 and the second 0 are the records made right after the clicks: the frame does
    // not change there. The two ticks before, the four slow ones between and the two after each
    // move on by one.
    EXPECT_EQ(ticks.Shown, Frames(usStand, {0, 1, 2, 2, 3, 4, 5, 0, 0, 1, 2}));
    EXPECT_EQ(form->Timer1->interval(), 80);
}

TEST_F(OverviewFormTest, ALeftClickTurnsAndAttacks)
{
    auto form = MakeForm();
    form->actReload->trigger();
    // Offsets are from the unit at (200, 200). At (300, 150) the height is exactly half the width,
    // which still counts as diagonal; one pixel less and it is plain right. A click on the unit
    // itself has no direction and gives teBottom.
    const struct
    {
        QPoint At;
        TTrend Want;
    } cases[] = {{{300, 150}, teTopRight}, {{300, 151}, teRight}, {{100, 300}, teLeftBottom}, {{200, 200}, teBottom}};
    for (const auto& c : cases) {
        // Moved on before each click, so that Interval shows the attack starting anew even when
        // the unit is already attacking.
        FNow += 500;
        form->PaintBoxLeftDown(c.At);
        EXPECT_EQ(form->CurTrend, c.Want);
        EXPECT_EQ(form->CurState, usAttack);
        EXPECT_EQ(form->Interval, FNow);
        EXPECT_EQ(form->CurPos, QPoint(200, 200));
    }
}

TEST_F(OverviewFormTest, ARightReleaseWalksThereAndStands)
{
    auto form = MakeForm();
    form->PaintBoxRightUp(QPoint(300, 300)); // works while stopped, from (0, 0)
    // A path holds both ends and one point for each pixel of the longer axis: 300 + 1 here, and
    // 200 + 1 for the walk from (200, 200) to (400, 300).
    EXPECT_EQ(form->MovePos.size(), 301u);
    form->Render();
    form->PaintBoxRightUp(QPoint(400, 300));
    EXPECT_EQ(form->CurState, usMove);
    EXPECT_EQ(form->CurTrend, teRightBottom);
    ASSERT_EQ(form->MovePos.size(), 201u);
    EXPECT_TRUE(form->MoveTimer->isActive());
    // The slot is called directly and no event loop runs, so the real timer cannot add steps. At
    // 100% a tick moves one point, and 200 ticks reach index 200, the last one.
    for (int i = 0; i < 200; ++i)
        form->MoveTimerTimer();
    EXPECT_EQ(form->CurPos, QPoint(400, 300));
    EXPECT_EQ(form->CurState, usMove);
    // Arriving does not end the walk; the tick after it does, and it also stops the timer.
    form->MoveTimerTimer();
    EXPECT_EQ(form->CurState, usStand);
    EXPECT_EQ(form->CurTrend, teRightBottom) << "the facing stays";
    EXPECT_FALSE(form->MoveTimer->isActive());

    // On its own position: one point, and the next tick ends the walk.
    form->PaintBoxRightUp(QPoint(400, 300));
    EXPECT_EQ(form->MovePos.size(), 1u);
    form->MoveTimerTimer();
    EXPECT_EQ(form->CurState, usStand);
}

TEST_F(OverviewFormTest, AtTheLargestZoomTheUnitStepsFourPoints)
{
    auto form = MakeForm();
    form->comboZoom->setCurrentIndex(3);
    form->Render();
    // 301 - 200 + 1 = 102 points, the last at index 101. After 25 ticks of four the index is 100;
    // the next step would be 104 and is held at 101.
    form->PaintBoxRightUp(QPoint(301, 200)); // 102 points
    for (int i = 1; i <= 25; ++i) {
        form->MoveTimerTimer();
        EXPECT_EQ(form->MoveIndex, 4 * i);
    }
    form->MoveTimerTimer();
    EXPECT_EQ(form->MoveIndex, 101) << "the last step stops on the end";
    EXPECT_EQ(form->CurPos, QPoint(301, 200));
    form->MoveTimerTimer();
    EXPECT_EQ(form->CurState, usStand);
}

TEST_F(OverviewFormTest, ALeftPressDuringAWalkStopsItThere)
{
    auto form = MakeForm();
    form->Render();
    form->PaintBoxRightUp(QPoint(200, 100));
    for (int i = 0; i < 10; ++i)
        form->MoveTimerTimer();
    EXPECT_EQ(form->CurPos, QPoint(200, 190));
    form->PaintBoxLeftDown(QPoint(100, 190));
    // A move tick that comes after the press may only stop the timer. It must neither move the
    // unit on nor turn the attack into standing.
    form->MoveTimerTimer();
    EXPECT_FALSE(form->MoveTimer->isActive());
    EXPECT_EQ(form->CurPos, QPoint(200, 190));
    EXPECT_EQ(form->CurState, usAttack);
    EXPECT_EQ(form->CurTrend, teLeft);
}

TEST_F(OverviewFormTest, AfterAFailedLoadPaintingStaysInsideTheFrames)
{
    auto form = MakeForm({2, 2, 2, 3, 4});
    form->actReload->trigger();
    ASSERT_TRUE(FMessages.isEmpty());
    // The death file now holds four frames: stand, move and attack load,
    // death and corpse stay empty while their frames per facing still say
    // 3 and 4.
    const QString four = FDir.filePath("four.slp");
    WriteNumberedUnitFile(four, 4);
    form->LabeledEdits[3]->setText(four);
    form->actReload->trigger();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], ErrorDisplayText(QString::fromUtf8("不支持帧总数小于 5 的文件:") + four));
    EXPECT_FALSE(form->Runing);
    // The states are loaded in order, so what came before the refused file is complete: 8 * 2
    // frames.
    EXPECT_EQ(form->BmpLists[usAttack].Count(), 16);
    EXPECT_EQ(form->BmpLists[usDeath].Count(), 0);
    EXPECT_EQ(form->BmpLists[usDeath].TrendSize(), 3);
    for (TUnitState s : {usDeath, usAshes}) {
        // Entered as a command enters it, with its clock started; 170 ms
        // is within the first pass of either.
        form->CurState = s;
        form->CurTrend = teTopRight;
        // After 170 ms at 80 ms a frame, playback is at frame 2 of its facing, which the frames
        // per facing allow (3 * 80 = 240 and 4 * 80 = 320), but the list is empty. Painting has to
        // go by Count() and not by TrendSize() alone.
        form->Interval = FNow;
        FNow += 170;
        form->PaintFrame();
        EXPECT_EQ(PixelAt(*form, 200, 200), ColorToRgb(int(form->bgColor))) << "background only";
    }
}

TEST_F(OverviewFormTest, ASpriteTooLargeIsRefusedByNameAndNothingIsCleared)
{
    auto form = MakeForm();
    form->actReload->trigger();
    ASSERT_TRUE(FMessages.isEmpty());
    // One frame per facing gives five frames, so a frame 3 exists. The file gets its own name and
    // leaves the good attack file as it is.
    const QString big = WriteState(2, 1, "big attack.slp");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray b = f.readAll();
        // The two size fields of frame 3: 32 bytes of file header, three frame records of 32
        // bytes, then bytes 16 and 20 of the record, which is 144 and 148 in the file. The picture
        // data stays that of a 4 x 4 sprite.
        qToLittleEndian(int32_t(5000), b.data() + 32 + 32 * 3 + 16);
        qToLittleEndian(int32_t(5000), b.data() + 32 + 32 * 3 + 20);
        f.seek(0);
        f.write(b);
    }
    form->LabeledEdits[2]->setText(big);
    form->actReload->trigger();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains(big + QString::fromUtf8(": 帧 3 为 5000 x 5000")))
        << FMessages[0].toStdString();
    EXPECT_EQ(form->BmpLists[usStand].Count(), 16) << "refused before the lists were emptied";
    EXPECT_EQ(form->BmpLists[usAshes].Count(), 32);
}

// Whichever of the five files is damaged, and however, the message names
// it; the file-type text still comes first.
TEST_F(OverviewFormTest, ADamagedFileOfTheUnitIsNamed)
{
    // The cases cover a header cut short, frame data that ends three bytes early, content that is
    // no sprite at all, and a header with no frame records behind it.
    const struct
    {
        TUnitState State;
        const char* Name;
        std::function<QByteArray(const QByteArray&)> Damage;
    } cases[] = {
        {usAttack, "attack cut in its header.slp", [](const QByteArray& b) { return b.left(20); }},
        {usDeath, "death cut in its frames.slp", [](const QByteArray& b) { return b.left(b.size() - 3); }},
        {usStand, "stand of no sprite.slp", [](const QByteArray& b) { return QByteArray(b.size(), 'x'); }},
        {usAshes, "corpse without frames.slp", [](const QByteArray& b) { return b.left(32); }},
    };
    for (const auto& c : cases) {
        FMessages.clear();
        // Writes five good files for each case, so that only the one replaced below is damaged.
        auto form = MakeForm();
        const QString path = WriteState(c.State, 2, QString::fromUtf8(c.Name));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray damaged = c.Damage(f.readAll());
            f.close();
            // Truncated on opening, since the damaged content may be shorter and the old end would
            // otherwise remain. The file has to be closed before it can be opened again in another
            // mode.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damaged);
        }
        form->LabeledEdits[c.State]->setText(path);
        form->actReload->trigger();
        ASSERT_EQ(FMessages.size(), 1) << c.Name;
        EXPECT_TRUE(FMessages[0].startsWith(QString::fromUtf8("不正确的文件类型.或文件已损坏."))) << c.Name;
        // The file's name follows the fixed text after a blank line, in brackets.
        EXPECT_TRUE(FMessages[0].endsWith(QStringLiteral("\r\n\r\n(") + path + QLatin1Char(')')))
            << FMessages[0].toStdString();
        EXPECT_FALSE(form->Runing);
    }
}

TEST_F(OverviewFormTest, ChoosingABackgroundWhilePlayingSaysAReloadIsNeeded)
{
    auto form = MakeForm();
    // The handler changes the colour in place and returns true for a choice that was confirmed.
    SetColorDialogHandler([](QColor& c) {
        c = QColor(1, 2, 3);
        return true;
    });
    form->ActSelectBgColor->trigger();
    // QColor(1, 2, 3) has red 1, which goes into the lowest byte.
    EXPECT_EQ(form->bgColor, 0x030201u);
    EXPECT_TRUE(FMessages.isEmpty()) << "stopped: no notice";
    form->actReload->trigger();
    // The same colour is chosen again, and the notice still comes: it depends on playback running,
    // not on the colour being different.
    form->ActSelectBgColor->trigger();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], QString::fromUtf8("你必须重新载入一次,才能正确的显示出背景."));
}

TEST_F(OverviewFormTest, AGrabbedFrameShowsTheUnitOnItsBackground)
{
    auto form = MakeForm();
    form->resize(792, 448);
    form->SetBgColor(0x203040);
    form->actReload->trigger();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
    // teBottom is block 0, so the first frame of the file is the one painted.
    form->CurTrend = teBottom;

    // 100%: stand frame 0 of block 0 with its hotspot (1, 1) on (200, 200).
    form->PaintFrame();
    const QRgb loadBg = ColorToRgb(0x203040);
    EXPECT_EQ(PixelAt(*form, 199, 200), PaletteRgb(199)) << "left column";
    EXPECT_EQ(PixelAt(*form, 201, 201), PaletteRgb(FrameIndexOf(usStand, 0)));
    EXPECT_EQ(PixelAt(*form, 202, 202), loadBg) << "undrawn pixel";
    EXPECT_EQ(PixelAt(*form, 198, 200), loadBg);

    // Facing right: block 6, the mirror of block 2, hotspot 4 - 1 - 1 = 2.
    form->PaintBoxLeftDown(QPoint(300, 200));
    form->CurState = usStand;
    form->PaintFrame();
    // The first frame of block 2 at two frames per facing, file frame 4. Mirrored, the sprite
    // covers x from 198 to 201.
    const int f = FrameIndexOf(usStand, 2 * 2);
    EXPECT_EQ(PixelAt(*form, 198, 200), PaletteRgb(f));
    EXPECT_EQ(PixelAt(*form, 201, 200), PaletteRgb(199)) << "left column now on the right";
    EXPECT_EQ(PixelAt(*form, 198, 202), loadBg) << "undrawn pixel mirrored";
    EXPECT_EQ(PixelAt(*form, 202, 200), loadBg);

    // 200% and a new background: each pixel a 2 x 2 block; around the
    // frame the new colour, inside it the colour of the load.
    form->comboZoom->setCurrentIndex(1);
    form->SetBgColor(0x0000FF);
    form->PaintFrame();
    // Hotspot (2, 1) at twice: the frame runs from (196, 198) to (203, 205).
    EXPECT_EQ(PixelAt(*form, 196, 198), PaletteRgb(f));
    EXPECT_EQ(PixelAt(*form, 201, 198), PaletteRgb(f));
    EXPECT_EQ(PixelAt(*form, 202, 198), PaletteRgb(199));
    EXPECT_EQ(PixelAt(*form, 203, 199), PaletteRgb(199));
    // The undrawn corner, mirrored and doubled, is x 196 to 197 and y 204 to 205. It keeps the old
    // background because undrawn pixels got their colour at the load, which is why a new
    // background calls for a reload.
    EXPECT_EQ(PixelAt(*form, 196, 204), loadBg);
    EXPECT_EQ(PixelAt(*form, 197, 205), loadBg);
    EXPECT_EQ(PixelAt(*form, 195, 198), qRgb(255, 0, 0));
    EXPECT_EQ(PixelAt(*form, 204, 198), qRgb(255, 0, 0));
    EXPECT_EQ(PixelAt(*form, 196, 206), qRgb(255, 0, 0));

    // The window as it shows: the paint area holds the same picture.
    QCoreApplication::processEvents();
    const QImage shot = form->grab().toImage();
    const QString out = GrabPath("grab-overview.png");
    ASSERT_TRUE(shot.save(out));
    std::printf("animation preview grabbed to %s\n", qPrintable(out));
    const QPoint origin = form->PaintBox1->mapTo(form.get(), QPoint(0, 0));
    const qreal dpr = shot.devicePixelRatio();
    // The grabbed image may have more pixels than the widget has points, so positions are scaled
    // by its ratio. The alpha byte is masked off to compare colours only.
    auto shotAt = [&](int x, int y) { return shot.pixel(int((origin.x() + x) * dpr), int((origin.y() + y) * dpr)) & 0xFFFFFF; };
    EXPECT_EQ(shotAt(196, 198), PaletteRgb(f) & 0xFFFFFF);
    EXPECT_EQ(shotAt(196, 204), loadBg & 0xFFFFFF);
    // Red again, here in the image's order with red in the high byte, while SetBgColor() above
    // took it as 0x0000FF.
    EXPECT_EQ(shotAt(10, 10), 0xFF0000u);
}

} // namespace

namespace {

// The window's own timers drive it: with the real clock a death runs into
// the corpse and back to standing, and a walk reaches its end.
TEST_F(OverviewFormTest, ItsTimersPlayDeathAndWalking)
{
    // Takes the fixture's clock away, because on a clock that stands still the real timers would
    // tick without any time passing.
    SetTickCountOverride({});
    auto form = MakeForm({2, 2, 2, 2, 2});
    form->actReload->trigger();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
    // Runs the event loop until the condition holds or five seconds are over, and returns the
    // condition's last value, so a hang fails the test instead of blocking it.
    auto spinUntil = [&](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    };
    bool sawAshes = false;
    form->actUnitDeath->trigger();
    EXPECT_TRUE(spinUntil([&] {
        // Remembered once seen, so that standing counts as the end only after the corpse has been
        // shown.
        sawAshes = sawAshes || form->CurState == usAshes;
        return sawAshes && form->CurState == usStand;
    }));
    form->PaintBoxRightUp(QPoint(230, 210));
    // The right release sets usMove at once, so the wait cannot end before the walk. The path has
    // 31 points at 8 ms each, about a quarter of a second.
    EXPECT_TRUE(spinUntil([&] { return form->CurState == usStand; }));
    EXPECT_EQ(form->CurPos, QPoint(230, 210));
    EXPECT_FALSE(form->MoveTimer->isActive());
    // The end of a walk stops only the move timer; the frames go on playing.
    EXPECT_TRUE(form->Timer1->isActive());
}

} // namespace
