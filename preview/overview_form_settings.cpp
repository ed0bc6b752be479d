// "OverviewForm.ini": the file names, choices and window bounds of the
// Animation Preview, read at the first show and written as it closes.
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include "formats/ini_file.h"
#include "platform/settings_path.h"
#include "preview/overview_form.h"
#include "ui/window_bounds.h"

namespace {

const QString kSection = QStringLiteral("Options");
// Indexed by TUnitState, so the order must follow that enum: "Die" belongs to usDeath (3) and
// "Corpse" to usAshes (4).
const char* const kFileKeys[kUnitStateCount] = {"Stand", "Move", "Attack", "Die", "Corpse"};

} // namespace

QString TOverviewForm::SettingsFileName() { return SettingsFilePath(QStringLiteral("OverviewForm.ini")); }

// Each value has its own default, so a missing key does not stop the rest from being restored.
// Choices are forced into range before they reach a combo box, because the stored numbers may not
// fit its items.
void TOverviewForm::LoadSettings()
{
    const TIniFile ini(SettingsFileName());
    OpenDialogFileName = ini.ReadString(kSection, QStringLiteral("OpenDialogFileName"), QString());
    for (int i = 0; i < kUnitStateCount; ++i) {
        QLineEdit* e = LabeledEdits[size_t(i)];
        e->setText(ini.ReadString(kSection, QLatin1String(kFileKeys[i]), QString()));
        // Puts the cursor at the end without selecting, so a path too long for the box shows its
        // file name.
        e->end(false);
    }

    const int pal = ini.ReadInteger(kSection, QStringLiteral("PaletteIndex"), 0);
    // An index past the list falls back to the first palette rather than the nearest: with 4
    // palettes, a stored 6 gives 0. Player and zoom are clamped instead, so a stored player 9
    // gives 7.
    ComboBox1->setCurrentIndex(pal >= 0 && pal < ComboBox1->count() ? pal : 0);
    ComboBox2->setCurrentIndex(std::clamp(ini.ReadInteger(kSection, QStringLiteral("PlayerNumber"), 0), 0, 7));
    comboZoom->setCurrentIndex(std::clamp(ini.ReadInteger(kSection, QStringLiteral("Zoom"), 0), 0, 3));
    SetBgColor(uint32_t(ini.ReadInteger(kSection, QStringLiteral("Background"), 6975249)));
    const bool slow = ini.ReadBool(kSection, QStringLiteral("Slow"), false);
    // SetSlow also sets both timer intervals; when the box already matches, they stay as they are.
    if (slow != CheckBox1->isChecked())
        SetSlow(slow);

    // Used only without a primary screen; the default corner is then left 170, top 128.
    QRect screen(0, 0, 1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        screen = s->geometry();
    const int w = ini.ReadInteger(kSection, QStringLiteral("WinWidth"), 760);
    const int h = ini.ReadInteger(kSection, QStringLiteral("WinHeight"), 480);
    const int top = ini.ReadInteger(kSection, QStringLiteral("WinTop"), screen.height() / 6);
    const int left = ini.ReadInteger(kSection, QStringLiteral("WinLeft"), screen.width() / 6);
    // The normal bounds go in before the maximized state, so that un-maximizing has them to return
    // to.
    RestoreWindowBounds(*this, left, top, w, h);
    if (ini.ReadBool(kSection, QStringLiteral("WindowIsMax"), false))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TOverviewForm::SaveSettings()
{
    TIniFile ini(SettingsFileName());
    ini.WriteString(kSection, QStringLiteral("OpenDialogFileName"), OpenDialogFileName);
    for (int i = 0; i < kUnitStateCount; ++i)
        ini.WriteString(kSection, QLatin1String(kFileKeys[i]), LabeledEdits[size_t(i)]->text());
    ini.WriteInteger(kSection, QStringLiteral("PaletteIndex"), ComboBox1->currentIndex());
    ini.WriteInteger(kSection, QStringLiteral("PlayerNumber"), ComboBox2->currentIndex());
    ini.WriteInteger(kSection, QStringLiteral("Zoom"), comboZoom->currentIndex());
    // Stored as a signed number; the cast back to uint32_t on loading restores the same 32 bits.
    ini.WriteInteger(kSection, QStringLiteral("Background"), int(bgColor));
    ini.WriteBool(kSection, QStringLiteral("Slow"), CheckBox1->isChecked());
    const bool maximized = isMaximized();
    ini.WriteBool(kSection, QStringLiteral("WindowIsMax"), maximized);
    // A maximized window keeps the bounds of its last normal close.
    if (!maximized) {
        ini.WriteInteger(kSection, QStringLiteral("WinLeft"), geometry().left());
        ini.WriteInteger(kSection, QStringLiteral("WinTop"), geometry().top());
        ini.WriteInteger(kSection, QStringLiteral("WinWidth"), width());
        ini.WriteInteger(kSection, QStringLiteral("WinHeight"), height());
    }
    ini.UpdateFile();
}
