// The printer PDF's document step on an A2 portrait print (4961 × 7016) of real photographs: the
// strips converted to press CMYK through the shipped table, ink-limited, predicted and compressed into
// the object table, on one thread and on every core the process may use. And the DEFLATE level of the
// strips, measured on the converter's own output.
//
//   BM_Document/<threads>   (0: all) wall time; "peak_mb" the process's peak resident size during the
//                           step, "added_mb" its rise over the resident size before (the print itself
//                           is resident already), "pdf_mb" the size of the file written from the table
//   BM_Convert              the separation alone, on one thread
//   BM_StripLevel/<level>   the strips of the same print through zlib() at one level, on one thread
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tbb/task_arena.h>

#include "bench/peak_memory.h"
#include "bench/poster_print.h"
#include "engine/core/file_contents.h"
#include "engine/core/json.h"
#include "engine/imaging/image_files.h"
#include "engine/imaging/pillow_image.h"
#include "engine/print/cmyk_converter.h"
#include "engine/print/page_geometry.h"
#include "engine/print/pdf_writer.h"
#include "engine/print/printer_pdf_document.h"
#include "tests/support/test_files.h"

namespace {

using rirazovar::PillowImage;
namespace PrinterPDF = rirazovar::PrinterPDF;

constexpr std::int64_t width = rirazovar::bench::posterWidth, height = rirazovar::bench::posterHeight;

const PillowImage& print()
{
    return rirazovar::bench::posterPrint();
}

const rirazovar::CMYKConverter& converter()
{
    return rirazovar::bench::pressConverter();
}

// Argument: the number of threads, 0 for every core the process may use.
void BM_Document(benchmark::State& state)
{
    const PillowImage& image = print();
    const auto& cmyk = converter();
    const auto layout = rirazovar::JSON::parse(R"({"palette": "ivory", "paper": "A2", "orientation": "portrait"})");
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0)) : tbb::this_task_arena::max_concurrency();
    tbb::task_arena arena(threads);
    double peak = 0, added = 0, fileBytes = 0;
    std::int64_t limited = 0;
    const rirazovar::testing::TemporaryFolder folder;
    for (auto _ : state) {
        malloc_trim(0);  // the heap hands back what an earlier round freed, so the rise is this round's
        rirazovar::bench::resetPeakMemory();
        const double before = rirazovar::bench::peakMemoryKilobytes();
        PrinterPDF::ObjectTable table;
        rirazovar::ImageFiles::RawRows rows(image);
        const PrinterPDF::DocumentSource source{layout, rows, cmyk, "A2", true, "anna-30", "D:20250101000000Z",
                                                cmyk.profileData()};
        PrinterPDF::DocumentObjects objects;
        arena.execute([&] { objects = PrinterPDF::buildDocument(source, {}, table); });
        limited = objects.inkLimitedPixels;
        peak = rirazovar::bench::peakMemoryKilobytes();
        added = peak - before;
        state.PauseTiming();
        table.write(folder / "print.pdf", objects.catalog, objects.info);
        fileBytes = static_cast<double>(std::filesystem::file_size(folder / "print.pdf"));
        state.ResumeTiming();
    }
    state.counters["threads"] = threads;
    state.counters["peak_mb"] = peak / 1024;
    state.counters["added_mb"] = added / 1024;
    state.counters["ink_limited"] = static_cast<double>(limited);
    state.counters["pdf_mb"] = fileBytes / 1e6;
}
BENCHMARK(BM_Document)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The separation alone, strip by strip on one thread: the converter's share of the step.
void BM_Convert(benchmark::State& state)
{
    const PillowImage& image = print();
    for (auto _ : state)
        for (std::int64_t y0 = 0; y0 < height; y0 += PrinterPDF::stripRows) {
            const std::int64_t rows = std::min(PrinterPDF::stripRows, height - y0);
            auto cmyk = converter().convert(image.pixels().subspan(static_cast<std::size_t>(3 * width * y0),
                                                                   static_cast<std::size_t>(3 * width * rows)),
                                            width, rows);
            benchmark::DoNotOptimize(cmyk.data());
        }
    state.counters["mpixels_per_s"] =
        benchmark::Counter(static_cast<double>(width * height) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The predicted CMYK strips of the print, as the document step hands them to zlib().
const std::vector<std::vector<std::uint8_t>>& predictedStrips()
{
    static const std::vector<std::vector<std::uint8_t>> strips = [] {
        std::vector<std::vector<std::uint8_t>> result;
        for (std::int64_t y0 = 0; y0 < height; y0 += PrinterPDF::stripRows) {
            const std::int64_t rows = std::min(PrinterPDF::stripRows, height - y0);
            auto cmyk = converter().convert(print().pixels().subspan(static_cast<std::size_t>(3 * width * y0),
                                                                     static_cast<std::size_t>(3 * width * rows)),
                                            width, rows);
            (void)PrinterPDF::limitInk(cmyk);
            result.push_back(PrinterPDF::predict(cmyk, width, rows));
        }
        return result;
    }();
    return strips;
}

// Argument: the DEFLATE level, igzip's effort 0 to 3.
void BM_StripLevel(benchmark::State& state)
{
    const auto& strips = predictedStrips();
    const int level = static_cast<int>(state.range(0));
    std::size_t bytes = 0, input = 0;
    for (auto _ : state) {
        bytes = input = 0;
        for (const auto& strip : strips) {
            bytes += PrinterPDF::zlib(strip, level).size();
            input += strip.size();
        }
    }
    state.counters["mb"] = static_cast<double>(bytes) / 1e6;
    state.counters["ratio"] = static_cast<double>(bytes) / static_cast<double>(input);
}
BENCHMARK(BM_StripLevel)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
