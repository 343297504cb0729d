#include "engine/composition/layout_document.h"

#include <algorithm>

#include "engine/composition/grid.h"
#include "engine/core/json_members.h"
#include "engine/core/rounding.h"
#include "engine/core/unicode_text.h"
#include "engine/project/poster_tables.h"

namespace rirazovar::Renderer {
namespace {

// A poster text member unchanged, or the empty string when the text has none.
JSON textMember(const JSON& posterText, std::string_view key)
{
    auto member = posterText[key];
    return member ? std::move(*member) : JSON("");
}

}  // namespace

double tileMillimetres(std::int64_t pitch, std::string_view paper, bool portrait)
{
    const auto millimetres = Engine::paperMillimetres(paper, portrait);
    const auto canvas = Engine::canvas(paper, portrait);
    if (!millimetres || canvas.width <= 0)
        return 0.0;
    const double side = static_cast<double>(pitch - 2) * millimetres->width / static_cast<double>(canvas.width);
    // Rounded as the one-decimal text reads back, so the stored value is what a person reads.
    return PhotoMath::rounded(side, 1);
}

std::string printFileName(std::string_view paper) { return "print-" + UnicodeText::lowercased(paper) + ".png"; }

std::vector<std::string> sortedIDs(std::vector<std::string> ids)
{
    // UTF-8 byte order is code point order.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

JSON layoutDocument(const RunRecord& record)
{
    const auto canvas = Engine::canvas(record.paper, record.portrait);
    const auto paperRow = Engine::paper(record.paper).value_or(Engine::Size{});
    const auto printPixels = Engine::paperPixels(record.paper, 300, record.portrait);
    const std::string folder = "/output/" + record.run + "/";
    JSON document = JSON::object({
        {"id", record.run},
        {"count", JSON::fromInt(static_cast<std::int64_t>(record.tiles.size()))},
        {"requested", JSON::fromInt(record.requested)},
        {"palette", record.palette},
        {"width", JSON::fromInt(canvas.width)},
        {"height", JSON::fromInt(canvas.height)},
        {"tile_mm", JSON::fromDouble(tileMillimetres(record.pitch, record.paper, record.portrait))},
        {"paper", record.paper},
        {"paper_mm", JSON::array({JSON::fromInt(paperRow.width), JSON::fromInt(paperRow.height)})},
        {"print_pixels", JSON::array({JSON::fromInt(printPixels.width), JSON::fromInt(printPixels.height)})},
        {"preview", folder + "preview.jpg"},
        {"print", record.printed ? JSON(folder + printFileName(record.paper)) : JSON()},
        {"tiles", JSON(JSON::Array(record.tiles))},
        {"excluded", JSON::strings(sortedIDs(record.excluded))},
        {"years", textMember(record.posterText, "years")},
        {"caption", textMember(record.posterText, "caption")},
        {"title", textMember(record.posterText, "title")},
        {"occasion", stringMember(record.posterText, "occasion").value_or("")},
        {"typography", stringMember(record.posterText, "typography").value_or("")},
        {"show_number_background", record.showNumberBackground},
    });
    document.set("favorite_count", JSON::fromInt(record.favoriteCount));
    document.set("pinned_ids", JSON::strings(sortedIDs(record.pinnedIDs)));
    if (record.portrait) {
        document.set("orientation", "portrait");
        document.set("paper_mm", JSON::array({JSON::fromInt(paperRow.height), JSON::fromInt(paperRow.width)}));
    }
    if (record.derived) {
        document.set("background", record.derived->requested);
        JSON colours = record.derived->colours.json();
        if (!record.derived->notes.empty()) {
            JSON::Array notes;
            for (const auto note : record.derived->notes)
                notes.emplace_back(PosterColours::rawValue(note));
            colours.set("notes", JSON(std::move(notes)));
        }
        document.set("colours", std::move(colours));
    }
    if (record.textStyle) {
        document.set("text_style", record.textStyle->id);
        if (record.captionStyle)
            document.set("caption_style", *record.captionStyle);
        if (record.textStyle->keepsClearance)
            document.set("text_scale", JSON::fromDouble(record.textStyle->nameScale));
    }
    if (record.filled)
        document.set("grid", JSON::fromInt(Layout::fittedGrid));
    if (record.recordMosaicStyle)
        document.set("mosaic_style", record.filled ? "filled" : "open");
    return document;
}

}  // namespace rirazovar::Renderer
