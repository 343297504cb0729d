#pragma once
// A project with a published current layout (the run "r0") and an interpreter on it whose run ids
// ("run-1", "run-2", …), composition key and clock are fixed and whose progress texts are kept, for
// the tests of the studio actions.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/composition/renderer.h"
#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "tests/support/assets.h"
#include "tests/support/engine_errors.h"
#include "tests/support/project_fixture.h"

namespace rirazovar::testing {

class StudioProject : public ProjectFixture {
public:
    static constexpr std::string_view compositionKey = "00112233445566778899aabb";

    // The first layout is rendered with these options as the run "r0" and published.
    explicit StudioProject(const Setup& setup = Setup{}, Renderer::Options first = {})
        : ProjectFixture(setup), actions(store(), assetsFolder(), assetsFolder() / "color" / "ISOcoated_v2_eci.icc")
    {
        first.run = "r0";
        first.publish = true;
        (void)Renderer::render(store(), assetsFolder(), manifest(), first);
        actions.progress = [this](const std::string& message) { reports.push_back(message); };
        actions.newRunID = [this] { return "run-" + std::to_string(++runIDsTaken); };
        actions.newCompositionKey = [] { return std::string(compositionKey); };
        actions.now = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1748779200)); };
    }

    [[nodiscard]] JSON current() const { return store().currentLayout(); }
    // Replaces output/current.json (and the run's own layout.json) with a changed copy.
    void setCurrent(const JSON& layout) const
    {
        store().setCurrent(layout);
        store().writeLayout(layout, *layout["id"]->asString());
    }

    void run(std::string_view action, const JSON& payload = JSON::object()) const { actions.run(action, payload); }
    // The EngineError message of the run, or "(no error)".
    [[nodiscard]] std::string refusal(std::string_view action, const JSON& payload) const
    {
        return engineErrorOf([&] { run(action, payload); });
    }

    StudioActions actions;
    std::vector<std::string> reports;
    int runIDsTaken = 0;
};

// The photo ids of a layout's tiles, in order.
inline std::vector<std::string> tileIDs(const JSON& layout)
{
    std::vector<std::string> ids;
    for (const JSON& tile : *layout["tiles"]->asArray())
        ids.push_back(tile["id"]->asString().value_or(""));
    return ids;
}

// The layout with the photos of its first two tiles swapped: an arrangement a new layout would not
// make, so that a run that keeps the cells is told apart from one that lays them out anew.
inline JSON withFirstTilesSwapped(JSON layout)
{
    JSON::Array tiles(layout["tiles"]->asArray()->begin(), layout["tiles"]->asArray()->end());
    const JSON first = *tiles.at(0)["id"];
    tiles[0].set("id", *tiles.at(1)["id"]);
    tiles[1].set("id", first);
    layout.set("tiles", JSON(std::move(tiles)));
    return layout;
}

}  // namespace rirazovar::testing
