#include "app/base/interface_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <algorithm>
#include <memory>
#include <unicode/locid.h>

#include "app/base/app_folders.h"
#include "app/base/app_settings.h"
#include "engine/core/localization.h"

namespace rirazovar {

namespace {

const QString languagesKey = QStringLiteral("AppleLanguages");

QString runningLanguage = QStringLiteral("en");
std::unique_ptr<QTranslator> qtTranslator;

// Qt's own texts: the system's translations of Qt's dialogs and standard buttons.
void installQtTranslator(const QString& code)
{
    if (qtTranslator) {
        QCoreApplication::removeTranslator(qtTranslator.get());
        qtTranslator.reset();
    }
    if (code == QLatin1String("en") || QCoreApplication::instance() == nullptr)
        return;
    auto translator = std::make_unique<QTranslator>();
    // QLocale("pt") looks for qtbase_pt_BR first: Portuguese here is Brazil's, as its flag says.
    if (translator->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        qtTranslator = std::move(translator);
    }
}

// Numbers, prices and dates in the language the interface speaks and the region the user lives in, as a
// "nl" interface in the United States formats "nl_US".
void installFormats(const QString& code)
{
    const QLocale system = QLocale::system();
    const QString region = system.territory() == QLocale::AnyTerritory ? QString()
                                                                         : QLocale::territoryToCode(system.territory());
    QLocale::setDefault(QLocale(region.isEmpty() ? code : code + u'_' + region));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(code.toStdString().c_str(), region.toStdString().c_str()), status);
}

}  // namespace

const std::array<AppLanguage, 7>& appLanguages()
{
    static const std::array<AppLanguage, 7> languages{{
        {QStringLiteral("en"), QStringLiteral("🇬🇧"), QStringLiteral("English")},
        {QStringLiteral("nl"), QStringLiteral("🇳🇱"), QStringLiteral("Nederlands")},
        {QStringLiteral("es"), QStringLiteral("🇪🇸"), QStringLiteral("Español")},
        {QStringLiteral("de"), QStringLiteral("🇩🇪"), QStringLiteral("Deutsch")},
        {QStringLiteral("fr"), QStringLiteral("🇫🇷"), QStringLiteral("Français")},
        {QStringLiteral("pt"), QStringLiteral("🇧🇷"), QStringLiteral("Português")},
        {QStringLiteral("it"), QStringLiteral("🇮🇹"), QStringLiteral("Italiano")},
    }};
    return languages;
}

bool isAppLanguage(const QString& code)
{
    const auto& languages = appLanguages();
    return std::any_of(languages.begin(), languages.end(), [&](const AppLanguage& language) { return language.code == code; });
}

QString appLanguageCode() { return runningLanguage; }

std::optional<QString> appLanguageOverride()
{
    const auto settings = appSettings();
    if (!settings->contains(languagesKey))
        return std::nullopt;
    const QVariant value = settings->value(languagesKey);
    QStringList list;
    // The INI file cannot tell a one-element list from a text: both read back as text.
    if (value.typeId() == QMetaType::QString)
        list = {value.toString()};
    else if (value.typeId() == QMetaType::QStringList)
        list = value.toStringList();
    if (list.isEmpty() || list.first().isEmpty())
        return std::nullopt;
    return list.first().left(2);
}

void setAppLanguage(const std::optional<QString>& code)
{
    const auto settings = appSettings();
    if (code)
        settings->setValue(languagesKey, QStringList{*code});
    else
        settings->remove(languagesKey);
}

std::function<QStringList()> systemLanguages = [] { return QLocale::system().uiLanguages(); };

QString effectiveLanguage(const std::optional<QString>& choice, const QStringList& preferred)
{
    if (choice)
        return *choice;
    for (const QString& tag : preferred)
        if (isAppLanguage(tag.left(2)))
            return tag.left(2);
    return QStringLiteral("en");
}

QString startingLanguage()
{
    if (const auto stored = appLanguageOverride(); stored && isAppLanguage(*stored))
        return *stored;
    return effectiveLanguage(std::nullopt, systemLanguages());
}

void installInterfaceLanguage(const QString& requested)
{
    // The code names a file: only the seven are ever looked for.
    const QString code = isAppLanguage(requested) ? requested : QStringLiteral("en");
    runningLanguage = code;
    LocalizationCatalogue catalogue =
        readLocalizationCatalogue(appResourcesFolder() / "localization" / (code.toStdString() + ".json"));
    catalogue.language = code.toStdString();
    installLocalization(std::move(catalogue));
    installQtTranslator(code);
    installFormats(code);
}

}  // namespace rirazovar
