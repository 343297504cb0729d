// The settings document of a project, data/project.json.
#include "engine/core/json_members.h"
#include "engine/core/text_trimming.h"
#include "engine/project/poster_settings.h"
#include "engine/project/project_store.h"

namespace rirazovar {

namespace {

// The text a settings member is stored as when it must be text: Python's str() of the value as the
// older tools stored it, with false, zero and empty containers as the empty text.
std::string settingsText(const JSON* value)
{
    if (!value)
        return {};
    switch (value->kind()) {
    case JSON::Kind::null: return {};
    case JSON::Kind::boolean: return *value->asBool() ? "True" : "";
    case JSON::Kind::number: {
        const std::string text = *value->numberText();
        const auto number = readNumberText(text);
        return number && *number != 0 ? text : std::string();  // NaN is not zero, so it keeps its text
    }
    case JSON::Kind::string: return *value->asString();
    case JSON::Kind::array:
    case JSON::Kind::object: return value->truthy() ? value->pythonCanonicalText() : std::string();
    }
    return {};
}

}  // namespace

JSON ProjectStore::settingsFrom(const std::optional<JSON>& stored, const std::optional<JSON>& manifest)
{
    // Once the file exists its members override defaults that no longer depend on the manifest.
    if (stored)
        return Engine::defaultSettings(std::nullopt).merging(*stored);
    return Engine::defaultSettings(manifest);
}

JSON ProjectStore::loadSettings(const std::optional<JSON>& manifest) const
{
    const auto file = data() / "project.json";
    if (std::filesystem::exists(file))
        return settingsFrom(JSON::parseFile(file), std::nullopt);
    if (manifest)
        return settingsFrom(std::nullopt, manifest);
    if (std::filesystem::exists(data() / "manifest.json"))
        return settingsFrom(std::nullopt, rawManifest());
    return settingsFrom(std::nullopt, std::nullopt);
}

JSON ProjectStore::saveSettings(const JSON& update, const std::optional<JSON>& manifest) const
{
    JSON settings = loadSettings(manifest);
    for (const auto& [key, value] : update.asObject().value_or(std::span<const JSON::Member>{}))
        if (!value.isNull())  // null leaves a member as it was; it never removes one
            settings.set(key, value);

    settings.set("occasion", Engine::validOccasion(stringMember(settings, "occasion").value_or("")));
    (void)Engine::validTypography(stringMember(settings, "typography").value_or(""));
    for (const std::string_view key : {"display_name", "caption", "footer"})
        settings.set(key, stripped(settingsText(settings.find(key))));
    settings.set("version", 1);

    settings.writePythonFile(data() / "project.json");
    return settings;
}

void ProjectStore::ensureSettings() const
{
    const auto file = data() / "project.json";
    if (std::filesystem::exists(file) || !std::filesystem::exists(data() / "manifest.json"))
        return;
    // Without a manifest argument the defaults come from the manifest on disk, removed photos included.
    JSON settings = loadSettings();
    settings.set("version", 1);
    settings.writePythonFile(file);
}

}  // namespace rirazovar
