#include "engine/selection/moments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <string_view>

#include <Eigen/Core>

#include "engine/core/photo_id.h"
#include "engine/selection/photo_keys.h"
#include "engine/selection/photo_orderings.h"

namespace rirazovar::Moments {
namespace {

bool truthyMember(const JSON& record, std::string_view key)
{
    const JSON* member = record.find(key);
    return member != nullptr && member->truthy();
}

// A decimal integer with an optional sign and nothing else.
std::optional<std::int64_t> integer(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's civil-days algorithm).
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct Lead {
    std::int64_t day;
    std::string id;
    const std::vector<float>* vector;
};

float distance(const std::vector<float>& a, const std::vector<float>& b)
{
    // Vectors of different lengths are compared over the shorter one, never read past it.
    const auto n = static_cast<Eigen::Index>(std::min(a.size(), b.size()));
    const Eigen::Map<const Eigen::VectorXf> x(a.data(), n);
    const Eigen::Map<const Eigen::VectorXf> y(b.data(), n);
    return std::sqrt((x - y).squaredNorm());
}

}  // namespace

std::optional<std::int64_t> day(const JSON& photo)
{
    std::string_view date;
    if (const JSON* member = photo.find("date"))
        date = member->asStringView().value_or(std::string_view());
    date = PhotoMath::Keys::dayKey(date);

    std::vector<std::int64_t> numbers;
    std::size_t start = 0;
    while (start <= date.size()) {
        const std::size_t end = std::min(date.find('-', start), date.size());
        if (end > start)
            if (const auto number = integer(date.substr(start, end - start)))
                numbers.push_back(*number);
        start = end + 1;
    }
    if (numbers.size() != 3)
        return std::nullopt;
    // The calendar is lenient like the platform's: month 13 is January of the next year, day 0 the
    // last day of the month before. Years far outside any photo's are no date.
    const std::int64_t year = numbers[0];
    const std::int64_t month = numbers[1];
    const std::int64_t dayOfMonth = numbers[2];
    constexpr std::int64_t limit = 1'000'000;
    if (std::abs(year) > limit || std::abs(month) > limit || std::abs(dayOfMonth) > limit * 365)
        return std::nullopt;
    const std::int64_t monthIndex = month - 1;
    const std::int64_t yearShift = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
    return daysFromCivil(year + yearShift, monthIndex - yearShift * 12 + 1, 1) + dayOfMonth - 1;
}

Marked mark(std::span<const JSON> photos, const std::map<std::string, std::vector<float>>& vectors,
            const std::set<std::string, std::less<>>& pinnedIDs)
{
    Marked result{{photos.begin(), photos.end()}, 0};
    for (JSON& record : result.photos)
        record.remove("moment_lead");
    const std::vector<JSON>& records = result.photos;

    auto hasPriority = [&](const JSON& record) {
        return pinnedIDs.contains(photoID(record)) || truthyMember(record, "must_include");
    };
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    {
        struct Keys {
            bool priority, favourite;
            double score;
            std::string id;
        };
        std::vector<Keys> keys;
        keys.reserve(records.size());
        for (const JSON& record : records)
            keys.push_back({hasPriority(record), truthyMember(record, "favorite"), PhotoMath::score(record), photoID(record)});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const Keys& x = keys[a];
            const Keys& y = keys[b];
            if (x.priority != y.priority)
                return x.priority;
            if (x.favourite != y.favourite)
                return x.favourite;
            return PhotoMath::Keys::qualityBefore(x.score, x.id, y.score, y.id);
        });
    }

    std::vector<Lead> leads;
    std::map<std::size_t, std::string> repeats;
    for (const std::size_t position : order) {
        const JSON& record = records[position];
        const std::string id = photoID(record);
        const auto vector = vectors.find(id);
        if (vector == vectors.end())
            continue;
        const auto photoDay = day(record);
        if (!photoDay)
            continue;
        if (hasPriority(record)) {
            leads.push_back({*photoDay, id, &vector->second});
            continue;
        }
        const Lead* match = nullptr;
        float nearest = 0;
        for (const Lead& lead : leads) {
            if (std::abs(lead.day - *photoDay) > 1)
                continue;
            const float d = distance(vector->second, *lead.vector);
            if (d < threshold && (match == nullptr || d < nearest)) {
                match = &lead;
                nearest = d;
            }
        }
        if (match != nullptr)
            repeats.emplace(position, match->id);
        else
            leads.push_back({*photoDay, id, &vector->second});
    }

    std::int64_t available = 0;
    for (std::size_t position = 0; position < records.size(); ++position) {
        if (repeats.contains(position))
            continue;
        const JSON& record = records[position];
        const JSON* kind = record.find("source_kind");
        const JSON* status = record.find("upload_status");
        const bool pendingUpload = kind != nullptr && kind->asStringView() == std::string_view("upload") &&
                                   status != nullptr && status->asStringView() &&
                                   *status->asStringView() != "approved" && !pinnedIDs.contains(photoID(record));
        if (!pendingUpload)
            ++available;
    }
    if (available < minimumPool)
        return result;

    for (auto& [position, lead] : repeats)
        result.photos[position].set("moment_lead", JSON(std::move(lead)));
    result.grouped = static_cast<std::int64_t>(repeats.size());
    return result;
}

}  // namespace rirazovar::Moments
