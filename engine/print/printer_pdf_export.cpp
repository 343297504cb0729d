#include "engine/print/printer_pdf_export.h"

#include <lcms2.h>

#include <chrono>
#include <climits>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_replacement.h"
#include "engine/core/json_members.h"
#include "engine/core/file_contents.h"
#include "engine/core/localization.h"
#include "engine/core/sha256.h"
#include "engine/core/text_trimming.h"
#include "engine/core/utf8.h"
#include "engine/imaging/image_files.h"
#include "engine/print/cmyk_converter.h"
#include "engine/print/composition_key.h"
#include "engine/print/page_geometry.h"
#include "engine/print/pdf_preflight.h"
#include "engine/print/pdf_writer.h"
#include "engine/print/printer_pdf_document.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"

namespace rirazovar::PrinterPDF {

namespace {

namespace fs = std::filesystem;

// A file up to this size may be uploaded to the online print service.
constexpr std::int64_t onlineUploadLimit = 100'000'000;

EngineError profileMissing()
{
    return EngineError(localized("The required ISO Coated v2 (ECI) CMYK profile is missing or incorrect."));
}

// The description of a profile as Unicode scalars, in English where it has several; none without one.
std::optional<std::u32string> description(cmsHPROFILE profile)
{
    const cmsUInt32Number bytes = cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", nullptr, 0);
    if (bytes == 0)
        return std::nullopt;
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
    (void)cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", text.data(),
                            static_cast<cmsUInt32Number>(text.size() * sizeof(wchar_t)));
    std::u32string scalars;
    for (const wchar_t c : text) {
        if (c == L'\0')
            break;
        scalars.push_back(static_cast<char32_t>(c));
    }
    return scalars;
}

}  // namespace

bool profileIsISOCoatedV2(std::span<const std::uint8_t> profile)
{
    if (profile.empty() || profile.size() > UINT32_MAX)
        return false;
    const std::unique_ptr<void, decltype(&cmsCloseProfile)> opened(
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())), cmsCloseProfile);
    if (!opened || cmsGetColorSpace(opened.get()) != cmsSigCmykData)
        return false;
    const auto text = description(opened.get());
    if (!text)
        return false;
    std::u32string_view trimmed = *text;
    while (!trimmed.empty() && isSpaceSeparatorOrTab(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && isSpaceSeparatorOrTab(trimmed.back()))
        trimmed.remove_suffix(1);
    if (trimmed.size() != profileDescription.size())
        return false;
    for (std::size_t i = 0; i < trimmed.size(); ++i)
        if (trimmed[i] != static_cast<char32_t>(static_cast<unsigned char>(profileDescription[i])))
            return false;
    return true;
}

std::optional<JSON> reusableReport(const std::filesystem::path& reportFile, const std::filesystem::path& pdfFile,
                                   const JSON& fingerprint)
{
    std::optional<JSON> stored;
    try {
        stored = JSON::parseFile(reportFile);
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    } catch (const JSONParseError&) {
        return std::nullopt;
    }
    if (!fs::exists(pdfFile))
        return std::nullopt;
    const JSON* storedFingerprint = stored->find("fingerprint");
    if (storedFingerprint == nullptr || *storedFingerprint != fingerprint)
        return std::nullopt;
    const JSON* storedDigest = stored->find("pdf_sha256");
    if (storedDigest == nullptr || storedDigest->asStringView() != sha256OfFile(pdfFile).hex)
        return std::nullopt;
    return stored;
}

JSON exportPDF(const JSON& layout, const std::filesystem::path& output, const std::filesystem::path& profile,
               const JSON& settings, const Progress& progress)
{
    const auto tell = [&progress](const std::string& text) {
        if (progress)
            progress(text);
    };

    const std::string paper = stringMember(layout, "paper").value_or("A2");
    if (!Engine::paper(paper))
        throw EngineError(localized("Choose a supported paper size."));
    const JSON* printMember = layout.find("print");
    const auto print = printMember != nullptr ? printMember->asString() : std::nullopt;
    if (!print || print->empty())
        throw EngineError(localized("Prepare the full-resolution print first, then export the printer PDF."));

    // Both paths are resolved with their links, so a run folder or print that is a link out of the
    // output folder is refused like a path with "..".
    const std::string id = stringMember(layout, "id").value_or("");
    const auto runFolder = confinedPath(output, id);
    if (!runFolder)
        throw EngineError(localized("Invalid composition path."));
    constexpr std::string_view outputPrefix = "/output/";
    if (!print->starts_with(outputPrefix))
        throw EngineError(localized("Invalid prepared print path."));
    const auto printFile = confinedRelativePath(output, std::string_view(*print).substr(outputPrefix.size()));
    if (!printFile || printFile->filename() != "print-" + UTF8::asciiLowercased(paper) + ".png" ||
        !fs::exists(*printFile))
        throw EngineError(localized("The prepared print is missing. Prepare the print again."));

    const std::string key = compositionKey(layout);
    if (compositionKey(JSON::parseFile(printFile->parent_path() / "layout.json")) != key)
        throw EngineError(localized("The composition changed. Prepare its print again."));

    const std::vector<std::uint8_t> profileData = fileContents(profile);
    if (!profileIsISOCoatedV2(profileData))
        throw profileMissing();

    const std::string slug = Engine::posterSlug(layout, settings);
    const std::string stem = slug + "-" + paper + "-Zezodevivud-300dpi";
    const std::string fileName = stem + ".pdf";
    const fs::path pdfFile = *runFolder / fileName;
    const fs::path reportFile = *runFolder / (stem + ".json");
    const auto result = [&](JSON report) {
        return JSON::object({{"printer_pdf", std::string(outputPrefix) + id + "/" + fileName},
                             {"printer_pdf_report", std::move(report)}});
    };

    const JSON fingerprint = JSON::object({
        {"version", PrinterPDF::version},
        {"composition_key", key},
        {"source_sha256", sha256OfFile(*printFile).hex},
        {"profile_sha256", sha256Hex(profileData)},
    });

    if (auto stored = reusableReport(reportFile, pdfFile, fingerprint)) {
        tell(localized("The current printer PDF is already saved."));
        return result(std::move(*stored));
    }

    tell(localized("Converting the saved 300 DPI print to CMYK…"));
    const bool portrait = Engine::isPortrait(layout);
    const std::string date = pdfDate(std::chrono::system_clock::now());
    // The table lives until it is written; the print's reading and the converter only until the
    // document is built.
    ObjectTable table;
    DocumentObjects objects;
    {
        // The print is read a strip at a time while the document is built; only its size is known now.
        ImageFiles::RawRows print(*printFile);
        const Engine::Size size = Engine::paperPixels(paper, 300, portrait);
        if (print.width() != size.width || print.height() != size.height)
            throw EngineError(localized("Prepare a full-size 300 DPI RGB print first."));
        std::vector<std::uint8_t> tableData;
        try {
            tableData = fileContents(CMYKConverter::tableURL(profile));
        } catch (const std::filesystem::filesystem_error&) {
            throw profileMissing();
        }
        std::optional<std::span<const std::uint8_t>> sourceProfile;
        if (print.profile())
            sourceProfile = *print.profile();
        const CMYKConverter converter(profileData, tableData, sourceProfile);
        tableData = {};
        const DocumentSource document{layout, print, converter, paper, portrait, slug, date, profileData};
        objects = buildDocument(document, progress, table);
    }

    fs::create_directories(*runFolder);
    tell(localized("Writing and validating the printer PDF…"));
    // The PDF goes into a new file of a fresh name beside its target (never through a link), which
    // replaces the target once checked; every way out before that removes it.
    FileReplacement pdf(pdfFile);
    const fs::path& temporaryFile = pdf.temporary();
    table.write(temporaryFile, objects.catalog, objects.info);
    table = ObjectTable();

    JSON report = validate(temporaryFile, paper, profileData, portrait);
    const auto bytes = static_cast<std::int64_t>(fs::file_size(temporaryFile));
    report.set("fingerprint", fingerprint);
    report.set("ink_limited_pixels", objects.inkLimitedPixels);
    report.set("bytes", bytes);
    report.set("online_upload_ok", bytes <= onlineUploadLimit);
    report.set("pdf_sha256", sha256OfFile(temporaryFile).hex);
    report.set("created_at", date);

    pdf.commit();
    report.writePythonFile(reportFile);
    return result(std::move(report));
}

JSON exportCurrent(const ProjectStore& store, const std::filesystem::path& profile, const Progress& progress)
{
    const fs::path current = store.output() / "current.json";
    const JSON layout = JSON::parseFile(current);
    const JSON settings = store.loadSettings();
    const JSON result = exportPDF(layout, store.output(), profile, settings, progress);

    JSON latest = JSON::parseFile(current);
    const JSON* exportedID = layout.find("id");
    const JSON* latestID = latest.find("id");
    const bool sameID = exportedID == nullptr ? latestID == nullptr : latestID != nullptr && *latestID == *exportedID;
    if (!sameID || compositionKey(latest) != compositionKey(layout))
        throw EngineError(
            localized("The composition changed during export. The PDF is saved with the previous composition."));
    if (latest.kind() == JSON::Kind::object)
        for (const auto& [key, value] : *result.asObject())
            latest.set(key, value);
    // The export has taken "id" for a plain folder name inside the output folder.
    store.writeLayout(latest, stringMember(layout, "id").value_or(""));
    store.setCurrent(latest);
    return result;
}

}  // namespace rirazovar::PrinterPDF
