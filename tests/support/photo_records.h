#pragma once
// Photo records for tests of the photo choice: a test names only the fields it is about, as in
// photo("a", 0.9).date("2020-01-01").favorite().
#include <span>
#include <string>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar::testing {

class PhotoRecord {
public:
    // A record with "id" and "score"; the setters append their key.
    PhotoRecord(std::string id, double score);

    PhotoRecord& date(std::string text);
    PhotoRecord& favorite();
    PhotoRecord& persons(const std::vector<std::string>& names);
    PhotoRecord& sha256(std::string digest);
    PhotoRecord& dhash(std::string hash);

    operator JSON() const { return record_; }  // NOLINT: a record is meant to stand where JSON is wanted

private:
    JSON record_;
};

[[nodiscard]] inline PhotoRecord photo(std::string id, double score = 0) { return {std::move(id), score}; }

// The ids of records, in their order.
[[nodiscard]] std::vector<std::string> photoIDs(std::span<const JSON> records);

}  // namespace rirazovar::testing
