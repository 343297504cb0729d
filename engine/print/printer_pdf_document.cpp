#include "engine/print/printer_pdf_document.h"

#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/composition/poster_colours.h"
#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/print/page_geometry.h"

namespace rirazovar::PrinterPDF {

namespace {

// A number of the page's content and boxes: fixed point with nine decimals, as "%.9f" writes it in
// the C locale, whatever locale the process runs in.
std::string number(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 9);
    return std::string(text, result.ptr);
}

// One strip on its way from the print's rows to a compressed stream. Its buffers are kept from one
// strip to the next that takes its place.
struct DocumentStrip {
    std::int64_t y0 = 0;
    std::int64_t rows = 0;
    ImageFiles::RawRows::Batch stored;  // the rows as the print's file holds them
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> cmyk;
    std::vector<std::uint8_t> data;  // predicted, compressed C, M, Y, K
    std::int64_t limited = 0;
};

// The predictor in place: each row from its end, so every byte still sees its unchanged neighbour.
void predictInPlace(std::span<std::uint8_t> cmyk, std::int64_t width, std::int64_t rows)
{
    const auto stride = static_cast<std::size_t>(4 * std::max<std::int64_t>(width, 0));
    for (std::int64_t r = 0; r < rows; ++r) {
        std::uint8_t* row = cmyk.data() + static_cast<std::size_t>(r) * stride;
        for (std::size_t i = stride; i-- > 4;)
            row[i] = static_cast<std::uint8_t>(row[i] - row[i - 4]);
    }
}

// The strip's rows as the print's file holds them, taken in their turn.
void takeRows(ImageFiles::RawRows& print, DocumentStrip& strip, std::int64_t y0)
{
    strip.y0 = y0;
    strip.rows = std::min(y0 + stripRows, print.height()) - y0;
    if (print.take(strip.stored, strip.rows) != strip.rows)
        throw EngineError(localized("CMYK conversion failed."));
}

// The strip's rows decoded to R, G, B, in their turn.
void decodeRows(ImageFiles::RawRows& print, DocumentStrip& strip)
{
    strip.rgb.resize(static_cast<std::size_t>(3 * print.width() * strip.rows));
    print.decode(strip.stored, strip.rgb.data());
}

void compressStrip(const CMYKConverter& converter, std::int64_t width, DocumentStrip& strip)
{
    strip.cmyk.resize(static_cast<std::size_t>(4 * width * strip.rows));
    converter.convert(strip.rgb, width, strip.rows, strip.cmyk);
    strip.limited = limitInk(strip.cmyk);
    predictInPlace(strip.cmyk, width, strip.rows);
    strip.data = zlib(strip.cmyk);
}

std::string imageDictionary(std::int64_t width, std::int64_t rows)
{
    const std::string w = std::to_string(width);
    return "/Type /XObject /Subtype /Image /Width " + w + " /Height " + std::to_string(rows) +
           " /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter /FlateDecode /DecodeParms << /Predictor 2 "
           "/Colors 4 /BitsPerComponent 8 /Columns " +
           w + " >>";
}

std::string documentReference(std::int64_t number)
{
    return std::to_string(number) + " 0 R";
}

}  // namespace

std::int64_t limitInk(std::span<std::uint8_t> cmyk)
{
    std::int64_t changed = 0;
    for (std::size_t i = 0; i + 3 < cmyk.size(); i += 4) {
        std::uint8_t* p = cmyk.data() + i;
        const std::int32_t allowed = static_cast<std::int32_t>(inkLimit) - p[3];
        const std::int32_t sum = p[0] + p[1] + p[2];
        if (sum <= allowed)
            continue;
        p[0] = static_cast<std::uint8_t>(allowed * p[0] / sum);
        p[1] = static_cast<std::uint8_t>(allowed * p[1] / sum);
        p[2] = static_cast<std::uint8_t>(allowed * p[2] / sum);
        ++changed;
    }
    return changed;
}

std::vector<std::uint8_t> predict(std::span<const std::uint8_t> cmyk, std::int64_t width, std::int64_t rows)
{
    std::vector<std::uint8_t> output(cmyk.begin(), cmyk.end());
    predictInPlace(output, width, rows);
    return output;
}

std::string pdfNumber(double value)
{
    return number(value);
}

std::string pdfBox(double x0, double y0, double x1, double y1)
{
    return "[" + number(x0) + " " + number(y0) + " " + number(x1) + " " + number(y1) + "]";
}

std::array<std::uint8_t, 3> backgroundRGB(std::string_view colour)
{
    std::string_view digits = colour.empty() ? colour : colour.substr(1);
    if (!digits.empty() && digits.front() == '+')  // an explicit sign reads as a number too
        digits.remove_prefix(1);
    std::uint32_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        value = 0;
    return {static_cast<std::uint8_t>(value >> 16 & 255), static_cast<std::uint8_t>(value >> 8 & 255),
            static_cast<std::uint8_t>(value & 255)};
}

DocumentObjects buildDocument(const DocumentSource& source, const std::function<void(const std::string&)>& progress,
                              ObjectTable& table)
{
    const auto page = geometry(source.paper, source.portrait);
    if (!page)
        throw EngineError(localized("Choose a supported paper size."));
    const std::int64_t width = source.print.width(), height = source.print.height();
    std::vector<std::string> lines;

    // The bleed in the background colour, under everything else.
    {
        const auto rgb = backgroundRGB(Engine::posterColours(source.layout).bg);
        std::vector<std::uint8_t> ink = source.converter.convert(rgb, 1, 1);
        (void)limitInk(ink);
        lines.push_back("q " + number(ink[0] / 255.0) + " " + number(ink[1] / 255.0) + " " + number(ink[2] / 255.0) +
                        " " + number(ink[3] / 255.0) + " k " + number(page->bleed.x) + " " + number(page->bleed.y) +
                        " " + number(page->bleed.width) + " " + number(page->bleed.height) + " re f Q");
    }

    // The strips: read from the print in order in two steps (for a PNG: inflating the file's rows,
    // then undoing their filters), each step on one thread at a time but the two side by side on
    // neighbouring strips; then converted and compressed on every thread of the arena, a few strips in
    // flight, so that neither the print nor its CMYK ever exist whole; taken into the table strictly in
    // order. Reading runs beside the conversion of the strips before. The stages pass strip numbers; a
    // strip waits in its slot, strip i in slot i mod inFlight. The pipeline lets no more strips in than
    // it has tokens and lets them out in order, so strip i has left before strip i + inFlight comes in;
    // tokens for two more strips than threads let the reading run ahead while every thread converts.
    // (Data passed between the stages themselves would be lost, not freed, when a failure cancels the
    // pipeline.)
    DocumentObjects objects;
    std::string images;
    const auto inFlight = static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()) + 2);
    std::vector<DocumentStrip> slots(inFlight);
    const auto slot = [&](std::int64_t y0) -> DocumentStrip& {
        return slots[static_cast<std::size_t>(y0 / stripRows) % inFlight];
    };
    std::int64_t next = 0;
    const auto nextStrip = [&](tbb::flow_control& control) -> std::int64_t {
        if (next >= height) {
            control.stop();
            return 0;
        }
        const std::int64_t y0 = next;
        next += stripRows;
        takeRows(source.print, slot(y0), y0);
        return y0;
    };
    const auto decodeStrip = [&](std::int64_t y0) {
        decodeRows(source.print, slot(y0));
        return y0;
    };
    const auto makeStrip = [&](std::int64_t y0) {
        compressStrip(source.converter, width, slot(y0));
        return y0;
    };
    const auto takeStrip = [&](std::int64_t y0) {
        DocumentStrip& strip = slot(y0);
        const std::int64_t y1 = strip.y0 + strip.rows;
        objects.inkLimitedPixels += strip.limited;
        const std::int64_t object = table.addStream(std::move(strip.data), imageDictionary(width, strip.rows));
        strip.data = {};
        const std::string name = "Im" + std::to_string(strip.y0);
        if (!images.empty())
            images += ' ';
        images += "/" + name + " " + documentReference(object);

        // The strip's share of the trim height, the top strip at the top.
        const double rowsShare = static_cast<double>(strip.rows) / static_cast<double>(height);
        const double belowShare = static_cast<double>(height - y1) / static_cast<double>(height);
        lines.push_back("q " + number(page->trim.width) + " 0 0 " + number(page->trim.height * rowsShare) + " " +
                        number(page->trim.x) + " " + number(page->trim.height * belowShare + page->trim.y) + " cm /" +
                        name + " Do Q");

        if (progress) {
            const double percent = std::nearbyint(static_cast<double>(y1) / static_cast<double>(height) * 100);
            progress(localized("Converting to CMYK and checking ink coverage… %lld%",
                               {std::to_string(static_cast<std::int64_t>(percent))}));
        }
    };
    tbb::parallel_pipeline(inFlight,
                           tbb::make_filter<void, std::int64_t>(tbb::filter_mode::serial_in_order, nextStrip) &
                               tbb::make_filter<std::int64_t, std::int64_t>(tbb::filter_mode::serial_in_order,
                                                                            decodeStrip) &
                               tbb::make_filter<std::int64_t, std::int64_t>(tbb::filter_mode::parallel, makeStrip) &
                               tbb::make_filter<std::int64_t, void>(tbb::filter_mode::serial_in_order, takeStrip));

    const std::int64_t tint = table.reserve();
    table.set(tint, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >>");
    const std::int64_t registration = table.reserve();
    table.set(registration, "[/Separation /All /DeviceCMYK " + documentReference(tint) + "]");

    // The crop marks at full tint of the registration colour, so they print on every plate.
    lines.push_back("q " + number(markWeightPt) + " w /Reg CS 1 SCN");
    for (const auto& mark : page->marks)
        lines.push_back(number(mark.from.x) + " " + number(mark.from.y) + " m " + number(mark.to.x) + " " +
                        number(mark.to.y) + " l S");
    lines.emplace_back("Q");

    const std::int64_t profile = table.addStream(zlib(source.profileData), "/N 4 /Filter /FlateDecode");
    const std::int64_t intent = table.reserve();
    table.set(intent, "<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39) /RegistryName "
                      "(http://www.color.org) /Info (ISO Coated v2 \\(ECI\\)) /DestOutputProfile " +
                          documentReference(profile) + " >>");

    std::string content;
    for (const auto& line : lines)
        content.append(line).push_back('\n');
    const std::int64_t contents =
        table.addStream(zlib(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size())),
                        "/Filter /FlateDecode");

    const std::int64_t pages = table.reserve();
    const std::int64_t pageObject = table.reserve();
    objects.catalog = table.reserve();
    objects.info = table.reserve();
    const auto box = [](const Rectangle& r) { return pdfBox(r.x, r.y, r.x + r.width, r.y + r.height); };
    table.set(pageObject, "<< /Type /Page /Parent " + documentReference(pages) + " /MediaBox " + box(page->media) +
                              " /BleedBox " + box(page->bleed) + " /TrimBox " + box(page->trim) +
                              " /Resources << /ColorSpace << /Reg " + documentReference(registration) + " >> /XObject << " +
                              images + " >> >> /Contents " + documentReference(contents) + " >>");
    table.set(pages, "<< /Type /Pages /Kids [" + documentReference(pageObject) + "] /Count 1 >>");
    table.set(objects.catalog, "<< /Type /Catalog /Pages " + documentReference(pages) + " /OutputIntents [" +
                                   documentReference(intent) + "] >>");

    std::string title(source.slug);
    std::replace(title.begin(), title.end(), '-', ' ');
    title += " - " + std::string(source.paper) + " - Zezodevivud";
    const std::string date(source.date);
    table.set(objects.info, "<< /Title " + pdfText(title) +
                                " /Creator (Vidudu printer exporter) /Producer (Vidudu) /CreationDate (" + date +
                                ") /ModDate (" + date +
                                ") /GTS_PDFXVersion (PDF/X-1:2001) /GTS_PDFXConformance (PDF/X-1a:2001) /Trapped "
                                "/False >>");
    return objects;
}

}  // namespace rirazovar::PrinterPDF
