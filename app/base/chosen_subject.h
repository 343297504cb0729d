#pragma once
// What the subject chooser hands to the poster maker: the engine's subject, the name to print, how many
// photos the subject has and the year of its newest photos. The application model keeps it as its
// first-run step; the maker reads it.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/subject.h"

namespace rirazovar {

struct ChosenSubject {
    Subject subject;
    std::string name;                     // trimmed, printed on the poster unless the user types another
    std::int64_t photos = 0;              // the photos the subject has
    std::optional<std::string> lastYear;  // the newest photos' year as decimal digits, when known

    friend bool operator==(const ChosenSubject&, const ChosenSubject&) = default;
};

}  // namespace rirazovar
