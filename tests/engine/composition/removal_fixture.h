#pragma once
// A studio project whose published first layout ("r0") shows 20 of its 24 photos and excludes none,
// so that photo-20 … photo-23 are spares the automatic choice may put into the tiles of photos that
// leave. Of the spares photo-20 is the favourite and photo-23 has the best score.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/composition/renderer.h"
#include "engine/core/json.h"
#include "tests/engine/composition/studio_actions_fixture.h"

namespace rirazovar::testing {

class RemovalProject : public StudioProject {
public:
    RemovalProject() : StudioProject(Setup{}, firstRender())
    {
        JSON layout = current();
        layout.set("excluded", JSON::array());
        setCurrent(layout);
    }

    // The manifest without these photos, as a load of the project gives it once they are removed.
    [[nodiscard]] JSON manifestWithout(const std::vector<std::string>& ids) const
    {
        JSON::Array kept;
        for (const JSON& photo : *manifest()["photos"]->asArray())
            if (std::find(ids.begin(), ids.end(), *photo["id"]->asString()) == ids.end())
                kept.push_back(photo);
        JSON result = manifest();
        result.set("photos", JSON(std::move(kept)));
        return result;
    }

private:
    static Renderer::Options firstRender()
    {
        Renderer::Options options;
        options.excluded = {"photo-20", "photo-21", "photo-22", "photo-23"};
        return options;
    }
};

}  // namespace rirazovar::testing
