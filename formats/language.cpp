#include "formats/language.h"

#include <QFileInfo>
#include <QStringList>
#include <memory>

#include "formats/errors.h"
#include "formats/text_file.h"

namespace {
// The one table of the process; absent until a language file is loaded.
std::unique_ptr<QStringList>& LanguageList()
{
    static std::unique_ptr<QStringList> list;
    return list;
}
} // namespace

QString GetLangText(int number, const QString& builtIn)
{
    const auto& list = LanguageList();
    if (list && number >= 0 && number < list->size())
        return list->at(number);
    return builtIn;
}

void LoadLanguageFile(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        RaiseError(GetLangText(0, QString::fromUtf8("载入语言文件失败,文件不存在:")) + fileName);
    QStringList lines = ReadTextLines(fileName);
    auto& list = LanguageList();
    if (!list)
        list = std::make_unique<QStringList>();
    *list = std::move(lines);
}

QString InitLanguage(const QString& folder)
{
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString fileName = dir + QStringLiteral("Language.lg");
    // Only a file counts: a folder of that name is no language file, and
    // nothing is reported for it.
    if (!QFileInfo(fileName).isFile())
        return {};
    try {
        LoadLanguageFile(fileName);
    } catch (const std::exception& e) {
        // Start-up goes on with the built-in texts rather than stopping the
        // program over a damaged translation.
        return QString::fromUtf8(e.what());
    }
    return {};
}

void FreeLanguage() { LanguageList().reset(); }
