// The preflight of the printer PDF of an A2 portrait print (4961 × 7016) of real photographs: the
// file is written once through the document step, then read back and checked against every rule.
//
//   BM_Preflight   wall time of one run (its strips inflated on every core); "peak_mb" the peak resident
//                  size during the run, "added_mb" its rise over the resident size before (the print
//                  is resident already), "pdf_mb" the file's size, "mpixels_per_s" pixels checked
#include <cstdint>
#include <filesystem>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "bench/peak_memory.h"
#include "bench/poster_print.h"
#include "engine/core/json.h"
#include "engine/print/pdf_preflight.h"
#include "engine/print/pdf_writer.h"
#include "engine/print/printer_pdf_document.h"
#include "tests/support/test_files.h"

namespace {

namespace PrinterPDF = rirazovar::PrinterPDF;
using rirazovar::bench::posterHeight;
using rirazovar::bench::posterWidth;

// The printer PDF, written on every core before the first run.
const std::filesystem::path& printerPDF()
{
    static const rirazovar::testing::TemporaryFolder folder;
    static const std::filesystem::path path = [] {
        const auto& converter = rirazovar::bench::pressConverter();
        const auto layout = rirazovar::JSON::parse(R"({"palette": "ivory", "paper": "A2", "orientation": "portrait"})");
        PrinterPDF::ObjectTable table;
        rirazovar::ImageFiles::RawRows print(rirazovar::bench::posterPrint());
        const PrinterPDF::DocumentSource source{layout,
                                                print,
                                                converter,
                                                "A2",
                                                true,
                                                "anna-30",
                                                "D:20250101000000Z",
                                                converter.profileData()};
        const auto objects = PrinterPDF::buildDocument(source, {}, table);
        const auto file = folder / "anna-30-A2-Zezodevivud-300dpi.pdf";
        table.write(file, objects.catalog, objects.info);
        return file;
    }();
    return path;
}

void BM_Preflight(benchmark::State& state)
{
    const auto& path = printerPDF();
    const auto& profile = rirazovar::bench::pressConverter().profileData();
    double peak = 0, added = 0;
    rirazovar::JSON report;
    for (auto _ : state) {
        malloc_trim(0);
        rirazovar::bench::resetPeakMemory();
        const double before = rirazovar::bench::peakMemoryKilobytes();
        report = PrinterPDF::validate(path, "A2", profile, true);
        peak = rirazovar::bench::peakMemoryKilobytes();
        added = peak - before;
    }
    if (!report["passed"] || !report["passed"]->truthy())
        state.SkipWithError("the printer PDF did not pass");
    state.counters["peak_mb"] = peak / 1024;
    state.counters["added_mb"] = added / 1024;
    state.counters["pdf_mb"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["mpixels_per_s"] = benchmark::Counter(static_cast<double>(posterWidth * posterHeight) / 1e6,
                                                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Preflight)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
