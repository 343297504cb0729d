// The show manifest of a project of 1000 photos placed once each, with their places in a synthetic
// Photos library and a gazetteer: the first call (the atlas drawn from 1000 thumbnails, every place
// labelled) and a repeated call (the atlas and the place cache only checked). And the screen photo of
// one 24-megapixel JPEG.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/peak_memory.h"
#include "engine/imaging/image_files.h"
#include "engine/shows/show_images.h"
#include "engine/shows/show_manifest.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/place_fixtures.h"
#include "tests/support/project_folder.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using bench::peakMemoryKilobytes;
using bench::resetPeakMemory;
using testing::PhotosLibraryFixture;

constexpr int photoCount = 1000;

struct Project {
    testing::TemporaryProject project;
    fs::path data = project.root() / "data";
    fs::path library;
    JSON manifest;
    JSON layout;

    Project()
    {
        const std::vector<testing::Town> towns = testing::generatedTowns(20000, 3);
        testing::writeTowns(data, towns);
        std::map<std::string, std::string> countries;
        for (const auto& town : towns)
            countries.emplace(town.code, "Country " + town.code);
        testing::writeCountries(data, countries);
        PhotosLibraryFixture fixture;
        fixture.files = false;
        for (int index = 0; index < photoCount; ++index) {
            const testing::Town& town = towns[static_cast<std::size_t>(index) * 19];
            fixture.add(testing::placedPhoto(town.latitude + 0.01, town.longitude, {{}, town.name, "Country " + town.code, town.code}));
        }
        library = fixture.write(project.outside());

        // Thumbnails and previews as the import makes them (220 and 1400 on the long side).
        for (const char* folder : {"thumbs", "previews"})
            fs::create_directories(data / folder);
        JSON::Array photos;
        JSON::Array tiles;
        for (int index = 1; index <= photoCount; ++index) {
            const std::string id = PhotosLibraryFixture::assetUUID(index);
            ImageFiles::save(testing::sceneImage(index, 220, 147), data / "thumbs" / (id + ".jpg"), 85);
            ImageFiles::save(testing::sceneImage(index, 1400, 933), data / "previews" / (id + ".jpg"), 90);
            photos.push_back(JSON::object({{"id", id}, {"date", "2021-01-01T12:00:00"}, {"sha256", std::to_string(index)},
                                           {"preview_width", 1400}, {"preview_height", 933}}));
            tiles.push_back(JSON::object({{"x", (index % 40) * 60}, {"y", (index / 40) * 60}, {"w", 58}, {"h", 58}, {"id", id}}));
        }
        manifest = JSON::object({{"photos", JSON(std::move(photos))}});
        layout = JSON::object({{"id", "run-1"}, {"tiles", JSON(std::move(tiles))}, {"title", "Anna"}});
    }

    [[nodiscard]] JSON show() const { return ShowData::manifest(manifest, layout, project.store(), library, std::nullopt); }
};

Project& project()
{
    static Project made;
    return made;
}

void FirstCall(benchmark::State& state)
{
    Project& p = project();
    resetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(p.data / "show");
        state.ResumeTiming();
        benchmark::DoNotOptimize(p.show());
    }
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
}
BENCHMARK(FirstCall)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void RepeatedCall(benchmark::State& state)
{
    Project& p = project();
    (void)p.show();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.show());
}
BENCHMARK(RepeatedCall)->Unit(benchmark::kMillisecond)->UseRealTime();

void ScreenPhotoOf24Megapixels(benchmark::State& state)
{
    testing::TemporaryProject project;
    const fs::path data = project.root() / "data";
    fs::create_directories(data / "previews");
    ImageFiles::save(testing::sceneImage(1, 6000, 4000), data / "previews/big.jpg", 92);
    const JSON photo = JSON::object({{"id", "big"}});
    resetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data / "show");
        state.ResumeTiming();
        benchmark::DoNotOptimize(ShowData::screenPhoto(photo, data));
    }
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
}
BENCHMARK(ScreenPhotoOf24Megapixels)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace rirazovar
