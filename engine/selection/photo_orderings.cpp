#include "engine/selection/photo_orderings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/unicode_text.h"
#include "engine/selection/photo_keys.h"

namespace rirazovar::PhotoMath {

namespace Keys {

std::string date(const JSON& record)
{
    const JSON* value = record.find("date");
    if (value == nullptr)
        return {};
    return value->asString().value_or(std::string());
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

std::string stringMember(const JSON& record, std::string_view key)
{
    const JSON* value = record.find(key);
    if (value == nullptr)
        return {};
    return value->asString().value_or(std::string());
}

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

struct Measured {
    const JSON* record;
    std::string id;
    double score;
    std::string digest;
    std::uint64_t hash;
    std::string date;
};

}  // namespace

double score(const JSON& record)
{
    const JSON* value = record.find("score");
    if (value == nullptr)
        return 0;
    return value->asDouble().value_or(0);
}

std::vector<std::string> persons(const JSON& record)
{
    std::vector<std::string> names;
    const JSON* value = record.find("persons");
    if (value == nullptr)
        return names;
    const auto elements = value->asArray();
    if (!elements)
        return names;
    for (const JSON& element : *elements)
        if (auto name = element.asString())
            names.push_back(std::move(*name));
    return names;
}

bool qualityOrder(const JSON& a, const JSON& b)
{
    return Keys::qualityBefore(score(a), photoID(a), score(b), photoID(b));
}

Deduplication deduplicate(std::span<const JSON> records)
{
    std::vector<Measured> photos;
    photos.reserve(records.size());
    for (const JSON& record : records)
        photos.push_back({&record, photoID(record), score(record), stringMember(record, "sha256"),
                          hexadecimal(stringMember(record, "dhash")).value_or(0), Keys::date(record)});
    std::vector<const Measured*> order;
    order.reserve(photos.size());
    for (const Measured& photo : photos)
        order.push_back(&photo);
    // The best photo of each set of duplicates comes first, and it is the one kept.
    std::stable_sort(order.begin(), order.end(), [](const Measured* a, const Measured* b) {
        return Keys::qualityBefore(a->score, a->id, b->score, b->id);
    });

    Deduplication result;
    std::unordered_set<std::string_view> seenDigests;
    std::unordered_map<std::string_view, std::vector<std::uint64_t>> hashesByDay;
    for (const Measured* photo : order) {
        const std::string_view day = Keys::dayKey(photo->date);
        std::vector<std::uint64_t>& dayHashes = hashesByDay[day];
        const bool duplicate =
            seenDigests.contains(photo->digest) ||
            std::any_of(dayHashes.begin(), dayHashes.end(), [photo](std::uint64_t kept) {
                return std::popcount(kept ^ photo->hash) <= nearDuplicateBits;
            });
        if (duplicate) {
            result.removed.push_back(photo->id);
            continue;
        }
        result.kept.push_back(*photo->record);
        seenDigests.insert(photo->digest);
        dayHashes.push_back(photo->hash);
    }
    return result;
}

}  // namespace rirazovar::PhotoMath
