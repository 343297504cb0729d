// The photo cache of a library of 100,000 photos (database rows only): a whole rebuild (one streamed
// scan, the trips and days, albums and people counted against it, every table written in one
// transaction), and a search for a year over it (the capture dates read from the cache once, then every
// photo of the year checked against the library and thinned to the cap). Each benchmark resets the
// process's peak resident memory first and reports the peak since (kilobytes) and what the process
// held before ("base_rss_kb"); run one benchmark at a time (--benchmark_filter) for a peak of its own.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/peak_memory.h"
#include "engine/photos/photo_cache.h"
#include "engine/photos/photos_search_index.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/search_index_fixture.h"

namespace {

using namespace rirazovar;
using rirazovar::bench::peakMemoryKilobytes;
using rirazovar::bench::resetPeakMemory;

constexpr std::int64_t photoCount = 100000;

// The present resident size in kilobytes.
double residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6));
    }
    return 0;
}

// 100,000 photos over four years with a trip of every 2,000 and a day of every 100, 25 albums of
// 2,000 photos, 40 people with a face on every third photo, and a search index of two groups.
void writeLibrary(const std::filesystem::path& root)
{
    using Fixture = testing::PhotosLibraryFixture;
    Fixture fixture;
    fixture.files = false;
    constexpr std::int64_t trips = photoCount / 2000;
    constexpr std::int64_t days = photoCount / 100;
    for (std::int64_t i = 0; i < trips; ++i)
        fixture.add(Fixture::Highlight{.kind = 3, .title = "Trip " + std::to_string(i)});
    for (std::int64_t i = 0; i < days; ++i)
        fixture.add(Fixture::Highlight{.kind = 0, .title = "Day " + std::to_string(i)});
    for (std::int64_t i = 0; i < photoCount; ++i) {
        // From 2017-01-01 on, one photo every 21 minutes.
        const double created = 504921600.0 + static_cast<double>(i) * 1260.0;
        fixture.add(Fixture::Asset{.created = created, .modified = created + 60.0, .favorite = i % 37 == 0,
                                   .aesthetic = 0.5, .blur = 0.7, .exposure = 0.5,
                                   .highlight = trips + i / 100 + 1, .dayGroupHighlight = i / 2000 + 1});
    }
    for (std::int64_t album = 0; album < 25; ++album) {
        Fixture::Album made{.title = "Album " + std::to_string(album)};
        for (std::int64_t i = 0; i < 2000; ++i)
            made.assets.push_back(album * 4000 + i + 1);
        fixture.add(made);
    }
    for (std::int64_t person = 1; person <= 40; ++person)
        fixture.add(Fixture::Person{.fullName = "Person " + std::to_string(person)});
    for (std::int64_t i = 0; i < photoCount; i += 3)
        fixture.add(Fixture::Face{.asset = i + 1, .person = i % 40 + 1});
    const auto library = fixture.write(root, "Bench.photoslibrary");

    testing::SearchIndexFixture index;
    index.encoding = "littleEndian";
    index.add(testing::SearchIndexFixture::Group{.content = "Beach", .assets = {Fixture::assetUUID(1), Fixture::assetUUID(2)}});
    index.write(library);
}

// A scratch folder of this process, removed at its exit.
const std::filesystem::path& benchRoot()
{
    static const std::filesystem::path root = [] {
        auto made = std::filesystem::temp_directory_path() / ("rirazovar-cache-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return root;
}

// The library with a built cache, both written once by a child process so that none of the fixture's
// or the first build's memory stays in this one.
const std::filesystem::path& benchLibrary()
{
    static const std::filesystem::path library = [] {
        const auto& root = benchRoot();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(benchRoot(), ignored);
        });
        const pid_t child = ::fork();
        if (child == 0) {
            writeLibrary(root);
            PhotoCache::setDirectory(root / "cache");
            const auto library = PhotosLibrary::open(root / "Bench.photoslibrary");
            PhotoCache::shared(library)->rebuild(library);
            std::_Exit(0);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
        PhotoCache::setDirectory(root / "cache");
        return root / "Bench.photoslibrary";
    }();
    return library;
}

void RebuildPhotoCache(benchmark::State& state)
{
    const auto library = PhotosLibrary::open(benchLibrary());
    const auto cache = PhotoCache::shared(library);
    const double base = residentKilobytes();
    resetPeakMemory();
    for (auto _ : state)
        cache->rebuild(library);
    state.counters["photos"] = static_cast<double>(cache->dates().size());
    state.counters["base_rss_kb"] = base;
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
}
BENCHMARK(RebuildPhotoCache)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A new index each time: the capture dates are read from the cache by the search itself.
void SearchAYearOverTheCache(benchmark::State& state)
{
    const auto library = PhotosLibrary::open(benchLibrary());
    const double base = residentKilobytes();
    resetPeakMemory();
    std::int64_t found = 0;
    for (auto _ : state) {
        auto index = PhotosSearchIndex::open(library);
        found = index->search("2018").count;
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["base_rss_kb"] = base;
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
}
BENCHMARK(SearchAYearOverTheCache)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same index again: the dates are already loaded.
void SearchAYearAgain(benchmark::State& state)
{
    const auto library = PhotosLibrary::open(benchLibrary());
    auto index = PhotosSearchIndex::open(library);
    (void)index->search("2018");
    std::int64_t found = 0;
    for (auto _ : state)
        found = index->search("2018").count;
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(SearchAYearAgain)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
