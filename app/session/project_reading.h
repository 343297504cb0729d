#pragma once
// The documents a session publishes, read from the project folder on any thread and compared there with
// those the session showed when the reading began: the GUI thread then takes in only what changed,
// without reading, parsing or comparing documents itself.
#include <QString>
#include <cstdint>
#include <optional>

#include "engine/core/json.h"
#include "engine/project/project_store.h"

namespace rirazovar::session {

// The documents of a project as a session shows them.
struct ProjectDocuments {
    JSON manifest = JSON::object();  // without the removed photos
    JSON settings = JSON::object();
    JSON layout = JSON::object();    // output/current.json
    JSON::Array compositions;
    JSON::Array removed;
    JSON::Array videos;
    // The reading they were published from (ProjectReading::number); 0 before the first.
    std::uint64_t reading = 0;
};

struct ProjectReading {
    // One document as read. One equal to the document it was compared with is that document, sharing
    // its storage: letting the reading go then frees nothing of it.
    template <typename Value>
    struct Document {
        Value value;
        bool changed = true;  // differs from the document compared with, or there was none
    };

    // The documents in the order they are read and published; absent after a failure.
    std::optional<Document<JSON>> manifest;
    std::optional<Document<JSON>> settings;
    std::optional<Document<JSON>> layout;
    std::optional<Document<JSON::Array>> compositions;
    std::optional<Document<JSON::Array>> removed;
    std::optional<Document<JSON::Array>> videos;  // read only when the others were
    // Why the reading stopped, as the user reads it.
    std::optional<QString> failure;
    // Readings are numbered in the order they begin, across the process: of two readings of one
    // project the later number saw the later files.
    std::uint64_t number = 0;
    // The reading the documents compared with were published from; none when nothing was compared,
    // and then every document counts as changed.
    std::optional<std::uint64_t> comparedWith;

    // Reads the project's documents in order: the manifest, the settings (from that manifest), the
    // layout, the saved compositions, the removed photos, and, when all of those read, the videos.
    // The first document that cannot be read ends the reading. Each document read is compared with its
    // counterpart in shown when given. Never throws.
    [[nodiscard]] static ProjectReading read(const ProjectStore& store,
                                             const std::optional<ProjectDocuments>& shown = std::nullopt);
};

}  // namespace rirazovar::session
