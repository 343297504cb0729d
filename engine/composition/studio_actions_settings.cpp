// The "settings" action: the poster's texts and lettering preset saved into data/project.json and
// rendered as a new run.
#include <array>
#include <utility>

#include "engine/composition/studio_actions.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/project/poster_settings.h"

namespace rirazovar {

namespace {

// The only members of the payload read, in this order.
constexpr std::array<std::string_view, 5> settingKeys{"display_name", "occasion", "caption", "footer", "typography"};

// The cells can stay when the occasion and the lettering preset do: the layout's value (the defaults
// for a layout that has none) must equal the saved one.
bool sameShape(const JSON& current, const JSON& saved)
{
    constexpr std::pair<std::string_view, std::string_view> shapeKeys[] = {{"occasion", "40"}, {"typography", "legacy"}};
    for (const auto& [key, fallback] : shapeKeys) {
        const JSON* was = current.find(key);
        const JSON* now = saved.find(key);
        if (now == nullptr || !((was != nullptr ? *was : JSON(fallback)) == *now))
            return false;
    }
    return true;
}

}  // namespace

void StudioActions::applySettings(const JSON& payload, const JSON& current, const JSON& manifest,
                                  const std::string& run) const
{
    JSON changes = JSON::object();
    for (const std::string_view key : settingKeys)
        if (const JSON* value = payload.find(key)) {
            if (!value->asStringView())
                throw EngineError(localized("Settings must be text."));
            changes.set(key, *value);
        }
    // The settings are saved before the poster is rendered, and stay saved whatever the render does:
    // texts the user typed are never lost to a render that fails (too few photos, say), which leaves
    // output/current.json with the layout before.
    const JSON saved = store.saveSettings(changes, manifest);

    Renderer::Options options;
    const bool portrait = Engine::isPortrait(current);
    const JSON* oldOccasion = current.find("occasion");
    const auto from = oldOccasion != nullptr ? oldOccasion->asString() : std::optional<std::string>("40");
    if (Engine::turnsLandscape(from, stringMember(saved, "occasion"), portrait))
        options.orientation = "landscape";
    else if (portrait)
        options.orientation = "portrait";

    if (sameShape(current, saved)) {
        // Every cell and tile stays; only the lettering's texts change.
        JSON fixed = current;
        fixed.set("title", memberOrNull(saved, "display_name"));
        fixed.set("caption", memberOrNull(saved, "caption"));
        fixed.set("years", memberOrNull(saved, "footer"));
        options.fixedLayout = std::move(fixed);
    }

    report(localized("Updating the mosaic…"));

    const JSON* requested = current.find("requested");
    options.target = (requested != nullptr ? requested->asInt() : std::nullopt).value_or(240);
    options.takeLook(current);
    options.excluded = idList(current, "excluded");
    options.run = run;
    const JSON* paper = current.find("paper");
    options.paper = paper != nullptr ? paper->asString() : std::optional<std::string>("A2");
    options.pinnedIDs = store.recoverPins(current);
    const JSON* shown = current.find("show_number_background");
    options.showNumberBackground = shown != nullptr ? shown->asBool() : std::optional<bool>(true);
    options.settings = saved;

    // A render's document has no "density" of its own, so the published one carries the current
    // layout's, as every run of this interpreter does.
    (void)publish(render(manifest, options), current, run);
}

}  // namespace rirazovar
