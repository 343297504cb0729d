#pragma once
// The photo pool of a project, read from its subject in the user's Photos library: the subject's
// photo records, without what the project removed or left out, only those with a preview on this
// machine, the best of them up to a limit, each prepared (preview, square tile, thumbnail, crop and
// quality score), near-duplicates set aside and repeated moments marked, all written into the
// project's data folder with data/manifest.json last. Only the library's local previews are read.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/subject.h"
#include "engine/photos/photos_library.h"
#include "engine/project/project_store.h"

namespace rirazovar {

class TrialImporter {
public:
    // Callbacks that do nothing, the system clock, never cancelled, moments grouped.
    TrialImporter(ProjectStore store, std::optional<PhotosLibrary> library);

    ProjectStore store;
    std::optional<PhotosLibrary> library;  // none: there is nothing to read
    // Each stage's text, already localised. The callbacks are called one at a time, in the order of
    // the run: on the run's thread, or while photos are prepared on the import's worker thread.
    std::function<void(const std::string& text)> progress;
    // After each chosen photo, in the order of the photos: its id (none when it could not be
    // prepared), how many are done, of how many.
    std::function<void(const std::optional<std::string>& id, std::int64_t done, std::int64_t total)> onPhoto;
    // The time recorded as the manifest's "created".
    std::function<std::chrono::system_clock::time_point()> now;
    // Polled before each photo and after the feature vectors, also from worker threads at once.
    std::function<bool()> isCancelled;
    bool groupMoments = true;

    // The photo year of the project's settings; none when they cannot be read or name none.
    [[nodiscard]] std::optional<std::int64_t> photoYear() const;

    // The photos of a subject (several people, an album, an event or a search); the display name, when
    // given and not empty, names the run instead of the catalogue's name.
    JSON run(const Subject& subject, const std::optional<std::string>& displayName, std::int64_t limit) const;
    // The photos of one person, by UUID and/or name.
    JSON run(const std::optional<std::string>& person, const std::optional<std::string>& personUUID,
             std::int64_t limit) const;
    // The run proper over records already read. Returns the manifest written. Throws EngineError for
    // what the user must change, CancellationError when cancelled, and the file system's errors.
    JSON run(std::vector<JSON> records, const std::string& name, const std::optional<std::string>& personUUID,
             const std::optional<Subject>& subject, std::int64_t limit) const;

    // One photo record made a project photo: its preview's size, crop, measures, score and digest
    // added, and data/previews/<id>.jpg, data/tiles/<id>.jpg and data/thumbs/<id>.jpg written.
    // Throws the image files' and the file system's errors, and EngineError for an id that cannot
    // name a file.
    [[nodiscard]] JSON preparePhoto(const JSON& photo, bool expectFaces) const;
};

}  // namespace rirazovar
