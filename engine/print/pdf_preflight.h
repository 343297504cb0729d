#pragma once
// The press's rules checked on a written printer PDF before it is kept. The file is read back by a PDF
// reader of its own, independent of the code that wrote it: version and PDF/X identification, the
// FOGRA39 output intent with the exact profile, the page boxes, no fonts, transparency or interactive
// parts, every image strip, the content stream, the ink limit over every pixel and the upload limit.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "engine/core/json.h"

namespace rirazovar::PrinterPDF {

// Checks the file written for the paper in one orientation, with `profile` (the bytes of the press
// profile) as the one that must be embedded, and returns its report: "passed", "maximum_ink_percent",
// "image_strips", the trim, bleed and page sizes in millimetres and the fixed facts of the product.
//
// The rules run in a fixed order. The first that fails throws EngineError "PDF preflight failed: "
// followed by its label (the label itself is never translated). A file the reader cannot take as it
// stands fails "unreadable", an image strip whose data cannot be decoded "unreadable image". A file
// that cannot be read throws std::filesystem::filesystem_error. Writes nothing.
//
// Only what the rules look at is read: the first eight bytes, the last 400 bytes, the size and the
// objects of the page, one image strip at a time.
[[nodiscard]] JSON validate(const std::filesystem::path& path, std::string_view paper,
                            std::span<const std::uint8_t> profile, bool portrait);

}  // namespace rirazovar::PrinterPDF
