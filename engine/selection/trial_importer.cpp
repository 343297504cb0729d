#include "engine/selection/trial_importer.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include "engine/core/engine_error.h"
#include "engine/core/iso_timestamp.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/photo_id.h"
#include "engine/photos/year_filter.h"
#include "engine/selection/moments.h"
#include "engine/selection/photo_orderings.h"
#include "engine/selection/photo_selection.h"
#include "engine/selection/suggestion_index.h"

namespace rirazovar {

TrialImporter::TrialImporter(ProjectStore store, std::optional<PhotosLibrary> library)
    : store(std::move(store)),
      library(std::move(library)),
      progress([](const std::string&) {}),
      onPhoto([](const std::optional<std::string>&, std::int64_t, std::int64_t) {}),
      now([] { return std::chrono::system_clock::now(); }),
      isCancelled([] { return false; })
{
}

namespace {

// The share of the chosen photos kept for favourites.
constexpr double favoriteShare = 0.8;
// Preparation reports its progress once per this many photos.
constexpr std::int64_t progressEvery = 30;
// The fewest photos a mosaic can be made of.
constexpr std::int64_t minimumPhotos = 20;

// The previous manifest's put-back ids; an unreadable manifest has none.
std::set<std::string> putBackIDs(const ProjectStore& store)
{
    std::set<std::string> ids;  // std::string orders by bytes, which is code-point order for UTF-8
    JSON manifest;
    try {
        manifest = store.loadManifest();
    } catch (const std::exception&) {
        return ids;  // a first run has no manifest, and a broken one holds nothing to honour
    }
    for (const JSON& entry : arrayMember(manifest, "put_back")) {
        if (auto id = entry.asString())
            ids.insert(std::move(*id));
    }
    return ids;
}

JSON leftOutEntry(const JSON& record)
{
    const auto member = [&](std::string_view key) {
        const JSON* value = record.find(key);
        return value != nullptr ? *value : JSON();
    };
    return JSON::object({
        {"id", member("id")},
        {"reason", member("left_out")},
        {"date", member("date")},
        {"source_path", member("source_path")},
        {"blur", member("blur")},
    });
}

// What preparing one chosen photo gave: the prepared record, or the error's text.
struct Preparation {
    std::size_t index = 0;
    std::optional<JSON> prepared;
    std::string error;
};

// The chosen photos, prepared, with the failures in photo order.
struct Prepared {
    std::vector<JSON> photos;
    JSON::Array errors;
};

// Prepares the chosen photos on all cores. What the caller observes follows the photos' order
// exactly as one photo after another would: isCancelled is asked once before each photo is handed
// out, and the last stage of the pipeline, which runs for one photo at a time in photo order,
// records the result and calls onPhoto and progress. That stage runs on the run's thread or on a
// worker thread of the pipeline, never on two threads at once. At most one photo per core is in
// flight, which bounds the decoded previews held in memory; more gained no speed and cost half as
// much memory again.
Prepared prepareAll(const TrialImporter& importer, const std::vector<JSON>& chosen, bool expectFaces)
{
    const auto total = static_cast<std::int64_t>(chosen.size());
    Prepared result;

    // Two photos with one id would write the same files: they are prepared one after another, so
    // that the later one's files stand, as they would in order.
    std::unordered_set<std::string> ids;
    bool repeatedID = false;
    for (const JSON& photo : chosen)
        repeatedID = !ids.insert(photoID(photo)).second || repeatedID;
    const std::size_t tokens =
        repeatedID ? 1 : static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));

    std::size_t next = 0;
    bool cancelled = false;
    tbb::parallel_pipeline(
        tokens,
        tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order,
                                            [&](tbb::flow_control& control) -> std::size_t {
                                                if (next == chosen.size()) {
                                                    control.stop();
                                                    return 0;
                                                }
                                                if (importer.isCancelled()) {
                                                    cancelled = true;
                                                    control.stop();
                                                    return 0;
                                                }
                                                return next++;
                                            }) &
            tbb::make_filter<std::size_t, Preparation>(
                tbb::filter_mode::parallel,
                [&](std::size_t index) {
                    Preparation preparation;
                    preparation.index = index;
                    try {
                        preparation.prepared = importer.preparePhoto(chosen[index], expectFaces);
                    } catch (const std::exception& error) {
                        // One photo that cannot be prepared does not fail the run: it is listed in
                        // the manifest's errors.
                        preparation.error = error.what();
                    }
                    return preparation;
                }) &
            tbb::make_filter<Preparation, void>(tbb::filter_mode::serial_in_order, [&](Preparation preparation) {
                const std::string id = photoID(chosen[preparation.index]);
                const auto done = static_cast<std::int64_t>(preparation.index) + 1;
                if (preparation.prepared) {
                    result.photos.push_back(std::move(*preparation.prepared));
                    importer.onPhoto(id, done, total);
                } else {
                    result.errors.push_back(JSON::object({{"id", JSON(id)}, {"error", JSON(preparation.error)}}));
                    importer.onPhoto(std::nullopt, done, total);
                }
                if (done % progressEvery == 0)
                    importer.progress(localizedCount("Prepared %lld/%lld local previews", static_cast<double>(total),
                                                     {std::to_string(done), std::to_string(total)}));
            }));
    if (cancelled)
        throw CancellationError();
    return result;
}

// The run proper; nameToShow names the subject in the message about missing previews.
JSON runProper(const TrialImporter& importer, std::vector<JSON> records, const std::string& name,
               const std::optional<std::string>& nameToShow, const std::optional<std::string>& personUUID,
               const std::optional<Subject>& subject, std::int64_t limit)
{
    const ProjectStore& store = importer.store;
    const JSON removed = store.removedPhotos();
    const JSON catalogue =
        ProjectStore::withoutRemoved(JSON::object({{"photos", JSON(std::move(records))}}), removed);
    const std::set<std::string> putBack = putBackIDs(store);

    std::vector<JSON> leftOut;
    std::vector<JSON> kept;
    for (const JSON& record : arrayMember(catalogue, "photos")) {
        if (record.find("left_out") != nullptr && !putBack.contains(photoID(record))) {
            leftOut.push_back(record);
        } else {
            JSON copy = record;
            copy.remove("left_out");
            kept.push_back(std::move(copy));
        }
    }
    std::vector<JSON> local;
    for (const JSON& record : kept) {
        if (const JSON* source = record.find("source_path"); source != nullptr && !source->isNull())
            local.push_back(record);
    }

    if (kept.empty()) {
        if (const auto year = importer.photoYear())
            throw EngineError(localized("No photos from %@ found. Use photos from every year, or another year.",
                                        {std::to_string(*year)}));
    }
    if (local.empty())
        throw EngineError(localized("No local previews found. Open %@ in Photos to allow thumbnails to load, then retry.",
                                    {nameToShow ? *nameToShow : localized("this person")}));

    const std::int64_t count = std::min(limit, static_cast<std::int64_t>(local.size()));
    const std::vector<JSON> chosen = PhotoMath::selectPreferred(local, count, favoriteShare, {});

    for (const char* folder : {"previews", "tiles", "thumbs"})
        std::filesystem::create_directories(store.data() / folder);
    const bool expectFaces = !subject || !subject->isAlbum();
    Prepared prepared = prepareAll(importer, chosen, expectFaces);

    importer.progress(localized("Setting aside near-duplicate frames…"));
    // Each prepared photo now carries its preview's digest, so a photo removed before is dropped even
    // under a new id.
    const JSON unremoved =
        ProjectStore::withoutRemoved(JSON::object({{"photos", JSON(std::move(prepared.photos))}}), removed);
    PhotoMath::Deduplication deduplicated = PhotoMath::deduplicate(arrayMember(unremoved, "photos"));
    const auto keptCount = static_cast<std::int64_t>(deduplicated.kept.size());
    if (keptCount < minimumPhotos)
        throw EngineError(localizedCount("Only %lld usable photos found; need at least 20.",
                                         static_cast<double>(keptCount), {std::to_string(keptCount)}));

    std::vector<JSON> photos = std::move(deduplicated.kept);
    std::int64_t grouped = 0;
    if (importer.groupMoments) {
        importer.progress(localized("Looking for repeated moments…"));
        std::vector<std::string> ids;
        ids.reserve(photos.size());
        for (const JSON& photo : photos)
            ids.push_back(photoID(photo));
        SuggestionIndex index(store.data());
        const auto vectors = index.vectors(ids, importer.isCancelled);
        if (importer.isCancelled())
            throw CancellationError();
        Moments::Marked marked = Moments::mark(photos, vectors, {});
        photos = std::move(marked.photos);
        grouped = marked.grouped;
    }

    std::vector<std::string> sampledIDs;
    for (const JSON& photo : chosen)
        sampledIDs.push_back(photoID(photo));
    std::vector<std::string> favoriteIDs;
    for (const JSON& record : kept) {
        if (const JSON* favorite = record.find("favorite"); favorite != nullptr && favorite->truthy())
            favoriteIDs.push_back(photoID(record));
    }
    const auto duplicateCount = static_cast<std::int64_t>(deduplicated.removed.size());
    const auto errorCount = static_cast<std::int64_t>(prepared.errors.size());

    JSON manifest = JSON::object({
        {"person", JSON(name)},
        {"person_uuid", JSON::orNull(personUUID)},
        {"library", JSON(importer.library ? importer.library->url().string() : std::string())},
        {"trial", JSON(true)},
        {"catalog_count", JSON(kept.size())},
        {"local_count", JSON(local.size())},
        {"sample_count", JSON(chosen.size())},
        {"sampled_ids", JSON::strings(sampledIDs)},
        {"favorite_ids", JSON::strings(favoriteIDs)},
        {"favorite_catalog_count", JSON(favoriteIDs.size())},
        {"photos", JSON(std::move(photos))},
        {"duplicates_removed", JSON::strings(deduplicated.removed)},
        {"errors", JSON(std::move(prepared.errors))},
        {"cloud_downloads", JSON(0)},
        {"created", JSON(isoTimestamp(importer.now()))},
    });
    if (!leftOut.empty() || !putBack.empty()) {
        JSON::Array entries;
        for (const JSON& record : leftOut)
            entries.push_back(leftOutEntry(record));
        manifest.set("left_out", JSON(std::move(entries)));
        manifest.set("put_back", JSON::strings(std::vector<std::string>(putBack.begin(), putBack.end())));
    }
    if (importer.groupMoments)
        manifest.set("moments_grouped", JSON(grouped));
    if (subject)
        manifest.set("subject", subject->json());
    if (const auto year = importer.photoYear())
        manifest.set("photo_year", JSON(*year));
    manifest.writePythonFile(store.data() / "manifest.json");

    // Each count takes its own form, so the sentence is made of one counted part per figure.
    const auto figure = [](std::int64_t count) { return static_cast<double>(count); };
    std::string summary = localized(
        "%@; %@", {localizedCount("%lld unique photos", figure(keptCount), {std::to_string(keptCount)}),
                   localizedCount("%lld duplicates removed", figure(duplicateCount), {std::to_string(duplicateCount)})});
    if (importer.groupMoments)
        summary = localized("%@; %@", {summary, localizedCount("%lld repeated moments kept as replacements",
                                                               figure(grouped), {std::to_string(grouped)})});
    summary = localized("%@; %@", {summary, localizedCount("%lld errors", figure(errorCount), {std::to_string(errorCount)})});
    importer.progress(localized("Ready: %@.", {summary}));
    return manifest;
}

const char* const readingPhotos = "Reading the photos and which previews are on this computer…";

}  // namespace

std::optional<std::int64_t> TrialImporter::photoYear() const
{
    try {
        return YearFilter::year(store.loadSettings());
    } catch (const std::exception&) {
        return std::nullopt;  // settings that cannot be read name no year
    }
}

JSON TrialImporter::run(const Subject& subject, const std::optional<std::string>& displayName,
                        std::int64_t limit) const
{
    progress(localized(readingPhotos));
    if (!library)
        throw EngineError(localized("No Photos library to read."));
    PhotosLibrary::Catalog catalog = library->catalog(subject, std::nullopt, std::nullopt, photoYear());
    const std::string name = displayName && !displayName->empty() ? *displayName : catalog.name;
    const auto uuids = subject.personUUIDs();
    const std::optional<std::string> personUUID = uuids.empty() ? std::nullopt : std::optional(uuids.front());
    return runProper(*this, std::move(catalog.records), name, name, personUUID, subject, limit);
}

JSON TrialImporter::run(const std::optional<std::string>& person, const std::optional<std::string>& personUUID,
                        std::int64_t limit) const
{
    progress(person ? localized("Reading %@’s photos and which previews are on this computer…", {*person})
                    : localized(readingPhotos));
    if (!library)
        throw EngineError(localized("No Photos library to read."));
    PhotosLibrary::Catalog catalog = library->catalog(std::nullopt, personUUID, person, photoYear());
    return runProper(*this, std::move(catalog.records), catalog.name, person, personUUID, std::nullopt, limit);
}

JSON TrialImporter::run(std::vector<JSON> records, const std::string& name,
                        const std::optional<std::string>& personUUID, const std::optional<Subject>& subject,
                        std::int64_t limit) const
{
    return runProper(*this, std::move(records), name, name, personUUID, subject, limit);
}

}  // namespace rirazovar
