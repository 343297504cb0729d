#pragma once
// The dates the composition sheets show, in the user's locale (ICU's default locale): the day a proposed
// name carries, and the time a saved composition was made.
#include <QDate>
#include <QString>
#include <optional>
#include <string_view>

namespace rirazovar {

// The day in the locale's numeric form with year, month and day ("5/1/2024" in US English, "01/05/2024"
// in British English).
[[nodiscard]] QString numericDateText(QDate day);

// A composition's "created_at" (UTC, "2024-05-01T09:30:00+00:00", possibly with microseconds): its first
// 19 characters read as "yyyy-MM-dd'T'HH:mm:ss" in UTC, shown in the user's time zone with the medium
// date and the short time style ("May 1, 2024, 9:30 AM"). None when those characters are no such time.
[[nodiscard]] std::optional<QString> compositionTimeText(std::string_view createdAt);

}  // namespace rirazovar
