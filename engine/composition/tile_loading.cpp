#include "engine/composition/tile_loading.h"

#include <algorithm>
#include <utility>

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

TileLoader tileLoader(std::filesystem::path folder, Progress progress, std::shared_ptr<Counter> counter,
                      std::int64_t total)
{
    return [folder = std::move(folder), progress = std::move(progress), counter = std::move(counter),
            total](const TileWork& work) {
        // A prepared tile is decoded straight into its resampling, a few rows at a time: a batch of
        // full-resolution print tiles is never held decoded.
        auto image = ImageFiles::rawPixelsResized(tileFile(folder, work.id), work.w, work.h, PillowImage::Filter::lanczos);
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
