#pragma once
// The three image files of a project photo: where each lies under data/, the square it fits in, and
// its JPEG quality. Internal to this folder.
#include <cstdint>

namespace rirazovar::PhotoFiles {

struct Form {
    const char* folder;
    std::int64_t side;
    int quality;
};

inline constexpr Form preview{"previews", 1400, 90};
inline constexpr Form tile{"tiles", 1000, 94};
inline constexpr Form thumb{"thumbs", 220, 85};

}  // namespace rirazovar::PhotoFiles
