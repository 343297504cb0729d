#include "engine/shows/show_video_options.h"

#include <algorithm>
#include <numeric>

#include "engine/core/localization.h"
#include "engine/core/python_float.h"

namespace rirazovar::ShowVideo {

const std::vector<std::string>& allScenes()
{
    static const std::vector<std::string> scenes{"classic", "journey", "city"};
    return scenes;
}

const std::vector<std::string>& offeredScenes()
{
    static const std::vector<std::string> scenes{"classic"};
    return scenes;
}

std::vector<std::string> offered(std::span<const std::string> requested)
{
    std::vector<std::string> scenes;
    for (const std::string& id : requested) {
        const auto& offer = offeredScenes();
        if (std::find(offer.begin(), offer.end(), id) != offer.end() && std::find(scenes.begin(), scenes.end(), id) == scenes.end())
            scenes.push_back(id);
    }
    return scenes.empty() ? offeredScenes() : scenes;
}

std::string sceneName(std::string_view id)
{
    if (id == "classic")
        return localized("galaxy");
    if (id == "journey")
        return localized("cinematic journey");
    if (id == "city")
        return localized("Amsterdam canal flight");
    return std::string(id);
}

std::string_view rawValue(Codec codec) { return codec == Codec::h264 ? "h264" : "hevc"; }

std::optional<Codec> codec(std::string_view rawValue)
{
    if (rawValue == "h264")
        return Codec::h264;
    if (rawValue == "hevc")
        return Codec::hevc;
    return std::nullopt;
}

std::int64_t bitRate(Codec codec, std::int64_t lines)
{
    const bool ultra = lines > 2159;
    if (codec == Codec::h264)
        return ultra ? 40'000'000 : 12'000'000;
    return ultra ? 20'000'000 : 6'000'000;
}

std::int64_t bytesPerSecond(Codec codec, std::int64_t lines) { return bitRate(codec, lines) / 8; }

Options::Size Options::size() const { return lines < 2160 ? Size{1920, 1080} : Size{3840, 2160}; }

std::int64_t Options::totalSeconds() const
{
    if (wholePass)
        return std::accumulate(passEstimates.begin(), passEstimates.end(), std::int64_t{0});
    return static_cast<std::int64_t>(scenes().size()) * secondsPerScene;
}

std::int64_t Options::totalFrames() const
{
    if (wholePass)
        return std::accumulate(passEstimates.begin(), passEstimates.end(), std::int64_t{0},
                               [this](std::int64_t sum, std::int64_t seconds) { return sum + seconds * fps; });
    return static_cast<std::int64_t>(scenes().size()) * secondsPerScene * fps;
}

std::vector<std::pair<std::string, std::string>> Options::queryItems(std::string_view mode, std::string_view language) const
{
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    std::vector<std::pair<std::string, std::string>> items{
        {"render", "1"},
        {"lang", std::string(language)},
        {"mode", std::string(mode)},
        {"pace", std::to_string(pace)},
        {"gentle", flag(gentle)},
        {"dates", flag(dates)},
        {"places", flag(places)},
    };
    if (!featured.empty()) {
        std::string joined;
        for (const std::string& id : featured)
            joined += (joined.empty() ? "" : ",") + id;
        items.emplace_back("featured", joined);
    }
    return items;
}

Progress::Progress() : stage(localized("Preparing the show…")) {}

Progress::Progress(std::int64_t frame, std::int64_t total, std::string scene, std::string stage)
    : frame(frame), total(total), scene(std::move(scene)), stage(std::move(stage))
{
}

std::optional<Pass> Pass::fromAnswer(const std::optional<JSON>& answer)
{
    if (!answer || answer->kind() != JSON::Kind::object)
        return std::nullopt;
    Pass pass;
    if (const JSON* done = answer->find("done"))
        pass.done = done->asBool().value_or(false);
    if (const JSON* index = answer->find("index"))
        pass.index = index->asInt().value_or(0);
    if (const JSON* total = answer->find("total"))
        pass.total = total->asInt().value_or(0);
    if (const JSON* remaining = answer->find("remaining"))
        pass.remaining = remaining->asDouble();
    return pass;
}

const std::string_view readyScript =
    "for (let i = 0; i < 200 && !window.plenRender; i++) await new Promise(r => setTimeout(r, 100));\n"
    "if (!window.plenRender) return 'missing: ' + location.search + ' ' + document.documentElement.className + ' ' + "
    "(document.getElementById('loadError')?.textContent || '');\n"
    "return await window.plenRender.ready();";

const std::string_view startScript = "return await window.plenRender.start()";

const std::string_view passScript = "return window.plenRender.pass ? window.plenRender.pass() : null";

std::string stepScript(std::int64_t fps)
{
    return "return await window.plenRender.step(" + PythonFloat::repr(1.0 / static_cast<double>(fps)) + ")";
}

}  // namespace rirazovar::ShowVideo
