#include "engine/composition/render_options.h"

#include <utility>

#include "engine/composition/grid.h"
#include "engine/composition/poster_colours.h"
#include "engine/project/text_style.h"

namespace rirazovar::Renderer {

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
    options.fixedLayout = layout;
    options.run = std::move(run);
    options.printSize = printSize;
    options.takeLook(layout);
    const auto* requested = layout.find("requested");
    const auto target = requested != nullptr ? requested->asInt() : std::nullopt;
    options.target = target.value_or(240);
    if (const auto* excluded = layout.find("excluded"))
        if (const auto elements = excluded->asArray())
            for (const JSON& element : *elements)
                if (auto id = element.asString())
                    options.excluded.push_back(std::move(*id));
    return options;
}

}  // namespace rirazovar::Renderer
