#pragma once
// The one-line caption of a design idea, as the design ideas sheet and the poster maker's ideas show it:
// the orientation word when asked ("Portrait" or "Landscape"), the ground's name, the lettering style's
// name and, when the shape is not behind the photos, "without the shape", joined by " · ".
//
// The design ideas' model (DesignChoice) lives in the session area, below this one, so its captions are
// made here, where the names of grounds and styles are.
#include <QString>

#include "engine/composition/poster_design.h"

namespace rirazovar::DesignCaption {

[[nodiscard]] QString caption(const PosterDesign& design, bool orientation);

}  // namespace rirazovar::DesignCaption
