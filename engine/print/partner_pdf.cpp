#include "engine/print/partner_pdf.h"

// qpdf's headers ask which step of its move away from its own smart pointer the code is ready for;
// this file uses std::shared_ptr only.
#define POINTERHOLDER_TRANSITION 4
#include <lcms2.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "engine/composition/poster_colours.h"
#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_replacement.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/sha256.h"
#include "engine/imaging/image_files.h"
#include "engine/print/composition_key.h"
#include "engine/print/page_geometry.h"
#include "engine/print/pdf_writer.h"
#include "engine/print/printer_pdf_document.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"

namespace rirazovar::PartnerPDF {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using PrinterPDF::pdfNumber;

std::string reference(std::int64_t number)
{
    return std::to_string(number) + " 0 R";
}

EngineError printUnreadable()
{
    return EngineError(localized("The prepared print could not be read. Prepare the print again."));
}

// The ICC bytes of Little CMS's own sRGB profile, made once: the profile's header carries the moment it
// was made, and every file of the process embeds the same bytes. Written as a version 2 profile (Little
// CMS then picks the version 2 form of every tag): a PDF 1.3 reader need only read those. Throws when
// Little CMS cannot make them.
const Bytes& sRGBProfileData()
{
    static const std::optional<Bytes> data = []() -> std::optional<Bytes> {
        const std::unique_ptr<void, decltype(&cmsCloseProfile)> profile(cmsCreate_sRGBProfile(), cmsCloseProfile);
        if (profile)
            cmsSetProfileVersion(profile.get(), 2.1);
        cmsUInt32Number size = 0;
        if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0)
            return std::nullopt;
        Bytes bytes(size);
        if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size) || size != bytes.size())
            return std::nullopt;
        return bytes;
    }();
    if (!data)
        throw EngineError(localized("The sRGB colour profile is unavailable."));
    return *data;
}

// The page's sizes in points: the trim (w × h), the bleed on each side (b) and the whole page (W × H).
struct Page {
    double w = 0, h = 0, b = 0, W = 0, H = 0;
};

// Whether the written file opens as a PDF of one page whose trim and media boxes have the page's
// sizes within 0.01 pt. Read by a reader of its own, independent of the writer.
bool checks(const fs::path& path, const Page& page)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(path.c_str());
        const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (pages.size() != 1)
            return false;
        auto first = pages.front();
        const auto fits = [](QPDFObjectHandle box, double width, double height) {
            if (!box.isRectangle())
                return false;
            const auto r = box.getArrayAsRectangle();
            return std::abs(std::abs(r.urx - r.llx) - width) < 0.01 &&
                   std::abs(std::abs(r.ury - r.lly) - height) < 0.01;
        };
        return fits(first.getTrimBox(), page.w, page.h) && fits(first.getMediaBox(), page.W, page.H);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// One strip of the print on its way to a JPEG image object.
struct Strip {
    std::int64_t y0 = 0;
    std::int64_t rows = 0;
    Bytes jpeg;
};

}  // namespace

const std::map<std::string, Profile, std::less<>>& profiles()
{
    static const std::map<std::string, Profile, std::less<>> table = [] {
        std::map<std::string, Profile, std::less<>> entries;
        for (Profile profile : {
                 Profile{"gelato", "Gelato", 4.0, 0.92},
                 Profile{"peecho", "Peecho", 3.0, 0.92},
                 Profile{"prodigi", "Prodigi", 0.0, 0.92},
                 Profile{"printful", "Printful", 0.0, 0.92},
             })
            entries.emplace(profile.id, profile);
        return entries;
    }();
    return table;
}

JSON exportPDF(const JSON& layout, const std::filesystem::path& output, const JSON& settings, std::string_view profile,
               const PrinterPDF::Progress& progress)
{
    const auto found = profiles().find(profile);
    if (found == profiles().end())
        throw EngineError(localized("This print partner is not supported by this version of the app."));
    const Profile& partner = found->second;

    const std::string paper = stringMember(layout, "paper").value_or("A2");
    const bool portrait = Engine::isPortrait(layout);
    const auto millimetres = Engine::paperMillimetres(paper, portrait);
    if (!millimetres)
        throw EngineError(localized("Choose a supported paper size."));
    constexpr std::string_view outputPrefix = "/output/";
    const JSON* printMember = layout.find("print");
    const auto print = printMember != nullptr ? printMember->asString() : std::nullopt;
    if (!print || !print->starts_with(outputPrefix))
        throw EngineError(localized("Prepare the full-resolution print first, then export the printer PDF."));

    // Both paths are resolved with their links, so a run folder or print that is a link out of the
    // output folder is refused like a path with "..".
    const std::string id = stringMember(layout, "id").value_or("");
    const auto runFolder = confinedPath(output, id);
    const auto printFile = confinedRelativePath(output, std::string_view(*print).substr(outputPrefix.size()));
    if (!runFolder || !printFile || !fs::exists(*printFile))
        throw EngineError(localized("The prepared print is missing. Prepare the print again."));

    const std::string slug = Engine::posterSlug(layout, settings);
    const std::string fileName = slug + "-" + paper + "-" + partner.name + ".pdf";
    const fs::path pdfFile = *runFolder / fileName;
    const fs::path reportFile = *runFolder / (slug + "-" + paper + "-" + partner.name + ".json");
    const auto result = [&](JSON report) {
        return JSON::object({{"partner_pdf", std::string(outputPrefix) + id + "/" + fileName},
                             {"partner_pdf_report", std::move(report)}});
    };

    const JSON fingerprint = JSON::object({
        {"version", version},
        {"profile", partner.id},
        {"composition_key", compositionKey(layout)},
        {"source_sha256", sha256OfFile(*printFile).hex},
    });

    if (auto stored = PrinterPDF::reusableReport(reportFile, pdfFile, fingerprint))
        return result(std::move(*stored));

    if (progress)
        progress(localized("Preparing the print file for %@…", {partner.name}));

    PrinterPDF::ObjectTable table;
    std::string date;
    std::int64_t catalog = 0, info = 0;
    Page page;
    {
        // The pixels as stored: the partner gets the print's own RGB values, declared sRGB.
        PillowImage image = [&] {
            try {
                return ImageFiles::rawPixelsAndProfile(*printFile).image;
            } catch (const ImageFiles::ReadError&) {
                throw printUnreadable();
            }
        }();
        const Engine::Size size = Engine::paperPixels(paper, 300, portrait);
        if (image.width() != size.width || image.height() != size.height)
            throw EngineError(localized("Prepare a full-size 300 DPI RGB print first."));
        const std::int64_t rows = image.height(), columns = image.width();

        const std::int64_t iccObject =
            table.addStream(PrinterPDF::zlib(sRGBProfileData()), "/N 3 /Alternate /DeviceRGB /Filter /FlateDecode");
        const std::string colourSpace = "[/ICCBased " + reference(iccObject) + "]";

        page.w = millimetres->width * PrinterPDF::pointsPerMillimetre;
        page.h = millimetres->height * PrinterPDF::pointsPerMillimetre;
        page.b = partner.bleedMM * PrinterPDF::pointsPerMillimetre;
        page.W = (page.b + page.b) + page.w;
        page.H = (page.b + page.b) + page.h;

        std::vector<std::string> lines;
        const auto background = PrinterPDF::backgroundRGB(Engine::posterColours(layout).bg);
        lines.push_back("q /CS0 cs " + pdfNumber(background[0] / 255.0) + " " + pdfNumber(background[1] / 255.0) +
                        " " + pdfNumber(background[2] / 255.0) + " sc 0 0 " + pdfNumber(page.W) + " " +
                        pdfNumber(page.H) + " re f Q");

        // The strips: encoded on every thread of the arena, a few in flight, and taken into the table
        // strictly in order, so the file is the one a single thread would write. A strip waits in its
        // slot, strip i in slot i mod inFlight; the pipeline lets strip i out before strip i + inFlight in.
        const int quality = static_cast<int>(std::lround(partner.jpegQuality * 100));
        const auto inFlight = static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
        std::vector<Strip> slots(inFlight);
        const auto slot = [&](std::int64_t y0) -> Strip& {
            return slots[static_cast<std::size_t>(y0 / stripRows) % inFlight];
        };
        std::string images;
        std::int64_t next = 0;
        const auto nextStrip = [&](tbb::flow_control& control) -> std::int64_t {
            if (next >= rows) {
                control.stop();
                return 0;
            }
            const std::int64_t y0 = next;
            next += stripRows;
            return y0;
        };
        const auto encodeStrip = [&](std::int64_t y0) {
            const std::int64_t n = std::min(stripRows, rows - y0);
            auto jpeg = ImageFiles::jpegData(image.crop({0, y0, columns, y0 + n}), quality);
            if (!jpeg)
                throw EngineError(localized("The print file could not be written."));
            slot(y0) = Strip{y0, n, std::move(*jpeg)};
            return y0;
        };
        const auto takeStrip = [&](std::int64_t y0) {
            Strip strip = std::move(slot(y0));
            const std::int64_t object = table.addStream(
                std::move(strip.jpeg), "/Type /XObject /Subtype /Image /Width " + std::to_string(columns) +
                                           " /Height " + std::to_string(strip.rows) +
                                           " /BitsPerComponent 8 /ColorSpace " + colourSpace + " /Filter /DCTDecode");
            const std::string name = "Im" + std::to_string(y0);
            if (!images.empty())
                images += ' ';
            images += "/" + name + " " + reference(object);
            const double share = static_cast<double>(strip.rows) / static_cast<double>(rows);
            const double below = static_cast<double>(rows - y0 - strip.rows) / static_cast<double>(rows);
            lines.push_back("q " + pdfNumber(page.w) + " 0 0 " + pdfNumber(page.h * share) + " " + pdfNumber(page.b) +
                            " " + pdfNumber(page.b + page.h * below) + " cm /" + name + " Do Q");
        };
        tbb::parallel_pipeline(
            inFlight, tbb::make_filter<void, std::int64_t>(tbb::filter_mode::serial_in_order, nextStrip) &
                          tbb::make_filter<std::int64_t, std::int64_t>(tbb::filter_mode::parallel, encodeStrip) &
                          tbb::make_filter<std::int64_t, void>(tbb::filter_mode::serial_in_order, takeStrip));

        std::string content;
        for (const auto& line : lines)
            content.append(line).push_back('\n');
        const std::int64_t contents = table.addStream(
            PrinterPDF::zlib(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size())),
            "/Filter /FlateDecode");

        const std::int64_t pages = table.reserve();
        const std::int64_t pageObject = table.reserve();
        catalog = table.reserve();
        table.set(pageObject, "<< /Type /Page /Parent " + reference(pages) + " /MediaBox " +
                                  PrinterPDF::pdfBox(0, 0, page.W, page.H) + " /BleedBox " +
                                  PrinterPDF::pdfBox(0, 0, page.W, page.H) + " /TrimBox " +
                                  PrinterPDF::pdfBox(page.b, page.b, page.b + page.w, page.b + page.h) +
                                  " /Resources << /ColorSpace << /CS0 " + colourSpace + " >> /XObject << " + images +
                                  " >> >> /Contents " + reference(contents) + " >>");
        table.set(pages, "<< /Type /Pages /Kids [" + reference(pageObject) + "] /Count 1 >>");
        table.set(catalog, "<< /Type /Catalog /Pages " + reference(pages) + " >>");

        info = table.reserve();
        date = PrinterPDF::pdfDate(std::chrono::system_clock::now());
        std::string title = slug;
        std::replace(title.begin(), title.end(), '-', ' ');
        title += " - " + paper + " - " + partner.name;
        table.set(info, "<< /Title " + PrinterPDF::pdfText(title) +
                            " /Creator (Rirazovar) /Producer (Rirazovar) /CreationDate (" + date + ") /ModDate (" +
                            date + ") >>");
    }

    fs::create_directories(*runFolder);
    // The PDF goes into a new file of a fresh name beside its target (never through a link), which
    // replaces the target once checked; every way out before that removes it.
    FileReplacement pdf(pdfFile);
    const fs::path& temporaryFile = pdf.temporary();
    table.write(temporaryFile, catalog, info);
    table = PrinterPDF::ObjectTable();

    if (!checks(temporaryFile, page))
        throw EngineError(localized("The print file could not be checked."));
    const FileDigest written = sha256OfFile(temporaryFile);
    JSON report = JSON::object({
        {"fingerprint", fingerprint},
        {"profile", partner.id},
        {"paper", paper},
        {"bleed_mm", partner.bleedMM},
        {"dpi", 300},
        {"color_space", "sRGB"},
        {"bytes", written.bytes},
        {"pdf_sha256", written.hex},
        {"created_at", date},
    });

    pdf.commit();
    report.writePythonFile(reportFile);
    return result(std::move(report));
}

}  // namespace rirazovar::PartnerPDF
