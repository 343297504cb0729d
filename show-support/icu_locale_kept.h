#pragma once
// ICU's default locale kept across the making of a web profile. The web engine, as its first profile is
// made, sets ICU's default locale for the whole process to its own language alone ("en" for en_US, "de"
// for de_DE); prices, dates and the shipping country, which follow that default, would lose the user's
// region. Every web profile of the programs is made through this.
#include <unicode/locid.h>

namespace rirazovar {

// What make() returns, with ICU's default locale as it was before the call.
template <typename Make>
[[nodiscard]] auto keepingIcuLocale(Make make)
{
    const icu::Locale saved = icu::Locale::getDefault();
    auto made = make();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(saved, status);
    return made;
}

}  // namespace rirazovar
