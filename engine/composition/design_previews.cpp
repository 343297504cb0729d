#include "engine/composition/design_previews.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "engine/composition/arrangement.h"
#include "engine/composition/design_profiles.h"
#include "engine/composition/grid.h"
#include "engine/composition/layout_fonts.h"
#include "engine/composition/occasion_mask.h"
#include "engine/composition/photo_colours.h"
#include "engine/composition/print_proof.h"
#include "engine/composition/reflow.h"
#include "engine/composition/renderer.h"
#include "engine/composition/renderer_compose.h"
#include "engine/composition/tile_loading.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_stamp.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/photo_id.h"
#include "engine/core/python_float.h"
#include "engine/imaging/image_files.h"
#include "engine/project/poster_settings.h"
#include "engine/project/text_style.h"

namespace rirazovar {

namespace {

using Clock = std::chrono::steady_clock;

EngineError missingPhoto(std::string_view id)
{
    return EngineError(localized("Photo ") + std::string(id) + localized(" is missing."));
}

// The photos of the manifest that are not removed; a removed.json that cannot be read or parsed is
// thrown.
std::vector<JSON> eligiblePhotos(const ProjectStore& store, const JSON& manifest)
{
    const JSON kept = ProjectStore::withoutRemoved(manifest, store.removedPhotos());
    const auto photos = arrayMember(kept, "photos");
    return {photos.begin(), photos.end()};
}

// The cell of a layout tile.
Layout::Cell tileCell(const JSON& tile)
{
    const auto number = [&](std::string_view key) {
        const JSON* member = tile.find(key);
        const auto value = member != nullptr ? member->asInt() : std::nullopt;
        if (!value)
            throw EngineError(localized("This layout has a tile without its position and size."));
        return *value;
    };
    return {number("x"), number("y"), number("w"), number("h")};
}

// The outcomes of a page's mask and fills jobs, each written once by its own job.
class PageShapes {
public:
    template <typename Value>
    using Outcome = std::optional<std::variant<Value, std::exception_ptr>>;

    void setMask(std::variant<PillowImage, std::exception_ptr> outcome)
    {
        const std::lock_guard guard(lock_);
        maskResult_ = std::move(outcome);
    }
    void setFills(std::variant<Layout::Placement, std::exception_ptr> outcome)
    {
        const std::lock_guard guard(lock_);
        fillsResult_ = std::move(outcome);
    }

    // The mask and the fills once every job is done; a failed fills job is thrown first.
    [[nodiscard]] std::pair<PillowImage, Layout::Placement> take()
    {
        const std::lock_guard guard(lock_);
        auto fills = value(std::move(fillsResult_));
        auto mask = value(std::move(maskResult_));
        return {std::move(mask), std::move(fills)};
    }

private:
    template <typename Value>
    static Value value(Outcome<Value> outcome)
    {
        if (!outcome)
            throw std::logic_error("A page job ended without an outcome.");
        if (auto* error = std::get_if<std::exception_ptr>(&*outcome))
            std::rethrow_exception(*error);
        return std::get<Value>(std::move(*outcome));
    }

    std::mutex lock_;
    Outcome<PillowImage> maskResult_;
    Outcome<Layout::Placement> fillsResult_;
};

// What every design of one orientation is drawn from.
struct Page {
    Layout::Placement placed;
    Layout::Placement fills;
    bool fitted = false;
    Engine::Size size;
    Engine::Size layoutCanvas;
    std::optional<PillowImage> mask;  // at the page size
    std::unique_ptr<DesignPreviews::TileCache> tiles;
};

// The finished previews by design, and the first failure of any design.
class PreviewResults {
public:
    explicit PreviewResults(std::size_t count) : items_(count) {}

    void store(DesignPreviews::Preview preview, std::size_t index)
    {
        const std::lock_guard guard(lock_);
        items_.at(index) = std::move(preview);
    }
    void fail(std::exception_ptr error)
    {
        const std::lock_guard guard(lock_);
        if (!error_)
            error_ = std::move(error);
    }

    // The previews in design order, or the first failure thrown.
    [[nodiscard]] std::vector<DesignPreviews::Preview> take()
    {
        const std::lock_guard guard(lock_);
        if (error_)
            std::rethrow_exception(error_);
        std::vector<DesignPreviews::Preview> previews;
        for (auto& item : items_)
            if (item)
                previews.push_back(std::move(*item));
        return previews;
    }

private:
    std::mutex lock_;
    std::vector<std::optional<DesignPreviews::Preview>> items_;
    std::exception_ptr error_;
};

// What the pages of one render share.
struct PageSource {
    const JSON& layout;
    const std::vector<JSON>& photos;
    const std::unordered_map<std::string, const JSON*>& photosByID;
    const std::string& occasion;
    const std::string& typography;
    const std::string& paper;
    const std::filesystem::path& tiles;
    const std::filesystem::path& assets;
    std::int64_t longEdge;
    DesignPreviews::Memory* memory;  // none keeps nothing
};

// The occasion mask of the page, from the memory when it holds one drawn for the same arguments.
PillowImage occasionMask(const PageSource& source, double scale, std::optional<Engine::Size> canvas, bool portrait)
{
    const auto draw = [&] {
        return Layout::mask(source.occasion, source.typography, source.assets, scale, canvas, source.paper, portrait);
    };
    if (source.memory == nullptr)
        return draw();
    const std::string key = source.occasion + '\n' + source.typography + '\n' + source.assets.string() + '\n' +
                            PythonFloat::repr(scale) + '\n' +
                            (canvas ? std::to_string(canvas->width) + "x" + std::to_string(canvas->height) : "-") +
                            '\n' + source.paper + '\n' + (portrait ? "portrait" : "landscape");
    if (auto kept = source.memory->mask(key))
        return std::move(*kept);
    auto mask = draw();
    source.memory->keepMask(key, mask);
    return mask;
}

// A tile at the size it is drawn, from the memory when it holds the same file at that size.
PillowImage sizedTile(const PageSource& source, const std::string& id, std::int64_t width, std::int64_t height)
{
    const auto file = Renderer::tileFile(source.tiles, id);
    std::optional<std::string> key;
    if (source.memory != nullptr)
        if (const auto stamp = fileStamp(file))
            key = file.string() + '\n' + std::to_string(stamp->size) + " " + std::to_string(stamp->modified) + '\n' +
                  std::to_string(width) + "x" + std::to_string(height);
    // A page drawn small takes its tiles from the smallest stored pictures that cover its cells.
    const bool small = source.longEdge <= Renderer::smallTilesLongEdge;
    if (key && small)
        *key += " small";
    if (key)
        if (auto kept = source.memory->tile(*key))
            return std::move(*kept);
    auto tile = small ? Renderer::smallTile(source.tiles, source.tiles.parent_path() / "thumbs", id, width, height)
                      : ImageFiles::rawPixels(file).resize(width, height, PillowImage::Filter::lanczos, std::nullopt, 2.0);
    if (key)
        source.memory->keepTile(*key, tile);
    return tile;
}

// The layout turned for the orientation, its cells and photos, the occasion mask and fills at the
// page's size, and every tile decoded once at the size the compositor will ask for.
Page preparePage(const PageSource& source, bool portrait)
{
    const auto reflowed = Layout::reflowWithMask(source.layout, source.photos, portrait, source.assets);

    Page page;
    for (const JSON& tile : arrayMember(reflowed.layout, "tiles")) {
        const std::string id = photoID(tile);
        const auto photo = source.photosByID.find(id);
        if (photo == source.photosByID.end())
            throw missingPhoto(id);
        page.placed.emplace_back(tileCell(tile), *photo->second);
    }
    page.layoutCanvas = Engine::canvas(source.paper, portrait);
    page.size = DesignPreviews::pageSize(page.layoutCanvas, source.longEdge);
    page.fitted = Layout::isFitted(reflowed.layout);
    page.tiles = std::make_unique<DesignPreviews::TileCache>();

    // One job per tile and size: a photo in two cells of one size is decoded once.
    struct TileJob {
        std::string id;
        std::int64_t width;
        std::int64_t height;
    };
    std::vector<TileJob> tileJobs;
    std::unordered_set<std::string> planned;
    for (const auto& [cell, photo] : page.placed) {
        const auto work = Renderer::tileWork(photoID(photo), cell, page.size, page.layoutCanvas);
        if (planned.insert(DesignPreviews::TileCache::key(work.id, work.w, work.h)).second)
            tileJobs.push_back({work.id, work.w, work.h});
    }

    PageShapes shapes;
    const auto jobs = tileJobs.size() + 2;
    tbb::parallel_for(std::size_t{0}, jobs, [&](std::size_t job) {
        if (job == 0) {
            try {
                const double scale =
                    static_cast<double>(page.size.width) / static_cast<double>(page.layoutCanvas.width);
                shapes.setMask(occasionMask(source, scale, page.size, portrait));
            } catch (...) {
                shapes.setMask(std::current_exception());
            }
        } else if (job == 1) {
            try {
                Layout::Placement fills;
                if (page.fitted) {
                    // The reflow drew the canvas mask of a turned layout; an unturned one needs its own.
                    const PillowImage canvasMask =
                        reflowed.mask ? *reflowed.mask : occasionMask(source, 1.0, std::nullopt, portrait);
                    fills = Layout::fills(page.placed, canvasMask);
                }
                shapes.setFills(std::move(fills));
            } catch (...) {
                shapes.setFills(std::current_exception());
            }
        } else {
            const TileJob& tile = tileJobs[job - 2];
            const auto key = DesignPreviews::TileCache::key(tile.id, tile.width, tile.height);
            try {
                page.tiles->store(key, sizedTile(source, tile.id, tile.width, tile.height));
            } catch (...) {
                // Kept for the compositor, which decides what a missing tile does to the picture.
                page.tiles->store(key, std::current_exception());
            }
        }
    });
    auto [mask, fills] = shapes.take();
    page.mask = std::move(mask);
    page.fills = std::move(fills);
    return page;
}

}  // namespace

std::string DesignPreviews::TileCache::key(std::string_view id, std::int64_t width, std::int64_t height)
{
    return std::string(id) + " " + std::to_string(width) + "x" + std::to_string(height);
}

void DesignPreviews::TileCache::store(const std::string& key, Outcome outcome)
{
    const std::lock_guard guard(lock_);
    items_.insert_or_assign(key, std::move(outcome));
}

PillowImage DesignPreviews::TileCache::image(std::string_view id, std::int64_t width, std::int64_t height) const
{
    std::exception_ptr failure;
    {
        const std::lock_guard guard(lock_);
        const auto item = items_.find(key(id, width, height));
        if (item == items_.end())
            throw missingPhoto(id);
        if (const auto* image = std::get_if<PillowImage>(&item->second))
            return *image;
        failure = std::get<std::exception_ptr>(item->second);
    }
    std::rethrow_exception(failure);
}

DesignPreviews::Memory::Memory(std::int64_t tileBytes, std::size_t masks) : tileLimit_(tileBytes), maskLimit_(masks) {}

std::optional<PillowImage> DesignPreviews::Memory::find(Entries& entries, const std::string& key)
{
    const auto found = entries.byKey.find(key);
    if (found == entries.byKey.end())
        return std::nullopt;
    entries.order.splice(entries.order.begin(), entries.order, found->second);
    return found->second->second;
}

void DesignPreviews::Memory::keep(Entries& entries, const std::string& key, const PillowImage& image)
{
    if (const auto found = entries.byKey.find(key); found != entries.byKey.end()) {
        const auto& old = found->second->second;
        entries.bytes -= old.width() * old.height() * old.bands();
        entries.order.erase(found->second);
        entries.byKey.erase(found);
    }
    entries.order.emplace_front(key, image);
    entries.byKey.emplace(key, entries.order.begin());
    entries.bytes += image.width() * image.height() * image.bands();
}

void DesignPreviews::Memory::trim(Entries& entries, std::int64_t bytes, std::size_t count)
{
    while (!entries.order.empty() && (entries.bytes > bytes || entries.order.size() > count)) {
        const auto& last = entries.order.back();
        entries.bytes -= last.second.width() * last.second.height() * last.second.bands();
        entries.byKey.erase(last.first);
        entries.order.pop_back();
    }
}

std::optional<PillowImage> DesignPreviews::Memory::mask(const std::string& key)
{
    const std::lock_guard guard(lock_);
    return find(masks_, key);
}

void DesignPreviews::Memory::keepMask(const std::string& key, const PillowImage& mask)
{
    const std::lock_guard guard(lock_);
    keep(masks_, key, mask);
    trim(masks_, INT64_MAX, maskLimit_);
}

std::optional<PillowImage> DesignPreviews::Memory::tile(const std::string& key)
{
    const std::lock_guard guard(lock_);
    return find(tiles_, key);
}

void DesignPreviews::Memory::keepTile(const std::string& key, const PillowImage& tile)
{
    const std::lock_guard guard(lock_);
    keep(tiles_, key, tile);
    trim(tiles_, tileLimit_, SIZE_MAX);
}

std::int64_t DesignPreviews::Memory::tileBytes() const
{
    const std::lock_guard guard(lock_);
    return tiles_.bytes;
}

DesignPreviews::DesignPreviews(ProjectStore store, std::filesystem::path assets, std::shared_ptr<Memory> memory)
    : store(std::move(store)), assets(std::move(assets)), memory(std::move(memory))
{
}

std::vector<PosterDesign> DesignPreviews::designs(const JSON& layout, const JSON& manifest, const JSON& settings) const
{
    const JSON posterText = Engine::posterText(layout, settings);
    const std::string occasion = stringMember(posterText, "occasion").value_or("");
    // The stored kind is read from the settings themselves, never from a layout.
    const std::string kind = DesignProfiles::kind(settings, occasion);
    const auto colours = PhotoColours::colours(layout, manifest);
    return DesignProfiles::designs(kind, occasion, colours, PrintProof::load(assets));
}

JSON DesignPreviews::layout(const PosterDesign& design, const JSON& layout, const JSON& manifest) const
{
    return Layout::reflow(layout, eligiblePhotos(store, manifest), design.portrait(), assets);
}

std::vector<bool> DesignPreviews::pageOrientations(const std::vector<PosterDesign>& designs)
{
    std::vector<bool> orientations;
    for (const bool portrait : {false, true})
        if (std::any_of(designs.begin(), designs.end(), [&](const PosterDesign& d) { return d.portrait() == portrait; }))
            orientations.push_back(portrait);
    return orientations;
}

Engine::Size DesignPreviews::pageSize(Engine::Size canvas, std::int64_t longEdge)
{
    const double longest = static_cast<double>(std::max(canvas.width, canvas.height));
    const double scale = static_cast<double>(longEdge) / longest;
    return {static_cast<std::int64_t>(std::round(scale * static_cast<double>(canvas.width))),
            static_cast<std::int64_t>(std::round(scale * static_cast<double>(canvas.height)))};
}

std::vector<DesignPreviews::Preview> DesignPreviews::render(const std::vector<PosterDesign>& designs,
                                                            const JSON& layout, const JSON& manifest,
                                                            const JSON& settings, std::int64_t longEdge,
                                                            const Ready& ready) const
{
    if (longEdge <= 0)
        throw std::invalid_argument("DesignPreviews::render needs a positive long edge.");
    const auto start = Clock::now();

    const JSON posterText = Engine::posterText(layout, settings);
    const std::string occasion = stringMember(posterText, "occasion").value_or("");
    const std::string typography = stringMember(posterText, "typography").value_or("");
    const auto fonts = Layout::fonts(typography, assets);
    const std::string paper = stringMember(layout, "paper").value_or("A2");

    const auto photos = eligiblePhotos(store, manifest);
    std::unordered_map<std::string, const JSON*> photosByID;
    for (const JSON& photo : photos)
        photosByID[photoID(photo)] = &photo;  // the later of two photos with one id wins
    const auto tiles = store.data() / "tiles";

    // Pages are made one after another and are complete before any design is drawn.
    const PageSource source{layout, photos, photosByID, occasion, typography, paper, tiles, assets, longEdge,
                            memory.get()};
    std::optional<Page> landscape;
    std::optional<Page> portrait;
    for (const bool upright : pageOrientations(designs))
        (upright ? portrait : landscape) = preparePage(source, upright);

    PreviewResults results(designs.size());
    tbb::parallel_for(std::size_t{0}, designs.size(), [&](std::size_t index) {
        try {
            const PosterDesign& design = designs[index];
            const Page& page = design.portrait() ? *portrait : *landscape;

            Renderer::Composition composition;
            composition.width = page.size.width;
            composition.height = page.size.height;
            composition.canvasWidth = page.layoutCanvas.width;
            composition.canvasHeight = page.layoutCanvas.height;
            composition.colours = Renderer::colours(design.palette, design.background, assets).first;
            composition.textStyle = TextStyle::named(design.textStyle)
                                        ->withCaptionStyle(design.captionStyle)
                                        .withNameScale(design.textScale);
            if (design.shapeBehind)
                composition.numberMask = page.mask;
            composition.bandMask = page.mask;
            if (page.fitted)
                composition.clipMask = page.mask;
            composition.posterText = posterText;
            composition.fonts = fonts;
            composition.assets = assets;
            composition.placed = page.placed;
            composition.fills = page.fills;
            const DesignPreviews::TileCache& cache = *page.tiles;
            auto composed = Renderer::compose(composition, [&cache](const Renderer::TileWork& work) {
                return cache.image(work.id, work.w, work.h);
            });

            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            Preview preview{static_cast<std::int64_t>(index), design, std::move(composed.image), seconds};
            results.store(preview, index);
            if (ready)
                ready(preview);
        } catch (...) {
            results.fail(std::current_exception());
        }
    });
    return results.take();
}

}  // namespace rirazovar
