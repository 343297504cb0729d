#include "app/ordering/purchases.h"

#include <array>

#include "app/base/interface_language.h"

namespace rirazovar::Purchases {

namespace {

struct LegalPages {
    const char* language;
    const char* terms;
    const char* withdraw;
    const char* company;
    const char* privacy;
};

constexpr std::array<LegalPages, 7> legalPages{{
    {"en", "terms", "withdraw", "company", "privacy"},
    {"nl", "voorwaarden", "herroepen", "bedrijfsgegevens", "privacy"},
    {"es", "condiciones", "desistimiento", "aviso-legal", "privacidad"},
    {"de", "agb", "widerruf", "impressum", "datenschutz"},
    {"fr", "conditions", "retractation", "mentions-legales", "confidentialite"},
    {"pt", "termos", "livre-resolucao", "informacao-legal", "privacidade"},
    {"it", "condizioni", "recesso", "note-legali", "privacy"},
}};

}  // namespace

QString languageCode()
{
    const QString code = appLanguageCode().left(2);
    return isAppLanguage(code) ? code : QStringLiteral("en");
}

QString websiteHost() { return QStringLiteral(RIRAZOVAR_WEB_HOST); }

QString legalPageSlug(const QString& language, const QString& page)
{
    for (const auto& pages : legalPages) {
        if (language != QLatin1String(pages.language))
            continue;
        if (page == QLatin1String("terms"))
            return QString::fromLatin1(pages.terms);
        if (page == QLatin1String("withdraw"))
            return QString::fromLatin1(pages.withdraw);
        if (page == QLatin1String("company"))
            return QString::fromLatin1(pages.company);
        if (page == QLatin1String("privacy"))
            return QString::fromLatin1(pages.privacy);
    }
    return page;
}

QUrl websiteURL(const QString& page)
{
    const QString language = languageCode();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(websiteHost());
    url.setPath(QLatin1Char('/') + language + QLatin1Char('/') + legalPageSlug(language, page) + QLatin1Char('/'));
    return url;
}

}  // namespace rirazovar::Purchases
