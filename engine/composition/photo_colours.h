#pragma once
// The colours of a project's photos and the poster grounds that match them: the photos' colours are
// grouped into a few families by OKLab hue, and each family gives one light ground that prints well
// and reads well. Pure functions, safe on any thread.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/composition/print_proof.h"
#include "engine/core/json.h"

namespace rirazovar::PhotoColours {

// The measured colour of the photo of each tile (its "color" numbers, in the photo's 0…255 red, green,
// blue), in tile order; tiles whose photo is unknown or has no colour list are left out. When several
// photos share an id the first one counts.
[[nodiscard]] std::vector<std::vector<double>> colours(const JSON& layout, const JSON& manifest);

// The hue angles (degrees, 0…360) of at most `limit` colour families, the most prominent first. Each
// family is centred at the chroma-weighted mean hue around a histogram peak, and no peak closer than
// 50° to an earlier centre starts a family. Greys and colours of fewer than three numbers count for
// nothing.
[[nodiscard]] std::vector<double> centres(std::span<const std::vector<double>> colours, std::int64_t limit);

// At most `count` distinct grounds ("#rrggbb") for the families of the colours, the most prominent
// first. A family whose ground cannot be printed or read as asked gives none, so fewer may come back.
[[nodiscard]] std::vector<std::string> tones(std::span<const std::vector<double>> colours, const PrintProof& proof,
                                             std::int64_t count);

}  // namespace rirazovar::PhotoColours
