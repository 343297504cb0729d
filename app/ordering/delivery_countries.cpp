#include "app/ordering/delivery_countries.h"

#include <memory>
#include <string>
#include <vector>

#include <unicode/listformatter.h>
#include <unicode/unistr.h>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/ordering/purchases.h"
#include "engine/print/catalog.h"

namespace rirazovar {

namespace {

icu::UnicodeString icuText(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::int32_t>(text.size())};
}

// The texts joined as an "and" list of standard width in the delivery lists' locale; joined with ", "
// should ICU have no list patterns at all.
QString conjunction(const QStringList& texts)
{
    std::vector<icu::UnicodeString> items;
    items.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts)
        items.push_back(icuText(text));
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::ListFormatter> formatter(
        icu::ListFormatter::createInstance(deliveryListLocale(), ULISTFMT_TYPE_AND, ULISTFMT_WIDTH_WIDE, status));
    icu::UnicodeString list;
    if (formatter)
        formatter->format(items.data(), static_cast<std::int32_t>(items.size()), list, status);
    if (!formatter || U_FAILURE(status))
        return texts.join(QStringLiteral(", "));
    return qtextOfIcu(list);
}

}  // namespace

icu::Locale deliveryListLocale()
{
    static const struct {
        const char* language;
        const char* locale;
    } locales[] = {
        {"en", "en_GB"}, {"nl", "nl_NL"}, {"de", "de_DE"}, {"fr", "fr_FR"},
        {"es", "es_ES"}, {"it", "it_IT"}, {"pt", "pt_BR"},
    };
    const QString language = Purchases::languageCode();
    for (const auto& entry : locales)
        if (language == QLatin1String(entry.language))
            return icu::Locale(entry.locale);
    return icu::Locale("en_GB");
}

QString deliveryCountriesPhrase()
{
    QStringList codes;
    for (const std::string& code : Catalog::printCountries()) {
        // For translators: the United States in the delivery line, as the site writes it: in NL, BE, DE,
        // FR and the US (no-break spaces).
        codes.append(code == "US" ? ui::localized("the US") : qtext(code));
    }
    // For translators: the delivery countries after "Delivered to your door": in NL, BE, DE, FR and the US.
    return ui::localized("in %@", {conjunction(codes)});
}

QString deliveryCountryNames()
{
    const icu::Locale locale = deliveryListLocale();
    QStringList names;
    for (const std::string& code : Catalog::printCountries()) {
        // ICU answers a region it cannot name with its code, as the list wants it.
        icu::UnicodeString name;
        icu::Locale("", code.c_str()).getDisplayCountry(locale, name);
        names.append(name.isEmpty() ? qtext(code) : qtextOfIcu(name));
    }
    return conjunction(names);
}

std::optional<QString> regionName(const QString& code)
{
    if (code.isEmpty())
        return std::nullopt;
    icu::UnicodeString name;
    icu::Locale("", code.toStdString().c_str()).getDisplayCountry(icu::Locale::getDefault(), name);
    // ICU answers a region it cannot name with the code itself.
    const QString shown = qtextOfIcu(name);
    if (shown.isEmpty() || shown == code)
        return std::nullopt;
    return shown;
}

}  // namespace rirazovar
