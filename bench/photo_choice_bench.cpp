// Choosing a poster's photos from a large pool: 1,000 tiles from 20,000 photo records of manifest shape,
// as every render does, and setting the duplicates of such a pool aside, as the import does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/selection/photo_orderings.h"
#include "engine/selection/photo_selection.h"

namespace {

using rirazovar::JSON;
namespace PhotoMath = rirazovar::PhotoMath;

constexpr std::int64_t poolSize = 20000;
constexpr std::int64_t tiles = 1000;

// Records with the keys the import writes, dated over ten years, a quarter of them favourites, each
// naming zero to three of `people` people (none at all when people is 0).
std::vector<JSON> pool(int people)
{
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> year(2015, 2024), month(1, 12), day(1, 28), named(0, 3);
    std::uniform_int_distribution<int> person(0, people > 0 ? people - 1 : 0);
    std::vector<JSON> records;
    records.reserve(poolSize);
    for (std::int64_t k = 0; k < poolSize; ++k) {
        char id[40], date[32], hash[17], digest[65];
        std::snprintf(id, sizeof id, "%08llX-4A1B-4C2D-8E3F-%012llX", static_cast<unsigned long long>(k * 7919),
                      static_cast<unsigned long long>(k));
        std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:14:05+02:00", year(random), month(random), day(random),
                      static_cast<int>(k % 24));
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(random()));
        std::snprintf(digest, sizeof digest, "%016llx%016llx%016llx%016llx", static_cast<unsigned long long>(random()),
                      static_cast<unsigned long long>(random()), static_cast<unsigned long long>(random()),
                      static_cast<unsigned long long>(k));
        JSON record = JSON::object({
            {"id", id},
            {"source_path", std::string("/Photos Library.photoslibrary/resources/derivatives/") + id + ".jpeg"},
            {"date", date},
            {"favorite", k % 4 == 0},
            {"score", JSON::fromDouble(unit(random))},
            {"judged", true},
            {"blur", JSON::fromDouble(unit(random))},
            {"width", JSON::fromInt(1024)},
            {"height", JSON::fromInt(768)},
            {"sharpness", JSON::fromDouble(unit(random) * 900)},
            {"exposure", JSON::fromDouble(unit(random))},
            {"dhash", hash},
            {"color", JSON::array({JSON::fromInt(120), JSON::fromInt(96), JSON::fromInt(80)})},
            {"sha256", digest},
        });
        if (people > 0) {
            JSON::Array names;
            for (int n = named(random); n > 0; --n)
                names.emplace_back("person-" + std::to_string(person(random)));
            record.set("persons", JSON(std::move(names)));
        }
        records.push_back(std::move(record));
    }
    // Read back from the manifest's text, as the renderer has them: laid out in memory as the reader
    // allocates them.
    const JSON manifest = JSON::parse(JSON(std::move(records)).pythonFileText());
    const auto photos = manifest.asArray();
    return {photos->begin(), photos->end()};
}

std::vector<std::string> pinnedIDs(const std::vector<JSON>& records)
{
    std::vector<std::string> ids;
    for (std::size_t k = 0; k < records.size(); k += records.size() / 20)
        ids.push_back(PhotoMath::photoID(records[k]));
    return ids;
}

void selectPreferredOverPeople(benchmark::State& state)
{
    const std::vector<JSON> records = pool(static_cast<int>(state.range(0)));
    const std::vector<std::string> pinned = pinnedIDs(records);
    for (auto _ : state)
        benchmark::DoNotOptimize(PhotoMath::selectPreferred(records, tiles, 0.7, pinned));
}
BENCHMARK(selectPreferredOverPeople)->Arg(24)->Arg(400)->Unit(benchmark::kMillisecond);

void selectPreferredByQuality(benchmark::State& state)
{
    const std::vector<JSON> records = pool(0);
    const std::vector<std::string> pinned = pinnedIDs(records);
    for (auto _ : state)
        benchmark::DoNotOptimize(PhotoMath::selectPreferred(records, tiles, 0.7, pinned));
}
BENCHMARK(selectPreferredByQuality)->Unit(benchmark::kMillisecond);

void selectDiverse(benchmark::State& state)
{
    const std::vector<JSON> records = pool(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(PhotoMath::selectDiverse(records, tiles));
}
BENCHMARK(selectDiverse)->Unit(benchmark::kMillisecond);

void deduplicate(benchmark::State& state)
{
    const std::vector<JSON> records = pool(24);
    for (auto _ : state)
        benchmark::DoNotOptimize(PhotoMath::deduplicate(records));
}
BENCHMARK(deduplicate)->Unit(benchmark::kMillisecond);

}  // namespace
