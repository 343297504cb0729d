#include "engine/shows/show_timing.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/calendar_day.h"
#include "engine/core/json_members.h"
#include "engine/core/unicode_text.h"

namespace rirazovar::ShowVideo {

PaceTimes::PaceTimes(std::int64_t pace)
{
    const auto p = static_cast<double>(pace);
    memory = p;
    if (pace <= 9) {
        // std::round takes halves away from zero.
        overview = std::max(std::round(12 * p / 14), 5.0);
        travel = std::round(1.5 * p + 2);
        storyBase = 2 * p;
        storyExtra = 0.6 * p;
        journeyOverview = p + 8;
        city = 2.5 * p;
    } else {
        overview = 12;
        travel = 9;
        storyBase = std::max(1.7 * p, 16.0);
        storyExtra = 3;
        journeyOverview = 17;
        city = std::max(2 * p, 24.0);
    }
}

double PaceTimes::story(std::int64_t photos) const
{
    return storyBase + storyExtra * static_cast<double>(std::max<std::int64_t>(photos - 1, 0));
}

std::int64_t passSeconds(std::string_view mode, std::int64_t photos, std::int64_t groups, std::int64_t pace)
{
    if (photos < 1)
        return 0;
    const PaceTimes t(pace);
    const auto n = static_cast<double>(photos);
    const auto g = static_cast<double>(groups);
    double seconds = 0;
    if (mode == "journey") {
        // Each story costs a travel and a first photo, every further photo its extra; one overview comes
        // per four whole stories, and the opening and the close take 22 s.
        seconds = t.storyExtra * static_cast<double>(std::max<std::int64_t>(photos - groups, 0)) +
                  (t.travel + t.storyBase) * g + 22 + t.journeyOverview * static_cast<double>(groups / 4);
    } else if (mode == "city") {
        seconds = t.city * n;
    } else {
        // One overview per twelve photos or part of twelve, and 20 s of opening and close.
        seconds = t.memory * n + 20 + t.overview * static_cast<double>((photos + 11) / 12);
    }
    return static_cast<std::int64_t>(std::ceil(seconds));
}

std::string eventKey(std::string_view id, std::optional<std::string_view> date, std::optional<std::string_view> city,
                     std::optional<std::string_view> country)
{
    // A day is ASCII only, so the first ten bytes are the first ten characters whenever they make one.
    const std::string_view day = date.value_or(std::string_view{}).substr(0, 10);
    const auto calendarDay = isoCalendarDay(day);
    if (!calendarDay || calendarDay->year < 1)
        return "single:" + std::string(id);
    std::string place;
    for (const auto& part : {city, country}) {
        if (!part || part->empty())
            continue;
        if (!place.empty())
            place += ", ";
        place += *part;
    }
    return std::string(day) + "|" + UnicodeText::lowercased(place);
}

std::int64_t journeyGroups(std::span<const std::string> events)
{
    std::map<std::string_view, std::int64_t> counts;
    for (const std::string& event : events)
        ++counts[event];
    std::int64_t stories = 0;
    for (const auto& [event, count] : counts)
        stories += (count + 2) / 3;
    return stories;
}

std::int64_t storyCount(std::span<const JSON> photos, bool places)
{
    std::vector<std::string> events;
    events.reserve(photos.size());
    for (const JSON& photo : photos) {
        const auto id = stringMember(photo, "id");
        const auto date = stringMember(photo, "date");
        std::optional<std::string> city;
        std::optional<std::string> country;
        if (places) {
            const JSON location = memberOrNull(photo, "location");
            city = stringMember(location, "city");
            country = stringMember(location, "country");
        }
        events.push_back(eventKey(id.value_or(""), date, city, country));
    }
    return journeyGroups(events);
}

std::vector<std::int64_t> sceneSeconds(std::span<const JSON> photos, std::span<const std::string> scenes,
                                       std::int64_t pace, bool places)
{
    const std::int64_t stories = storyCount(photos, places);
    std::vector<std::int64_t> seconds;
    seconds.reserve(scenes.size());
    for (const std::string& scene : scenes)
        seconds.push_back(passSeconds(scene, static_cast<std::int64_t>(photos.size()), stories, pace));
    return seconds;
}

}  // namespace rirazovar::ShowVideo
