// The captions of the design ideas, made here because the names of grounds and lettering belong to the
// design area; the model itself lives with the session, which makes it.
#include <algorithm>

#include "app/design/design_caption.h"
#include "app/session/design_choice.h"

namespace rirazovar {

QString DesignChoice::caption(std::int64_t at) const
{
    // The orientation is named only when the ideas mix portrait and landscape posters.
    const bool anyPortrait = std::ranges::any_of(designs_, [](const PosterDesign& design) { return design.portrait(); });
    const bool anyLandscape = std::ranges::any_of(designs_, [](const PosterDesign& design) { return !design.portrait(); });
    return DesignCaption::caption(designs_.at(static_cast<std::size_t>(at)), anyPortrait && anyLandscape);
}

}  // namespace rirazovar
