// The action "design": one of the project's design ideas applied to the poster, its layout turned
// when the design stands the other way.
#include "engine/composition/design_previews.h"
#include "engine/composition/poster_design.h"
#include "engine/composition/studio_actions.h"
#include "engine/core/localization.h"

namespace rirazovar {

void StudioActions::applyDesign(RunDocuments& documents) const
{
    const Preparation& prepared = documents.prepared.value();
    const PosterDesign design(documents.payload);
    report(localized("Composing your mosaic…"));
    // The current arrangement of photos stays: turned, not chosen anew.
    JSON layout = DesignPreviews(store, assets).layout(design, documents.current, documents.manifest);

    Renderer::Options options = prepared.options;
    options.fixedLayout = std::move(layout);
    options.orientation = design.orientation;
    options.palette = design.palette;
    options.background = design.background;
    options.textStyle = design.textStyle;
    options.captionStyle = design.captionStyle;
    options.textScale = design.textScale;
    options.showNumberBackground = design.shapeBehind;
    options.paper = prepared.paper;
    (void)publish(render(documents.manifest, options), documents.current, documents.id);
}

}  // namespace rirazovar
