#pragma once
// The visual feature vectors of a project's photos: computed from each photo's preview, cached in
// memory and stored as one small NPY file per preview version under <data>/similarity. Indexes in
// the background for the replacement suggestions, or many photos at once in parallel for the import.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar {

class SuggestionIndex {
public:
    using Vector = std::vector<float>;

    // Tags every cache key, so vectors of another descriptor or version are never mixed in.
    static const std::string model;
    static constexpr std::size_t vectorLength = 768;

    // Over the project's data folder; creates no folder and starts no work.
    explicit SuggestionIndex(std::filesystem::path data);
    // Waits for a running background job: it holds this index until it ends.
    ~SuggestionIndex();
    SuggestionIndex(const SuggestionIndex&) = delete;
    SuggestionIndex& operator=(const SuggestionIndex&) = delete;

    // The feature print of an image file; not checked for length. Throws the reading error, or
    // EngineError "No image features available".
    [[nodiscard]] static Vector featurePrint(const std::filesystem::path& image);

    // {"busy", "done", "total", "error"} of the background job; "error" is always null.
    [[nodiscard]] JSON status() const;
    // The stored vector of the photo's current preview; never computes one.
    [[nodiscard]] std::optional<Vector> vector(std::string_view id) const;
    // Queues the photos that lack a vector and starts the background job unless one runs; returns
    // the status at once.
    JSON ensureIndex(std::span<const JSON> photos);
    // Returns when the job is idle or the timeout (seconds) has passed.
    void waitUntilIdle(double timeout) const;
    // The vectors of the photos, missing ones computed on all cores; blocks until done. isCancelled is
    // called from several worker threads at once. Photos without a preview or a valid print are absent.
    [[nodiscard]] std::map<std::string, Vector> vectors(std::span<const std::string> ids,
                                                        const std::function<bool()>& isCancelled);

    // One page of suggested tiles for an incoming photo; see suggestions.cpp. Throws EngineError.
    [[nodiscard]] JSON suggestions(const JSON& manifest, const JSON& layout, const std::string& incomingID,
                                   const std::string& mode, std::int64_t offset);
    // The ranked suggestion items, one per analysed tile (each carrying its "slot").
    [[nodiscard]] static std::vector<JSON> rank(std::span<const JSON> photos, std::span<const JSON> tiles,
                                                std::span<const Vector> vectors, std::span<const float> incoming,
                                                std::span<const std::string> pinnedIDs, std::string_view mode);

    // The NPY file (version 1.0, little-endian float32, one dimension) of a vector, and back; reading
    // gives none for anything it cannot read, never an error.
    [[nodiscard]] static std::optional<Vector> readVectorFile(const std::filesystem::path& file);
    // Writes the file through a FileReplacement. Throws filesystem_error.
    static void writeVectorFile(std::span<const float> values, const std::filesystem::path& file);
    // The cache key of a photo id and its preview, none when the preview is missing.
    [[nodiscard]] std::optional<std::pair<std::string, std::filesystem::path>> cacheKey(std::string_view id) const;

private:
    struct State {
        bool busy = false;
        std::int64_t done = 0;
        std::int64_t total = 0;
        std::optional<std::string> error;
    };
    using Queue = std::vector<std::pair<std::string, std::filesystem::path>>;

    [[nodiscard]] std::optional<Vector> cachedVector(const std::string& key) const;
    [[nodiscard]] std::optional<Vector> cachedVectorLocked(const std::string& key) const;
    [[nodiscard]] JSON statusLocked() const;
    void indexJob(const Queue& queue);
    [[nodiscard]] std::filesystem::path vectorFile(const std::string& key) const;

    std::filesystem::path data_;
    mutable std::mutex lock_;
    mutable std::map<std::string, Vector, std::less<>> cache_;
    std::set<std::string, std::less<>> failed_;
    State state_;
    std::thread job_;
};

}  // namespace rirazovar
