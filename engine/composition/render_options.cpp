#include "engine/composition/render_options.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/composition/grid.h"
#include "engine/composition/poster_colours.h"
#include "engine/project/text_style.h"

namespace rirazovar::Renderer {

namespace {

// Every member of a layout a reproducing render reads: render() through the fixed layout, takeLook()
// and reproducing() below. A member read anywhere on that road and missing here never reaches the
// render, so the two cannot drift apart unseen.
constexpr std::array<std::string_view, 19> reproducedNames{
    "tiles",      "paper",          "orientation",   "requested", "excluded", "pinned_ids", "show_number_background",
    "palette",    "background",     "mosaic_style",  "grid",      "text_style", "caption_style", "text_scale",
    "title",      "caption",        "years",         "occasion",  "typography",
};

}  // namespace

JSON reproducedMembers(const JSON& layout)
{
    JSON members = JSON::object();
    for (const std::string_view name : reproducedNames)
        if (const JSON* value = layout.find(name))
            members.set(name, *value);
    return members;
}

void Options::takeLook(const JSON& layout)
{
    mosaicStyle = Layout::mosaicStyle(layout);
    const auto* style = layout.find("mosaic_style");
    recordMosaicStyle = style != nullptr && style->asStringView().has_value();
    const auto* paletteName = layout.find("palette");
    const auto paletteText = paletteName != nullptr ? paletteName->asString() : std::nullopt;
    palette = paletteText.value_or("ivory");
    const auto* ground = layout.find("background");
    background = ground != nullptr && ground->asStringView() ? PosterColours::hex(ground->asStringView())
                                                             : std::nullopt;
    textStyle = TextStyle::idOf(layout);
    captionStyle = CaptionStyle::idOf(layout);
    textScale = TextStyle::scale(layout);
}

Options Options::reproducing(const JSON& layout, std::string run, bool printSize)
{
    Options options;
    options.fixedLayout = reproducedMembers(layout);
    const JSON& members = *options.fixedLayout;
    options.run = std::move(run);
    options.printSize = printSize;
    options.takeLook(members);
    const auto* requested = members.find("requested");
    const auto target = requested != nullptr ? requested->asInt() : std::nullopt;
    options.target = target.value_or(240);
    if (const auto* excluded = members.find("excluded"))
        if (const auto elements = excluded->asArray())
            for (const JSON& element : *elements)
                if (auto id = element.asString())
                    options.excluded.push_back(std::move(*id));
    return options;
}

}  // namespace rirazovar::Renderer
