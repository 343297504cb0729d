#include "engine/composition/renderer.h"

#include <malloc.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/composition/arrangement.h"
#include "engine/composition/grid.h"
#include "engine/composition/layout_document.h"
#include "engine/composition/layout_fonts.h"
#include "engine/composition/occasion_mask.h"
#include "engine/composition/print_proof.h"
#include "engine/composition/renderer_compose.h"
#include "engine/composition/tile_loading.h"
#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/imaging/image_files.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"
#include "engine/project/text_style.h"
#include "engine/selection/photo_selection.h"

namespace rirazovar::Renderer {
namespace {

constexpr std::size_t minimumPhotos = 20;
constexpr int printDpi = 300;

// A photo or tile whose "id" is no text has the empty id.
std::string idOf(const JSON& record)
{
    const auto* id = record.find("id");
    const auto text = id != nullptr ? id->asString() : std::nullopt;
    return text.value_or("");
}

std::optional<std::string> stringMember(const std::optional<JSON>& object, std::string_view key)
{
    if (!object)
        return std::nullopt;
    const auto* member = object->find(key);
    return member != nullptr ? member->asString() : std::nullopt;
}

// The string elements of an array member, others skipped; empty when absent or no array.
std::vector<std::string> stringElements(const JSON& object, std::string_view key)
{
    std::vector<std::string> texts;
    if (const auto* member = object.find(key))
        if (const auto elements = member->asArray())
            for (const JSON& element : *elements)
                if (auto text = element.asString())
                    texts.push_back(std::move(*text));
    return texts;
}

std::int64_t favoritesAmong(const std::vector<JSON>& photos)
{
    return std::count_if(photos.begin(), photos.end(), [](const JSON& photo) {
        const auto* favorite = photo.find("favorite");
        return favorite != nullptr && favorite->truthy();
    });
}

// The cell of a stored tile; every tile a render writes has all four integers.
Layout::Cell storedCell(const JSON& tile)
{
    const auto number = [&](std::string_view key) {
        const auto* member = tile.find(key);
        const auto value = member != nullptr ? member->asInt() : std::nullopt;
        if (!value)
            throw EngineError(localized("This layout has a tile without its position and size."));
        return *value;
    };
    return {number("x"), number("y"), number("w"), number("h")};
}

void report(const Options& options, double fraction, const std::string& message)
{
    if (options.progress)
        options.progress(fraction, message);
}

// The cells of the poster and the photo in each, with what the document needs of them.
struct LaidOut {
    Layout::Placement placements;
    std::int64_t pitch = 2;
    std::int64_t favoriteCount = 0;
    std::set<std::string> pinned;
    std::optional<PillowImage> mask;  // the occasion at the preview canvas
};

// The occasion mask is drawn only once the photos and tiles have passed their checks.
using MaskMaker = std::function<PillowImage()>;

LaidOut newLayout(const std::vector<JSON>& available, std::set<std::string> pinned, const Options& options,
                  const MaskMaker& makeMask, const std::string& occasion, const std::string& paper, bool portrait,
                  bool filled)
{
    if (available.size() < minimumPhotos)
        throw EngineError(localized("At least 20 available photos are needed for the mosaic."));
    for (const JSON& photo : available) {
        const auto* mustInclude = photo.find("must_include");
        if (mustInclude != nullptr && mustInclude->truthy())
            pinned.insert(idOf(photo));
    }
    LaidOut laid;
    laid.mask = makeMask();
    const auto count = std::min<std::int64_t>(options.target, static_cast<std::int64_t>(available.size()));
    auto grid = Layout::grid(count, *laid.mask, occasion, paper, portrait, filled);
    const std::vector<std::string> pinnedList(pinned.begin(), pinned.end());
    const auto chosen = PhotoMath::selectPreferred(available, static_cast<std::int64_t>(grid.cells.size()),
                                                   PhotoMath::posterFavoriteShare, pinnedList);
    laid.placements = Layout::arrange(chosen, grid.cells);
    laid.pitch = grid.pitch;
    laid.favoriteCount = favoritesAmong(chosen);
    laid.pinned = std::move(pinned);
    return laid;
}

LaidOut fixedLayout(const JSON& layout, const std::vector<JSON>& photos, std::set<std::string> pinned,
                    const MaskMaker& makeMask)
{
    std::unordered_map<std::string, const JSON*> byID;
    for (const JSON& photo : photos)
        byID[idOf(photo)] = &photo;  // the later of two photos with one id wins
    LaidOut laid;
    std::set<std::string> used;
    bool repeated = false;
    std::vector<JSON> shown;
    if (const auto* tiles = layout.find("tiles"))
        if (const auto records = tiles->asArray())
            for (const JSON& tile : *records) {
                const auto cell = storedCell(tile);
                const auto id = idOf(tile);
                const auto found = byID.find(id);
                if (found == byID.end())
                    throw EngineError(localized("Photo ") + id + localized(" is missing."));
                repeated = !used.insert(id).second || repeated;
                laid.placements.emplace_back(cell, *found->second);
                shown.push_back(*found->second);
            }
    if (repeated)
        throw EngineError(localized("Each tile must use a unique photo."));
    laid.mask = makeMask();
    laid.pitch = laid.placements.empty() ? 2 : laid.placements.front().first.w + 2;
    laid.favoriteCount = favoritesAmong(shown);
    laid.pinned = std::move(pinned);
    return laid;
}

// A result made on another core while this thread goes on; its error comes out where it is taken.
// Dropped untaken, it waits for the work and forgets its outcome.
template <typename Value>
class MadeMeanwhile {
public:
    explicit MadeMeanwhile(std::function<Value()> make)
    {
        tasks_.run([this, make = std::move(make)] {
            try {
                value_ = make();
            } catch (...) {
                error_ = std::current_exception();
            }
        });
    }
    ~MadeMeanwhile() { tasks_.wait(); }
    MadeMeanwhile(const MadeMeanwhile&) = delete;
    MadeMeanwhile& operator=(const MadeMeanwhile&) = delete;

    Value take()
    {
        tasks_.wait();
        if (error_)
            std::rethrow_exception(error_);
        return std::move(*value_);
    }

private:
    tbb::task_group tasks_;
    std::optional<Value> value_;
    std::exception_ptr error_;
};

// Removes the folders a render made for its print file when it fails before the file is in place,
// so that a failed render leaves the project as it found it.
class MadeFolders {
public:
    explicit MadeFolders(const std::filesystem::path& folder)
    {
        for (auto path = folder; !path.empty() && !std::filesystem::exists(path); path = path.parent_path())
            made_.push_back(path);
        std::filesystem::create_directories(folder);
    }
    ~MadeFolders()
    {
        std::error_code ignored;  // the error that ended the render is what its caller is told about
        for (const auto& folder : made_)
            std::filesystem::remove(folder, ignored);  // only while empty
    }
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;

    void keep() { made_.clear(); }

private:
    std::vector<std::filesystem::path> made_;
};

}  // namespace

std::pair<PosterColours, std::optional<PosterColours::Derived>>
colours(const std::string& palette, const std::optional<std::string>& background, const std::filesystem::path& assets)
{
    const auto requested = background ? PosterColours::hex(std::string_view(*background)) : std::nullopt;
    if (requested) {
        auto derived = PosterColours::derive(std::string_view(*requested), PrintProof::load(assets));
        auto colours = derived.colours;
        return {std::move(colours), std::move(derived)};
    }
    const auto& table = Engine::palettes();
    auto entry = table.find(palette);
    if (entry == table.end())
        entry = table.find("ivory");
    return {PosterColours::fromPalette(entry->second), std::nullopt};
}

JSON render(const ProjectStore& store, const std::filesystem::path& assets, const JSON& manifest,
            const Options& options)
{
    const auto& fixed = options.fixedLayout;
    const std::string style =
        Layout::validMosaicStyle(fixed ? Layout::mosaicStyle(fixed) : options.mosaicStyle.value_or("filled"));
    const bool filled = style == "filled";

    const JSON settings = options.settings ? *options.settings : store.loadSettings(manifest);
    const JSON posterText = Engine::posterText(fixed, settings);
    const std::string occasion = stringMember(posterText, "occasion").value_or("");
    const std::string typography = stringMember(posterText, "typography").value_or("");
    const auto fonts = Layout::fonts(typography, assets);

    const JSON kept = ProjectStore::withoutRemoved(manifest, store.removedPhotos());
    std::vector<JSON> photos;
    if (const auto* list = kept.find("photos"))
        if (const auto elements = list->asArray())
            photos.assign(elements->begin(), elements->end());

    const std::string paper = options.paper ? *options.paper : stringMember(fixed, "paper").value_or("A2");
    bool showNumberBackground = true;
    if (options.showNumberBackground) {
        showNumberBackground = *options.showNumberBackground;
    } else if (fixed) {
        const auto* shown = fixed->find("show_number_background");
        showNumberBackground = shown != nullptr && shown->asBool() ? *shown->asBool() : true;
    }
    const auto orientation = options.orientation ? options.orientation : stringMember(fixed, "orientation");
    const bool portrait = orientation == "portrait";
    const auto printPixels = Engine::paperPixels(paper, printDpi, portrait);
    const std::string palette = Engine::palettes().contains(options.palette) ? options.palette : "ivory";

    const std::set<std::string> excluded(options.excluded.begin(), options.excluded.end());
    std::vector<std::string> pinnedInput;
    if (options.pinnedIDs)
        pinnedInput = *options.pinnedIDs;
    else if (fixed)
        pinnedInput = stringElements(*fixed, "pinned_ids");
    const std::set<std::string> pinnedInputSet(pinnedInput.begin(), pinnedInput.end());

    std::vector<JSON> available;
    std::set<std::string> availableIDs;
    for (const JSON& photo : photos) {
        auto id = idOf(photo);
        if (excluded.contains(id) || !ProjectStore::autoPlaced(photo, pinnedInputSet))
            continue;
        available.push_back(photo);
        availableIDs.insert(std::move(id));
    }
    std::set<std::string> pinned;
    for (const auto& id : pinnedInput)
        if (availableIDs.contains(id))
            pinned.insert(id);

    const MaskMaker makeMask = [&] {
        return Layout::mask(occasion, typography, assets, 1.0, std::nullopt, paper, portrait);
    };
    // The mask at print size takes as long as the layout: it is drawn meanwhile on another core.
    const auto canvas = Engine::canvas(paper, portrait);
    const auto output = options.printSize ? printPixels : canvas;
    std::optional<MadeMeanwhile<PillowImage>> printMask;
    if ((filled || showNumberBackground) && options.printSize)
        printMask.emplace([&, scale = static_cast<double>(output.width) / static_cast<double>(canvas.width)] {
            return Layout::mask(occasion, typography, assets, scale, printPixels, paper, portrait);
        });
    const LaidOut laid = fixed ? fixedLayout(*fixed, photos, std::move(pinned), makeMask)
                               : newLayout(available, std::move(pinned), options, makeMask, occasion, paper,
                                           portrait, filled);
    const PillowImage& mask = *laid.mask;

    const auto [posterColours, derived] = colours(palette, options.background, assets);
    std::optional<TextStyle> textStyle = TextStyle::named(options.textStyle);
    if (textStyle)
        textStyle = textStyle->withCaptionStyle(options.captionStyle).withNameScale(options.textScale);

    const auto fills = filled ? Layout::fills(laid.placements, mask) : Layout::Placement{};
    std::optional<PillowImage> outputMask;
    if (printMask)
        outputMask = printMask->take();
    const PillowImage& drawnMask = outputMask ? *outputMask : mask;

    Composition composition;
    composition.width = output.width;
    composition.height = output.height;
    composition.canvasWidth = canvas.width;
    composition.canvasHeight = canvas.height;
    composition.colours = posterColours;
    if (showNumberBackground)
        composition.numberMask = drawnMask;
    if (textStyle)
        composition.bandMask = drawnMask;
    if (filled)
        composition.clipMask = drawnMask;
    composition.posterText = posterText;
    composition.fonts = fonts;
    composition.textStyle = textStyle;
    composition.assets = assets;
    composition.placed = laid.placements;
    composition.fills = fills;
    const auto total = std::max<std::int64_t>(1, static_cast<std::int64_t>(laid.placements.size() + fills.size()));
    const auto tiles = store.data() / (options.printSize ? "print_tiles" : "tiles");
    // The run name becomes a folder: it must stay one plain folder inside output/.
    const auto confined = confinedPath(store.output(), options.run);

    // The print file is written while the poster is drawn: the rows no tile will touch any more are
    // encoded and written to a hidden file in the run folder as the batches go down the poster. A
    // render that fails takes the hidden file, and any folder made for it, away again.
    std::optional<MadeFolders> madeFolders;
    std::optional<ImageFiles::PngWriting> printFile;
    FinishedRows finishedRows;
    if (options.printSize && confined) {
        madeFolders.emplace(*confined);
        printFile.emplace(*confined / printFileName(paper), output.width, output.height, 3, ImageFiles::Dpi{printDpi});
        finishedRows = [&printFile](const PillowImage& image, std::int64_t rows) {
            if (rows < 0)
                printFile.reset();  // the poster failed: its encoding stops before its rows go
            else
                printFile->rowsFinished(image, rows);
        };
    }
    auto composed =
        compose(composition,
                tileLoader(tiles, options.progress, std::make_shared<Counter>(), total,
                           options.printSize    ? TileSource::sizedCopies
                           : options.smallTiles ? TileSource::smallest
                                                : TileSource::prepared),
                finishedRows);
    // Strips of the print file may still be reading the poster: should anything fail from here on,
    // the file goes (waiting for them) before the poster does.
    const struct PrintFileFirst {
        std::optional<ImageFiles::PngWriting>& file;
        ~PrintFileFirst() { file.reset(); }
    } printFileFirst{printFile};
    composition = Composition{};  // the masks are no longer needed
    outputMask.reset();

    report(options, 0.72, options.printSize ? localized("Writing the print file…") : localized("Writing the preview…"));
    if (!confined)
        throw EngineError(localized("Invalid run name."));
    const auto& folder = *confined;
    std::filesystem::create_directories(folder);
    if (options.printSize) {
        // The preview is resampled on the other cores while the print file is finished and flushed.
        MadeMeanwhile<PillowImage> preview([&] {
            return composed.image.resize(canvas.width, canvas.height, PillowImage::Filter::lanczos);
        });
        printFile->commit(composed.image);
        madeFolders->keep();
        report(options, 0.93, localized("Making the preview…"));
        ImageFiles::save(preview.take(), folder / "preview.jpg", previewQuality);
    } else {
        ImageFiles::save(composed.image, folder / "preview.jpg", previewQuality);
    }
    report(options, 1.0, localized("Done"));

    RunRecord record;
    record.run = options.run;
    record.requested = options.target;
    record.palette = palette;
    record.pitch = laid.pitch;
    record.paper = paper;
    record.portrait = portrait;
    record.printed = options.printSize;
    record.tiles = std::move(composed.placements);
    record.excluded.assign(excluded.begin(), excluded.end());
    record.posterText = posterText;
    record.showNumberBackground = showNumberBackground;
    record.favoriteCount = laid.favoriteCount;
    record.pinnedIDs.assign(laid.pinned.begin(), laid.pinned.end());
    record.derived = derived;
    record.textStyle = textStyle;
    record.captionStyle = textStyle ? options.captionStyle : std::nullopt;
    record.filled = filled;
    record.recordMosaicStyle = options.recordMosaicStyle;
    const JSON document = layoutDocument(record);

    store.writeLayout(document, options.run);
    if (options.publish)
        store.setCurrent(document);
    // A print render frees a few hundred megabytes of rows and tiles of every size on many threads;
    // the allocator would keep much of it for later, so the next render would start that much higher.
    if (options.printSize)
        ::malloc_trim(0);
    return document;
}

}  // namespace rirazovar::Renderer
