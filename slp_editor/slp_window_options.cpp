/*
 * Keeps the editor's settings in one global object and moves them between its fields and an ini
 * file. LoadFromFile and SaveToFile open the file and pass it to LoadSettings and SaveSettings,
 * which have to use the same section and key names, or a saved value is not found at the next
 * load. Missing keys get defaults, and some values are limited while loading. Creating and freeing
 * the object neither reads nor writes the file, so loading and saving are separate calls.
 */
#include "slp_editor/slp_window_options.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "formats/ini_file.h"
#include "platform/settings_path.h"

// Null until CreateSLPWindowOptions runs and again after FreeSLPWindowOptions.
TSLPWindowOptions* SLPWindowOptions = nullptr;

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kWindows = QStringLiteral("Windows");
const QString kRecords = QStringLiteral("Records");
constexpr int kRecordCount = 10;

// Gives 0 by 0 when there is no GUI application or no screen, so settings can be loaded without a
// display; the default window position and size are then 0 as well.
QSize PrimaryScreenSize()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->size();
    return QSize(0, 0);
}

QString RecordKey(int i) { return QStringLiteral("Item%1").arg(i); }

} // namespace

TSLPWindowOptions::TSLPWindowOptions() = default;
TSLPWindowOptions::~TSLPWindowOptions() = default;

QString SLPWindowOptionsFilePath() { return SettingsFilePath(QLatin1String(kSLPWindowOptionsFileName)); }

void TSLPWindowOptions::LoadFromFile(const QString& FileName)
{
    TIniFile ini(FileName);
    LoadSettings(&ini);
}

// UpdateFile comes last, once the values have been handed to the ini object.
void TSLPWindowOptions::SaveToFile(const QString& FileName)
{
    TIniFile ini(FileName);
    SaveSettings(&ini);
    ini.UpdateFile();
}

void TSLPWindowOptions::LoadSettings(TIniFile* Ini) { LoadSettings(Ini, PrimaryScreenSize()); }

// The screen size matters only for the window defaults; a stored position or size is used whatever
// the screen. A null Ini leaves every field as it was.
void TSLPWindowOptions::LoadSettings(TIniFile* Ini, const QSize& screen)
{
    if (!Ini)
        return;
    FOptionsPaletteIndex = Ini->ReadInteger(kOptions, "PaletteIndex", 0);
    FOptionsSlpDrawMode = Ini->ReadInteger(kOptions, "SlpDrawMode", 0);
    FOptionsBackgroundColor = Ini->ReadInteger(kOptions, "BackgroundColor", 0x6A6F11);
    FOptionsPointColor = Ini->ReadInteger(kOptions, "PointColor", 0x8CF2FB);
    FOptionsPlayerNumber = Ini->ReadInteger(kOptions, "PlayerNumber", 0);
    FOptionsBlowup = Ini->ReadInteger(kOptions, "Blowup", 0);
    FOptionsPlaySpeedParam = Ini->ReadInteger(kOptions, "PlaySpeedParam", 0);
    // A stored 12 becomes 7 and -4 becomes -1, the range QueryFrameParams also keeps to.
    FOptionsIn_PlayerColorIndex = std::clamp(Ini->ReadInteger(kOptions, "In_PlayerColorIndex", 0), -1, 7);
    // The key says NeedMask while the field says NeedRim; renaming the key would lose the value in
    // existing files.
    FOptionsIn_NeedRim = Ini->ReadBool(kOptions, "In_NeedMask", true);
    FExportBmpNeedSpace = Ini->ReadBool(kOptions, "ExportBmpNeedSpace", false);
    FExportBmpAddedSpaceValue = std::max(Ini->ReadInteger(kOptions, "ExportBmpAddedSpace", 0), 0);
    // -2 and -1 are kept as well as the indexes 0 to 255; 300 becomes 255. A missing key gives -1.
    FOptionsImportBmpTransparentColorIndex =
        std::clamp(Ini->ReadInteger(kOptions, "ImportBmpTransparentColorIndex", -1), -2, 255);
    FOptionsOpenSLPFileName = Ini->ReadString(kOptions, "OpenSLPFileName", "");
    FOptionsSaveSLPFileName = Ini->ReadString(kOptions, "SaveSLPFileName", "");
    FOptionsAddFrameFileName = Ini->ReadString(kOptions, "AddFrameFileName", "");
    FOptionsReplaceFrameFileName = Ini->ReadString(kOptions, "ReplaceFrameFileName", "");
    FOptionsChangeBmpOpenFileName = Ini->ReadString(kOptions, "ChangeBmpOpenFileName", "");
    FOptionsGifSaveFileName = Ini->ReadString(kOptions, "GifSaveFileName", "");
    FOptionsAnchorOpenFileName = Ini->ReadString(kOptions, "AnchorOpenFileName", "");
    FOptionsAnchorSaveFileName = Ini->ReadString(kOptions, "AnchorSaveFileName", "");
    // Only the low eight bits are kept: 256 reads as 0, -1 as 255.
    FExportBmp_BlackColorIndex = uint8_t(Ini->ReadInteger(kOptions, "ExportBmp_BlackColorIndex", 255));
    FTerrainOpenSLPFileName = Ini->ReadString(kOptions, "TerrainOpenSLPFileName", "");
    FTerrainSaveSLPFileName = Ini->ReadString(kOptions, "TerrainSaveSLPFileName", "");
    FTerrainOpenBmpFileName = Ini->ReadString(kOptions, "TerrainOpenBmpFileName", "");
    // SaveSettings spells this key the same way, with the small s; change both together or not at
    // all.
    FTerrainSaveBMPFileName = Ini->ReadString(kOptions, "TerrainsaveBmpFileName", "");
    FFramesCutJoiner_SaveBmpFileName = Ini->ReadString(kOptions, "FramesCutJoiner_SaveBmpFileName", "");
    FFramesCutJoiner_OpenBmpFileName = Ini->ReadString(kOptions, "FramesCutJoiner_OpenBmpFileName", "");

    // The default window leaves a sixth of the screen on each side; the
    // quotient is multiplied, so 1366 gives 908, not 910.
    const int sixthW = screen.width() / 6;
    // On a screen of 1920 by 1080 the defaults are left 320, top 180, width 1280 and height 720.
    const int sixthH = screen.height() / 6;
    FWindowsMax = Ini->ReadBool(kWindows, "Max", false);
    FWindowsLeft = Ini->ReadInteger(kWindows, "Left", sixthW);
    FWindowsTop = Ini->ReadInteger(kWindows, "Top", sixthH);
    FWindowsWidth = Ini->ReadInteger(kWindows, "Width", sixthW * 4);
    FWindowsHeight = Ini->ReadInteger(kWindows, "Height", sixthH * 4);

    // Empty entries are dropped, so gaps close up.
    if (RecordFile) {
        // The list is filled in place, and cleared first so that a second load does not append to
        // the first. Stored texts "a", "" and "b" become a list of two.
        RecordFile->clear();
        for (int i = 0; i < kRecordCount; ++i) {
            const QString s = Ini->ReadString(kRecords, RecordKey(i), "");
            if (!s.isEmpty())
                RecordFile->append(s);
        }
    }
}

// Writes the fields under the keys LoadSettings reads. It cannot be const because the player index
// is limited in the field itself. A null Ini writes nothing.
void TSLPWindowOptions::SaveSettings(TIniFile* Ini)
{
    if (!Ini)
        return;
    Ini->WriteInteger(kOptions, "PaletteIndex", FOptionsPaletteIndex);
    Ini->WriteInteger(kOptions, "SlpDrawMode", FOptionsSlpDrawMode);
    Ini->WriteInteger(kOptions, "BackgroundColor", FOptionsBackgroundColor);
    Ini->WriteInteger(kOptions, "PointColor", FOptionsPointColor);
    Ini->WriteInteger(kOptions, "PlayerNumber", FOptionsPlayerNumber);
    Ini->WriteInteger(kOptions, "Blowup", FOptionsBlowup);
    Ini->WriteInteger(kOptions, "PlaySpeedParam", FOptionsPlaySpeedParam);
    // The one value clamped on saving too; the field keeps the clamped value.
    FOptionsIn_PlayerColorIndex = std::clamp(FOptionsIn_PlayerColorIndex, -1, 7);
    Ini->WriteInteger(kOptions, "In_PlayerColorIndex", FOptionsIn_PlayerColorIndex);
    Ini->WriteBool(kOptions, "In_NeedMask", FOptionsIn_NeedRim);
    Ini->WriteBool(kOptions, "ExportBmpNeedSpace", FExportBmpNeedSpace);
    Ini->WriteInteger(kOptions, "ExportBmpAddedSpace", FExportBmpAddedSpaceValue);
    Ini->WriteInteger(kOptions, "ImportBmpTransparentColorIndex", FOptionsImportBmpTransparentColorIndex);
    Ini->WriteString(kOptions, "OpenSLPFileName", FOptionsOpenSLPFileName);
    Ini->WriteString(kOptions, "SaveSLPFileName", FOptionsSaveSLPFileName);
    Ini->WriteString(kOptions, "AddFrameFileName", FOptionsAddFrameFileName);
    Ini->WriteString(kOptions, "ReplaceFrameFileName", FOptionsReplaceFrameFileName);
    Ini->WriteString(kOptions, "ChangeBmpOpenFileName", FOptionsChangeBmpOpenFileName);
    Ini->WriteString(kOptions, "GifSaveFileName", FOptionsGifSaveFileName);
    Ini->WriteString(kOptions, "AnchorOpenFileName", FOptionsAnchorOpenFileName);
    Ini->WriteString(kOptions, "AnchorSaveFileName", FOptionsAnchorSaveFileName);
    Ini->WriteInteger(kOptions, "ExportBmp_BlackColorIndex", FExportBmp_BlackColorIndex);
    Ini->WriteString(kOptions, "TerrainOpenSLPFileName", FTerrainOpenSLPFileName);
    Ini->WriteString(kOptions, "TerrainSaveSLPFileName", FTerrainSaveSLPFileName);
    Ini->WriteString(kOptions, "TerrainOpenBmpFileName", FTerrainOpenBmpFileName);
    Ini->WriteString(kOptions, "TerrainsaveBmpFileName", FTerrainSaveBMPFileName);
    Ini->WriteString(kOptions, "FramesCutJoiner_SaveBmpFileName", FFramesCutJoiner_SaveBmpFileName);
    Ini->WriteString(kOptions, "FramesCutJoiner_OpenBmpFileName", FFramesCutJoiner_OpenBmpFileName);

    Ini->WriteBool(kWindows, "Max", FWindowsMax);
    Ini->WriteInteger(kWindows, "Left", FWindowsLeft);
    Ini->WriteInteger(kWindows, "Top", FWindowsTop);
    Ini->WriteInteger(kWindows, "Width", FWindowsWidth);
    Ini->WriteInteger(kWindows, "Height", FWindowsHeight);

    // Always all ten keys, so entries of an older, longer list do not stay
    // behind; entries past the tenth are not written.
    for (int i = 0; i < kRecordCount; ++i) {
        // Past the end of the list, or with no list at all, an empty text is written, which
        // LoadSettings skips: three entries fill Item0 to Item2 and blank Item3 to Item9.
        const QString s = RecordFile && i < RecordFile->size() ? RecordFile->at(i) : QString();
        Ini->WriteString(kRecords, RecordKey(i), s);
    }
}

// A second call keeps the existing object and its values.
void CreateSLPWindowOptions()
{
    if (!SLPWindowOptions)
        SLPWindowOptions = new TSLPWindowOptions();
}

// Nothing is saved here, so SaveToFile has to come first if changes are to be kept. The null
// pointer lets CreateSLPWindowOptions build a new object later.
void FreeSLPWindowOptions()
{
    delete SLPWindowOptions;
    SLPWindowOptions = nullptr;
}
