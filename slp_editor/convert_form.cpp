/*
 * Collects bitmap paths in a list and converts them in one run onto the palette picked in the
 * combo box, writing the results to a chosen folder. The constructor builds the widgets, fills the
 * palette list and only then sets the texts. Picking a palette changes PaletteSLP, and the start
 * button hands that palette to RunBmpConvert together with the listed files, the folder and the
 * overwrite choice. Checks report trouble by raising an error, which leaves through the Guarded
 * slot, so a failed check ends the click before any conversion starts. The last opened file name
 * comes from SLPWindowOptions at construction and goes back there in the destructor.
 */
#include "slp_editor/convert_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "formats/bmp_convert.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/text_utils.h"
#include "platform/memory_status.h"
#include "slp_editor/dialog_layout.h"
#include "slp_editor/slp_window_options.h"
#include "ui/dialogs.h"
#include "ui/error_guard.h"
#include "ui/palette_combo.h"

TConvertForm::TConvertForm(QWidget* parent) : QDialog(parent), PaletteSLP(std::make_unique<TSlpFile>())
{
    // The options object may be absent; the dialog then starts with an empty file name.
    FOpenDialogFileName = SLPWindowOptions ? SLPWindowOptions->OptionsChangeBmpOpenFileName() : QString();

    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Label4 = new QLabel(this);
    ComboBox1 = new QComboBox(this);
    LabeledEdit1Label = new QLabel(this);
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1Label->setBuddy(LabeledEdit1);
    btnDir = new QPushButton(this);
    Label3 = new QLabel(this);
    RadioButton1 = new QRadioButton(this);
    RadioButton2 = new QRadioButton(this);
    RadioButton1->setChecked(true);
    BtnAdd = new QPushButton(this);
    btnDelete = new QPushButton(this);
    btnStart = new QPushButton(this);
    btnClose = new QPushButton(this);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in the folder
    // edit would press one of them.
    for (QPushButton* b : {BtnAdd, btnDelete, btnDir, btnStart, btnClose})
        b->setAutoDefault(false);

    // The waiting notice lies over the list while a run goes on.
    Panel2 = new QLabel(ListBox1);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setAutoFillBackground(true);
    Panel2->hide();

    auto* main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(Label2);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(ListBox1, 1);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(BtnAdd);
    listButtons->addWidget(btnDelete);
    listButtons->addStretch(1);
    listRow->addLayout(listButtons);
    main->addLayout(listRow, 1);
    auto* grid = new QGridLayout;
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(ComboBox1, 0, 1, 1, 2);
    grid->addWidget(LabeledEdit1Label, 1, 0);
    grid->addWidget(LabeledEdit1, 1, 1);
    grid->addWidget(btnDir, 1, 2);
    grid->addWidget(Label3, 2, 0);
    auto* radios = new QHBoxLayout;
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    radios->addStretch(1);
    grid->addLayout(radios, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    main->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnClose);
    main->addLayout(buttons);

    connect(BtnAdd, &QPushButton::clicked, this, Guarded(this, &TConvertForm::BtnAddClick));
    connect(btnDelete, &QPushButton::clicked, this, Guarded(this, &TConvertForm::btnDeleteClick));
    connect(btnDir, &QPushButton::clicked, this, Guarded(this, &TConvertForm::btnDirClick));
    connect(btnStart, &QPushButton::clicked, this, Guarded(this, &TConvertForm::btnStartClick));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes from the user's choice only, so setCurrentIndex in
    // FillPaletteList does not load a palette.
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, Guarded(this, &TConvertForm::ComboBox1Select));

    FillPaletteList();
    LandLanguage();
    // Sized after LandLanguage, because the minimum depends on the texts: longer captions widen
    // the window beyond 478 by 397 instead of being cut off.
    resize(QSize(478, 397).expandedTo(minimumSizeHint()));
}

// Runs however the dialog was closed, so the name is kept even when nothing was converted. It only
// reaches the options object; TAdjustForm::SaveSettings writes that to disk.
TConvertForm::~TConvertForm()
{
    if (SLPWindowOptions)
        SLPWindowOptions->SetOptionsChangeBmpOpenFileName(FOpenDialogFileName);
}

// Touches nearly every widget, so it must run after the constructor has created them all.
void TConvertForm::LandLanguage()
{
    setWindowTitle(GetLangText(106, QString::fromUtf8("位图格式转换...")));
    Label1->setText(GetLangText(107, QString::fromUtf8("任意位图转换到指定调色板的256色位图")));
    Label2->setText(GetLangText(108, QString::fromUtf8("要转换的文件")));
    Panel2->setText(GetLangText(109, QString::fromUtf8("请稍候...")));
    Label4->setText(GetLangText(110, QString::fromUtf8("可选调色板")));
    LabeledEdit1Label->setText(GetLangText(111, QString::fromUtf8("输出目录")));
    Label3->setText(GetLangText(112, QString::fromUtf8("覆盖原则:")));
    RadioButton1->setText(GetLangText(113, QString::fromUtf8("直接覆盖")));
    RadioButton2->setText(GetLangText(114, QString::fromUtf8("以数字重命名")));
    BtnAdd->setText(GetLangText(115, QString::fromUtf8("添加")));
    btnDelete->setText(GetLangText(116, QString::fromUtf8("删除")));
    btnDir->setText(GetLangText(117, QString::fromUtf8("浏览")));
    btnStart->setText(GetLangText(118, QString::fromUtf8("开始")));
    btnClose->setText(GetLangText(119, QString::fromUtf8("退出")));
}

void TConvertForm::FillPaletteList()
{
    // The combo's index is later used to pick from this list, so the two must keep the same order
    // and be filled together.
    palettelist = FillPaletteCombo(ComboBox1);
    // The sprite object already holds the built-in palette.
    ComboBox1->setCurrentIndex(0);
    FPaletteInUse = 0;
}

void TConvertForm::ComboBox1Select()
{
    const int index = ComboBox1->currentIndex();
    if (index < 0)
        return;
    // Loading works on a copy. If LoadPaletteChoice raises an error, SetPalette is not reached and
    // PaletteSLP stays as it was.
    TAok_Palette pal = PaletteSLP->Palette();
    // A palette that does not load leaves the previous one in force.
    LoadPaletteChoice(pal, palettelist, index);
    PaletteSLP->SetPalette(pal);
    FPaletteInUse = index;
}

void TConvertForm::BtnAddClick()
{
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::OpenMany;
    request.Dir = FOpenDialogFileName;
    request.Filter = QStringLiteral("bmp file(*.bmp)");
    request.DefaultSuffix = QStringLiteral("bmp");
    const TFileDialogResult result = RunFileDialog(this, request);
    if (result.Files.isEmpty())
        return;
    // Remembered even if every picked file turns out to be listed already; the next file dialog is
    // given this name.
    FOpenDialogFileName = result.Files.first();
    for (const QString& f : result.Files) {
        // Made absolute so that one file reached by different relative paths compares equal. Case
        // is ignored as well: "D:/a/X.BMP" is not added beside "D:/a/x.bmp".
        const QString path = QFileInfo(f).absoluteFilePath();
        bool listed = false;
        for (int i = 0; i < ListBox1->count() && !listed; ++i)
            listed = ListBox1->item(i)->text().compare(path, Qt::CaseInsensitive) == 0;
        if (!listed)
            ListBox1->addItem(path);
    }
}

void TConvertForm::btnDeleteClick()
{
    // Goes from the end because taking an item out moves the later ones down by one. takeItem also
    // gives up ownership, so the item has to be deleted here.
    for (int i = ListBox1->count() - 1; i >= 0; --i)
        if (ListBox1->item(i)->isSelected())
            delete ListBox1->takeItem(i);
}

void TConvertForm::btnDirClick()
{
    // A cancelled dialog gives an empty path, and the folder entered before stays.
    const QString dir = GetExistingDirectory(this, GetLangText(123, QString::fromUtf8("浏览目录")), QString());
    if (!dir.isEmpty())
        LabeledEdit1->setText(dir);
}

// Checks the file list first, then the folder, and raises at the first failure. The edit is
// rewritten along the way, so the user sees the path the run will use.
QString TConvertForm::CheckOutputFolder()
{
    if (ListBox1->count() == 0)
        RaiseError(GetLangText(121, QString::fromUtf8("请先添加要转换文件.")));
    QString dir = TrimBlanks(LabeledEdit1->text());
    LabeledEdit1->setText(dir);
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        RaiseError(GetLangText(122, QString::fromUtf8("请先选择保存目录.")));
    // The run gets its folder with a closing slash: "D:/out" becomes "D:/out/", while "D:/out/"
    // stays as it is.
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
        LabeledEdit1->setText(dir);
    }
    return dir;
}

void TConvertForm::btnStartClick()
{
    // Everything the run needs is gathered before the notice appears, so a failed check or the
    // question below never shows up over a covered list.
    TBmpConvertRun run;
    run.OutputFolder = CheckOutputFolder();
    for (int i = 0; i < ListBox1->count(); ++i)
        run.Files << ListBox1->item(i)->text();
    run.Numbered = RadioButton2->isChecked();
    run.FreeMemory = AvailPhysMemProbe();
    // With numbering chosen no source is at risk, so the question is asked only in overwrite mode,
    // and only if at least one source would be hit. Answering no leaves the other files on plain
    // overwriting.
    if (!run.Numbered) {
        // Overwriting in a source's own folder would replace the source
        // with its converted form: only when the user says so. Otherwise
        // such a file is written under a numbered name.
        if (CountSourceReplacements(run.Files, run.OutputFolder) > 0)
            run.ReplaceSources = AskYesNo(
                this, GetLangText(290, QString::fromUtf8("输出目录就是源文件所在的目录. 是否用转换后的文件替换源文件?\n"
                                                         "选择\"否\"则以数字重命名.")));
    }
    // Leaves a 20 pixel margin on each side, so a 300 by 200 list gets a 260 by 160 notice.
    // Computed at each start because the dialog can be resized.
    Panel2->setGeometry(ListBox1->rect().adjusted(20, 20, -20, -20));
    Panel2->show();
    // The conversion runs in this same call and holds up the event loop, so the notice must be
    // painted at once; a queued update would come only after the run.
    Panel2->repaint();
    // Takes the notice away if RunBmpConvert raises an error; otherwise it would go on covering
    // the list.
    const auto hidePanel = qScopeGuard([this] { Panel2->hide(); });
    const TBmpConvertResult result = RunBmpConvert(run, PaletteSLP->Palette());
    // Hidden before the closing message, since the guard would act only after the user had
    // dismissed it. Hiding twice does no harm.
    Panel2->hide();
    ShowNotice(this, GetLangText(120, QString::fromUtf8("转换结束!失败: ")) + QString::number(result.Failures));
}

void ShowConvertForm(QWidget* parent)
{
    // Without an owner, as a window of its own.
    Q_UNUSED(parent);
    // Lives on the stack: exec returns when the dialog closes, and the destructor then stores the
    // file name.
    TConvertForm form;
    form.exec();
}
