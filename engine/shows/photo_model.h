#pragma once
// The 3-D model the show page can present a memory as: the photo as a square screen standing upright on
// a floating timber pontoon, framed in brass, in one binary glTF 2.0 file. Apart from the embedded JPEG
// every model is the same.
#include <cstdint>
#include <span>
#include <vector>

namespace rirazovar::ShowData {

// The model file for the bytes of a JPEG, embedded unchanged as the screen's texture (not decoded, so a
// damaged JPEG fails only in the viewer). Throws EngineError "A JPEG photograph is required." when the
// bytes do not begin with a JPEG's start of image.
[[nodiscard]] std::vector<std::uint8_t> photoGLB(std::span<const std::uint8_t> jpeg);

}  // namespace rirazovar::ShowData
