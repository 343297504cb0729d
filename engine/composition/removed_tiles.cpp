// Layouts whose photos left the project since they were made (an earlier layout opened again, a saved
// composition, the layout a removal starts from): the tiles of the gone photos repaired, and such a
// layout made current again, rendered only when its tiles changed.
#include <set>
#include <string>
#include <utility>

#include "engine/composition/studio_actions.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/photo_id.h"
#include "engine/project/poster_settings.h"

namespace rirazovar {

bool StudioActions::sameTiles(const JSON& a, const JSON& b)
{
    const JSON* x = a.find("tiles");
    const JSON* y = b.find("tiles");
    return x != nullptr && y != nullptr ? *x == *y : x == y;
}

JSON StudioActions::repairRemovedTiles(JSON layout, const JSON& manifest)
{
    std::set<std::string> present;
    for (const JSON& photo : arrayMember(manifest, "photos"))
        present.insert(photoID(photo));
    const std::set<std::string> oldPins = idSet(layout, "pinned_ids");

    // The tiles are read afresh at every step: a replacement changes them, a drop shortens them.
    for (std::size_t index = 0; index < arrayMember(layout, "tiles").size();) {
        const std::string id = photoID(arrayMember(layout, "tiles")[index]);
        if (present.contains(id)) {
            ++index;
            continue;
        }
        try {
            // A copy (shared until changed), so that a refusal leaves the layout as it was.
            layout = replaceLayout(layout, manifest, JSON(static_cast<std::int64_t>(index)), std::nullopt);
            ++index;
        } catch (const EngineError& error) {
            if (error.message != noUnusedPhotosMessage())
                throw;
            // No photo is left to give: the tile goes, and the ones after it move down to this index.
            const auto listed = arrayMember(layout, "tiles");
            JSON::Array tiles(listed.begin(), listed.end());
            tiles.erase(tiles.begin() + static_cast<std::ptrdiff_t>(index));
            layout.set("tiles", JSON(std::move(tiles)));
            std::set<std::string> excluded = idSet(layout, "excluded");
            excluded.insert(id);
            layout.set("excluded", sortedList(excluded));
        }
    }

    // Only the user's own pins stay: the replacements above pinned the photos they chose.
    std::set<std::string> shown;
    for (const JSON& tile : arrayMember(layout, "tiles"))
        shown.insert(photoID(tile));
    std::set<std::string> pins;
    for (const std::string& id : oldPins)
        if (present.contains(id) && shown.contains(id))
            pins.insert(id);
    layout.set("pinned_ids", sortedList(pins));
    return layout;
}

JSON StudioActions::openFilteredLayout(const JSON& layout, const JSON& manifest, const std::string& run,
                                       const JSON& parent) const
{
    return openRepaired(layout, repairRemovedTiles(layout, manifest), manifest, run, parent);
}

JSON StudioActions::openRepaired(const JSON& given, const JSON& repaired, const JSON& manifest,
                                 const std::string& run, const JSON& parent) const
{
    if (sameTiles(repaired, given)) {
        // Every photo is still there: the layout and its run's preview are current again as they were.
        store.setCurrent(given);
        return given;
    }
    JSON result = renderRepaired(given, repaired, manifest, run);
    result.set("parent", parent);
    const JSON* density = given.find("density");
    result.set("density", density != nullptr ? *density : JSON("balanced"));
    store.writeLayout(result, run);
    store.setCurrent(result);
    return result;
}

JSON StudioActions::renderRepaired(const JSON& given, const JSON& repaired, const JSON& manifest,
                                   const std::string& run) const
{
    Renderer::Options options;
    if (Engine::isPortrait(given))
        options.orientation = "portrait";
    if (const JSON* requested = given.find("requested"))
        options.target = requested->asInt().value_or(options.target);
    options.takeLook(given);
    options.excluded = idList(repaired, "excluded");
    options.run = run;
    options.fixedLayout = repaired;
    // The caller decides what becomes current, and with which links.
    options.publish = false;
    return render(manifest, options);
}

}  // namespace rirazovar
