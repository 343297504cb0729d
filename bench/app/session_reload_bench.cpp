// An open project's documents read again, on a project of 2,500 photos (manifest records of the
// importer's size), a current layout of 1,200 tiles, five saved compositions and 40 removed photos.
//
// "edit/…": the GUI thread's share of one edit, from run() to the published documents and notice, the
// engine's action replaced by one that writes what an edit writes: nothing ("unchanged"), a new
// output/current.json ("new layout"), or that and a manifest with one photo changed ("new manifest").
// Only the time the GUI thread spends is counted (manual time); off_gui_ms is the rest of the edit's
// wall time, spent on workers while the GUI thread is free to draw.
// "reload/…": reload() itself, which reads on the calling thread (opening, the Reload command):
// documents equal to those published ("unchanged", nothing is announced) or a new layout each time
// (written between the timed reads).
// Counters: the manifest's and the layout's bytes, the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/session/studio_session.h"
#include "bench/peak_memory.h"
#include "engine/composition/renderer.h"
#include "tests/support/assets.h"
#include "tests/support/project_fixture.h"
#include "tests/support/test_files.h"

namespace {

using namespace rirazovar;

constexpr std::int64_t photoCount = 2500;
constexpr std::int64_t tileCount = 1200;

// A photo record with the members an import gives one, beside the fixture's own.
JSON importedRecord(const JSON& photo, std::int64_t index)
{
    JSON record = photo;
    const std::string id = *photo["id"]->asString();
    record.set("filename", "IMG_" + std::to_string(4000 + index) + ".HEIC");
    record.set("uuid", "5C2D8E1A-7B3F-4D2E-9A1C-" + std::to_string(100000000000 + index));
    record.set("width", 4032);
    record.set("height", 3024);
    record.set("preview_width", 512);
    record.set("preview_height", 384);
    record.set("thumb", "/data/thumbs/" + id + ".jpg");
    record.set("tile", "/data/tiles/" + id + ".jpg");
    record.set("moment", "moment-" + std::to_string(index / 12));
    record.set("persons", JSON::array({"9F3A61C2-0B4D-4C55-8E2B-1D7C3A5E6F70"}));
    record.set("crop_needs_review", false);
    record.set("crop_faces", JSON::array({JSON::object({{"x", 0.41}, {"y", 0.33}, {"w", 0.12}, {"h", 0.16}})}));
    record.set("crop_focus", "faces");
    record.set("crop_source_pixels", 3024);
    record.set("colour", JSON::object({{"mean", "#8a7560"}, {"tone", "warm"}, {"brightness", 0.52}}));
    record.set("location", JSON::object({{"latitude", 52.37}, {"longitude", 4.89}}));
    record.set("source_kind", "library");
    return record;
}

struct BenchProject {
    testing::ProjectFixture fixture{testing::ProjectFixture::Setup{.photos = photoCount, .tileSide = 48, .printTileSide = 8}};
    JSON first, second;

    BenchProject()
    {
        JSON::Array photos;
        std::int64_t index = 0;
        for (const JSON& photo : *fixture.manifest()["photos"]->asArray())
            photos.push_back(importedRecord(photo, index++));
        JSON manifest = fixture.manifest();
        manifest.set("photos", JSON(std::move(photos)));
        manifest.writePythonFile(fixture.root() / "data" / "manifest.json");

        Renderer::Options options;
        options.run = "r0";
        options.target = tileCount;
        first = Renderer::render(fixture.store(), testing::assetsFolder(), manifest, options);
        for (int key = 0; key < 5; ++key)
            fixture.store().saveComposition(first, JSON("Saved " + std::to_string(key)),
                                            "00112233445566778899aa0" + std::to_string(key),
                                            std::chrono::system_clock::now());
        std::vector<std::string> removed;
        for (int i = 0; i < 40; ++i)
            removed.push_back("photo-" + std::to_string(100 + i));
        fixture.removePhotos(removed);
        second = first;
        second.set("id", "r1");
        second.set("parent", "r0");
    }
};

BenchProject& project()
{
    static BenchProject made;
    return made;
}

void report(benchmark::State& state, const StudioSession& session)
{
    state.counters["manifest_bytes"] = static_cast<double>(std::filesystem::file_size(project().fixture.root() / "data" / "manifest.json"));
    state.counters["layout_bytes"] = static_cast<double>(std::filesystem::file_size(project().fixture.root() / "output" / "current.json"));
    state.counters["tiles"] = static_cast<double>(session.layout()["tiles"]->asArray()->size());
    state.counters["peak_kB"] = bench::peakMemoryKilobytes();
}

void unchanged(benchmark::State& state)
{
    project().fixture.store().setCurrent(project().first);
    StudioSession session(project().fixture.root());
    bench::resetPeakMemory();
    for (auto _ : state)
        session.reload();
    if (session.loadError())
        state.SkipWithError(session.loadError()->toStdString().c_str());
    report(state, session);
}
BENCHMARK(unchanged)->Name("reload/unchanged")->Unit(benchmark::kMillisecond)->MinTime(3);

void newLayout(benchmark::State& state)
{
    project().fixture.store().setCurrent(project().first);
    StudioSession session(project().fixture.root());
    bench::resetPeakMemory();
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        project().fixture.store().setCurrent((flip = !flip) ? project().second : project().first);
        state.ResumeTiming();
        session.reload();
    }
    if (session.loadError())
        state.SkipWithError(session.loadError()->toStdString().c_str());
    report(state, session);
}
BENCHMARK(newLayout)->Name("reload/new layout")->Unit(benchmark::kMillisecond)->MinTime(3);

enum class Change { nothing, layout, manifest };

// The files an edit writes, in turn one version and the other, so that every edit changes them.
StudioSession::ActionCall writing(Change change)
{
    return [change, flip = std::make_shared<bool>(false)](const StudioSession::ActionRequest&,
                                                          const StudioActions::Progress&) {
        if (change == Change::nothing)
            return;
        *flip = !*flip;
        BenchProject& made = project();
        made.fixture.store().setCurrent(*flip ? made.second : made.first);
        if (change == Change::manifest) {
            // The last photo changes, so that a comparison with the published manifest reads all of it.
            JSON manifest = made.fixture.store().rawManifest();
            const JSON records = *manifest["photos"];
            JSON::Array photos(records.asArray()->begin(), records.asArray()->end());
            photos.back().set("favorite", *flip);
            manifest.set("photos", JSON(std::move(photos)));
            manifest.writePythonFile(made.fixture.root() / "data" / "manifest.json");
        }
    };
}

void edit(benchmark::State& state, Change change)
{
    using Clock = std::chrono::steady_clock;
    project().fixture.store().setCurrent(project().first);
    const JSON manifest = project().fixture.store().rawManifest();
    StudioSession session(project().fixture.root(), writing(change));
    bench::resetPeakMemory();
    Clock::duration offGUI{};
    for (auto _ : state) {
        const auto start = Clock::now();
        session.run(QStringLiteral("palette"), JSON::object());
        Clock::duration onGUI = Clock::now() - start;
        // The workers' part runs while nothing is timed; then the GUI thread handles what they sent.
        for (int pass = 0; session.job().busy && pass < 100; ++pass) {
            const auto waiting = Clock::now();
            QThreadPool::globalInstance()->waitForDone();
            const auto handling = Clock::now();
            offGUI += handling - waiting;
            QCoreApplication::processEvents();
            onGUI += Clock::now() - handling;
        }
        if (session.job().busy || session.job().error) {
            state.SkipWithError("the edit did not end as saved");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(onGUI).count());
    }
    if (session.loadError())
        state.SkipWithError(session.loadError()->toStdString().c_str());
    report(state, session);
    state.counters["off_gui_ms"] = benchmark::Counter(std::chrono::duration<double, std::milli>(offGUI).count(),
                                                      benchmark::Counter::kAvgIterations);
    QThreadPool::globalInstance()->waitForDone();
    manifest.writePythonFile(project().fixture.root() / "data" / "manifest.json");
}
BENCHMARK_CAPTURE(edit, unchanged, Change::nothing)->Name("edit/unchanged")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(120);
BENCHMARK_CAPTURE(edit, layout, Change::layout)->Name("edit/new layout")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(120);
BENCHMARK_CAPTURE(edit, manifest, Change::manifest)->Name("edit/new manifest")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(120);

}  // namespace

int main(int argc, char** argv)
{
    // The session finds the assets of this build tree; its settings stay out of the user's own.
    const rirazovar::testing::TemporaryFolder home;
    setenv("RIRAZOVAR_CONTENTS_DIR", RIRAZOVAR_BUILD_DIR, 0);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
