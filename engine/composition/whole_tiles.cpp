#include "engine/composition/whole_tiles.h"

#include "engine/composition/occasion_mask.h"
#include "engine/core/engine_error.h"
#include "engine/project/poster_settings.h"

namespace rirazovar {

WholeTileShape& WholeTileShape::shared()
{
    static WholeTileShape instance;
    return instance;
}

std::shared_ptr<const Layout::Coverage> WholeTileShape::coverage(const std::string& occasion, const std::string& typography,
                                                         const std::string& paper, bool portrait,
                                                         const std::filesystem::path& assets)
{
    const auto key = occasion + "|" + typography + "|" + paper + "|" + (portrait ? "true" : "false");
    std::lock_guard guard(lock_);
    if (key_ != key) {
        value_.reset();
        // A poster whose mask cannot be made has no whole tiles; the failure itself is not the
        // caller's to report, so it is dropped and remembered for the key.
        try {
            value_ = std::make_shared<const Layout::Coverage>(
                Layout::mask(occasion, typography, assets, 1.0, std::nullopt, paper, portrait));
        } catch (const EngineError&) {
        }
        key_ = key;
    }
    return value_;
}

namespace Layout {

namespace {

// 99.8 % of a fully white square, in thousandths of a pixel value.
constexpr std::int64_t wholeThousandths = 254490;

bool isWhole(const JSON& tile, const Coverage& coverage)
{
    const auto read = [&](std::string_view key) -> std::optional<std::int64_t> {
        const auto* value = tile.find(key);
        return value ? value->asInt() : std::nullopt;
    };
    const auto x = read("x"), y = read("y"), w = read("w");
    if (!x || !y || !w || *w < 1)
        return false;
    return coverage.sum(*x, *y, *w) * 1000 >= wholeThousandths * *w * *w;
}

}  // namespace

std::vector<bool> wholeTiles(const JSON& layout, const std::filesystem::path& assets)
{
    if (layout.kind() != JSON::Kind::object)
        return {};
    const auto* tilesValue = layout.find("tiles");
    const auto tiles = tilesValue ? tilesValue->asArray() : std::nullopt;
    if (!tiles || tiles->empty())
        return {};
    const auto all = [&](bool value) { return std::vector<bool>(tiles->size(), value); };
    if (!isFitted(layout))
        return all(true);

    std::optional<std::string> occasion, typography;
    // A layout whose texts fail the checks is shown as it is, every tile whole.
    try {
        const auto texts = Engine::posterText(layout, JSON::object());
        if (const auto* value = texts.find("occasion"))
            occasion = value->asString();
        if (const auto* value = texts.find("typography"))
            typography = value->asString();
    } catch (const EngineError&) {
        return all(true);
    }
    if (!occasion || !typography)
        return all(true);
    const auto* paperValue = layout.find("paper");
    const auto paper = paperValue ? paperValue->asString().value_or("A2") : std::string("A2");

    const auto coverage =
        WholeTileShape::shared().coverage(*occasion, *typography, paper, Engine::isPortrait(layout), assets);
    if (!coverage)
        return all(false);
    std::vector<bool> result;
    result.reserve(tiles->size());
    for (const auto& tile : *tiles)
        result.push_back(isWhole(tile, *coverage));
    return result;
}

}  // namespace Layout

}  // namespace rirazovar
