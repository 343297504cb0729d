// A new run that starts from the current run's preview and layout document instead of a render: the
// current preview file, the new run's preview file, the layout document carried over, a tile's frame,
// and the whole reuse for an edit that changes no tile.
#include <algorithm>
#include <string_view>
#include <system_error>

#include "engine/composition/studio_actions.h"
#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/file_replacement.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"

namespace rirazovar {

namespace {

constexpr std::string_view outputPrefix = "/output/";

// The texts of an array member sorted by code point (UTF-8 byte order); repeats kept.
JSON sortedTexts(const JSON& layout, std::string_view key)
{
    auto texts = StudioActions::idList(layout, key);
    std::sort(texts.begin(), texts.end());
    return JSON::strings(texts);
}

}  // namespace

std::optional<std::filesystem::path> StudioActions::previewFile(const JSON& layout) const
{
    const auto preview = stringMember(layout, "preview");
    if (!preview || !preview->starts_with(outputPrefix))
        return std::nullopt;
    // The text comes from a layout file: it names a file only inside output/.
    auto file = confinedRelativePath(store.output(), std::string_view(*preview).substr(outputPrefix.size()));
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error))
        return std::nullopt;
    return file;
}

std::filesystem::path StudioActions::newPreviewFile(const std::string& run) const
{
    // The run name becomes a folder: one plain folder inside output/, as for a render.
    const auto folder = confinedPath(store.output(), run);
    if (!folder)
        throw EngineError(localized("Invalid run name."));
    std::filesystem::create_directories(*folder);
    auto file = *folder / "preview.jpg";
    // Whatever cannot be removed is left for the write that follows to replace or to fail on.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return file;
}

JSON StudioActions::carriedLayout(const JSON& old, const JSON& edited, const std::string& run)
{
    JSON carried = JSON::object();
    for (const std::string_view key : layoutKeys)
        if (const JSON* value = old.find(key))
            carried.set(key, *value);
    carried.set("id", run);
    carried.set("preview", std::string(outputPrefix) + run + "/preview.jpg");
    carried.set("print", JSON());
    carried.set("excluded", sortedTexts(edited, "excluded"));
    carried.set("pinned_ids", sortedTexts(edited, "pinned_ids"));
    return carried;
}

StudioActions::TileFrame StudioActions::tileFrame(const JSON& tile)
{
    TileFrame frame;
    const std::string_view keys[] = {"x", "y", "w", "h"};
    for (std::size_t i = 0; i < frame.size(); ++i)
        if (const JSON* value = tile.find(keys[i]))
            frame[i] = value->asInt();
    return frame;
}

std::optional<JSON> StudioActions::reusePreview(const JSON& old, const JSON& edited, const std::string& run) const
{
    const auto source = previewFile(old);
    if (!source)
        return std::nullopt;
    // Copied through a file beside the destination, so that the preview is never seen half written.
    replaceFile(newPreviewFile(run), fileContents(*source));
    return carriedLayout(old, edited, run);
}

}  // namespace rirazovar
