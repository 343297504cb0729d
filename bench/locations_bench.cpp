// The place labels of a show of 1000 library photos against a gazetteer of 150,000 towns: the first
// call (library, gazetteer and every nearest town), a call after one photo changed (the gazetteer is
// read again for it, every other entry comes from the cache) and a call with nothing changed (the
// cache file alone).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/shows/place_labels.h"
#include "tests/support/place_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::PhotosLibraryFixture;

constexpr int photoCount = 1000;
constexpr int townCount = 150000;

struct Project {
    testing::TemporaryFolder folder;
    fs::path data = folder / "Project/data";
    fs::path library;
    std::vector<JSON> photos;

    Project()
    {
        const std::vector<testing::Town> towns = testing::writeGeneratedTowns(data, townCount, 7);

        // Photos a few kilometres from towns of the list, the library naming the town's city.
        PhotosLibraryFixture fixture;
        fixture.files = false;
        for (int index = 0; index < photoCount; ++index) {
            const testing::Town& town = towns[static_cast<std::size_t>(index) * 149];
            const std::optional<std::string> neighbourhood =
                index % 3 == 0 ? std::optional<std::string>("Quarter " + std::to_string(index)) : std::nullopt;
            fixture.add(testing::placedPhoto(town.latitude + 0.03, town.longitude - 0.02,
                                             {neighbourhood, town.name, "Country " + town.code, town.code}));
        }
        library = fixture.write(folder.path());
        for (int index = 1; index <= photoCount; ++index)
            photos.push_back(JSON::object({{"id", PhotosLibraryFixture::assetUUID(index)},
                                           {"date", "2021-01-01T12:00:00"},
                                           {"sha256", std::to_string(index)}}));
    }

    [[nodiscard]] std::map<std::string, JSON> locations() const
    {
        return ShowData::locations(photos, data, library, "show/locations.json");
    }
};

Project& project()
{
    static Project made;
    return made;
}

void FirstCall(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(p.data / "show/locations.json");
        state.ResumeTiming();
        benchmark::DoNotOptimize(p.locations());
    }
}
BENCHMARK(FirstCall)->Unit(benchmark::kMillisecond)->Iterations(5);

void OnePhotoChanged(benchmark::State& state)
{
    Project& p = project();
    (void)p.locations();
    int round = 0;
    for (auto _ : state) {
        p.photos[500].set("sha256", "changed-" + std::to_string(++round));
        benchmark::DoNotOptimize(p.locations());
    }
}
BENCHMARK(OnePhotoChanged)->Unit(benchmark::kMillisecond)->Iterations(5);

void NothingChanged(benchmark::State& state)
{
    Project& p = project();
    (void)p.locations();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.locations());
}
BENCHMARK(NothingChanged)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rirazovar
