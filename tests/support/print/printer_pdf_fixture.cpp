#include "tests/support/print/printer_pdf_fixture.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "engine/core/file_contents.h"
#include "engine/print/pdf_writer.h"
#include "engine/print/printer_pdf_document.h"
#include "engine/project/poster_tables.h"
#include "tests/support/assets.h"

namespace rirazovar::testing {

namespace {

std::string reference(std::int64_t number)
{
    return std::to_string(number) + " 0 R";
}

std::string box(const PrinterPDF::Rectangle& r)
{
    return PrinterPDF::pdfBox(r.x, r.y, r.x + r.width, r.y + r.height);
}

std::string imageDictionary(std::int64_t width, std::int64_t rows)
{
    const std::string w = std::to_string(width);
    return "/Type /XObject /Subtype /Image /Width " + w + " /Height " + std::to_string(rows) +
           " /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter /FlateDecode /DecodeParms << /Predictor 2 "
           "/Colors 4 /BitsPerComponent 8 /Columns " +
           w + " >>";
}

std::vector<std::uint8_t> encoded(std::span<const std::uint8_t> cmyk, std::int64_t width, std::int64_t rows)
{
    return PrinterPDF::zlib(PrinterPDF::predict(cmyk, width, rows));
}

}  // namespace

std::filesystem::path pressProfilePath()
{
    return assetsFolder() / "color" / "ISOcoated_v2_eci.icc";
}

const std::vector<std::uint8_t>& pressProfile()
{
    static const std::vector<std::uint8_t> bytes = fileContents(pressProfilePath());
    return bytes;
}

std::string fixed9(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9f", value);
    return text;
}

void replaceOnce(std::string& text, std::string_view from, std::string_view to)
{
    const auto at = text.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "\"" << from << "\" is not in \"" << text.substr(0, 400) << "\"";
        return;
    }
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "\"" << from << "\" is there twice";
    text.replace(at, from.size(), to);
}

FlatPrinterPDF::FlatPrinterPDF(std::string paperName, bool portraitPage, std::array<std::uint8_t, 4> inkValues)
    : paper(std::move(paperName)), portrait(portraitPage), ink(inkValues), profile(pressProfile())
{
    geometry = PrinterPDF::geometry(paper, portrait).value();
    const auto pixels = Engine::paperPixels(paper, 300, portrait);
    width = pixels.width;
    height = pixels.height;
    strips_ = (height + PrinterPDF::stripRows - 1) / PrinterPDF::stripRows;

    // Every full strip has the same bytes; only the last may be shorter.
    const auto fullStrip = encoded(stripPixels(0), width, PrinterPDF::stripRows);
    for (std::int64_t i = 0; i < strips_; ++i) {
        const std::int64_t rows = stripRows(i);
        objects.push_back({imageDictionary(width, rows),
                           rows == PrinterPDF::stripRows ? fullStrip : encoded(stripPixels(i), width, rows), true});
    }
    const std::int64_t s = strips_;
    objects.push_back({"<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >>", {}, false});
    objects.push_back({"[/Separation /All /DeviceCMYK " + reference(s + 1) + "]", {}, false});
    objects.push_back({"/N 4 /Filter /FlateDecode", {}, true});
    objects.push_back({"<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39) /RegistryName "
                       "(http://www.color.org) /Info (ISO Coated v2 \\(ECI\\)) /DestOutputProfile " +
                           reference(s + 3) + " >>",
                       {},
                       false});
    objects.push_back({"/Filter /FlateDecode", {}, true});
    objects.push_back({"<< /Type /Pages /Kids [" + reference(s + 7) + "] /Count 1 >>", {}, false});
    std::string xobjects;
    for (std::int64_t i = 0; i < strips_; ++i)
        xobjects += (i ? " /Im" : "/Im") + std::to_string(i * PrinterPDF::stripRows) + " " + reference(strip(i));
    objects.push_back({"<< /Type /Page /Parent " + reference(s + 6) + " /MediaBox " + box(geometry.media) +
                           " /BleedBox " + box(geometry.bleed) + " /TrimBox " + box(geometry.trim) +
                           " /Resources << /ColorSpace << /Reg " + reference(s + 2) + " >> /XObject << " + xobjects +
                           " >> >> /Contents " + reference(s + 5) + " >>",
                       {},
                       false});
    objects.push_back(
        {"<< /Type /Catalog /Pages " + reference(s + 6) + " /OutputIntents [" + reference(s + 4) + "] >>", {}, false});
    objects.push_back({"<< /Title (flat - " + paper +
                           " - Zezodevivud) /Creator (Vidudu printer exporter) /Producer (Vidudu) /CreationDate "
                           "(D:20250102030405Z) /ModDate (D:20250102030405Z) /GTS_PDFXVersion (PDF/X-1:2001) "
                           "/GTS_PDFXConformance (PDF/X-1a:2001) /Trapped /False >>",
                       {},
                       false});

    const auto& bleed = geometry.bleed;
    const auto& trim = geometry.trim;
    content.push_back("q 0.000000000 0.000000000 0.000000000 0.200000000 k " + fixed9(bleed.x) + " " + fixed9(bleed.y) +
                      " " + fixed9(bleed.width) + " " + fixed9(bleed.height) + " re f Q");
    for (std::int64_t i = 0; i < strips_; ++i) {
        const std::int64_t y0 = i * PrinterPDF::stripRows, y1 = y0 + stripRows(i);
        const double h = static_cast<double>(height);
        content.push_back("q " + fixed9(trim.width) + " 0 0 " +
                          fixed9(trim.height * (static_cast<double>(y1 - y0) / h)) + " " + fixed9(trim.x) + " " +
                          fixed9(trim.height * (static_cast<double>(height - y1) / h) + trim.y) + " cm /Im" +
                          std::to_string(y0) + " Do Q");
    }
    content.push_back("q " + fixed9(PrinterPDF::markWeightPt) + " w /Reg CS 1 SCN");
    for (const auto& mark : geometry.marks)
        content.push_back(markLine(mark.from, mark.to));
    content.push_back("Q");
}

std::int64_t FlatPrinterPDF::add(Object object)
{
    objects.push_back(std::move(object));
    return static_cast<std::int64_t>(objects.size());
}

std::int64_t FlatPrinterPDF::stripRows(std::int64_t index) const
{
    return std::min(PrinterPDF::stripRows, height - index * PrinterPDF::stripRows);
}

std::vector<std::uint8_t> FlatPrinterPDF::stripPixels(std::int64_t index) const
{
    std::vector<std::uint8_t> cmyk(static_cast<std::size_t>(width * stripRows(index) * 4));
    for (std::size_t i = 0; i < cmyk.size(); i += 4)
        std::copy(ink.begin(), ink.end(), cmyk.begin() + static_cast<std::ptrdiff_t>(i));
    return cmyk;
}

void FlatPrinterPDF::setStripPixels(std::int64_t index, std::span<const std::uint8_t> cmyk)
{
    const auto rows = static_cast<std::int64_t>(cmyk.size()) / (width * 4);
    object(strip(index)).data = encoded(cmyk, width, rows);
}

std::string FlatPrinterPDF::markLine(PrinterPDF::Point from, PrinterPDF::Point to)
{
    return fixed9(from.x) + " " + fixed9(from.y) + " m " + fixed9(to.x) + " " + fixed9(to.y) + " l S";
}

void FlatPrinterPDF::write(const std::filesystem::path& path) const
{
    std::string lines;
    for (const auto& line : content)
        lines += line + "\n";
    PrinterPDF::ObjectTable table;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto number = static_cast<std::int64_t>(i + 1);
        const Object& object = objects[i];
        if (!object.stream) {
            table.set(table.reserve(), object.text);
            continue;
        }
        std::vector<std::uint8_t> data = object.data;
        if (number == profileStream())
            data = PrinterPDF::zlib(profile);
        else if (number == contents())
            data = PrinterPDF::zlib(std::span(reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()));
        (void)table.addStream(std::move(data), object.text);
    }
    table.write(path, catalog(), info());
}

PdfFile readPdf(const std::filesystem::path& path)
{
    const std::vector<std::uint8_t> bytes = fileContents(path);
    const std::string text(bytes.begin(), bytes.end());
    PdfFile file;
    const std::size_t startxref = text.rfind("startxref\n");
    const std::size_t xref = std::stoull(text.substr(startxref + 10));
    file.trailer = text.substr(text.find("trailer\n", xref), startxref - text.find("trailer\n", xref));
    std::istringstream table(text.substr(xref));
    std::string keyword;
    std::int64_t first = 0, count = 0;
    table >> keyword >> first >> count;
    for (std::int64_t number = 0; number < count; ++number) {
        std::string offset, generation, kind;
        table >> offset >> generation >> kind;
        if (kind != "n")
            continue;
        std::size_t at = std::stoull(offset);
        const std::string head = std::to_string(number) + " 0 obj\n";
        EXPECT_EQ(text.compare(at, head.size(), head), 0) << "object " << number;
        at += head.size();
        PdfObject object;
        const std::size_t lineEnd = text.find('\n', at);
        object.text = text.substr(at, lineEnd - at);
        if (text.compare(lineEnd + 1, 7, "stream\n") == 0) {
            object.stream = true;
            const std::size_t length = std::stoull(object.text.substr(object.text.rfind("/Length ") + 8));
            object.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(lineEnd + 8),
                               bytes.begin() + static_cast<std::ptrdiff_t>(lineEnd + 8 + length));
        }
        file.objects[number] = std::move(object);
    }
    return file;
}

std::string withoutIdentifier(const std::string& file, std::string* identifier)
{
    const std::string opening = "/ID [<";
    const auto at = file.find(opening);
    if (at == std::string::npos)
        return "(no identifier) " + file;
    const std::size_t first = at + opening.size();
    const std::string value = file.substr(first, 32);
    EXPECT_EQ(value.find_first_not_of("0123456789abcdef"), std::string::npos) << value;
    EXPECT_EQ(file.substr(first + 32, 37), "> <" + value + ">]");
    if (identifier)
        *identifier = value;
    std::string text = file;
    text.replace(first + 35, 32, "ID");
    text.replace(first, 32, "ID");
    return text;
}

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& data)
{
    z_stream stream{};
    inflateInit(&stream);
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 65536> buffer{};
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = buffer.data();
        stream.avail_out = buffer.size();
        status = inflate(&stream, Z_NO_FLUSH);
        const auto produced = static_cast<std::ptrdiff_t>(buffer.size() - stream.avail_out);
        out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
    }
    inflateEnd(&stream);
    EXPECT_EQ(status, Z_STREAM_END);
    return out;
}

std::vector<std::uint8_t> unpredicted(std::vector<std::uint8_t> bytes, std::int64_t width)
{
    const auto stride = static_cast<std::size_t>(width * 4);
    for (std::size_t row = 0; row < bytes.size(); row += stride)
        for (std::size_t i = 4; i < stride && row + i < bytes.size(); ++i)
            bytes[row + i] = static_cast<std::uint8_t>(bytes[row + i] + bytes[row + i - 4]);
    return bytes;
}

std::vector<std::string> lines(const std::vector<std::uint8_t>& content)
{
    std::vector<std::string> result;
    std::string text(content.begin(), content.end());
    EXPECT_EQ(text.back(), '\n');
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        result.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return result;
}

}  // namespace rirazovar::testing
