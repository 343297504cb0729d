#pragma once
// The application's client of the maker's shop service. So far: the language the shop speaks to the user.
#include <QString>

namespace rirazovar::Purchases {

// The two-letter language of the shop (prices, terms, legal pages): the running interface language when
// it is one of en, nl, es, de, fr, pt, it, else "en".
[[nodiscard]] QString languageCode();

}  // namespace rirazovar::Purchases
