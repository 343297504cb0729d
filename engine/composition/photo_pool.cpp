// The actions that change the photo pool and render anew: "recalculate" (a tile count from a photo
// density, the pool topped up first when it runs short), "expand" (500 more photos, the cells kept)
// and "favorites" (the pool drawn again, favourites first, new cells); and the count of the photos
// the automatic choice may still place.
#include "engine/composition/photo_pool.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/composition/studio_actions.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/photo_id.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace PhotoPool {

std::int64_t importLimit(std::int64_t target, std::int64_t excluded)
{
    // Taken in double precision: 1500 × 1.35 lies a little above 2025 and asks for 2026.
    const double wanted = std::ceil(static_cast<double>(target) * photosPerTile) + static_cast<double>(excluded);
    if (!(wanted < static_cast<double>(importCap)))
        return importCap;
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(wanted));
}

std::int64_t topUpMargin(std::int64_t target)
{
    return std::min(target / 4, largestMargin);
}

std::int64_t resampleLimit(std::int64_t sample, std::int64_t added)
{
    // Compared before adding, so that no sample count overflows.
    if (sample >= importCap - added)
        return importCap;
    return std::max<std::int64_t>(0, sample + added);
}

std::optional<Subject> recordedGroupSubject(const JSON& manifest)
{
    if (manifest.find("subject") == nullptr)
        return std::nullopt;
    std::optional<Subject> subject = Subject::fromManifest(manifest);
    if (!subject || subject->isPerson())
        return std::nullopt;
    return subject;
}

}  // namespace PhotoPool

namespace {

// Pool renewals of "expand" and "favorites": the sample grows by this many photos, and the current
// cells stay or are laid out anew.
struct Renewal {
    std::int64_t added = 0;
    bool keepCells = false;
};

}  // namespace

std::int64_t StudioActions::availablePhotoCount(const JSON& manifest, const std::set<std::string>& excluded,
                                                const std::set<std::string>& pinned)
{
    const auto photos = arrayMember(manifest, "photos");
    return std::count_if(photos.begin(), photos.end(), [&](const JSON& photo) {
        return !excluded.contains(photoID(photo)) && ProjectStore::autoPlaced(photo, pinned);
    });
}

void StudioActions::recalculate(RunDocuments& documents) const
{
    const Preparation& prepared = documents.prepared.value();
    std::string density = "balanced";
    if (const JSON* given = documents.payload.find("density"))
        density = given->asString().value_or("");
    else if (const JSON* stored = documents.current.find("density"))
        density = stored->asString().value_or("");
    const std::int64_t target = Engine::targetForDensity(prepared.paper, density);

    const std::set<std::string> excluded(prepared.options.excluded.begin(), prepared.options.excluded.end());
    const std::set<std::string> pinned(prepared.pins.begin(), prepared.pins.end());
    const std::int64_t limit = PhotoPool::importLimit(target, static_cast<std::int64_t>(excluded.size()));

    JSON manifest = documents.manifest;
    if (availablePhotoCount(manifest, excluded, pinned) < target + PhotoPool::topUpMargin(target)) {
        report(localizedCount("Adding local previews for about %lld photos on %@…", static_cast<double>(target),
                              {std::to_string(target), prepared.paper}));
        manifest = reimportPhotos(manifest, limit);
    }
    report(localized("Recalculating %@: Favorites first, keeping your chosen replacements…", {prepared.paper}));

    Renderer::Options options = prepared.options;
    options.target = target;
    options.paper = prepared.paper;
    options.pinnedIDs = prepared.pins;
    options.showNumberBackground = prepared.showNumberBackground;
    // No fixed layout: the new tile count needs new cells.
    JSON result = render(manifest, options);
    result.set("density", density);
    result.set("recalculated", true);
    result.set("source_limited", availablePhotoCount(manifest, excluded, pinned) < target);
    (void)publish(std::move(result), documents.current, documents.id);
}

namespace {

void renewPool(const StudioActions& actions, StudioActions::RunDocuments& documents, const Renewal& renewal)
{
    const StudioActions::Preparation& prepared = documents.prepared.value();
    const JSON* sampleCount = documents.manifest.find("sample_count");
    const std::int64_t sample = sampleCount != nullptr ? sampleCount->asInt().value_or(0) : 0;
    // The import reports its own progress; these actions add none.
    const JSON manifest = actions.reimportPhotos(documents.manifest, PhotoPool::resampleLimit(sample, renewal.added));

    Renderer::Options options = prepared.options;
    if (renewal.keepCells)
        options.fixedLayout = documents.current;  // with the pins the preparation set
    options.paper = prepared.paper;
    options.pinnedIDs = prepared.pins;
    options.showNumberBackground = prepared.showNumberBackground;
    (void)actions.publish(actions.render(manifest, options), documents.current, documents.id);
}

}  // namespace

void StudioActions::expand(RunDocuments& documents) const
{
    renewPool(*this, documents, Renewal{.added = PhotoPool::expandStep, .keepCells = true});
}

void StudioActions::renewFavorites(RunDocuments& documents) const
{
    // A manifest without "sample_count" imports with the limit 0, which the importer refuses.
    renewPool(*this, documents, Renewal{.added = 0, .keepCells = false});
}

}  // namespace rirazovar
