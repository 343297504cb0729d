#include "app/session/project_reading.h"

#include <atomic>
#include <exception>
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
        // One state of the project, never half of another writer's edit; read as far as the reading went.
        ProjectStore::Documents documents = store.settledDocuments();
        if (documents.manifest)
            reading.manifest = compared(std::move(*documents.manifest), counterpart(&ProjectDocuments::manifest));
        if (documents.settings)
            reading.settings = compared(std::move(*documents.settings), counterpart(&ProjectDocuments::settings));
        if (documents.current)
            reading.layout = compared(std::move(*documents.current), counterpart(&ProjectDocuments::layout));
        if (documents.failure)
            std::rethrow_exception(documents.failure);
        reading.compositions = compared(elements(store.listCompositions()), counterpart(&ProjectDocuments::compositions));
        reading.removed = compared(elements(documents.removed), counterpart(&ProjectDocuments::removed));
    });
    if (!reading.failure)
        reading.videos = compared(Videos::load(store.data()), counterpart(&ProjectDocuments::videos));
    return reading;
}

}  // namespace rirazovar::session
