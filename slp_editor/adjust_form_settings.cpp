// The SLP Editor main window's settings: read and applied at the first
// show, copied back and written when the window closes.
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>

#include "slp_editor/adjust_form.h"
#include "slp_editor/slp_window_options.h"
#include "ui/error_guard.h"
#include "ui/window_bounds.h"

// "SLP Editor.ini" beside the executable (or in the per-user settings
// folder when the executable's folder is read-only).
QString TAdjustForm::SettingsFileName() { return SLPWindowOptionsFilePath(); }

void TAdjustForm::LoadSettings()
{
    TSLPWindowOptions& o = *SLPWindowOptions;
    o.LoadFromFile(SettingsFileName());

    OpenDialog1.FileName = o.OptionsOpenSLPFileName();
    SaveDialog1.FileName = o.OptionsSaveSLPFileName();
    OpenDialog2.FileName = o.OptionsReplaceFrameFileName();
    OpenDialog_Anchor.FileName = o.OptionsAnchorOpenFileName();
    SaveDialog_Anchor.FileName = o.OptionsAnchorSaveFileName();

    // A palette file may have gone since, or may fail to load: the error is
    // shown and the remaining settings still apply.
    int paletteIndex = o.OptionsPaletteIndex();
    if (paletteIndex < 0 || paletteIndex >= ComboBox2->count())
        paletteIndex = 0;
    Guard([&] {
        FUnappliedPaletteIndex = o.OptionsPaletteIndex();
        SetPaletteIndex(paletteIndex);
    });

    SetBmpBgColor(uint32_t(o.OptionsBackgroundColor()));
    SetxyColor(uint32_t(o.OptionsPointColor()));
    SetBlowup(o.OptionsBlowup());
    SetPlayerNumber(std::clamp(o.OptionsPlayerNumber(), 0, 7));
    SetDrawMode(o.OptionsSlpDrawMode());
    SetSpeedParam(o.OptionsPlaySpeedParam());
    ApplySpeed();

    RestoreWindowBounds(*this, o.WindowsLeft(), o.WindowsTop(), o.WindowsWidth(), o.WindowsHeight());
    if (o.WindowsMax())
        setWindowState(windowState() | Qt::WindowMaximized);

    SyncControls();
    if (GetSelectIndex() == -1) {
        ClearDisplay();
    }
}

void TAdjustForm::SaveSettings()
{
    TSLPWindowOptions& o = *SLPWindowOptions;
    o.SetOptionsOpenSLPFileName(OpenDialog1.FileName);
    o.SetOptionsSaveSLPFileName(SaveDialog1.FileName);
    o.SetOptionsReplaceFrameFileName(OpenDialog2.FileName);

    const bool maximized = isMaximized();
    o.SetWindowsMax(maximized);
    if (!maximized) {
        o.SetWindowsLeft(geometry().left());
        o.SetWindowsTop(geometry().top());
        o.SetWindowsWidth(width());
        o.SetWindowsHeight(height());
    }

    o.SetOptionsBackgroundColor(int32_t(FBmpBgColor));
    o.SetOptionsPaletteIndex(FUnappliedPaletteIndex >= 0 ? FUnappliedPaletteIndex : ComboBox2->currentIndex());
    o.SetOptionsPointColor(int32_t(FxyColor));
    o.SetOptionsBlowup(FBlowup);
    o.SetOptionsPlayerNumber(ComboBox1->currentIndex());
    o.SetOptionsSlpDrawMode(int(SlpFile->DrawMode()));
    o.SetOptionsPlaySpeedParam(RenderRec.speedParam);

    o.SetOptionsAnchorOpenFileName(OpenDialog_Anchor.FileName);
    o.SetOptionsAnchorSaveFileName(SaveDialog_Anchor.FileName);
    o.SaveToFile(SettingsFileName());
}
