#pragma once
// The printer PDF of a composition: its saved 300 ppi print separated into press CMYK as a PDF/X-1a
// page, written under a temporary name, checked by the preflight and only then put in place of the
// earlier file, with a JSON report beside it. The report's fingerprint and the file's own digest let a
// later export reuse the file while nothing it was made from changed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "engine/core/json.h"
#include "engine/project/project_store.h"

namespace rirazovar::PrinterPDF {

// Receives each localised progress text of an export. It may be called from the threads that convert
// the image strips, never two calls at once, and always in order.
using Progress = std::function<void(const std::string& message)>;

// The printer PDF of the project's current composition ("output/current.json"), with the project's
// settings: exportPDF, then records the result's "printer_pdf" and "printer_pdf_report" in the latest
// current layout and writes it to the run's "layout.json" and to "current.json". Throws EngineError
// "The composition changed during export. The PDF is saved with the previous composition." when the
// current composition is another one once the file is made (the file stays; no layout is written),
// and every error of the export and of reading and writing the layouts.
JSON exportCurrent(const ProjectStore& store, const std::filesystem::path& profile, const Progress& progress);

// The printer PDF of one layout: the print its "print" names (a file "print-<paper>.png" below the
// output folder, made from the same composition) in the run folder output/<id>, named
// "<slug>-<paper>-Zezodevivud-300dpi.pdf", with the report of the same name ending in "json". profile
// is the press profile (ISO Coated v2 (ECI)), whose CMYK table lies beside it; settings give the
// poster's texts for the file name. Returns {"printer_pdf": "/output/<id>/<name>",
// "printer_pdf_report": the report}. Reuses the earlier file, without writing anything, while its
// report's fingerprint and digest still match. Throws EngineError for what the user must correct,
// and passes on the errors of the file system, the converter, the writer and the preflight; the earlier
// file and report then stay as they were, and no temporary file is left.
JSON exportPDF(const JSON& layout, const std::filesystem::path& output, const std::filesystem::path& profile,
               const JSON& settings, const Progress& progress);

// True for a CMYK profile that Little CMS reads and whose description, without the spaces and tabs
// (though not line breaks) at either end, is "ISO Coated v2 (ECI)".
[[nodiscard]] bool profileIsISOCoatedV2(std::span<const std::uint8_t> profile);

// The report stored at reportFile when it was made with this fingerprint and the PDF still has the
// digest it records; none otherwise (also when the report cannot be read or parsed, or the PDF is
// missing): the PDF is then made again.
[[nodiscard]] std::optional<JSON> reusableReport(const std::filesystem::path& reportFile,
                                                 const std::filesystem::path& pdfFile, const JSON& fingerprint);

}  // namespace rirazovar::PrinterPDF
