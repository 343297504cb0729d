#include "engine/composition/reflow.h"

#include <algorithm>
#include <unordered_map>

#include "engine/composition/arrangement.h"
#include "engine/composition/grid.h"
#include "engine/composition/occasion_mask.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/project/poster_settings.h"

namespace rirazovar::Layout {

Reflowed reflowWithMask(const JSON& layout, const std::vector<JSON>& photos, bool portrait,
                        const std::filesystem::path& assets, const PhotoChoice& choose)
{
    if (Engine::isPortrait(layout) == portrait)
        return {layout, std::nullopt};

    const auto texts = Engine::posterText(layout, JSON::object());
    const auto occasion = stringMember(texts, "occasion").value_or("");
    const auto typography = stringMember(texts, "typography").value_or("");
    const auto paper = stringMember(layout, "paper").value_or("A2");

    // The later of two photos with the same id wins.
    std::unordered_map<std::string, const JSON*> byID;
    for (const auto& photo : photos)
        byID[stringMember(photo, "id").value_or("")] = &photo;

    std::vector<std::string> tileIDs;
    std::vector<JSON> current;
    if (const auto* tiles = layout.find("tiles"))
        if (const auto elements = tiles->asArray())
            for (const auto& tile : *elements) {
                const auto id = stringMember(tile, "id");
                if (!id)
                    continue;
                const auto found = byID.find(*id);
                if (found == byID.end())
                    throw EngineError(localized("Photo ") + *id + localized(" is missing."));
                tileIDs.push_back(*id);
                current.push_back(*found->second);
            }

    auto mask = Layout::mask(occasion, typography, assets, 1.0, std::nullopt, paper, portrait);
    const bool fitted = isFitted(layout);
    const auto found = grid(static_cast<std::int64_t>(current.size()), mask, occasion, paper, portrait, fitted);

    std::vector<std::string> pinned;
    if (const auto* pins = layout.find("pinned_ids"))
        if (const auto elements = pins->asArray())
            for (const auto& element : *elements)
                if (const auto id = element.asString(); id && std::find(tileIDs.begin(), tileIDs.end(), *id) != tileIDs.end())
                    pinned.push_back(*id);
    std::sort(pinned.begin(), pinned.end());
    if (pinned.size() > found.cells.size())
        pinned.resize(found.cells.size());

    const auto chosen = choose(current, static_cast<std::int64_t>(found.cells.size()), PhotoMath::posterFavoriteShare, pinned);
    const auto placement = arrange(chosen, found.cells);

    JSON::Array tiles;
    for (const auto& [cell, photo] : placement)
        tiles.push_back(JSON::object({{"x", cell.x}, {"y", cell.y}, {"w", cell.w}, {"h", cell.h},
                                      {"id", stringMember(photo, "id").value_or("")}}));
    auto result = layout;
    result.set("tiles", JSON(std::move(tiles)));
    if (portrait)
        result.set("orientation", "portrait");
    else
        result.remove("orientation");
    if (fitted)
        result.set("grid", fittedGrid);
    else
        result.remove("grid");
    return {std::move(result), std::move(mask)};
}

JSON reflow(const JSON& layout, const std::vector<JSON>& photos, bool portrait, const std::filesystem::path& assets,
            const PhotoChoice& choose)
{
    return reflowWithMask(layout, photos, portrait, assets, choose).layout;
}

}  // namespace rirazovar::Layout
