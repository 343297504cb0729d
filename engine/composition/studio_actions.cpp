// The interpreter's record, its run ids, the payload readers and the steps the actions share.
#include "engine/composition/studio_actions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/composition/renderer.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/random_key.h"
#include "engine/core/text_trimming.h"
#include "engine/project/poster_settings.h"

namespace rirazovar {

namespace {

// A decimal whole number with an optional sign; none when it has another character or overflows.
std::optional<std::int64_t> decimalWholeNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > largest + (negative ? 1 : 0))
        return std::nullopt;
    // Negated in unsigned arithmetic, so that the most negative value needs no positive counterpart.
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

}  // namespace

StudioActions::StudioActions(ProjectStore store, std::filesystem::path assets,
                             std::optional<std::filesystem::path> profile)
    : store(std::move(store)),
      assets(std::move(assets)),
      profile(std::move(profile)),
      progress([](const std::string&) {}),
      newRunID(&StudioActions::runID),
      newCompositionKey(&ProjectStore::newCompositionKey),
      now([] { return std::chrono::system_clock::now(); })
{
}

std::string StudioActions::runID()
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return std::to_string(milliseconds.count()) + "-" + randomHex(3);
}

std::string StudioActions::noUnusedPhotosMessage()
{
    return localized("No unused photos left. Expand the sample to add more choices.");
}

std::vector<std::string> StudioActions::idList(const JSON& payload, std::string_view key)
{
    std::vector<std::string> ids;
    for (const JSON& element : arrayMember(payload, key))
        if (auto id = element.asString())
            ids.push_back(std::move(*id));
    return ids;
}

std::set<std::string> StudioActions::idSet(const JSON& document, std::string_view key)
{
    std::set<std::string> ids;
    for (const JSON& element : arrayMember(document, key))
        if (auto id = element.asString())
            ids.insert(std::move(*id));
    return ids;
}

JSON StudioActions::sortedList(const std::set<std::string>& ids)
{
    return JSON::strings(std::vector<std::string>(ids.begin(), ids.end()));
}

std::optional<std::int64_t> StudioActions::wholeNumber(const JSON& value)
{
    switch (value.kind()) {
    case JSON::Kind::boolean:
        return *value.asBool() ? 1 : 0;
    case JSON::Kind::number: {
        if (const auto integer = value.asInt())
            return integer;
        const auto number = value.asDouble();
        if (!number || !std::isfinite(*number))
            return std::nullopt;
        const double whole = std::trunc(*number);
        // 2^63: the first magnitude no 64-bit integer holds (its negative is held, but reads alike).
        if (std::fabs(whole) >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(whole);
    }
    case JSON::Kind::string:
        return decimalWholeNumber(stripped(*value.asStringView()));
    default:
        return std::nullopt;
    }
}

std::string StudioActions::textOrEmpty(const JSON& payload, std::string_view key)
{
    return stringMember(payload, key).value_or(std::string());
}

StudioActions::Preparation StudioActions::prepare(JSON& current, const std::string& run) const
{
    Preparation prepared;
    prepared.pins = store.recoverPins(current);
    // The actions that hand the current layout on (as a fixed layout, or to another operation) hand on
    // its pins with it.
    current.set("pinned_ids", JSON::strings(prepared.pins));
    if (const JSON* requested = current.find("requested"))
        prepared.requested = requested->asInt().value_or(prepared.requested);
    if (auto paper = stringMember(current, "paper"))
        prepared.paper = std::move(*paper);
    if (const JSON* shown = current.find("show_number_background"))
        prepared.showNumberBackground = shown->asBool() != std::optional<bool>(false);

    Renderer::Options& options = prepared.options;
    if (Engine::isPortrait(current))
        options.orientation = "portrait";
    options.run = run;
    options.takeLook(current);
    options.target = prepared.requested;
    options.excluded = idList(current, "excluded");
    return prepared;
}

void StudioActions::guardLayoutID(const JSON& payload, const JSON& current, const std::string& refusal)
{
    const JSON* given = payload.find("layout_id");
    if (given == nullptr || !given->truthy())
        return;
    const JSON* id = current.find("id");
    if (id == nullptr || !(*id == *given))
        throw EngineError(refusal);
}

JSON StudioActions::publish(JSON result, const JSON& current, const std::string& run) const
{
    const JSON* id = current.find("id");
    result.set("parent", id != nullptr ? *id : JSON());
    if (result.find("density") == nullptr) {
        const JSON* density = current.find("density");
        result.set("density", density != nullptr ? *density : JSON("balanced"));
    }
    store.writeLayout(result, run);
    store.setCurrent(result);
    return result;
}

JSON StudioActions::render(const JSON& manifest, const Renderer::Options& options) const
{
    // The render writes its run and leaves output/current.json to the step that links the run to the
    // layout it replaces: current.json is written once, with its "parent", and a process stopped in
    // between leaves the layout before current, never one that cut the chain of undo.
    Renderer::Options unpublished = options;
    unpublished.publish = false;
    return Renderer::render(store, assets, manifest, unpublished);
}

void StudioActions::report(const std::string& message) const
{
    if (progress)
        progress(message);
}

}  // namespace rirazovar
