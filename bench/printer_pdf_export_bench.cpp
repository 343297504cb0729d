// The printer PDF export end to end, as the studio runs it: the saved print of a project's run is read
// and hashed, converted to press CMYK, compressed and written, preflighted, hashed and kept beside its
// report. Prints of real photographs, saved as the print job saves them.
//
//   BM_Export/A2/threads   an A2 portrait print (4961 × 7016) made again every iteration; threads 0 is
//                          every core of the process
//   BM_Reuse/A2            the same export again with nothing changed: the stored file is reused
//   BM_Export/A0/0         an A0 portrait print (9933 × 14043), every core
//   BM_PartnerExport/A2    the partner PDF of the A2 print for "gelato" (JPEG strips), every core
//
//   BM_RenderThenExport/A2 the print render of a project of 500 photos, as bench/render_bench.cpp
//                          renders it but with tiles cut from the real photographs, then the printer
//                          PDF of the print it saved, side by side in one
//                          run: "render_s" and "export_s" the wall times of each, "ratio" the export's
//                          time over the render's (the goal: at most 1 on every core and on two,
//                          `taskset -c 0,1`); A0 the same. Every iteration starts from an empty run
//                          folder: the PDF an earlier one stored would otherwise be found and reused
//
// Counters: "peak_mb" the process's peak resident size during the export (the inputs are files, so
// nothing of the print is resident before), "added_mb" its rise over the resident size before,
// "pdf_mb" the written file.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include "bench/bench_photos.h"
#include "bench/peak_memory.h"
#include "bench/poster_print.h"
#include "engine/composition/renderer.h"
#include "engine/core/json.h"
#include "engine/imaging/image_files.h"
#include "engine/print/partner_pdf.h"
#include "engine/print/printer_pdf_export.h"
#include "engine/project/poster_tables.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using rirazovar::JSON;
using rirazovar::PillowImage;

// A project's output folder with the run r0 holding the print of the paper and its layout.
struct Project {
    rirazovar::testing::TemporaryFolder folder;
    JSON layout;
    [[nodiscard]] fs::path output() const { return folder / "output"; }
};

// The A2 photo print repeated over the paper's pixels, every other copy mirrored: a plain repeat would
// let DEFLATE find each row's second half in its window and make the file unrealistically small.
PillowImage printOf(const std::string& paper)
{
    const PillowImage& a2 = rirazovar::bench::posterPrint();
    const auto size = rirazovar::Engine::paperPixels(paper, 300, true);
    if (size.width == a2.width() && size.height == a2.height())
        return a2;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.width * size.height * 3));
    for (std::int64_t y = 0; y < size.height; ++y)
        for (std::int64_t x = 0; x < size.width; ++x) {
            const std::int64_t copyX = x / a2.width(), copyY = y / a2.height();
            const std::int64_t sourceX = copyX % 2 == 0 ? x % a2.width() : a2.width() - 1 - x % a2.width();
            const std::int64_t sourceY = copyY % 2 == 0 ? y % a2.height() : a2.height() - 1 - y % a2.height();
            const auto* p = &a2.pixels()[static_cast<std::size_t>((sourceY * a2.width() + sourceX) * 3)];
            std::copy(p, p + 3, &rgb[static_cast<std::size_t>((y * size.width + x) * 3)]);
        }
    return PillowImage(size.width, size.height, 3, std::move(rgb));
}

// One project per paper, its print saved once; the pixels are gone from memory afterwards.
Project& project(const std::string& paper)
{
    static std::map<std::string, Project> projects;
    auto [entry, made] = projects.try_emplace(paper);
    Project& p = entry->second;
    if (made) {
        std::string lower = paper;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        p.layout = JSON::object({
            {"id", "r0"},
            {"paper", paper},
            {"orientation", "portrait"},
            {"palette", "ivory"},
            {"title", "Anna"},
            {"occasion", "30"},
            {"typography", "studio"},
            {"tiles", JSON::array({JSON::object({{"id", "photo-00"}})})},
            {"print", "/output/r0/print-" + lower + ".png"},
        });
        fs::create_directories(p.output() / "r0");
        rirazovar::ImageFiles::save(printOf(paper), p.output() / "r0" / ("print-" + lower + ".png"),
                                    rirazovar::ImageFiles::Dpi{300});
        p.layout.writePythonFile(p.output() / "r0" / "layout.json");
        malloc_trim(0);
    }
    return p;
}

// Runs the export once per iteration and reports its memory; `prepare` runs untimed before each.
template <typename Export, typename Prepare>
void measure(benchmark::State& state, Export run, Prepare prepare)
{
    double peak = 0, added = 0, bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        malloc_trim(0);
        rirazovar::bench::resetPeakMemory();
        const double before = rirazovar::bench::peakMemoryKilobytes();
        state.ResumeTiming();
        const JSON result = run();
        state.PauseTiming();
        peak = rirazovar::bench::peakMemoryKilobytes();
        added = peak - before;
        for (const char* key : {"printer_pdf_report", "partner_pdf_report"})
            if (const auto report = result[key])
                bytes = static_cast<double>((*report)["bytes"]->asInt().value_or(0));
        state.ResumeTiming();
    }
    state.counters["peak_mb"] = peak / 1024;
    state.counters["added_mb"] = added / 1024;
    state.counters["pdf_mb"] = bytes / 1e6;
}

JSON printerExport(const Project& p)
{
    return rirazovar::PrinterPDF::exportPDF(p.layout, p.output(), rirazovar::bench::pressProfilePath(),
                                            JSON::object(), {});
}

void BM_Export(benchmark::State& state, const std::string& paper)
{
    Project& p = project(paper);
    const int threads = static_cast<int>(state.range(0));
    tbb::task_arena arena(threads > 0 ? threads : tbb::task_arena::automatic);
    measure(
        state, [&] { return arena.execute([&] { return printerExport(p); }); },
        [&] { fs::remove(p.output() / "r0" / ("Anna-30-" + paper + "-Zezodevivud-300dpi.json")); });
}
BENCHMARK_CAPTURE(BM_Export, A2, std::string("A2"))
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, A0, std::string("A0"))
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_Reuse(benchmark::State& state, const std::string& paper)
{
    Project& p = project(paper);
    (void)printerExport(p);
    measure(state, [&] { return printerExport(p); }, [] {});
}
BENCHMARK_CAPTURE(BM_Reuse, A2, std::string("A2"))->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PartnerExport(benchmark::State& state, const std::string& paper)
{
    Project& p = project(paper);
    measure(
        state, [&] { return rirazovar::PartnerPDF::exportPDF(p.layout, p.output(), JSON::object(), "gelato", {}); },
        [&] { fs::remove(p.output() / "r0" / ("Anna-30-" + paper + "-Gelato.json")); });
}
BENCHMARK_CAPTURE(BM_PartnerExport, A2, std::string("A2"))->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Renders the paper's print, then exports its printer PDF, every iteration; the export's memory is its
// own (the peak is reset after the render).
void BM_RenderThenExport(benchmark::State& state, const std::string& paper)
{
    static const rirazovar::bench::RenderProject bench("print-pdf-bench", 500, rirazovar::bench::photographTile);
    const rirazovar::ProjectStore store(bench.root);
    rirazovar::Renderer::Options options;
    options.target = 500;
    options.textStyle = "modern";
    options.printSize = true;
    options.paper = paper;
    double render = 0, exporting = 0, peak = 0, bytes = 0;
    for (auto _ : state) {
        // The same composition renders the same print, whose stored PDF the export would take as it is.
        fs::remove_all(store.output() / options.run);
        const auto started = std::chrono::steady_clock::now();
        const JSON layout = rirazovar::Renderer::render(store, RIRAZOVAR_ASSETS_DIR, bench.manifest, options);
        const auto rendered = std::chrono::steady_clock::now();
        malloc_trim(0);
        rirazovar::bench::resetPeakMemory();
        const auto exportStarted = std::chrono::steady_clock::now();
        const JSON result = rirazovar::PrinterPDF::exportPDF(layout, store.output(),
                                                             rirazovar::bench::pressProfilePath(), JSON::object(), {});
        const auto exported = std::chrono::steady_clock::now();
        peak = rirazovar::bench::peakMemoryKilobytes();
        render += std::chrono::duration<double>(rendered - started).count();
        exporting += std::chrono::duration<double>(exported - exportStarted).count();
        bytes = static_cast<double>((*result["printer_pdf_report"])["bytes"]->asInt().value_or(0));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["render_s"] = render / n;
    state.counters["export_s"] = exporting / n;
    state.counters["ratio"] = exporting / render;
    state.counters["peak_mb"] = peak / 1024;
    state.counters["pdf_mb"] = bytes / 1e6;
}
BENCHMARK_CAPTURE(BM_RenderThenExport, A2, std::string("A2"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RenderThenExport, A0, std::string("A0"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
