#pragma once
// Our own visual feature print of a photo preview: 768 single-precision values from colour layout,
// colour distribution, edge orientations and local detail. Euclidean distances between prints sit on
// a fixed scale: repeated shots of one moment lie well below 0.65, unrelated photos well above.
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/imaging/pillow_image.h"

namespace rirazovar::FeaturePrint {

// Number of values in every print.
inline constexpr std::size_t length = 768;

// Names this descriptor and its version; vectors of another version must never be compared with
// these, so stores key their vectors by it.
inline constexpr std::string_view model = "rirazovar-print-lab-hog-layout-v1";

// The print of a 1- or 3-band image (other band counts are converted to RGB first). The image is
// stretched to a square, so prints do not depend on the preview's size. Throws EngineError "No image
// features available" for an empty image.
[[nodiscard]] std::vector<float> compute(const PillowImage& image);

// The print of an image file as it is meant to be seen; read errors are thrown unchanged.
[[nodiscard]] std::vector<float> ofFile(const std::filesystem::path& path);

}  // namespace rirazovar::FeaturePrint
