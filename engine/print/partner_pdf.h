#pragma once
// The print file an outside print partner receives: one RGB page of the paper's trim size plus the
// partner's bleed, filled edge to edge with the poster's background, with the saved 300 ppi print over
// the trim area as a stack of JPEG strips in an sRGB ICC colour space. Kept in the composition's run
// folder beside a JSON report whose fingerprint lets a later export reuse the unchanged file.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/json.h"
#include "engine/print/printer_pdf_export.h"

namespace rirazovar::PartnerPDF {

struct Profile {
    std::string id;             // the key of the table; "profile" in the fingerprint and the report
    std::string name;           // shown: in the file name, the title and the progress text
    double bleedMM = 0;         // added on each side of the trim
    double jpegQuality = 0.92;  // of the image strips, 0 to 1
    friend bool operator==(const Profile&, const Profile&) = default;
};

// The partners this version can make files for, by id: "gelato", "peecho", "prodigi", "printful".
// Built on first use, from any number of threads at once, and never changed.
[[nodiscard]] const std::map<std::string, Profile, std::less<>>& profiles();

// The version of the fingerprint kept in each report. 2 since the sRGB profile is embedded in its
// version 2 form: files made before are made again.
inline constexpr std::int64_t version = 2;

// Pixel rows per JPEG strip.
inline constexpr std::int64_t stripRows = 512;

// The partner PDF of the layout's print ("print", a path below "/output/") for the partner with the id
// `profile`, in the run folder output/<id>, named "<slug>-<paper>-<partner name>.pdf", with its report
// of the same name ending in "json". settings give the poster's texts for the file name. Returns
// {"partner_pdf": "/output/<id>/<name>", "partner_pdf_report": the report}. An unchanged earlier file
// (same fingerprint, and its bytes still those the report names) is returned as it is, without a call
// of progress; otherwise progress is called once. Writes nothing into any layout. Throws EngineError
// for what the user must correct and passes on the errors of the file system, the slug and the
// compression; no temporary file is left behind, and the earlier file stays until the new one is whole
// and checked.
JSON exportPDF(const JSON& layout, const std::filesystem::path& output, const JSON& settings, std::string_view profile,
               const PrinterPDF::Progress& progress);

}  // namespace rirazovar::PartnerPDF
