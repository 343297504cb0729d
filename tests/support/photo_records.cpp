#include "tests/support/photo_records.h"

#include "engine/core/photo_id.h"

namespace rirazovar::testing {

PhotoRecord::PhotoRecord(std::string id, double score)
    : record_(JSON::object({{"id", std::move(id)}, {"score", JSON::fromDouble(score)}}))
{
}

PhotoRecord& PhotoRecord::date(std::string text)
{
    record_.set("date", std::move(text));
    return *this;
}

PhotoRecord& PhotoRecord::favorite()
{
    record_.set("favorite", true);
    return *this;
}

PhotoRecord& PhotoRecord::persons(const std::vector<std::string>& names)
{
    JSON::Array elements;
    for (const std::string& name : names)
        elements.emplace_back(name);
    record_.set("persons", JSON(std::move(elements)));
    return *this;
}

PhotoRecord& PhotoRecord::sha256(std::string digest)
{
    record_.set("sha256", std::move(digest));
    return *this;
}

PhotoRecord& PhotoRecord::dhash(std::string hash)
{
    record_.set("dhash", std::move(hash));
    return *this;
}

std::vector<std::string> photoIDs(std::span<const JSON> records)
{
    std::vector<std::string> ids;
    ids.reserve(records.size());
    for (const JSON& record : records)
        ids.push_back(photoID(record));
    return ids;
}

}  // namespace rirazovar::testing
