#include "app/studio/composition_dates.h"

#include <memory>

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "app/base/qt_text.h"

namespace rirazovar {

QString numericDateText(QDate day)
{
    // The day as midnight UTC, formatted in UTC: no time zone can move it to another day.
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::getGMT()->clone(), icu::Locale("en_US_POSIX"), status);
    calendar.clear();
    calendar.set(day.year(), day.month() - 1, day.day());
    const UDate time = calendar.getTime(status);
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString(u"yMd"), icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || format == nullptr)
        return day.toString(Qt::ISODate);
    format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    icu::UnicodeString formatted;
    format->format(time, formatted);
    return qtextOfIcu(formatted);
}

std::optional<QString> compositionTimeText(std::string_view createdAt)
{
    // The first 19 characters (UTF-16 units, as the record's text is counted), the rest (microseconds and
    // the zone) left aside.
    const icu::UnicodeString whole =
        icu::UnicodeString::fromUTF8(icu::StringPiece(createdAt.data(), static_cast<std::int32_t>(createdAt.size())));
    const icu::UnicodeString head(whole, 0, 19);
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat reader(icu::UnicodeString(u"yyyy-MM-dd'T'HH:mm:ss"), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return std::nullopt;
    reader.adoptTimeZone(icu::TimeZone::getGMT()->clone());
    reader.setLenient(false);
    icu::ParsePosition position(0);
    const UDate time = reader.parse(head, position);
    // The whole head must be the time: "2024-05-01" alone or "2024-05-01 09:30:00" is none.
    if (position.getErrorIndex() >= 0 || position.getIndex() != head.length())
        return std::nullopt;

    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort,
                                                icu::Locale::getDefault()));
    if (format == nullptr)
        return std::nullopt;
    icu::UnicodeString formatted;
    format->format(time, formatted);
    return qtextOfIcu(formatted);
}

}  // namespace rirazovar
