#pragma once
// Where tests leave pictures for a person to look at: the build tree's "screens" folder.
#include <filesystem>
#include <string>

#include "engine/imaging/pillow_image.h"

namespace rirazovar::testing {

// <build tree>/screens; made on first use.
[[nodiscard]] std::filesystem::path screensFolder();

// Writes the picture as <build tree>/screens/<name>.png; name may hold "/" to group pictures in folders.
void saveScreen(const PillowImage& picture, const std::string& name);

}  // namespace rirazovar::testing
