#include "app/session/project_reading.h"

#include <atomic>
#include <utility>

#include "app/session/session_tasks.h"
#include "engine/selection/videos.h"

namespace rirazovar::session {

namespace {

JSON::Array elements(const JSON& array)
{
    const auto items = array.asArray();
    return items ? JSON::Array(items->begin(), items->end()) : JSON::Array();
}

// The document as read, or the one shown when they are equal (the one read then goes here, on the
// reading's thread).
template <typename Value>
ProjectReading::Document<Value> compared(Value read, const Value* shown)
{
    if (shown != nullptr && *shown == read)
        return {*shown, false};
    return {std::move(read), true};
}

}  // namespace

ProjectReading ProjectReading::read(const ProjectStore& store, const std::optional<ProjectDocuments>& shown)
{
    static std::atomic<std::uint64_t> readings{0};
    ProjectReading reading;
    reading.number = ++readings;
    if (shown)
        reading.comparedWith = shown->reading;
    const auto counterpart = [&](auto member) { return shown ? &((*shown).*member) : nullptr; };

    reading.failure = failureOf([&] {
        reading.manifest = compared(store.loadManifest(), counterpart(&ProjectDocuments::manifest));
        reading.settings = compared(store.loadSettings(reading.manifest->value), counterpart(&ProjectDocuments::settings));
        reading.layout = compared(JSON::parseFile(store.output() / "current.json"), counterpart(&ProjectDocuments::layout));
        reading.compositions = compared(elements(store.listCompositions()), counterpart(&ProjectDocuments::compositions));
        reading.removed = compared(elements(store.removedPhotos()), counterpart(&ProjectDocuments::removed));
    });
    if (!reading.failure)
        reading.videos = compared(Videos::load(store.data()), counterpart(&ProjectDocuments::videos));
    return reading;
}

}  // namespace rirazovar::session
