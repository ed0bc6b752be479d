/*
 * Builds a modal dialog in which paths are collected in a list and a target table is picked from a
 * drop-down. DialogAddData runs it: Preset fills both controls before exec, the user edits them,
 * and atOKExecute stores the chosen row in TableIndex before the dialog closes. Files picked,
 * dropped or preset all end up as item texts of FileListBox, which is the one store of the paths.
 * Buttons hold no logic of their own; each triggers an action, and the actions that can raise an
 * error run through Guarded.
 */
#include "drs_editor/add_data_form.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "formats/drs_edit.h"
#include "formats/drs_file.h"
#include "formats/errors.h"
#include "formats/language.h"
#include "formats/text_utils.h"
#include "ui/error_guard.h"
#include "ui/popup_escape.h"

namespace {

// The extension of a path's file name, after its last "."; empty without one.
QString ExtensionOf(const QString& path)
{
    // Taking the file name first keeps a dot in a directory from counting: "a.b/readme" gives an
    // empty result, "a.b/x.y.slp" gives "slp". A name ending in a dot also gives an empty one.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace

TAddDataForm::TAddDataForm(QWidget* parent) : QDialog(parent)
{
    // Every widget, action and timer gets the dialog as parent, so Qt deletes them with it and no
    // destructor is needed.
    Label2 = new QLabel(this);
    Label2->setWordWrap(true);
    Label3 = new QLabel(this);
    Label1 = new QLabel(this);
    TableIcon = new QLabel(this);
    FileIcon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    TableIcon->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(iconSize, iconSize));
    FileIcon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(iconSize, iconSize));
    TableCombo = new QComboBox(this);
    TableCombo->setMaxVisibleItems(20);
    TableCombo->setMinimumContentsLength(12);
    Label3->setBuddy(TableCombo);
    FileListBox = new QListWidget(this);
    FileListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileListBox->setTextElideMode(Qt::ElideMiddle);
    Label1->setBuddy(FileListBox);

    ButtonAddFile = new QPushButton(this);
    ButtonDelete = new QPushButton(this);
    ButtonClear = new QPushButton(this);
    ButtonOK = new QPushButton(this);
    ButtonExit = new QPushButton(this);
    ButtonOK->setDefault(true);
    // QDialog makes its push buttons auto-default, so a focused one would take over Enter.
    // Switching that off leaves Enter to OK.
    for (QPushButton* b : {ButtonAddFile, ButtonDelete, ButtonClear, ButtonExit})
        b->setAutoDefault(false);

    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(TableIcon);
    tableRow->addWidget(Label3);
    tableRow->addWidget(TableCombo, 1);
    auto* fileLabelRow = new QHBoxLayout;
    fileLabelRow->addWidget(FileIcon);
    fileLabelRow->addWidget(Label1, 1);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(ButtonAddFile);
    listButtons->addWidget(ButtonDelete);
    listButtons->addWidget(ButtonClear);
    listButtons->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(FileListBox, 1);
    listRow->addLayout(listButtons);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ButtonOK);
    bottom->addWidget(ButtonExit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Label2);
    main->addSpacing(4);
    main->addLayout(tableRow);
    main->addSpacing(4);
    main->addLayout(fileLabelRow);
    main->addLayout(listRow, 1);
    main->addLayout(bottom);

    atAddFile = new QAction(this);
    atDelete = new QAction(this);
    atClear = new QAction(this);
    atOK = new QAction(this);
    atExit = new QAction(this);
    SetEscapeShortcut(atExit);
    // An action's shortcut works only once the action belongs to a widget; the button merely
    // triggers atExit and does not register it.
    addAction(atExit);
    connect(atAddFile, &QAction::triggered, this, Guarded(this, &TAddDataForm::DoAddFile));
    connect(atDelete, &QAction::triggered, this, Guarded(this, &TAddDataForm::DoDelete));
    connect(atClear, &QAction::triggered, this, Guarded(this, &TAddDataForm::atClearExecute));
    connect(atOK, &QAction::triggered, this, Guarded(this, &TAddDataForm::atOKExecute));
    connect(atExit, &QAction::triggered, this, &QDialog::reject);
    const std::pair<QPushButton*, QAction*> pairs[] = {
        {ButtonAddFile, atAddFile}, {ButtonDelete, atDelete}, {ButtonClear, atClear}, {ButtonOK, atOK}, {ButtonExit, atExit}};
    for (const auto& [button, action] : pairs)
        connect(button, &QPushButton::clicked, action, &QAction::trigger);

    Timer1 = new QTimer(this);
    Timer1->setInterval(400);
    // Stopping first makes the repeating timer fire once per start. The dialog may be closed
    // within the 400 ms, hence the visibility test before the popup opens.
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        if (TableCombo->isVisible())
            TableCombo->showPopup();
    });

    setAcceptDrops(true);
    // The texts must be in place before the resize, because minimumSizeHint depends on them.
    LandLanguage();
    resize(QSize(480, 360).expandedTo(minimumSizeHint()));
}

// Runs in the constructor and again at each show, so a reopened dialog takes up the current
// language. Button texts are copied from the actions, which therefore have to be set first.
void TAddDataForm::LandLanguage()
{
    setWindowTitle(GetLangText(184, QString::fromUtf8("添加文件")));
    Label2->setText(GetLangText(185, QString::fromUtf8("添加文件并指定其归属(表格),然后点确定按钮.")));
    Label3->setText(GetLangText(186, QString::fromUtf8("添加到目标列表")));
    Label1->setText(GetLangText(187, QString::fromUtf8("文件列表")));
    atAddFile->setText(GetLangText(188, QString::fromUtf8("添加(&A)")));
    atDelete->setText(GetLangText(189, QString::fromUtf8("删除(&D)")));
    atClear->setText(GetLangText(190, QString::fromUtf8("清空")));
    atOK->setText(GetLangText(191, QString::fromUtf8("确定(&O)")));
    atExit->setText(GetLangText(192, QString::fromUtf8("取消")));
    const std::pair<QPushButton*, QAction*> pairs[] = {
        {ButtonAddFile, atAddFile}, {ButtonDelete, atDelete}, {ButtonClear, atClear}, {ButtonOK, atOK}, {ButtonExit, atExit}};
    for (const auto& [button, action] : pairs)
        button->setText(action->text());
}

void TAddDataForm::Preset(const TDrsFile& drs, const QStringList& FileNames)
{
    // Only the address is kept, so the archive must outlive any use of DrsFile.
    DrsFile = &drs;
    TableCombo->clear();
    // Tables are added in archive order without gaps, so a combo row equals the table index.
    // TableIndex relies on this.
    for (int i = 0; i < drs.Count(); ++i)
        TableCombo->addItem(TableRealExt(*drs.GetTable(i)));
    FileListBox->clear();
    for (const QString& name : FileNames)
        if (!TrimBlanks(name).isEmpty())
            FileListBox->addItem(name);
    // Qt selects row 0 by itself when the first item enters an empty combo box. Clearing that
    // forces a deliberate choice when no file is listed, since CheckInput refuses -1.
    TableCombo->setCurrentIndex(-1);
    if (FileListBox->count() == 0 || drs.Count() == 0)
        return;
    const QString ext = ExtensionOf(FileListBox->item(0)->text());
    int chosen = 0;
    // The first match wins. With tables "bin", "slp", "wav" and a first path "x/A.SLP", the
    // extension "SLP" matches at i = 1; "x/A.txt" matches none and leaves 0.
    for (int i = 0; i < drs.Count(); ++i)
        if (QString::compare(TableRealExt(*drs.GetTable(i)), ext, Qt::CaseInsensitive) == 0) {
            chosen = i;
            break;
        }
    TableCombo->setCurrentIndex(chosen);
}

QStringList TAddDataForm::FileNames() const
{
    QStringList out;
    // Item texts hold the full paths; the middle elision set in the constructor affects only what
    // is painted.
    for (int i = 0; i < FileListBox->count(); ++i)
        out << FileListBox->item(i)->text();
    return out;
}

void TAddDataForm::AddFiles(const QStringList& names)
{
    for (const QString& name : names)
        FileListBox->addItem(name);
}

void TAddDataForm::DoAddFile()
{
    if (OpenDialog1.ExecuteOpenMany(this))
        AddFiles(OpenDialog1.Files);
}

void TAddDataForm::DoDelete()
{
    std::vector<int> rows;
    for (const QListWidgetItem* item : FileListBox->selectedItems())
        rows.push_back(FileListBox->row(item));
    if (rows.empty())
        RaiseError(GetLangText(195, QString::fromUtf8("请首先在列表中选中要删除的文件.")));
    // Rows are removed from the highest down, so the remaining numbers stay valid. With rows 1 and
    // 3 selected, taking 1 first would shift the other to 2.
    std::sort(rows.begin(), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete FileListBox->takeItem(*it);
}

void TAddDataForm::atClearExecute() { FileListBox->clear(); }

void TAddDataForm::CheckInput()
{
    if (TableCombo->currentIndex() < 0) {
        // Focus moves before RaiseError, because the raise leaves the function.
        if (TableCombo->isEnabled() && TableCombo->isVisible())
            TableCombo->setFocus();
        RaiseError(GetLangText(193, QString::fromUtf8("请先选择\"目标表格\"然后继续.")));
    }
    if (FileListBox->count() == 0)
        RaiseError(GetLangText(194, QString::fromUtf8("请先添加文件然后继续.")));
}

void TAddDataForm::atOKExecute()
{
    // An error raised here skips the lines below, so the dialog stays open and TableIndex keeps
    // its value.
    CheckInput();
    TableIndex = TableCombo->currentIndex();
    accept();
}

bool TAddDataForm::event(QEvent* event)
{
    // Activation recurs whenever the user returns to the window; FActivated limits the popup to
    // the first time. The event still goes on to QDialog.
    if (event->type() == QEvent::WindowActivate && !FActivated) {
        FActivated = true;
        if (TableCombo->count() > 1)
            Timer1->start();
    }
    return QDialog::event(event);
}

void TAddDataForm::showEvent(QShowEvent* event)
{
    LandLanguage();
    QDialog::showEvent(event);
}

void TAddDataForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers a drop only if the drag was accepted on entry, so drags without URLs end here.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TAddDataForm::dropEvent(QDropEvent* event)
{
    Guard([&] {
        // Every dropped file, each path whole.
        QStringList names;
        // URLs that are not local, such as web links, are skipped, as toLocalFile has no path for
        // them.
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                names << url.toLocalFile();
        AddFiles(names);
    });
    event->acceptProposedAction();
}

bool DialogAddData(int& TableIndex, QStringList& FileNames, const TDrsFile& DrsFile, QString& LastFileName,
                   QWidget* parent)
{
    if (DrsFile.Count() == 0)
        RaiseError(QStringLiteral("Error On DialogAddData: Drs table = 0"));
    TAddDataForm form(parent);
    form.OpenDialog1.FileName = LastFileName;
    form.Preset(DrsFile, FileNames);
    // The picker's name goes back whatever happens, also when an exception passes.
    struct THandBack
    {
        TAddDataForm& Form;
        QString& Last;
        // handBack is declared after form and so destroyed before it, which keeps Form valid here
        // on every way out.
        ~THandBack() { Last = Form.OpenDialog1.FileName; }
    } handBack{form, LastFileName};
    if (form.exec() != QDialog::Accepted)
        return false;
    TableIndex = form.TableIndex;
    FileNames = form.FileNames();
    return true;
}
