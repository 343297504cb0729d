// The export of a 500-photo project as a new show package: once as the project's first, with everything
// the show keeps in data/show to make (screen photos, detail tiles, the atlas, the place labels), and
// once with all of that kept from an earlier export. Wall time.
#include <cstdint>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/shows/show_package.h"
#include "tests/support/project_fixture.h"

namespace {

using namespace rirazovar;
namespace fs = std::filesystem;

testing::ProjectFixture& project()
{
    static testing::ProjectFixture made(testing::ProjectFixture::Setup{.photos = 500, .showFiles = true});
    return made;
}

void exportPackage(benchmark::State& state, bool cached)
{
    testing::ProjectFixture& fixture = project();
    const fs::path destination = fixture.outside() / "Bench show.plendeck";
    std::int64_t memories = 0;
    const auto exportOnce = [&] {
        return ShowPackage::exportPackage(fixture.store(), fs::path(), "Rirazovar bench", destination,
                                          fs::path(RIRAZOVAR_ASSETS_DIR), {});
    };
    if (cached)
        (void)exportOnce();
    for (auto _ : state) {
        state.PauseTiming();
        if (!cached)
            fs::remove_all(fixture.root() / "data/show");
        // A package already at the destination would be replaced, which is an export of its own kind.
        fs::remove_all(destination);
        state.ResumeTiming();
        memories = exportOnce()["memories"]->asInt().value_or(0);
    }
    state.counters["memories"] = static_cast<double>(memories);
}

void exportMakingImages(benchmark::State& state) { exportPackage(state, false); }
void exportFromCache(benchmark::State& state) { exportPackage(state, true); }

BENCHMARK(exportMakingImages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(exportFromCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
