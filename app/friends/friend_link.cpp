#include "app/friends/friend_link.h"

#include <cmath>

#include "app/ordering/purchases.h"
#include "engine/core/base64.h"
#include "engine/core/calendar_day.h"
#include "engine/sharing/drop_link.h"

namespace rirazovar {

namespace {

using namespace std::chrono;

// 2001-01-01T00:00:00Z in seconds since 1970.
constexpr seconds referenceDate{978307200};

const JSON* memberOfKind(const JSON& value, std::string_view key, JSON::Kind kind)
{
    const JSON* found = value.find(key);
    return found != nullptr && found->kind() == kind ? found : nullptr;
}

// Reads `count` ASCII digits at `at` into `number`, advancing past them; false when they are not all
// digits.
bool digits(std::string_view text, std::size_t& at, std::size_t count, int& number)
{
    if (at + count > text.size())
        return false;
    number = 0;
    for (std::size_t end = at + count; at < end; ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        number = number * 10 + (text[at] - '0');
    }
    return true;
}

bool expect(std::string_view text, std::size_t& at, char c)
{
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

}  // namespace

double secondsSince2001(FriendLink::Time time)
{
    const auto since = floor<microseconds>(time.time_since_epoch()) - referenceDate;
    return static_cast<double>(since.count()) / 1e6;
}

FriendLink::Time timeSince2001(double seconds)
{
    const auto micro = microseconds(std::llround(seconds * 1e6));
    return FriendLink::Time(duration_cast<system_clock::duration>(referenceDate + micro));
}

JSON FriendLink::stored() const
{
    return JSON::object({{"dropID", dropID},
                         {"projectID", projectID},
                         {"privateKeyRaw", Base64::encoded(privateKeyRaw)},
                         {"ownerToken", ownerToken},
                         {"title", title},
                         {"expiresAt", expiresAt},
                         {"created", JSON(secondsSince2001(created))}});
}

std::optional<FriendLink> FriendLink::fromStored(const JSON& value)
{
    if (value.kind() != JSON::Kind::object)
        return std::nullopt;
    const auto text = [&](std::string_view key) -> std::optional<std::string> {
        const JSON* found = memberOfKind(value, key, JSON::Kind::string);
        return found != nullptr ? found->asString() : std::nullopt;
    };
    auto dropID = text("dropID");
    auto projectID = text("projectID");
    const auto key = text("privateKeyRaw");
    auto ownerToken = text("ownerToken");
    auto title = text("title");
    auto expiresAt = text("expiresAt");
    const JSON* created = memberOfKind(value, "created", JSON::Kind::number);
    auto raw = key ? Base64::decoded(*key) : std::nullopt;
    if (!dropID || !projectID || !raw || !ownerToken || !title || !expiresAt || created == nullptr)
        return std::nullopt;
    const double seconds = created->asDouble().value_or(NAN);
    if (!std::isfinite(seconds))
        return std::nullopt;
    return FriendLink{std::move(*dropID), std::move(*projectID), std::move(*raw),   std::move(*ownerToken),
                      std::move(*title),  std::move(*expiresAt), timeSince2001(seconds)};
}

std::optional<LinkKey> FriendLink::key() const { return LinkKey::fromRaw(privateKeyRaw); }

std::optional<Url> FriendLink::shareURL() const
{
    const auto linkKey = key();
    if (!linkKey)
        return std::nullopt;
    const auto siteBase = Url::parse("https://" + Purchases::websiteHost().toStdString());
    if (!siteBase)
        return std::nullopt;
    return DropLink::url(*siteBase, dropID, linkKey->publicKeyX963(), title);
}

std::optional<FriendLink::Time> FriendLink::expiryDate() const
{
    if (auto date = internetDateTime(expiresAt, false))
        return date;
    return internetDateTime(expiresAt, true);
}

std::optional<FriendLink::Time> internetDateTime(std::string_view text, bool fractionalSeconds)
{
    constexpr std::size_t dayLength = 10;
    const auto calendarDay = isoCalendarDay(text.substr(0, dayLength));
    std::size_t at = dayLength;
    if (!calendarDay || !expect(text, at, 'T'))
        return std::nullopt;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!digits(text, at, 2, hour) || !expect(text, at, ':') || !digits(text, at, 2, minute) ||
        !expect(text, at, ':') || !digits(text, at, 2, second) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    microseconds fraction{0};
    if (fractionalSeconds) {
        if (!expect(text, at, '.'))
            return std::nullopt;
        const std::size_t first = at;
        // Digits past the sixth are read and left out.
        std::int64_t scale = 100000;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
            fraction += microseconds((text[at] - '0') * scale);
        if (at == first)
            return std::nullopt;
    }

    // "Z", or the offset from UTC.
    minutes offset{0};
    if (!expect(text, at, 'Z')) {
        if (at >= text.size() || (text[at] != '+' && text[at] != '-'))
            return std::nullopt;
        const int sign = text[at++] == '-' ? -1 : 1;
        int offsetHours = 0;
        int offsetMinutes = 0;
        if (!digits(text, at, 2, offsetHours) || !expect(text, at, ':') || !digits(text, at, 2, offsetMinutes) ||
            offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offset = minutes(sign * (offsetHours * 60 + offsetMinutes));
    }
    if (at != text.size())
        return std::nullopt;

    const sys_days date{year(calendarDay->year) / month(static_cast<unsigned>(calendarDay->month)) /
                         day(static_cast<unsigned>(calendarDay->day))};
    const auto time = date + hours(hour) + minutes(minute) + seconds(second) + fraction - offset;
    return FriendLink::Time(duration_cast<system_clock::duration>(time.time_since_epoch()));
}

}  // namespace rirazovar
