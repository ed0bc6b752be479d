#include "ui/about_form.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "formats/draw_helpers.h"
#include "formats/language.h"
#include "formats/palette.h"
#include "ui/dialogs.h"
#include "ui/popup_escape.h"

namespace {

// Facts about the suite that the window shows.
const char* const kAuthorLine = "Zorvel Pack developers";
const char* const kFirstReleaseDate = "2025-03-01";
const char* const kLastUpdateDate = "2025-03-01";
const char* const kWebAddress = "https://zorvel-pack.example.org";
const char* const kEmailAddress = "zorvel-pack@example.org";

const int kPictureWidth = 240;
const int kClientWidth = 475;
const int kClientHeight = 314;

// The left-hand picture: a night sky over a strip of the built-in palette's
// player colours, drawn here so the window needs no image files.
QPixmap MakeSidePicture(int height)
{
    QPixmap pm(kPictureWidth, height);
    QPainter p(&pm);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(16, 24, 64));
    sky.setColorAt(1, QColor(96, 60, 40));
    p.fillRect(pm.rect(), sky);
    const int band = 12;
    for (int n = 0; n < 8; ++n) {
        const QColor c = QColor::fromRgb(ColorToRgb(RGBToColor(DefaultPalette[size_t((n + 1) * 16 + 3)])));
        p.fillRect(QRect(n * kPictureWidth / 8, height - 3 * band, kPictureWidth / 8 + 1, band), c);
    }
    p.fillRect(QRect(0, height - 2 * band, kPictureWidth, 2 * band), QColor(40, 28, 20));
    p.setPen(QColor(255, 215, 0));
    QFont f = p.font();
    f.setPointSize(20);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, height / 3, kPictureWidth, height / 4), Qt::AlignCenter, QStringLiteral("Zorvel Pack"));
    return pm;
}

// One of the tools' icons; a plain tile stands in where the icon resource is
// not linked in.
QPixmap ToolIcon(int index)
{
    static const char* const paths[] = {":/icons/MAINICON.png", ":/icons/MAINICON2.png", ":/icons/MAINICON3.png",
                                        ":/icons/MAINICON4.png"};
    QIcon icon(QLatin1String(paths[index]));
    QPixmap pm = icon.pixmap(32, 32);
    if (!pm.isNull())
        return pm;
    pm = QPixmap(32, 32);
    const int entries[] = {35, 51, 83, 115};
    pm.fill(QColor::fromRgb(ColorToRgb(RGBToColor(DefaultPalette[size_t(entries[index])]))));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 31, 31);
    return pm;
}

QLabel* IconLabel(int index, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(ToolIcon(index));
    l->setFixedSize(32, 32);
    return l;
}

QFrame* Bevel(QWidget* parent)
{
    auto* b = new QFrame(parent);
    b->setFrameShape(QFrame::HLine);
    b->setFrameShadow(QFrame::Sunken);
    return b;
}

} // namespace

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About..."));
    // Single border with system menu and minimise box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setFamilies({QString::fromUtf8("新宋体"), QStringLiteral("NSimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("Noto Sans CJK SC"), f.family()});
    f.setPointSize(9);
    setFont(f);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Image1 = new QLabel(this);
    Image1->setFixedWidth(kPictureWidth);
    Image1->setPixmap(MakeSidePicture(kClientHeight));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(true);
    outer->addWidget(Image1);

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    outer->addWidget(Panel1, 1);

    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(8, 8, 8, 8);
    auto* icons = new QHBoxLayout;
    Image5 = IconLabel(0, Panel1);
    Image2 = IconLabel(1, Panel1);
    Image3 = IconLabel(2, Panel1);
    Image4 = IconLabel(3, Panel1);
    for (QLabel* l : {Image5, Image2, Image3, Image4})
        icons->addWidget(l);
    icons->addStretch(1);
    panel->addLayout(icons);

    Bevel1 = Bevel(Panel1);
    panel->addWidget(Bevel1);

    Memo1 = new QTextEdit(Panel1);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // In the window's face colour, so the text reads as part of the window.
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    Memo1->setPalette(pal);
    panel->addWidget(Memo1, 1);

    Bevel2 = Bevel(Panel1);
    panel->addWidget(Bevel2);

    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setMinimumWidth(75);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    panel->addLayout(buttons);
    connect(SpeedButton1, &QToolButton::clicked, this, &TAboutForm::SpeedButton1Click);

    Action1 = new QAction(this);
    SetEscapeShortcut(Action1);
    addAction(Action1);
    connect(Action1, &QAction::triggered, this, &TAboutForm::Action1Execute);

    FormCreate();

    // The text box asks for room for its text rather than the arbitrary
    // default size of a text box, which alone would widen the window past its
    // design size. Our own lines never wrap; a long language text wraps.
    const QFontMetrics fm(Memo1->font());
    const QStringList lines = AboutLines();
    int textWidth = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        textWidth = std::max(textWidth, fm.horizontalAdvance(lines[i]));
    // Measured on a copy: the text box lays out its own document for its
    // current width.
    const std::unique_ptr<QTextDocument> probe(Memo1->document()->clone());
    const int docWidth = textWidth + 2 * int(probe->documentMargin()) + 4;
    probe->setTextWidth(docWidth);
    const int frame = 2 * Memo1->frameWidth();
    Memo1->setMinimumSize(docWidth + frame, int(probe->size().height()) + 1 + frame);

    // Fixed in size: the design size, or larger when the fonts need it.
    setFixedSize(minimumSizeHint().expandedTo(QSize(kClientWidth, kClientHeight)));
}

QStringList TAboutForm::AboutLines()
{
    return {AppTitle(),
            QLatin1String(kAuthorLine),
            QStringLiteral("date: ") + QLatin1String(kFirstReleaseDate),
            QStringLiteral("update: ") + QLatin1String(kLastUpdateDate),
            QLatin1String(kWebAddress),
            QLatin1String(kEmailAddress),
            GetLangText(9, QString())};
}

void TAboutForm::FormCreate() { Memo1->setPlainText(AboutLines().join(QLatin1Char('\n'))); }

void TAboutForm::SpeedButton1Click() { close(); }

void TAboutForm::Action1Execute() { close(); }

void ShowAboutForm()
{
    auto form = std::make_unique<TAboutForm>();
    form->exec();
}
