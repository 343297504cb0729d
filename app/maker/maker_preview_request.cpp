#include "app/maker/maker_preview_request.h"

#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    bool first = true;
    for (const auto part : parts) {
        if (!first)
            text += '|';
        text += part;
        first = false;
    }
    return text;
}

}  // namespace

std::int64_t balancedTarget(std::string_view paper)
{
    try {
        return Engine::targetForDensity(paper, "balanced");
    } catch (const std::exception&) {
        return 240;  // a paper the engine does not list counts as the default tile count
    }
}

std::string MakerPreviewRequest::layoutKey() const
{
    return joined({occasion, mosaicStyle, paper, portrait ? "true" : "false"});
}

std::string MakerPreviewRequest::previewKey() const
{
    return joined({layoutKey(), name, caption, footer, design.json().pythonCanonicalText()});
}

std::string MakerPreviewRequest::ideasKey(std::int64_t generation, std::string_view kind) const
{
    return joined({std::to_string(generation), layoutKey(), name, caption, footer, kind});
}

}  // namespace rirazovar
