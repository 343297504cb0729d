#pragma once
// The word for a background shape in the interface language: what an occasion mark is called for
// accessibility, and what titles say when a poster's occasion is a shape.
#include <QString>

#include "engine/project/shapes.h"

namespace rirazovar {

// "tree", "heart" and "star" translated; any other shape's own noun as it is.
[[nodiscard]] QString localizedNoun(const Shapes::Shape& shape);

}  // namespace rirazovar
