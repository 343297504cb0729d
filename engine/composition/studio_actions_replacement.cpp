// The actions that put photos into tiles without moving any: "replace" (another photo in one tile,
// redrawn in place when it can be) and "add-photos" (chosen photos take over tiles).
#include "engine/composition/studio_actions.h"
#include "engine/core/localization.h"

namespace rirazovar {

void StudioActions::replacePhoto(RunDocuments& documents) const
{
    const JSON& payload = documents.payload;
    const JSON& current = documents.current;
    guardLayoutID(payload, current,
                  localized("The mosaic changed. Refresh the suggestions before choosing a replacement."));
    const JSON* slot = payload.find("slot");
    const JSON* replacement = payload.find("replacement");
    const JSON changed = replaceLayout(current, documents.manifest, slot != nullptr ? std::optional(*slot) : std::nullopt,
                                       replacement != nullptr ? replacement->asString() : std::nullopt);
    report(localized("Replacing this photo; keeping every other tile in place…"));

    auto result = redrawChangedTiles(current, changed, documents.manifest, documents.id);
    if (!result) {
        // The preview cannot be drawn in place: the same tiles, rendered in full.
        Renderer::Options options = documents.prepared.value().options;
        options.excluded = idList(changed, "excluded");
        options.fixedLayout = changed;
        result = render(documents.manifest, options);
    }
    (void)publish(std::move(*result), current, documents.id);
}

void StudioActions::addPhotos(RunDocuments& documents) const
{
    const JSON& payload = documents.payload;
    const JSON& current = documents.current;
    guardLayoutID(payload, current, localized("The mosaic changed. Refresh before adding these photos."));
    const auto ids = idList(payload, "ids");
    const JSON changed = addLayout(current, documents.manifest, ids);
    // The count of the ids given, whether or not each found a tile.
    report(localizedCount("Adding %lld photos; keeping every other tile in place…", static_cast<double>(ids.size()),
                          {std::to_string(ids.size())}));

    Renderer::Options options = documents.prepared.value().options;
    options.excluded = idList(changed, "excluded");
    options.fixedLayout = changed;
    JSON result = render(documents.manifest, options);
    result.set("added_photo_ids", JSON::strings(ids));
    (void)publish(std::move(result), current, documents.id);
}

}  // namespace rirazovar
