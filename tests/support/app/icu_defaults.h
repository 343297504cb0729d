#pragma once
// ICU's default locale (and time zone) set for a test, as the interface language does at launch.
#include <memory>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace rirazovar::testing {

// ICU's default locale, and its default time zone when one is named, for the life of the value; then
// those before it again.
class IcuDefaults {
public:
    explicit IcuDefaults(const char* locale, const char* zone = nullptr)
        : locale_(icu::Locale::getDefault()), zone_(icu::TimeZone::createDefault())
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
        if (zone != nullptr)
            icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    }
    ~IcuDefaults()
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(locale_, status);
        icu::TimeZone::adoptDefault(zone_.release());
    }
    IcuDefaults(const IcuDefaults&) = delete;
    IcuDefaults& operator=(const IcuDefaults&) = delete;

private:
    icu::Locale locale_;
    std::unique_ptr<icu::TimeZone> zone_;
};

}  // namespace rirazovar::testing
