#include "engine/selection/photo_orderings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/unicode_text.h"
#include "engine/core/utf8.h"
#include "engine/selection/photo_keys.h"
#include "engine/selection/text_numbers.h"

namespace rirazovar::PhotoMath {

namespace Keys {

void findMembers(const JSON& record, std::span<const std::string_view> keys, std::span<const JSON*> members)
{
    std::fill(members.begin(), members.end(), nullptr);
    const auto pairs = record.asObject();
    if (!pairs)
        return;
    for (const auto& [key, value] : *pairs) {
        // An ASCII key is its own normal form; only a key spelled otherwise can still be equal.
        const bool exact = UTF8::isASCII(key);
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (exact ? key == keys[k] : UnicodeText::canonicallyEqual(key, keys[k]))
                members[k] = &value;
    }
}

double number(const JSON* member)
{
    if (member == nullptr)
        return 0;
    return member->asDouble().value_or(0);
}

std::string_view view(const JSON* member)
{
    if (member == nullptr)
        return {};
    return member->asStringView().value_or(std::string_view());
}

std::string_view yearKey(std::string_view date)
{
    return UnicodeText::leadingCharacters(date, 4);
}

std::string_view dayKey(std::string_view date)
{
    return UnicodeText::leadingCharacters(date, 10);
}

}  // namespace Keys

namespace {

// Two photos of one day whose difference hashes differ in at most this many of their 64 bits show the
// same picture.
constexpr int nearDuplicateBits = 4;

// Hexadecimal digits with an optional leading "+"; nothing when the text does not read as 64 bits.
std::optional<std::uint64_t> hexadecimal(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char character : text) {
        unsigned digit = 0;
        if (character >= '0' && character <= '9')
            digit = static_cast<unsigned>(character - '0');
        else if (character >= 'a' && character <= 'f')
            digit = static_cast<unsigned>(character - 'a' + 10);
        else if (character >= 'A' && character <= 'F')
            digit = static_cast<unsigned>(character - 'A' + 10);
        else
            return std::nullopt;
        if (value > (UINT64_MAX >> 4))
            return std::nullopt;
        value = (value << 4) | digit;
    }
    return value;
}

// A record's readings for the duplicate test; the id is a view into the record.
struct Measured {
    const JSON* record;
    std::string_view id;
    double score;
    std::uint32_t digest;  // numbers of the "sha256" text and of the day key
    std::uint64_t hash;
    std::uint32_t day;
};

}  // namespace

double score(const JSON& record)
{
    return Keys::number(record.find("score"));
}

std::vector<std::string> persons(const JSON& record)
{
    std::vector<std::string> names;
    Keys::forEachName(record.find("persons"), [&names](std::string_view name) { names.emplace_back(name); });
    return names;
}

bool qualityOrder(const JSON& a, const JSON& b)
{
    return Keys::qualityBefore(score(a), photoID(a), score(b), photoID(b));
}

Deduplication deduplicate(std::span<const JSON> records)
{
    // Digests and days are numbered as they are read, while each record is in the cache; the pass in
    // the quality order then works on numbers.
    static constexpr std::string_view keys[] = {"id", "score", "sha256", "dhash", "date"};
    TextNumbers digests(records.size());
    TextNumbers days(records.size() / 4);
    std::vector<Measured> photos;
    photos.reserve(records.size());
    for (const JSON& record : records) {
        const JSON* members[std::size(keys)];
        Keys::findMembers(record, keys, members);
        photos.push_back({.record = &record,
                          .id = Keys::view(members[0]),
                          .score = Keys::number(members[1]),
                          .digest = digests.number(Keys::view(members[2])),
                          .hash = hexadecimal(Keys::view(members[3])).value_or(0),
                          .day = days.number(Keys::dayKey(Keys::view(members[4])))});
    }
    std::vector<const Measured*> order;
    order.reserve(photos.size());
    for (const Measured& photo : photos)
        order.push_back(&photo);
    // The best photo of each set of duplicates comes first, and it is the one kept.
    std::stable_sort(order.begin(), order.end(), [](const Measured* a, const Measured* b) {
        return Keys::qualityBefore(a->score, a->id, b->score, b->id);
    });

    Deduplication result;
    std::vector<bool> seenDigests(digests.size(), false);
    std::vector<std::vector<std::uint64_t>> hashesByDay(days.size());
    for (const Measured* photo : order) {
        std::vector<std::uint64_t>& dayHashes = hashesByDay[photo->day];
        const bool duplicate =
            seenDigests[photo->digest] ||
            std::any_of(dayHashes.begin(), dayHashes.end(), [photo](std::uint64_t kept) {
                return std::popcount(kept ^ photo->hash) <= nearDuplicateBits;
            });
        if (duplicate) {
            result.removed.emplace_back(photo->id);
            continue;
        }
        result.kept.push_back(*photo->record);
        seenDigests[photo->digest] = true;
        dayHashes.push_back(photo->hash);
    }
    return result;
}

}  // namespace rirazovar::PhotoMath
