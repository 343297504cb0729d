#pragma once
// The countries a print is delivered to, as the order form, the package matrix and the pricing sheet
// name them: codes in a short phrase ("in NL, BE, DE, FR and the US"), region names for assistive
// technology. Read from the shop catalogue at each call; lists are formatted for the interface language
// in one fixed locale per language.
#include <QString>
#include <optional>

#include <unicode/locid.h>

namespace rirazovar {

// The locale the delivery lists are formatted in: en_GB, nl_NL, de_DE, fr_FR, es_ES, it_IT or pt_BR
// for the shop's language, en_GB for any other.
[[nodiscard]] icu::Locale deliveryListLocale();
// "in " and the catalogue's delivery countries as a list of codes, the United States as "the US".
[[nodiscard]] QString deliveryCountriesPhrase();
// The delivery countries' region names as a list ("Netherlands, Belgium and United States"); a code
// without a name stays a code.
[[nodiscard]] QString deliveryCountryNames();
// A region code's name in the user's current locale (ICU's default: the interface language and the
// user's region), as the order form names countries; none when the locale has no name for it.
[[nodiscard]] std::optional<QString> regionName(const QString& code);

}  // namespace rirazovar
