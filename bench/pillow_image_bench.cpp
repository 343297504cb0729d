// Resampling speed on realistic sizes: a 12 MP photo to a 443 px tile and a 35 MP poster to 2400 px,
// with lanczos, on one thread (to compare with Pillow) and on all cores.
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include "engine/imaging/pillow_image.h"

namespace {

using rirazovar::PillowImage;

PillowImage noise(std::int64_t width, std::int64_t height, std::int64_t bands)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * bands));
    std::mt19937 random(7);
    for (auto& p : pixels)
        p = static_cast<std::uint8_t>(random());
    return PillowImage(width, height, bands, std::move(pixels));
}

void resample(benchmark::State& state, std::int64_t width, std::int64_t height, std::int64_t outWidth,
              std::int64_t outHeight, std::int64_t bands, std::optional<double> gap)
{
    const auto threads = static_cast<std::size_t>(state.range(0));
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    static const PillowImage photo = noise(4000, 3000, 3);
    static const PillowImage poster = noise(7200, 4860, 3);
    const PillowImage source = width == 4000 ? photo : bands == 3 ? poster : noise(width, height, bands);
    for (auto _ : state)
        benchmark::DoNotOptimize(source.resize(outWidth, outHeight, PillowImage::Filter::lanczos, std::nullopt, gap));
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(width * height) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void photoTo443(benchmark::State& state)
{
    resample(state, 4000, 3000, 443, 332, 3, std::nullopt);
}

void posterTo2400(benchmark::State& state)
{
    resample(state, 7200, 4860, 2400, 1620, 3, std::nullopt);
}

void photoThumbnail(benchmark::State& state)
{
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(0)));
    static const PillowImage photo = noise(4000, 3000, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(photo.thumbnail(443, 443));
}

}  // namespace

BENCHMARK(photoTo443)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(posterTo2400)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(photoThumbnail)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
