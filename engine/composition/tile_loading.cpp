#include "engine/composition/tile_loading.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/confined_path.h"
#include "engine/core/localization.h"
#include "engine/imaging/image_files.h"

namespace rirazovar::Renderer {

void TileResults::set(std::size_t index, Slot outcome)
{
    const std::lock_guard guard(lock_);
    items_.at(index) = std::move(outcome);
}

TileResults::Slot TileResults::take(std::size_t index)
{
    const std::lock_guard guard(lock_);
    return std::exchange(items_.at(index), std::monostate{});
}

std::int64_t Counter::increment()
{
    const std::lock_guard guard(lock_);
    return ++value_;
}

std::int64_t Counter::value()
{
    const std::lock_guard guard(lock_);
    return value_;
}

std::filesystem::path tileFile(const std::filesystem::path& folder, const std::string& id)
{
    const std::string name = id + ".jpg";
    auto file = confinedPath(folder, name);
    if (!file) {
        std::string message = localized("cannot identify image file '%1'");
        message.replace(message.find("%1"), 2, (folder / name).string());
        throw ImageFiles::ReadError(std::move(message));
    }
    return std::move(*file);
}

namespace {

// Copies of one print tile at most kept, of its sizes drawn most recently: a print at another paper or
// density needs other sizes, and each set of copies takes about what the print's pixels take.
constexpr std::size_t keptCopies = 4;

PillowImage tileFitted(const PillowImage& image, std::int64_t width, std::int64_t height)
{
    if (image.width() == width && image.height() == height)
        return image;
    return image.resize(width, height, PillowImage::Filter::lanczos, std::nullopt, 2.0);
}

// The folder of the id's copies: sized/<id>, which must stay inside the print tiles' folder.
std::optional<std::filesystem::path> copiesFolder(const std::filesystem::path& folder, const std::string& id)
{
    if (!isSafeComponent(id))
        return std::nullopt;
    return confinedRelativePath(folder, "sized/" + id);
}

std::string copySuffix(const FileStamp& tile)
{
    return "-" + std::to_string(tile.modified) + "-" + std::to_string(tile.size) + ".png";
}

// Removes the id's copies made from other tiles and, of the current tile's, all but the newest few.
// What cannot be removed is left: a copy of another tile is never read, so it costs only its room.
void pruneCopies(const std::filesystem::path& copies, const FileStamp& tile)
{
    const std::string suffix = copySuffix(tile);
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> current;
    std::error_code error;
    std::filesystem::directory_iterator entry(copies, error);
    for (const std::filesystem::directory_iterator end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with('.'))
            continue;  // a copy still being written by another load
        std::error_code ignored;
        if (name.ends_with(suffix))
            current.emplace_back(entry->last_write_time(ignored), entry->path());
        else
            std::filesystem::remove(entry->path(), ignored);
    }
    if (current.size() <= keptCopies)
        return;
    std::sort(current.begin(), current.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = keptCopies; i < current.size(); ++i) {
        std::error_code ignored;
        std::filesystem::remove(current[i].second, ignored);
    }
}

// Keeps the copies of the tile whose stamp was taken before it was decoded; none when the tile
// changed meanwhile, or the copy would be no smaller than the tile.
void keepCopies(const std::filesystem::path& folder, const std::string& id, const std::filesystem::path& tile,
                const FileStamp& stamp, const ImageFiles::ResizedPixels& resized)
{
    if (fileStamp(tile) != stamp)
        return;
    bool kept = false;
    for (const PillowImage& image : resized.images) {
        if (image.width() * image.height() >= resized.stored.width * resized.stored.height)
            continue;
        if (const auto file = sizedCopyFile(folder, id, stamp, {image.width(), image.height()})) {
            ImageFiles::save(image, *file, ImageFiles::Dpi{});
            kept = true;
        }
    }
    if (kept)
        pruneCopies(*copiesFolder(folder, id), stamp);
}

// A print's tile: the kept copy at the cell's size, else the print tile resized and its copy kept.
PillowImage printTile(const std::filesystem::path& folder, const TileWork& work)
{
    const auto tile = tileFile(folder, work.id);
    const auto stamp = fileStamp(tile);
    if (stamp) {
        if (const auto copy = sizedCopyFile(folder, work.id, *stamp, {work.w, work.h})) {
            std::error_code missing;
            if (std::filesystem::exists(*copy, missing)) {
                try {
                    auto image = ImageFiles::rawPixels(*copy);
                    if (image.width() == work.w && image.height() == work.h)
                        return image;
                } catch (const ImageFiles::ReadError&) {
                    // a damaged copy is made again from the tile below
                }
            }
        }
    }
    const PillowImage::Size size{work.w, work.h};
    auto resized = ImageFiles::rawPixelsResized(tile, std::span(&size, 1), PillowImage::Filter::lanczos);
    if (stamp) {
        try {
            keepCopies(folder, work.id, tile, *stamp, resized);
        } catch (const std::exception&) {
            // The copy only spares later prints a decode; this print has its pixels without it.
        }
    }
    return std::move(resized.images.front());
}

}  // namespace

PillowImage smallTile(const std::filesystem::path& tiles, const std::filesystem::path& thumbs, const std::string& id,
                      std::int64_t width, std::int64_t height)
{
    const auto tile = tileFile(tiles, id);
    if (const auto thumb = confinedPath(thumbs, id + ".jpg")) {
        std::error_code missing;
        if (std::filesystem::exists(*thumb, missing)) {
            try {
                const auto image = ImageFiles::rawPixels(*thumb);
                if (image.width() >= width && image.height() >= height)
                    return tileFitted(image, width, height);
            } catch (const ImageFiles::ReadError&) {
                // a thumbnail that does not decode: the tile serves
            }
        }
    }
    return tileFitted(ImageFiles::rawPixelsCovering(tile, width, height), width, height);
}

std::optional<std::filesystem::path> sizedCopyFile(const std::filesystem::path& folder, const std::string& id,
                                                   const FileStamp& tile, PillowImage::Size size)
{
    const auto copies = copiesFolder(folder, id);
    if (!copies)
        return std::nullopt;
    return *copies / (std::to_string(size.width) + "x" + std::to_string(size.height) + copySuffix(tile));
}

void keepSizedCopies(const std::filesystem::path& folder, const std::string& id, std::span<const PillowImage::Size> sizes)
{
    const auto tile = tileFile(folder, id);
    const auto stamp = fileStamp(tile);
    if (!stamp || sizes.empty())
        return;
    keepCopies(folder, id, tile, *stamp, ImageFiles::rawPixelsResized(tile, sizes, PillowImage::Filter::lanczos));
}

TileLoader tileLoader(std::filesystem::path folder, Progress progress, std::shared_ptr<Counter> counter,
                      std::int64_t total, TileSource source)
{
    return [folder = std::move(folder), progress = std::move(progress), counter = std::move(counter), total,
            source](const TileWork& work) {
        PillowImage image = [&] {
            switch (source) {
            case TileSource::sizedCopies:
                return printTile(folder, work);
            case TileSource::smallest:
                return smallTile(folder, folder.parent_path() / "thumbs", work.id, work.w, work.h);
            case TileSource::prepared:
                break;
            }
            // A prepared tile is decoded straight into its resampling, a few rows at a time: a batch
            // of full-resolution tiles is never held decoded.
            return ImageFiles::rawPixelsResized(tileFile(folder, work.id), work.w, work.h, PillowImage::Filter::lanczos);
        }();
        if (progress) {
            const auto n = std::min(counter->increment(), total);
            progress(0.7 * static_cast<double>(n) / static_cast<double>(total),
                     localized("Drawing photo ") + std::to_string(n) + localized(" of ") + std::to_string(total) +
                         localized("…"));
        }
        return image;
    };
}

}  // namespace rirazovar::Renderer
