/*
 * Finds the user's languages in the environment, loads the first one that has a translation file,
 * and looks texts up in it. loadTranslations replaces the single translator held by loaded(), and
 * localizedString asks that one directly, without installing it in the application. Until a load
 * succeeds, each lookup gives its default text.
 */
#include "platform/runtime/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

const char* const kContext = "Language";

std::unique_ptr<QTranslator>& loaded()
{
    // Allocated and never deleted, so the translator is not destroyed among the other statics at
    // exit.
    static auto* translator = new std::unique_ptr<QTranslator>();
    return *translator;
}

QString environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

// The user's languages, most wanted first, as the C library's message lookup takes them.
QStringList userLanguages()
{
    QString locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment(name);
        if (!locale.isEmpty())
            break;
    }
    // "de_DE.UTF-8@euro" names the language de_DE.
    const QString language = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // The suffix is cut before this test, so "C.UTF-8" counts as C too, and LANGUAGE is then not
    // read.
    if (language.isEmpty() || language == QLatin1String("C") || language == QLatin1String("POSIX"))
        return {};
    // With LANGUAGE "pt_BR:de" and LANG "de_DE.UTF-8" the result is pt_BR, de, de_DE.
    QStringList languages = environment("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    languages.append(language);
    return languages;
}

} // namespace

std::string installedTranslationsFolder()
{
    // applicationDirPath needs the application object, so without one there is no folder to give.
    if (!QCoreApplication::instance())
        return std::string();
    const QDir bin(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(bin.filePath(QStringLiteral("../share/melodrift/translations"))).toStdString();
}

bool loadTranslations(const std::string& folder)
{
    loaded().reset();
    const QString directory = QString::fromStdString(folder);
    for (const QString& language : userLanguages()) {
        auto translator = std::make_unique<QTranslator>();
        // Tries melodrift_de_DE.qm, then melodrift_de.qm.
        if (translator->load(QLocale(language), QStringLiteral("melodrift"), QStringLiteral("_"), directory)) {
            loaded() = std::move(translator);
            return true;
        }
    }
    return false;
}

std::string localizedString(const std::string& key, const std::string& defaultText)
{
    const std::unique_ptr<QTranslator>& translator = loaded();
    if (!translator)
        return defaultText;
    const QString text = translator->translate(kContext, key.c_str());
    // A key the translation lacks comes back empty, so an entry translated as empty gives the
    // default as well.
    return text.isEmpty() ? defaultText : text.toStdString();
}

} // namespace platform
