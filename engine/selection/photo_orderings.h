#pragma once
// How photo mathematics reads a photo record, the quality order that every choice of photos follows,
// and the removal of duplicate photos from a pool. Pure functions: no state, no files, no threads.
#include <span>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/photo_id.h"

namespace rirazovar::PhotoMath {

// The record's last "id" pair when it is a string, else the empty text.
using rirazovar::photoID;

// The "score" number as a Double; 0 when missing, not a number, or a number whose text does not read.
[[nodiscard]] double score(const JSON& record);

// The strings of the "persons" array in array order, other elements skipped; none without that array.
[[nodiscard]] std::vector<std::string> persons(const JSON& record);

// True when a comes before b: the higher score first, equal scores by id in code-point order. A score
// that is not a number (NaN) comes after every other score, so that the order stays a strict weak
// order and every sort by it is well defined.
[[nodiscard]] bool qualityOrder(const JSON& a, const JSON& b);

struct Deduplication {
    std::vector<JSON> kept;            // in the quality order
    std::vector<std::string> removed;  // ids in the order of removal; the empty text for a record without id
};

// Keeps the best photo of each set of duplicates: records with the same "sha256" digest, and records of
// the same day whose difference hashes are at most 4 bits apart. A missing digest counts as the empty
// digest and a missing or unreadable hash as 0, so such records are duplicates of one another. Every
// record lands in exactly one of the two lists.
[[nodiscard]] Deduplication deduplicate(std::span<const JSON> records);

}  // namespace rirazovar::PhotoMath
