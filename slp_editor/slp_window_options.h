#pragma once
// The SLP Editor's settings and their INI file "SLP Editor.ini". One
// instance exists for the whole process, whichever application runs: the
// editor's dialogs and tool windows read and write it directly. A new
// instance holds zeros and empty texts; the defaults apply when a file is
// loaded (also when there is none).

#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>

class TIniFile;

class TSLPWindowOptions
{
public:
    TSLPWindowOptions();
    ~TSLPWindowOptions();

    // Reads the INI file; a missing or damaged file gives the defaults.
    void LoadFromFile(const QString& FileName);
    // Writes every key into the INI file, keeping its other contents; throws
    // "Unable to write to <file>" when it cannot be written.
    void SaveToFile(const QString& FileName);
    // Read and write every key; nothing happens without an INI object. The
    // window defaults come from the primary screen, or from `screen`.
    void LoadSettings(TIniFile* Ini);
    void LoadSettings(TIniFile* Ini, const QSize& screen);
    void SaveSettings(TIniFile* Ini);

    // The recent-files list, newest first. The main window hands over its
    // own list and keeps ownership.
    QStringList* RecordFile = nullptr;

    int OptionsSlpDrawMode() const { return FOptionsSlpDrawMode; }
    void SetOptionsSlpDrawMode(int v) { FOptionsSlpDrawMode = v; }
    int OptionsBackgroundColor() const { return FOptionsBackgroundColor; }
    void SetOptionsBackgroundColor(int v) { FOptionsBackgroundColor = v; }
    int OptionsPointColor() const { return FOptionsPointColor; }
    void SetOptionsPointColor(int v) { FOptionsPointColor = v; }
    int OptionsPlayerNumber() const { return FOptionsPlayerNumber; }
    void SetOptionsPlayerNumber(int v) { FOptionsPlayerNumber = v; }
    int OptionsBlowup() const { return FOptionsBlowup; }
    void SetOptionsBlowup(int v) { FOptionsBlowup = v; }
    int OptionsPlaySpeedParam() const { return FOptionsPlaySpeedParam; }
    void SetOptionsPlaySpeedParam(int v) { FOptionsPlaySpeedParam = v; }
    bool WindowsMax() const { return FWindowsMax; }
    void SetWindowsMax(bool v) { FWindowsMax = v; }
    int WindowsLeft() const { return FWindowsLeft; }
    void SetWindowsLeft(int v) { FWindowsLeft = v; }
    int WindowsTop() const { return FWindowsTop; }
    void SetWindowsTop(int v) { FWindowsTop = v; }
    int WindowsWidth() const { return FWindowsWidth; }
    void SetWindowsWidth(int v) { FWindowsWidth = v; }
    int WindowsHeight() const { return FWindowsHeight; }
    void SetWindowsHeight(int v) { FWindowsHeight = v; }
    int OptionsPaletteIndex() const { return FOptionsPaletteIndex; }
    void SetOptionsPaletteIndex(int v) { FOptionsPaletteIndex = v; }
    int OptionsIn_PlayerColorIndex() const { return FOptionsIn_PlayerColorIndex; }
    void SetOptionsIn_PlayerColorIndex(int v) { FOptionsIn_PlayerColorIndex = v; }
    bool OptionsIn_NeedRim() const { return FOptionsIn_NeedRim; }
    void SetOptionsIn_NeedRim(bool v) { FOptionsIn_NeedRim = v; }
    bool ExportBmpNeedSpace() const { return FExportBmpNeedSpace; }
    void SetExportBmpNeedSpace(bool v) { FExportBmpNeedSpace = v; }
    int ExportBmpAddedSpaceValue() const { return FExportBmpAddedSpaceValue; }
    void SetExportBmpAddedSpaceValue(int v) { FExportBmpAddedSpaceValue = v; }
    int OptionsImportBmpTransparentColorIndex() const { return FOptionsImportBmpTransparentColorIndex; }
    void SetOptionsImportBmpTransparentColorIndex(int v) { FOptionsImportBmpTransparentColorIndex = v; }
    QString OptionsOpenSLPFileName() const { return FOptionsOpenSLPFileName; }
    void SetOptionsOpenSLPFileName(const QString& v) { FOptionsOpenSLPFileName = v; }
    QString OptionsSaveSLPFileName() const { return FOptionsSaveSLPFileName; }
    void SetOptionsSaveSLPFileName(const QString& v) { FOptionsSaveSLPFileName = v; }
    QString OptionsAddFrameFileName() const { return FOptionsAddFrameFileName; }
    void SetOptionsAddFrameFileName(const QString& v) { FOptionsAddFrameFileName = v; }
    QString OptionsReplaceFrameFileName() const { return FOptionsReplaceFrameFileName; }
    void SetOptionsReplaceFrameFileName(const QString& v) { FOptionsReplaceFrameFileName = v; }
    QString OptionsChangeBmpOpenFileName() const { return FOptionsChangeBmpOpenFileName; }
    void SetOptionsChangeBmpOpenFileName(const QString& v) { FOptionsChangeBmpOpenFileName = v; }
    QString OptionsGifSaveFileName() const { return FOptionsGifSaveFileName; }
    void SetOptionsGifSaveFileName(const QString& v) { FOptionsGifSaveFileName = v; }
    QString OptionsAnchorSaveFileName() const { return FOptionsAnchorSaveFileName; }
    void SetOptionsAnchorSaveFileName(const QString& v) { FOptionsAnchorSaveFileName = v; }
    QString OptionsAnchorOpenFileName() const { return FOptionsAnchorOpenFileName; }
    void SetOptionsAnchorOpenFileName(const QString& v) { FOptionsAnchorOpenFileName = v; }
    uint8_t ExportBmp_BlackColorIndex() const { return FExportBmp_BlackColorIndex; }
    void SetExportBmp_BlackColorIndex(uint8_t v) { FExportBmp_BlackColorIndex = v; }
    QString TerrainSaveSLPFileName() const { return FTerrainSaveSLPFileName; }
    void SetTerrainSaveSLPFileName(const QString& v) { FTerrainSaveSLPFileName = v; }
    QString TerrainOpenSLPFileName() const { return FTerrainOpenSLPFileName; }
    void SetTerrainOpenSLPFileName(const QString& v) { FTerrainOpenSLPFileName = v; }
    QString TerrainSaveBMPFileName() const { return FTerrainSaveBMPFileName; }
    void SetTerrainSaveBMPFileName(const QString& v) { FTerrainSaveBMPFileName = v; }
    QString TerrainOpenBmpFileName() const { return FTerrainOpenBmpFileName; }
    void SetTerrainOpenBmpFileName(const QString& v) { FTerrainOpenBmpFileName = v; }
    QString FramesCutJoiner_SaveBmpFileName() const { return FFramesCutJoiner_SaveBmpFileName; }
    void SetFramesCutJoiner_SaveBmpFileName(const QString& v) { FFramesCutJoiner_SaveBmpFileName = v; }
    QString FramesCutJoiner_OpenBmpFileName() const { return FFramesCutJoiner_OpenBmpFileName; }
    void SetFramesCutJoiner_OpenBmpFileName(const QString& v) { FFramesCutJoiner_OpenBmpFileName = v; }

private:
    int FOptionsSlpDrawMode = 0;      // ordinal of TDrawMode
    int FOptionsBackgroundColor = 0;  // colour value, red in the low byte
    int FOptionsPointColor = 0;       // colour of the anchor cross
    int FOptionsPlayerNumber = 0;
    int FOptionsBlowup = 0;           // zoom step
    int FOptionsPlaySpeedParam = 0;   // animation speed step
    bool FWindowsMax = false;
    int FWindowsLeft = 0;
    int FWindowsTop = 0;
    int FWindowsWidth = 0;
    int FWindowsHeight = 0;
    int FOptionsPaletteIndex = 0;     // 0 is the built-in palette
    int FOptionsIn_PlayerColorIndex = 0; // -1..7, -1 no player
    bool FOptionsIn_NeedRim = false;
    bool FExportBmpNeedSpace = false;
    int FExportBmpAddedSpaceValue = 0;
    int FOptionsImportBmpTransparentColorIndex = 0; // -2..255, see the frame encoder
    QString FOpenFileDialogDefaultPath; // kept for completeness: no key, no user
    QString FOptionsOpenSLPFileName;
    QString FOptionsSaveSLPFileName;
    QString FOptionsAddFrameFileName;
    QString FOptionsReplaceFrameFileName;
    QString FOptionsChangeBmpOpenFileName;
    QString FOptionsGifSaveFileName;
    QString FOptionsAnchorSaveFileName;
    QString FOptionsAnchorOpenFileName;
    uint8_t FExportBmp_BlackColorIndex = 0;
    QString FTerrainSaveSLPFileName;
    QString FTerrainOpenSLPFileName;
    QString FTerrainSaveBMPFileName;
    QString FTerrainOpenBmpFileName;
    QString FFramesCutJoiner_SaveBmpFileName;
    QString FFramesCutJoiner_OpenBmpFileName;
};

extern TSLPWindowOptions* SLPWindowOptions;

// The settings file's name and its path (beside the executable, or the
// per-user settings folder when that is read-only).
inline const char* const kSLPWindowOptionsFileName = "SLP Editor.ini";
QString SLPWindowOptionsFilePath();

// Made at start-up before any window; reads nothing from disk.
void CreateSLPWindowOptions();
void FreeSLPWindowOptions();
