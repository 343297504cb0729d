#include "engine/selection/live_photos.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/confined_path.h"
#include "engine/core/iso_timestamp.h"
#include "engine/core/random_key.h"
#include "engine/core/sha256.h"
#include "engine/selection/byte_reader.h"
#include "engine/selection/movie_file.h"
#include "engine/selection/video_store.h"
#include "engine/selection/videos.h"

namespace rirazovar::LivePhotos {

namespace {

bool isLive(const JSON& photo)
{
    const JSON* live = photo.find("live");
    return live != nullptr && live->asBool() == true;
}

std::string idOf(const JSON& photo)
{
    const JSON* id = photo.find("id");
    return id != nullptr ? id->asString().value_or("") : "";
}

bool isFavourite(const JSON& photo)
{
    const JSON* favourite = photo.find("favorite");
    return favourite != nullptr && favourite->truthy();
}

// A score that does not read counts as 0; so does NaN, which would leave the order undefined.
double scoreOf(const JSON& photo)
{
    const JSON* score = photo.find("score");
    const double value = score != nullptr ? score->asDouble().value_or(0.0) : 0.0;
    return std::isnan(value) ? 0.0 : value;
}

struct StoredMovie {
    std::filesystem::path path;
    std::string digest;
    std::int64_t bytes = 0;
    bool placedNow = false;  // false when a file of the stored name was there already
};

// Copies the movie into the videos folder through an incoming file, hashing it on the way (never whole
// in memory), and puts it under its digest's name unless a file of that name is there already: the
// same name holds the same bytes. Throws the file system's errors.
StoredMovie storeMovie(const std::filesystem::path& movie, const std::filesystem::path& folder)
{
    FileByteReader reader(movie);
    IncomingFile incoming(folder, ".mov");
    SHA256Streaming digest;
    std::vector<std::uint8_t> buffer(1 << 20);
    StoredMovie stored;
    while (const std::size_t count = reader.read(buffer)) {
        const auto bytes = std::span<const std::uint8_t>(buffer).first(count);
        incoming.write(bytes);
        digest.update(bytes);
        stored.bytes += static_cast<std::int64_t>(count);
    }
    incoming.close();
    stored.digest = digest.finalHex();
    stored.path = folder / ("video-" + stored.digest.substr(0, 32) + ".mov");
    stored.placedNow = incoming.placeUnlessPresent(stored.path);
    return stored;
}

}  // namespace

std::optional<std::filesystem::path> movie(const JSON& photo, const std::filesystem::path& library)
{
    if (!isLive(photo))
        return std::nullopt;
    const JSON* id = photo.find("id");
    const auto text = id != nullptr ? id->asString() : std::nullopt;
    if (!text || !looksLikeUUID(*text))
        return std::nullopt;
    std::string folder;
    if (const JSON* directory = photo.find("directory")) {
        if (const auto name = directory->asString())
            folder = *name;
        else if (const auto number = directory->asInt())
            folder = std::to_string(*number);
    }
    const std::string relative = "originals/" + (folder.empty() ? "" : folder + "/") + *text + "_3.mov";
    const auto path = confinedRelativePath(library, relative);
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error))
        return std::nullopt;
    return path;
}

std::int64_t add(const ProjectStore& store, const std::filesystem::path& library, std::span<const JSON> photos,
                 std::int64_t limit)
{
    try {
        VideoCatalog catalog(store.data());

        std::set<std::string, std::less<>> listed;
        std::int64_t live = 0;
        for (const JSON& record : catalog.records) {
            if (const JSON* photo = record.find("photo"); photo != nullptr && photo->asStringView())
                listed.emplace(*photo->asStringView());
            if (const JSON* purpose = record.find("purpose"); purpose != nullptr && purpose->asStringView() == "live")
                ++live;
        }
        std::vector<JSON> candidates;
        for (const JSON& photo : photos) {
            if (isLive(photo) && !listed.contains(idOf(photo)))
                candidates.push_back(photo);
        }
        std::stable_sort(candidates.begin(), candidates.end(), [](const JSON& a, const JSON& b) {
            const bool favouriteA = isFavourite(a), favouriteB = isFavourite(b);
            if (favouriteA != favouriteB)
                return favouriteA;
            return scoreOf(a) > scoreOf(b);
        });
        const std::int64_t room = limit - live;
        if (room <= 0 || candidates.empty())
            return 0;

        const std::filesystem::path folder = store.data() / "videos";
        std::int64_t added = 0;
        for (const JSON& candidate : candidates) {
            if (added >= room)
                break;
            const auto source = movie(candidate, library);
            if (!source)
                continue;
            // Before the first file comes in: when the unusable catalogue cannot be kept aside, nothing
            // has changed yet, and nothing does.
            if (added == 0)
                catalog.keepUnusableAside();
            StoredMovie stored;
            try {
                std::filesystem::create_directories(folder);
                stored = storeMovie(*source, folder);
            } catch (const std::exception&) {
                continue;  // this movie could not be copied; the next one may
            }
            JSON width, height, duration;
            try {
                const MovieFile file(stored.path);
                const Videos::Probe found = Videos::probe(file);
                if (!found.track) {
                    if (stored.placedNow) {
                        std::error_code ignored;  // a leftover file costs only space
                        std::filesystem::remove(stored.path, ignored);
                    }
                    continue;
                }
                const MovieFile::Size size = file.naturalSize(*found.track);
                width = recordSide(size.width);
                height = recordSide(size.height);
                duration = recordDuration(found.duration);
            } catch (const std::exception&) {
                continue;  // the stored file stays, without a record
            }
            const std::string id = "video-" + stored.digest.substr(0, 32);
            catalog.records.push_back(JSON::object({
                {"id", JSON(id)},
                {"filename", JSON(source->filename().string())},
                {"stored_name", JSON(id + ".mov")},
                {"media_type", JSON("video")},
                {"purpose", JSON("live")},
                {"photo", JSON(idOf(candidate))},
                {"sha256", JSON(stored.digest)},
                {"bytes", JSON(stored.bytes)},
                {"width", width},
                {"height", height},
                {"duration_seconds", duration},
                {"imported_at", JSON(isoTimestamp(std::chrono::system_clock::now()))},
            }));
            ++added;
        }
        if (added > 0) {
            try {
                catalog.save();
            } catch (const std::exception&) {
                // The copied movies stay without records; the next call finds their photos unlisted.
            }
        }
        return added;
    } catch (const std::exception&) {
        // Keeping the unusable catalogue aside failed before anything was copied, or the catalogue
        // could not even be read: nothing changed.
        return 0;
    }
}

}  // namespace rirazovar::LivePhotos
