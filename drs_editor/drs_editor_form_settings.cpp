// The DRS Editor main window's settings file "Drs Editor.ini", the
// annotation files of the "csvs" folder and their notes, and the preview's
// palette list.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QSlider>
#include <QSplitter>
#include <QTableView>

#include "drs_editor/drs_editor_form.h"
#include "drs_editor/drs_entry_list_model.h"
#include "formats/csv_file.h"
#include "formats/ini_file.h"
#include "formats/language.h"
#include "formats/slp_file.h"
#include "formats/text_utils.h"
#include "platform/app_paths.h"
#include "platform/settings_path.h"
#include "ui/error_guard.h"
#include "ui/palette_combo.h"
#include "ui/window_bounds.h"

namespace {

const QString kWindows = QStringLiteral("Windows");
const QString kOptions = QStringLiteral("Options");
const QString kRecentFile = QStringLiteral("RecentFile");
constexpr int kNoteColumn = 3;

int RightPanelWidth(const QSplitter* s)
{
    const QList<int> sizes = s->sizes();
    return sizes.size() == 2 ? sizes[1] : 0;
}

} // namespace

// "Drs Editor.ini" beside the executable (or in the per-user settings
// folder when the executable's folder is read-only).
QString TDrsEditorForm::SettingsFileName() { return SettingsFilePath(QStringLiteral("Drs Editor.ini")); }

int TDrsEditorForm::GetMinRightPanelWidth() const
{
    // Twice the chooser's distance from the panel's edge plus its width; the
    // design's layout gives 276 pixels.
    const int margin = Panel1->layout() ? Panel1->layout()->contentsMargins().left() : 0;
    return std::max(276, 2 * margin + csvCombo->minimumSizeHint().width());
}

void TDrsEditorForm::LoadSettings()
{
    const TIniFile ini(SettingsFileName());
    const QRect g = geometry();
    const int width = ini.ReadInteger(kWindows, QStringLiteral("width"), g.width());
    const int height = ini.ReadInteger(kWindows, QStringLiteral("height"), g.height());
    const int top = ini.ReadInteger(kWindows, QStringLiteral("top"), g.top());
    const int left = ini.ReadInteger(kWindows, QStringLiteral("left"), g.left());
    RestoreWindowBounds(*this, left, top, width, height);
    if (ini.ReadBool(kWindows, QStringLiteral("WinMax"), false))
        setWindowState(windowState() | Qt::WindowMaximized);

    // The splitter takes the window's new size before the panel's width is
    // measured against it.
    if (QLayout* l = layout())
        l->activate();
    int panel = ini.ReadInteger(kOptions, QStringLiteral("RightPanelWidth"), GetMinRightPanelWidth());
    const int client = SplitterMain->width();
    if (panel > client - 50)
        panel = client - 50;
    panel = std::max(panel, GetMinRightPanelWidth());
    SplitterMain->setSizes({std::max(client - panel - SplitterMain->handleWidth(), 0), panel});

    // A stored choice of a file that has gone keeps the first item; one that
    // fails to load is reported and the remaining settings still apply.
    const int csvIndex = ini.ReadInteger(kOptions, QStringLiteral("csvComboItemIndex"), csvCombo->currentIndex());
    if (csvIndex >= 0 && csvIndex < csvCombo->count()) {
        const QSignalBlocker block(csvCombo);
        csvCombo->setCurrentIndex(csvIndex);
        Guard([&] { LoadCsvFromCombo(); });
    }
    const int palIndex =
        ini.ReadInteger(kOptions, QStringLiteral("PaletteComboItemIndex"), comboPalette->currentIndex());
    if (palIndex >= 0 && palIndex < comboPalette->count()) {
        {
            const QSignalBlocker block(comboPalette);
            comboPalette->setCurrentIndex(palIndex);
        }
        Guard([&] { LoadPalette(palIndex); });
    }

    Edit_Search->setText(ini.ReadString(kOptions, QStringLiteral("SearchEditText"), QString()));
    edit_gotoID->setText(ini.ReadString(kOptions, QStringLiteral("GotoIDEditText"), QString()));
    Edit_ChangeID->setText(ini.ReadString(kOptions, QStringLiteral("ChangeIDEditText"), QString()));
    OpenDialog1.FileName = ini.ReadString(kOptions, QStringLiteral("OpenDrsFileName"), QString());
    OpenDialog_AddReplaceData.FileName = ini.ReadString(kOptions, QStringLiteral("OpenAnyFileName"), QString());
    SaveDialog1.FileName = ini.ReadString(kOptions, QStringLiteral("SaveFileName"), QString());
    // The play-mode actions run what the preview connected to them.
    if (ini.ReadBool(kOptions, QStringLiteral("AutoPlay"), true))
        atAutoPlay->trigger();
    else
        atCustomPlay->trigger();
    SlpRenderTag = std::clamp(ini.ReadInteger(kOptions, QStringLiteral("SlpRenderSpeed"), 2), 0, 2);
    TrackBar2->setValue(SlpRenderTag);
    ListView->setColumnWidth(kNoteColumn, ini.ReadInteger(kOptions, QStringLiteral("ListViewNoteWidth"), 225));

    // File names are kept exactly, blanks at the ends included; a value of
    // blanks only is no file.
    HotMenuItemSL.clear();
    for (int i = 0; i < 10; ++i) {
        const QString f = ini.ReadString(kRecentFile, QString::number(i), QString());
        if (!TrimBlanks(f).isEmpty())
            HotMenuItemSL << f;
    }
    RebuildRecentMenu();
}

void TDrsEditorForm::SaveSettings()
{
    TIniFile ini(SettingsFileName());
    const bool maximized = isMaximized();
    if (!maximized && !isMinimized()) {
        ini.WriteInteger(kWindows, QStringLiteral("left"), geometry().left());
        ini.WriteInteger(kWindows, QStringLiteral("top"), geometry().top());
        ini.WriteInteger(kWindows, QStringLiteral("width"), width());
        ini.WriteInteger(kWindows, QStringLiteral("height"), height());
    }
    ini.WriteBool(kWindows, QStringLiteral("WinMax"), maximized);

    ini.WriteInteger(kOptions, QStringLiteral("RightPanelWidth"), RightPanelWidth(SplitterMain));
    ini.WriteInteger(kOptions, QStringLiteral("csvComboItemIndex"), csvCombo->currentIndex());
    ini.WriteInteger(kOptions, QStringLiteral("PaletteComboItemIndex"), comboPalette->currentIndex());
    ini.WriteString(kOptions, QStringLiteral("SearchEditText"), Edit_Search->text());
    ini.WriteString(kOptions, QStringLiteral("GotoIDEditText"), edit_gotoID->text());
    ini.WriteString(kOptions, QStringLiteral("ChangeIDEditText"), Edit_ChangeID->text());
    ini.WriteBool(kOptions, QStringLiteral("AutoPlay"), atAutoPlay->isChecked());
    ini.WriteString(kOptions, QStringLiteral("OpenDrsFileName"), OpenDialog1.FileName);
    ini.WriteString(kOptions, QStringLiteral("OpenAnyFileName"), OpenDialog_AddReplaceData.FileName);
    ini.WriteString(kOptions, QStringLiteral("SaveFileName"), SaveDialog1.FileName);
    ini.WriteInteger(kOptions, QStringLiteral("SlpRenderSpeed"), SlpRenderTag);
    ini.WriteInteger(kOptions, QStringLiteral("ListViewNoteWidth"), std::max(ListView->columnWidth(kNoteColumn), 120));

    for (int i = 0; i < 10; ++i)
        ini.WriteString(kRecentFile, QString::number(i), i < HotMenuItemSL.size() ? HotMenuItemSL[i] : QString());
    ini.UpdateFile();
}

// ---- Annotation files ----

void TDrsEditorForm::ListCsvFiles(QStringList& List, const QString& Dir)
{
    const QDir dir(Dir);
    if (!QFileInfo(Dir).isDir())
        return;
    // The extension is matched in any case of letters: "notes.CSV" counts.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& f : files)
        if (f.suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0 && f.fileName().size() > 4)
            List << f.fileName();
}

void TDrsEditorForm::FillCsvCombo()
{
    CsvFileNames.clear();
    ListCsvFiles(CsvFileNames, GetCsvsFolder());
    const QSignalBlocker block(csvCombo);
    csvCombo->clear();
    csvCombo->addItem(GetLangText(182, QStringLiteral("无")));
    for (const QString& name : CsvFileNames)
        csvCombo->addItem(name.left(name.size() - 4));
    csvCombo->setCurrentIndex(0);
}

void TDrsEditorForm::LoadCsvFromCombo()
{
    const int i = csvCombo->currentIndex();
    if (i >= 1 && i - 1 < CsvFileNames.size()) {
        // Loaded by the name found in the folder, so the case of its
        // extension does not matter.
        try {
            CsvFile->LoadFromFile(GetCsvsFolder() + QLatin1Char('/') + CsvFileNames[i - 1]);
        } catch (...) {
            UpdateNotes();
            throw;
        }
    } else {
        CsvFile->Clear();
    }
    UpdateNotes();
}

void TDrsEditorForm::UpdateNotes()
{
    // The first note of each ID counts.
    QHash<int, QString> notes;
    notes.reserve(CsvFile->Count());
    for (int k = 0; k < CsvFile->Count(); ++k) {
        const TCcsvItem* item = CsvFile->Items(k);
        if (!notes.contains(item->ID))
            notes.insert(item->ID, item->Note);
    }
    EntryModel->SetNotes(std::move(notes));
}

// ---- Palettes ----

void TDrsEditorForm::FillMainPaletteCombo()
{
    const QSignalBlocker block(comboPalette);
    PaletteChoices = FillPaletteCombo(comboPalette);
    comboPalette->setCurrentIndex(0);
    FPaletteInUse = 0;
}

void TDrsEditorForm::LoadPalette(int Index)
{
    // A palette file that does not load leaves the preview's palette, and
    // the chooser, as they were.
    TAok_Palette pal = SlpFile->Palette();
    try {
        LoadPaletteChoice(pal, PaletteChoices, Index < 0 ? 0 : Index);
    } catch (...) {
        const QSignalBlocker block(comboPalette);
        comboPalette->setCurrentIndex(FPaletteInUse);
        throw;
    }
    SlpFile->SetPalette(pal);
    FPaletteInUse = Index < 0 ? 0 : Index;
    RenderSlpFrames();
}
