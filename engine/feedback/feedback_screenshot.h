#pragma once
// The picture of the window that may go with a piece of feedback: a JPEG small enough to send, made by
// shrinking the picture until one of a few qualities fits the byte limit.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/imaging/pillow_image.h"

namespace rirazovar::FeedbackScreenshot {

// Encodes a 3-band image at a JPEG quality (0…100); none when it cannot.
using Encoder = std::function<std::optional<std::vector<std::uint8_t>>(const PillowImage& image, int quality)>;

// The picture fitted within maxSide pixels (never enlarged; without alpha, a fourth band dropped) and
// encoded at quality 72, 60, 48 and 36: the first JPEG of at most maxBytes bytes. When none fits, the
// side shrinks to three quarters (rounded down) and the search goes on while the side is 480 or more:
// from 1600 the sides 1600, 1200, 900, 675 and 506, twenty encodings at most. None for a maxSide
// below 480, an image without pixels, or no JPEG within the limit.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> jpeg(const PillowImage& image, std::int64_t maxSide,
                                                            std::size_t maxBytes, const Encoder& encode = {});

}  // namespace rirazovar::FeedbackScreenshot
