// Decrypting a friend's 1 GiB video upload from disk to disk, in the default 4 MiB chunks: the
// throughput, and the process's peak resident memory while it runs, which stays at about one chunk
// above what the process held before, whatever the file's size.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/peak_memory.h"
#include "engine/sharing/drop_format.h"
#include "engine/sharing/link_key.h"
#include "tests/support/drop_files.h"
#include "tests/support/test_files.h"

namespace {

using namespace rirazovar;

constexpr std::int64_t videoSize = std::int64_t{1} << 30;

struct Upload {
    testing::TemporaryFolder folder;
    LinkKey key = LinkKey::generate();
    testing::DropId dropID = testing::randomId();
    testing::DropId fileID = testing::randomId();

    Upload()
    {
        testing::DropFileRecipe recipe;
        recipe.linkPublicKey = key.publicKeyX963();
        recipe.dropID = dropID;
        recipe.fileID = fileID;
        recipe.name = "clip.mov";
        recipe.chunkSize = DropFormat::defaultChunkSize;
        testing::writeDropFile(folder / "video.qdrop", recipe, videoSize);
    }
};

void decryptFile(benchmark::State& state)
{
    static Upload upload;
    const auto source = upload.folder / "video.qdrop";
    const auto destination = upload.folder / "clip.mov";
    double before = 0;
    double peak = 0;
    for (auto _ : state) {
        bench::resetPeakMemory();
        before = bench::peakMemoryKilobytes();
        benchmark::DoNotOptimize(DropFormat::decryptFile(source, destination, upload.dropID, upload.fileID, upload.key));
        peak = bench::peakMemoryKilobytes();
    }
    state.SetBytesProcessed(state.iterations() * videoSize);
    state.counters["rss_before_kb"] = before;
    state.counters["peak_rss_kb"] = peak;
}
BENCHMARK(decryptFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
