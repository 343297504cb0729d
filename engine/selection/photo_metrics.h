#pragma once
// Measures of a photo (sharpness, exposure, difference hash, mean colour) and the square crops that
// frame its faces or its salient areas.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/json.h"
#include "engine/imaging/pillow_image.h"

namespace rirazovar::PhotoMath {

// {"sharpness", "exposure", "dhash", "color"} of an RGB image (the first three bands are taken as red,
// green and blue; a gray image counts as equal bands). Sharpness is the variance of the Laplacian and
// exposure the share of mid-tone values, both on a 128 × 128 gray reduction; the dhash compares
// neighbours of a 9 × 8 reduction; the colour is the image reduced to one pixel.
[[nodiscard]] JSON metrics(const PillowImage& image);

// Boxes are left, top, right and bottom as fractions of the width and height; numbers after the
// fourth are ignored, and a box with fewer than four is skipped.
using FractionBoxes = std::vector<std::vector<double>>;

// The square framing all faces with room around them, faces in its upper part; the centred square of
// the short side when there are none. Always inside the image and never larger than the short side.
[[nodiscard]] PillowImage::Box faceCropBox(std::int64_t width, std::int64_t height, const FractionBoxes& faces);

// The square framing all salient boxes, centred on them; the centred square when there are none.
[[nodiscard]] PillowImage::Box focusCropBox(std::int64_t width, std::int64_t height, const FractionBoxes& boxes);

// The image cut to its faceCropBox.
[[nodiscard]] PillowImage faceCrop(const PillowImage& image, const FractionBoxes& faces);

// The sum in numpy's pairwise order (eight running sums in blocks up to 128 values, halves above),
// which fixes the last bits of the result.
[[nodiscard]] double pairwiseSum(std::span<const double> values);

}  // namespace rirazovar::PhotoMath
