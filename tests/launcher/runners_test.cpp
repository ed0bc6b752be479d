#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QTranslator>
#include <set>

#include "launcher/options_form.h"
#include "launcher/runners.h"
#include "ui/dialogs.h"

namespace {

// Each application runs under its own title, which every message box uses
// as its caption, and shows its own icon; all four icons are built in.
TEST(Runners, TitlesAndIcons)
{
    struct
    {
        TAppKind Kind;
        const char* Title;
        const char* Icon;
    } cases[] = {
        {TAppKind::SlpEditor, "SLP Editor 1.0", ":/icons/MAINICON2.png"},
        {TAppKind::DrsEditor, "DRS Editor 1.0", ":/icons/MAINICON3.png"},
        {TAppKind::Overview, "Animation Preview 1.0", ":/icons/MAINICON4.png"},
        {TAppKind::Launcher, "Zorvel Pack 1.0", ":/icons/MAINICON.png"},
    };
    std::set<size_t> seen;
    for (const auto& c : cases) {
        EXPECT_EQ(ApplicationTitle(c.Kind), QString::fromLatin1(c.Title));
        EXPECT_EQ(ApplicationIconPath(c.Kind), QString::fromLatin1(c.Icon)) << c.Title;
        const QImage image = QIcon(ApplicationIconPath(c.Kind)).pixmap(32, 32).toImage();
        ASSERT_FALSE(image.isNull()) << c.Title << ": icon missing from the resources";
        EXPECT_TRUE(seen.insert(qHashBits(image.constBits(), size_t(image.sizeInBytes()))).second)
            << c.Title << ": icon shared with another application";
    }
}

// The title goes to the main window and the message boxes, and never to Qt
// as the application's display name: the X11 platform appends that name to
// every caption that does not end with it, so the file-type dialog would
// read "设置 — Zorvel Pack 1.0" and the open dialog "Open — Animation
// Preview 1.0".
TEST(Runners, OtherWindowsKeepTheirOwnCaptions)
{
    for (TAppKind kind : {TAppKind::SlpEditor, TAppKind::DrsEditor, TAppKind::Overview, TAppKind::Launcher}) {
        PrepareApplication(kind);
        EXPECT_EQ(AppTitle(), ApplicationTitle(kind));
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName())
            << "no display name of ours for the platform to append";
    }
    TOptionsForm options;
    EXPECT_EQ(options.windowTitle(), QString::fromUtf8("设置"));
}

// Message-box buttons and file dialogs are Qt's own: they speak the
// user's language when Qt has a translation for it, and stay English
// otherwise.
TEST(Runners, QtsOwnWordsFollowTheUsersLanguage)
{
    const QLocale before;
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        QTranslator translator;
        ASSERT_TRUE(InstallQtTranslation(translator)) << "Qt's Chinese translation is not installed";
        EXPECT_NE(yes(), QStringLiteral("&Yes"));
    }
    EXPECT_EQ(yes(), QStringLiteral("&Yes")); // a translator uninstalls itself when it goes
    QLocale::setDefault(QLocale(QLocale::Yoruba, QLocale::Nigeria));
    QTranslator none;
    EXPECT_FALSE(InstallQtTranslation(none));
    EXPECT_EQ(yes(), QStringLiteral("&Yes"));
    QLocale::setDefault(before);
}

} // namespace
