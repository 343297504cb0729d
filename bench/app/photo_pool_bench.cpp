// The Photos tab's pool, recomputed on the GUI thread at every change of the session's documents: a
// project of 2,500 photos (manifest records of the importer's size; favourites, friends' uploads, crops to
// check, a date and capture year each), 1,200 of them on tiles, 40 removed, 120 left out by the import,
// and a place for every photo among 80 towns. Each step of a redraw alone, then the whole redraw as the
// collection makes it (mosaic ids, the scope's items, the shown list, the counts of the offered scopes)
// and the filter menu's choices. Counter: the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/design/photo_pool.h"
#include "app/session/photo_places.h"
#include "app/session/studio_session.h"
#include "bench/peak_memory.h"
#include "tests/support/test_files.h"

namespace {

using namespace rirazovar;

constexpr int photoCount = 2500;
constexpr int tileCount = 1200;
constexpr int removedCount = 40;
constexpr int leftOutCount = 120;
constexpr int townCount = 80;

// An id as the Photos library gives one: a UUID, then "/L0/001".
std::string idOf(int index)
{
    std::uint64_t bits = 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(index + 1);
    bits ^= bits >> 29;
    char id[64];
    std::snprintf(id, sizeof id, "%08X-%04X-%04X-%04X-%012llX/L0/001", static_cast<unsigned>(bits >> 32),
                  static_cast<unsigned>(bits >> 16) & 0xFFFF, static_cast<unsigned>(bits) & 0xFFFF,
                  static_cast<unsigned>(index) & 0xFFFF, static_cast<unsigned long long>(bits & 0xFFFFFFFFFFFFULL));
    return id;
}

// A photo record with the members an import gives one.
JSON importedRecord(int index)
{
    const int year = 2012 + index % 12;
    const int month = 1 + index % 12;
    const int day = 1 + index % 28;
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:00", year, month, day, index % 24, index % 60);
    JSON record = JSON::object({{"id", idOf(index)}});
    record.set("date", date);
    record.set("capture_year", index % 50 == 0 ? year + 1 : year);
    record.set("score", static_cast<double>(index % 97) / 97.0);
    record.set("favorite", index % 9 == 0);
    record.set("source_kind", index % 25 == 0 ? "upload" : "library");
    record.set("upload_status", "approved");
    record.set("crop_needs_review", index % 31 == 0);
    record.set("filename", "IMG_" + std::to_string(4000 + index) + ".HEIC");
    record.set("width", 4032);
    record.set("height", 3024);
    record.set("preview_width", 512);
    record.set("preview_height", 384);
    record.set("thumb", "/data/thumbs/" + idOf(index) + ".jpg");
    record.set("tile", "/data/tiles/" + idOf(index) + ".jpg");
    record.set("moment", "moment-" + std::to_string(index / 12));
    record.set("persons", JSON::array({"9F3A61C2-0B4D-4C55-8E2B-1D7C3A5E6F70"}));
    record.set("crop_faces", JSON::array({JSON::object({{"x", 0.41}, {"y", 0.33}, {"w", 0.12}, {"h", 0.16}})}));
    record.set("crop_focus", "faces");
    record.set("colour", JSON::object({{"mean", "#8a7560"}, {"tone", "warm"}, {"brightness", 0.52}}));
    record.set("location", JSON::object({{"latitude", 52.37}, {"longitude", 4.89}}));
    return record;
}

struct BenchProject {
    rirazovar::testing::TemporaryFolder folder;
    std::unique_ptr<StudioSession> session;
    std::unique_ptr<PhotoPlaces> places;

    BenchProject()
    {
        const auto data = folder.path() / "data";
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(folder.path() / "output");
        JSON::Array photos;
        JSON::Array removed;
        for (int i = 0; i < photoCount; ++i) {
            photos.push_back(importedRecord(i));
            if (i >= photoCount - removedCount)
                removed.push_back(JSON::object({{"id", idOf(i)}, {"photo", photos.back()}}));
        }
        JSON::Array leftOut;
        for (int i = 0; i < leftOutCount; ++i)
            leftOut.push_back(JSON::object({{"id", "left-" + std::to_string(i)},
                                            {"source_path", "/Photos/originals/left-" + std::to_string(i) + ".jpg"},
                                            {"reason", i % 3 == 0 ? "screenshot" : i % 3 == 1 ? "burst" : "blurred"}}));
        JSON::object({{"library", "/Photos/Family.photoslibrary"}, {"photos", JSON(std::move(photos))},
                      {"left_out", JSON(std::move(leftOut))}})
            .writePythonFile(data / "manifest.json");
        JSON(std::move(removed)).writePythonFile(data / "removed.json");
        JSON::Array tiles;
        for (int i = 0; i < tileCount; ++i)
            tiles.push_back(JSON::object({{"slot", i}, {"id", idOf(i * 2)}}));
        JSON::object({{"id", "r1"}, {"tiles", JSON(std::move(tiles))}}).writePythonFile(folder.path() / "output" / "current.json");

        session = std::make_unique<StudioSession>(folder.path(), [](const auto&, const auto&) {});
        places = std::make_unique<PhotoPlaces>([](const std::vector<JSON>& all, const std::filesystem::path&,
                                                  const std::filesystem::path&, const std::string&) {
            std::map<std::string, JSON> found;
            int index = 0;
            for (const JSON& photo : all) {
                const std::string town = "Town " + std::to_string(index++ * 7 % townCount);
                found[*photo["id"]->asString()] =
                    JSON::object({{"location", JSON::object({{"label", town + ", Province, Country"}, {"city", town}})}});
            }
            return found;
        });
        places->load(*session);
        QElapsedTimer waited;
        waited.start();
        while (places->byID().empty() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

BenchProject& project()
{
    static BenchProject made;
    return made;
}

PhotoPool& pool()
{
    static PhotoPool made(*project().session, *project().places);
    return made;
}

void report(benchmark::State& state, std::size_t listed)
{
    state.counters["photos"] = static_cast<double>(listed);
    state.counters["places"] = static_cast<double>(project().places->byID().size());
    state.counters["peak_kB"] = bench::peakMemoryKilobytes();
}

void mosaicIDs(benchmark::State& state)
{
    std::size_t found = 0;
    for (auto _ : state)
        found = pool().mosaicIDs().size();
    report(state, found);
}
BENCHMARK(mosaicIDs)->Name("pool/mosaic ids")->Unit(benchmark::kMillisecond);

void items(benchmark::State& state)
{
    const auto mosaic = pool().mosaicIDs();
    std::size_t listed = 0;
    for (auto _ : state)
        listed = pool().items(PoolScope::all, mosaic).size();
    report(state, listed);
}
BENCHMARK(items)->Name("pool/items of All")->Unit(benchmark::kMillisecond);

void filtered(benchmark::State& state)
{
    const auto all = pool().items(PoolScope::all, pool().mosaicIDs());
    PoolFilter filter;
    filter.year = "2019";
    filter.place = "Town 9";
    pool().setFilter(filter);
    std::size_t kept = 0;
    for (auto _ : state)
        kept = pool().filtered(all).size();
    pool().clearFilters();
    report(state, kept);
}
BENCHMARK(filtered)->Name("pool/filtered by year and place")->Unit(benchmark::kMillisecond);

void shown(benchmark::State& state)
{
    const auto all = pool().items(PoolScope::all, pool().mosaicIDs());
    pool().setSort(PoolSort::newest);
    std::size_t listed = 0;
    for (auto _ : state)
        listed = pool().shown(all).size();
    pool().setSort(PoolSort::oldest);
    report(state, listed);
}
BENCHMARK(shown)->Name("pool/shown, newest first")->Unit(benchmark::kMillisecond);

void counts(benchmark::State& state)
{
    const auto mosaic = pool().mosaicIDs();
    std::int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const PoolScope scope : pool().offeredScopes())
            total += pool().count(scope, mosaic);
    }
    report(state, static_cast<std::size_t>(total));
}
BENCHMARK(counts)->Name("pool/counts of the offered scopes")->Unit(benchmark::kMillisecond);

void filterChoices(benchmark::State& state)
{
    const auto all = pool().items(PoolScope::all, pool().mosaicIDs());
    std::size_t offered = 0;
    for (auto _ : state) {
        offered = PhotoPool::yearChoices(all).size() + pool().placeChoices(all).size();
        benchmark::DoNotOptimize(PhotoPool::flagCounts(all));
    }
    report(state, offered);
}
BENCHMARK(filterChoices)->Name("pool/filter menu choices")->Unit(benchmark::kMillisecond);

// What the collection computes at every redraw, the filter menu's choices besides.
void redraw(benchmark::State& state)
{
    pool().setSort(PoolSort::best);
    std::size_t listed = 0;
    for (auto _ : state) {
        const auto mosaic = pool().mosaicIDs();
        auto scopeItems = pool().items(pool().scope(), mosaic);
        listed = pool().shown(scopeItems).size();
        for (const PoolScope scope : pool().offeredScopes())
            benchmark::DoNotOptimize(pool().count(scope, mosaic));
        benchmark::DoNotOptimize(PhotoPool::yearChoices(scopeItems));
        benchmark::DoNotOptimize(pool().placeChoices(scopeItems));
        benchmark::DoNotOptimize(PhotoPool::flagCounts(scopeItems));
    }
    pool().setSort(PoolSort::oldest);
    report(state, listed);
}
BENCHMARK(redraw)->Name("pool/whole redraw")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The session's settings and the pool's preferences stay out of the user's own.
    const rirazovar::testing::TemporaryFolder home;
    setenv("RIRAZOVAR_CONTENTS_DIR", RIRAZOVAR_BUILD_DIR, 0);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::resetPeakMemory();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
