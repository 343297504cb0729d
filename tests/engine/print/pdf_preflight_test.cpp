#include "engine/print/pdf_preflight.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "engine/composition/poster_colours.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/localization.h"
#include "engine/print/cmyk_converter.h"
#include "engine/print/page_geometry.h"
#include "engine/print/pdf_writer.h"
#include "engine/print/printer_pdf_document.h"
#include "tests/support/print/printer_pdf_fixture.h"
#include "tests/support/programs.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::fixed9;
using testing::FlatPrinterPDF;
using testing::replaceOnce;

constexpr double mm = PrinterPDF::pointsPerMillimetre;

// "passed", or the message the preflight failed with.
std::string outcome(const std::filesystem::path& path, const std::string& paper, bool portrait)
{
    try {
        (void)PrinterPDF::validate(path, paper, testing::pressProfile(), portrait);
    } catch (const EngineError& error) {
        return error.message;
    }
    return "passed";
}

std::string failed(std::string_view label)
{
    return "PDF preflight failed: " + std::string(label);
}

// ---- changing written files -------------------------------------------------------------------------

std::string fileText(const std::filesystem::path& path)
{
    const Bytes bytes = fileContents(path);
    return {bytes.begin(), bytes.end()};
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
}

void editFile(const std::filesystem::path& path, const std::function<void(std::string&)>& edit)
{
    std::string text = fileText(path);
    edit(text);
    writeText(path, text);
}

// Where the cross-reference table starts, as the trailer says.
std::size_t startxref(const std::string& file)
{
    return std::stoull(file.substr(file.rfind("startxref\n") + 10));
}

// Moves the cross-reference table's offset of one object by a few bytes.
void shiftEntry(std::string& file, std::int64_t number, int by)
{
    const std::size_t entry =
        file.find("0000000000 65535 f \n", startxref(file)) + 20 * static_cast<std::size_t>(number);
    const auto offset = std::stoll(file.substr(entry, 10)) + by;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(offset));
    file.replace(entry, 10, digits, 10);
}

// Rewrites the file encrypted with RC4 (40 bits, which a PDF 1.3 file can carry) through qpdf.
void encrypt(const std::filesystem::path& path, const std::string& userPassword)
{
    const auto encrypted = path.string() + ".encrypted";
    const auto run = testing::runProgram({"qpdf", "--allow-weak-crypto", "--force-version=1.3", "--encrypt",
                                          userPassword, "owner", "40", "--", path.string(), encrypted});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    std::filesystem::rename(encrypted, path);
}

// ---- changing the pixels of a strip -----------------------------------------------------------------

void setPixel(FlatPrinterPDF& pdf, std::int64_t strip, std::int64_t x, std::int64_t y, std::array<std::uint8_t, 4> cmyk)
{
    Bytes pixels = pdf.stripPixels(strip);
    std::copy(cmyk.begin(), cmyk.end(), pixels.begin() + (y * pdf.width + x) * 4);
    pdf.setStripPixels(strip, pixels);
}

void resizeStrip(FlatPrinterPDF& pdf, std::int64_t strip, std::int64_t byBytes)
{
    Bytes pixels = pdf.stripPixels(strip);
    pixels.resize(static_cast<std::size_t>(static_cast<std::int64_t>(pixels.size()) + byBytes), pixels.front());
    const std::int64_t rows = pdf.stripRows(strip);
    // The bytes as they are, predicted where whole rows are and compressed.
    Bytes predicted = PrinterPDF::predict(pixels, pdf.width,
                                          std::min(rows, static_cast<std::int64_t>(pixels.size()) / (pdf.width * 4)));
    pdf.object(pdf.strip(strip)).data = PrinterPDF::zlib(predicted);
}

// The strip's pixels, predicted, as a zlib stream of stored blocks: every byte of the data stands in
// the stream as it is, so one changed there still inflates to the strip's full length.
Bytes storedStrip(FlatPrinterPDF& pdf, std::int64_t strip)
{
    const Bytes predicted = PrinterPDF::predict(pdf.stripPixels(strip), pdf.width, pdf.stripRows(strip));
    uLongf length = compressBound(static_cast<uLong>(predicted.size()));
    Bytes stored(length);
    EXPECT_EQ(compress2(stored.data(), &length, predicted.data(), static_cast<uLong>(predicted.size()), 0), Z_OK);
    stored.resize(length);
    return stored;
}

std::string box(const PrinterPDF::Rectangle& r)
{
    return PrinterPDF::pdfBox(r.x, r.y, r.x + r.width, r.y + r.height);
}

// ---- one change each --------------------------------------------------------------------------------

struct Change {
    const char* name;
    std::function<void(FlatPrinterPDF&)> change;
    std::function<void(const std::filesystem::path&, const FlatPrinterPDF&)> edit;  // of the written file
    std::string expected;
};

std::vector<Change> changes()
{
    const auto none = [](FlatPrinterPDF&) {};
    return {
        // The file and the reader.
        {"a later version in the header", none,
         [](const auto& path, const FlatPrinterPDF&) {
             editFile(path, [](std::string& f) { f.replace(0, 8, "%PDF-1.4"); });
         },
         failed("PDF version")},
        {"an empty file", none, [](const auto& path, const FlatPrinterPDF&) { writeText(path, ""); },
         failed("PDF version")},
        {"no PDF after the header", none,
         [](const auto& path, const FlatPrinterPDF&) { writeText(path, "%PDF-1.3\n" + std::string(3000, 'x') + "\n"); },
         failed("unreadable")},
        {"a truncated file", none,
         [](const auto& path, const FlatPrinterPDF&) {
             editFile(path, [](std::string& f) { f.resize(f.size() * 2 / 3); });
         },
         failed("unreadable")},
        {"a trailer pointing beside its table", none,
         [](const auto& path, const FlatPrinterPDF&) {
             editFile(path, [](std::string& f) {
                 const std::string number = std::to_string(startxref(f));
                 replaceOnce(f, "startxref\n" + number, "startxref\n" + std::to_string(startxref(f) + 1));
             });
         },
         failed("unreadable")},
        {"an object three bytes from where the table says", none,
         [](const auto& path, const FlatPrinterPDF& pdf) {
             editFile(path, [&](std::string& f) { shiftEntry(f, pdf.info(), 3); });
         },
         failed("unreadable")},
        {"a stream one byte longer than its length", none,
         [](const auto& path, const FlatPrinterPDF&) {
             editFile(path, [](std::string& f) {
                 const std::string key = "/N 4 /Filter /FlateDecode /Length ";
                 const std::size_t at = f.find(key) + key.size();
                 const std::size_t end = f.find(' ', at);
                 f.replace(at, end - at, std::to_string(std::stoll(f.substr(at, end - at)) - 1));
             });
         },
         failed("unreadable")},

        {"a second page",
         [](FlatPrinterPDF& pdf) {
             const std::int64_t second = pdf.add({pdf.text(pdf.page()), {}, false});
             replaceOnce(pdf.text(pdf.pages()), "/Count 1", "/Count 2");
             replaceOnce(pdf.text(pdf.pages()), " 0 R]", " 0 R " + std::to_string(second) + " 0 R]");
         },
         {},
         failed("single unencrypted page")},
        {"a page that is no dictionary",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.pages()), std::to_string(pdf.page()) + " 0 R]", "(page)]");
         },
         {},
         failed("single unencrypted page")},
        {"a page tree without kids",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.pages()), "/Kids [" + std::to_string(pdf.page()) + " 0 R]", "/Kids []");
         },
         {},
         failed("single unencrypted page")},
        {"encrypted with a password", none, [](const auto& path, const FlatPrinterPDF&) { encrypt(path, "secret"); },
         failed("single unencrypted page")},
        {"encrypted without a user password", none, [](const auto& path, const FlatPrinterPDF&) { encrypt(path, ""); },
         failed("single unencrypted page")},

        // The information dictionary and the trailer.
        {"PDF/X-3",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.info()), "(PDF/X-1:2001)", "(PDF/X-3:2002)"); },
         {},
         failed("PDF/X version")},
        {"no information dictionary",
         [](FlatPrinterPDF& pdf) { pdf.text(pdf.info()) = "null"; },
         {},
         failed("PDF/X version")},
        {"PDF/X-1a:2003",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.info()), "(PDF/X-1a:2001)", "(PDF/X-1a:2003)"); },
         {},
         failed("PDF/X conformance")},
        {"Trapped Unknown",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.info()), "/Trapped /False", "/Trapped /Unknown"); },
         {},
         failed("trapping flag")},
        {"no Trapped entry",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.info()), " /Trapped /False", ""); },
         {},
         failed("trapping flag")},
        {"Trapped as a string",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.info()), "/Trapped /False", "/Trapped (False)"); },
         {},
         failed("trapping flag")},
        {"the identifier far from the end", none,
         [](const auto& path, const FlatPrinterPDF&) {
             editFile(path, [](std::string& f) { f += std::string(500, ' '); });
         },
         failed("document identifier")},

        // The output intent.
        {"two intents",
         [](FlatPrinterPDF& pdf) {
             const std::string intent = std::to_string(pdf.intent()) + " 0 R";
             replaceOnce(pdf.text(pdf.catalog()), "[" + intent + "]", "[" + intent + " " + intent + "]");
         },
         {},
         failed("output intent")},
        {"no intent",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.catalog()), " /OutputIntents [" + std::to_string(pdf.intent()) + " 0 R]", "");
         },
         {},
         failed("output intent")},
        {"FOGRA51",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.intent()), "(FOGRA39)", "(FOGRA51)"); },
         {},
         failed("FOGRA39 output intent")},
        {"a PDF/A intent",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.intent()), "/S /GTS_PDFX", "/S /GTS_PDFA1"); },
         {},
         failed("FOGRA39 output intent")},
        {"an intent that is no dictionary",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.catalog()), "[" + std::to_string(pdf.intent()) + " 0 R]", "[(FOGRA39)]");
         },
         {},
         failed("FOGRA39 output intent")},
        {"one changed profile byte",
         [](FlatPrinterPDF& pdf) { pdf.profile[pdf.profile.size() / 2] ^= 1; },
         {},
         failed("unmodified CMYK profile")},
        {"one profile byte more",
         [](FlatPrinterPDF& pdf) { pdf.profile.push_back(0); },
         {},
         failed("unmodified CMYK profile")},
        {"one profile byte less",
         [](FlatPrinterPDF& pdf) { pdf.profile.pop_back(); },
         {},
         failed("unmodified CMYK profile")},
        {"a profile of three components",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.profileStream()), "/N 4", "/N 3"); },
         {},
         failed("unmodified CMYK profile")},
        {"a profile that does not decode",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.profileStream()), "/FlateDecode", "/LZWDecode"); },
         {},
         failed("unmodified CMYK profile")},
        {"no profile",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.intent()), " /DestOutputProfile " + std::to_string(pdf.profileStream()) + " 0 R",
                         "");
         },
         {},
         failed("unmodified CMYK profile")},

        // The page.
        {"a trim box 0.01 pt off",
         [](FlatPrinterPDF& pdf) {
             auto trim = pdf.geometry.trim;
             const std::string before = box(trim);
             trim.width += 0.01;
             replaceOnce(pdf.text(pdf.page()), before, box(trim));
         },
         {},
         failed("page boxes / 3 mm bleed / crop-mark margin")},
        {"no trim box, which falls back to the media box",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.page()), " /TrimBox " + box(pdf.geometry.trim), ""); },
         {},
         failed("page boxes / 3 mm bleed / crop-mark margin")},
        {"no media box",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.page()), " /MediaBox " + box(pdf.geometry.media), ""); },
         {},
         failed("page boxes / 3 mm bleed / crop-mark margin")},
        {"a bleed box of three numbers",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.page()), "/BleedBox [", "/BleedBox [1 "); },
         {},
         failed("page boxes / 3 mm bleed / crop-mark margin")},
        {"checked as landscape",
         [](FlatPrinterPDF& pdf) { pdf.portrait = false; },
         {},
         failed("page boxes / 3 mm bleed / crop-mark margin")},
        {"checked for an unknown paper",
         [](FlatPrinterPDF& pdf) { pdf.paper = "B5"; },
         {},
         failed("page boxes / 3 mm bleed / crop-mark margin")},
        {"a font",
         [](FlatPrinterPDF& pdf) {
             const auto font = pdf.add({"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", {}, false});
             replaceOnce(pdf.text(pdf.page()), "/Resources << ",
                         "/Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> ");
         },
         {},
         failed("fonts/transparency/resources")},
        {"a graphics state",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.page()), "/Resources << ", "/Resources << /ExtGState << /G << /CA 0.5 >> >> ");
         },
         {},
         failed("fonts/transparency/resources")},
        {"no resources",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.page()), "/Resources", "/Resourcen"); },
         {},
         failed("fonts/transparency/resources")},
        {"a transparency group",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.page()), "/Type /Page ", "/Type /Page /Group << /S /Transparency >> ");
         },
         {},
         failed("interactive or transparent page")},
        {"an annotation list",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.page()), "/Type /Page ", "/Type /Page /Annots [] "); },
         {},
         failed("interactive or transparent page")},
        {"an open action",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.catalog()), "/Type /Catalog ",
                         "/Type /Catalog /OpenAction [" + std::to_string(pdf.page()) + " 0 R /Fit] ");
         },
         {},
         failed("interactive catalog")},
        {"a form",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.catalog()), "/Type /Catalog ", "/Type /Catalog /AcroForm << /Fields [] >> ");
         },
         {},
         failed("interactive catalog")},

        // The image strips.
        {"an RGB strip",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.strip(3)), "/DeviceCMYK", "/DeviceRGB"); },
         {},
         failed("CMYK-only images")},
        {"a form among the strips",
         [](FlatPrinterPDF& pdf) {
             const auto form = pdf.add({"/Type /XObject /Subtype /Form /BBox [0 0 1 1]", {}, true});
             replaceOnce(pdf.text(pdf.page()), "/XObject << ", "/XObject << /Fm0 " + std::to_string(form) + " 0 R ");
         },
         {},
         failed("CMYK-only images")},
        {"a JPEG strip",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.strip(3)), "/Filter /FlateDecode", "/Filter /DCTDecode"); },
         {},
         failed("lossless eight-bit images")},
        {"a filter array",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.strip(3)), "/Filter /FlateDecode", "/Filter [/FlateDecode]");
         },
         {},
         failed("lossless eight-bit images")},
        {"16-bit samples",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.strip(3)), "/BitsPerComponent 8 /ColorSpace", "/BitsPerComponent 16 /ColorSpace");
         },
         {},
         failed("lossless eight-bit images")},
        {"a soft mask",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.strip(3)), "/Type /XObject", "/Type /XObject /SMask 1 0 R");
         },
         {},
         failed("self-contained opaque image")},
        {"a strip one pixel wider",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.strip(3)), "/Width " + std::to_string(pdf.width) + " ",
                         "/Width " + std::to_string(pdf.width + 1) + " ");
         },
         {},
         failed("300 ppi image width")},
        {"the PNG predictor",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.strip(3)), "/Predictor 2", "/Predictor 15"); },
         {},
         failed("image predictor")},
        {"three colours in the predictor",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.strip(3)), "/Colors 4", "/Colors 3"); },
         {},
         failed("image predictor")},
        {"predictor columns of another width",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.strip(3)), "/Columns " + std::to_string(pdf.width),
                         "/Columns " + std::to_string(pdf.width - 1));
         },
         {},
         failed("image predictor")},
        {"no decode parameters",
         [](FlatPrinterPDF& pdf) {
             auto& text = pdf.text(pdf.strip(3));
             text.erase(text.find(" /DecodeParms"));
         },
         {},
         failed("image predictor")},
        {"one pixel short", [](FlatPrinterPDF& pdf) { resizeStrip(pdf, 3, -4); }, {}, failed("image data length")},
        {"three bytes short", [](FlatPrinterPDF& pdf) { resizeStrip(pdf, 3, -3); }, {}, failed("image data length")},
        {"one byte long", [](FlatPrinterPDF& pdf) { resizeStrip(pdf, 3, 1); }, {}, failed("image data length")},
        {"a row too many",
         [](FlatPrinterPDF& pdf) { resizeStrip(pdf, 3, pdf.width * 4); },
         {},
         failed("image data length")},
        {"a height beyond 64 bits",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.strip(3)), "/Height 128 ", "/Height 4611686018427387904 ");
         },
         {},
         failed("image data length")},
        {"a negative height",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.strip(3)), "/Height 128 ", "/Height -128 "); },
         {},
         failed("image data length")},
        {"a strip of stored blocks",
         [](FlatPrinterPDF& pdf) { pdf.object(pdf.strip(3)).data = storedStrip(pdf, 3); },
         {},
         "passed"},
        {"a flipped bit that still inflates to the full length",
         [](FlatPrinterPDF& pdf) {
             Bytes data = storedStrip(pdf, 3);
             data[data.size() / 2] ^= 0x10;
             pdf.object(pdf.strip(3)).data = data;
         },
         {},
         failed("unreadable image")},
        {"a wrong checksum",
         [](FlatPrinterPDF& pdf) { pdf.object(pdf.strip(3)).data.back() ^= 1; },
         {},
         failed("unreadable image")},
        {"a strip cut before the end of its stream",
         [](FlatPrinterPDF& pdf) {
             auto& data = pdf.object(pdf.strip(3)).data;
             data.resize(data.size() - 6);
         },
         {},
         failed("unreadable image")},
        {"a strip that does not inflate",
         [](FlatPrinterPDF& pdf) {
             pdf.object(pdf.strip(3)).data = {0x78, 0x9c, 'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'};
         },
         {},
         failed("unreadable image")},
        {"a predictor of 16-bit samples",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.strip(3)), "/BitsPerComponent 8 /Columns", "/BitsPerComponent 16 /Columns");
         },
         {},
         failed("unreadable image")},
        {"one row short",
         [](FlatPrinterPDF& pdf) {
             const auto last = pdf.strips() - 1;
             const auto rows = pdf.stripRows(last);
             replaceOnce(pdf.text(pdf.strip(last)), "/Height " + std::to_string(rows) + " ",
                         "/Height " + std::to_string(rows - 1) + " ");
             resizeStrip(pdf, last, -pdf.width * 4);
         },
         {},
         failed("300 ppi image height")},
        {"an empty XObject dictionary",
         [](FlatPrinterPDF& pdf) {
             auto& page = pdf.text(pdf.page());
             const auto from = page.find("/XObject << ") + 12;
             page.erase(from, page.find(" >>", from) - from);
         },
         {},
         failed("300 ppi image height")},
        {"no XObject dictionary",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.page()), "/XObject", "/XObjects"); },
         {},
         failed("300 ppi image height")},

        // The content stream.
        {"a text object",
         [](FlatPrinterPDF& pdf) { pdf.content.insert(pdf.content.begin() + 1, "BT ET"); },
         {},
         failed("unexpected painting operators")},
        {"a stroke colour set with K",
         [](FlatPrinterPDF& pdf) { pdf.content.insert(pdf.content.begin() + 1, "0 0 0 1 K"); },
         {},
         failed("unexpected painting operators")},
        {"a carriage return before a line feed",
         [](FlatPrinterPDF& pdf) { pdf.content.back() += "\r"; },
         {},
         failed("unexpected painting operators")},
        {"a letter outside ASCII",
         [](FlatPrinterPDF& pdf) { pdf.content.insert(pdf.content.begin() + 1, "\xC3\xA9"); },
         {},
         failed("unexpected painting operators")},
        {"a second colour space",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.page()), "/ColorSpace << ", "/ColorSpace << /CS1 /DeviceCMYK ");
         },
         {},
         failed("registration colour space")},
        {"registration in black only",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.text(pdf.colourSpace()), "/All", "/Black"); },
         {},
         failed("registration colour space")},
        {"CS after another name",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.content[pdf.markLine(0) - 1], "/Reg CS", "/DeviceCMYK CS"); },
         {},
         failed("registration colour space")},
        {"a half tint",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.content[pdf.markLine(0) - 1], " 1 SCN", " 0.5 SCN"); },
         {},
         failed("registration colour space")},
        {"seven marks",
         [](FlatPrinterPDF& pdf) {
             pdf.content.erase(pdf.content.begin() + static_cast<std::ptrdiff_t>(pdf.markLine(7)));
         },
         {},
         failed("eight crop marks")},
        {"nine marks",
         [](FlatPrinterPDF& pdf) {
             pdf.content.insert(pdf.content.begin() + static_cast<std::ptrdiff_t>(pdf.markLine(7)),
                                pdf.content[pdf.markLine(7)]);
         },
         {},
         failed("eight crop marks")},
        {"a ninth stroke",
         [](FlatPrinterPDF& pdf) { pdf.content.insert(pdf.content.end() - 1, "S"); },
         {},
         failed("eight crop marks")},
        {"the colour set twice",
         [](FlatPrinterPDF& pdf) { pdf.content.insert(pdf.content.end() - 1, "/Reg CS"); },
         {},
         failed("eight crop marks")},
        {"m as the first token",
         [](FlatPrinterPDF& pdf) { pdf.content.insert(pdf.content.begin(), "m"); },
         {},
         failed("eight crop marks")},
        {"a mark 1 mm into the bleed",
         [](FlatPrinterPDF& pdf) {
             // The left-bottom horizontal mark, moved 4 mm towards the trim: it starts 2 mm from the trim,
             // inside the 3 mm of bleed.
             auto mark = pdf.geometry.marks[0];
             mark.from.x += 4 * mm;
             mark.to.x += 4 * mm;
             pdf.content[pdf.markLine(0)] = FlatPrinterPDF::markLine(mark.from, mark.to);
         },
         {},
         failed("crop marks outside the bleed")},
        {"a mark beside the trim line",
         [](FlatPrinterPDF& pdf) {
             auto mark = pdf.geometry.marks[4];
             mark.from.y += 0.01;
             mark.to.y += 0.01;
             pdf.content[pdf.markLine(4)] = FlatPrinterPDF::markLine(mark.from, mark.to);
         },
         {},
         failed("crop marks outside the bleed")},
        {"a mark reaching the edge of the sheet",
         [](FlatPrinterPDF& pdf) {
             auto mark = pdf.geometry.marks[7];
             mark.to.y = pdf.geometry.media.height - 0.25;
             pdf.content[pdf.markLine(7)] = FlatPrinterPDF::markLine(mark.from, mark.to);
         },
         {},
         failed("crop marks outside the bleed")},
        {"a strip painted twice",
         [](FlatPrinterPDF& pdf) { pdf.content.insert(pdf.content.begin() + 1, pdf.content[pdf.stripLine(3)]); },
         {},
         failed("each strip painted once")},
        {"a strip never painted",
         [](FlatPrinterPDF& pdf) {
             pdf.content.erase(pdf.content.begin() + static_cast<std::ptrdiff_t>(pdf.stripLine(3)));
         },
         {},
         failed("each strip painted once")},
        {"one strip painted in place of another",
         [](FlatPrinterPDF& pdf) { replaceOnce(pdf.content[pdf.stripLine(3)], "/Im384 Do", "/Im256 Do"); },
         {},
         failed("each strip painted once")},
        {"Do as the first token",
         [](FlatPrinterPDF& pdf) { pdf.content.insert(pdf.content.begin(), "Do"); },
         {},
         failed("each strip painted once")},

        // Ink and size.
        {"a pixel of 715",
         [](FlatPrinterPDF& pdf) {
             setPixel(pdf, 7, 1200, 77, {255, 255, 205, 0});
         },
         {},
         failed("280% total ink coverage")},
        {"a fill colour of four ones",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.content[0], "0.000000000 0.000000000 0.000000000 0.200000000 k", "1 1 1 1 k");
         },
         {},
         failed("280% total ink coverage")},
        {"a fill colour beyond every number",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.content[0], "0.000000000 0.000000000 0.000000000 0.200000000 k", "1e999 0 0 0 k");
         },
         {},
         failed("280% total ink coverage")},
        {"k among the first four tokens",
         [](FlatPrinterPDF& pdf) { pdf.content.insert(pdf.content.begin(), "0 0 k"); },
         {},
         failed("280% total ink coverage")},
        {"two faults, the earlier rule named",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.info()), "/Trapped /False", "/Trapped /Unknown");
             replaceOnce(pdf.text(pdf.page()), "/Resources << ", "/Resources << /Font << >> ");
         },
         {},
         failed("trapping flag")},

        // Changes the press does not mind.
        {"a pixel of 714",
         [](FlatPrinterPDF& pdf) {
             setPixel(pdf, 7, 1200, 77, {255, 255, 204, 0});
         },
         {},
         "passed"},
        {"a trim box 0.0005 pt off",
         [](FlatPrinterPDF& pdf) {
             auto trim = pdf.geometry.trim;
             const std::string before = box(trim);
             trim.x -= 0.0005;
             trim.width += 0.001;
             replaceOnce(pdf.text(pdf.page()), before, box(trim));
         },
         {},
         "passed"},
        {"the media box on the page tree",
         [](FlatPrinterPDF& pdf) {
             const std::string media = " /MediaBox " + box(pdf.geometry.media);
             replaceOnce(pdf.text(pdf.page()), media, "");
             replaceOnce(pdf.text(pdf.pages()), " /Count 1", " /Count 1" + media);
         },
         {},
         "passed"},
        {"the version as UTF-16 text",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.text(pdf.info()), "(PDF/X-1:2001)",
                         "<FEFF005000440046002F0058002D0031003A0032003000300031>");
         },
         {},
         "passed"},
        {"a word among the fill's numbers",
         [](FlatPrinterPDF& pdf) {
             replaceOnce(pdf.content[0], "q 0.000000000 0.000000000 0.000000000 0.200000000 k",
                         "0.000000000 0.000000000 0.200000000 q k");
         },
         {},
         "passed"},
    };
}

// Every rule on the flat page with one change: the first rule that breaks names itself.
TEST(PdfPreflight, NamesTheFirstRuleEachChangeBreaks)
{
    testing::TemporaryFolder folder;
    int index = 0;
    for (const Change& c : changes()) {
        FlatPrinterPDF pdf;
        c.change(pdf);
        const auto path = folder / ("case-" + std::to_string(index++) + ".pdf");
        pdf.write(path);
        if (c.edit)
            c.edit(path, pdf);
        EXPECT_EQ(outcome(path, pdf.paper, pdf.portrait), c.expected) << c.name;
    }
}

// ---- what a file that passes reports ----------------------------------------------------------------

JSON expectedReport(const char* inkPercent, std::int64_t strips, std::int64_t width, std::int64_t height)
{
    return JSON::object({
        {"passed", true},
        {"validation", "built-in structural and pixel preflight"},
        {"maximum_ink_percent", JSON::number(inkPercent)},
        {"image_strips", strips},
        {"trim_mm", JSON::array({width, height})},
        {"bleed_mm", 3},
        {"bleed_box_mm", JSON::array({width + 6, height + 6})},
        {"page_mm", JSON::array({width + 24, height + 24})},
        {"dpi", 300},
        {"color_profile", "ISO Coated v2 (ECI)"},
        {"pdf_standard", "PDF/X-1a:2001"},
        {"text", "flattened into 300 ppi artwork; no font dependencies"},
        {"crop_marks", true},
        {"crop_marks_spec", PrinterPDF::marksSpec()},
    });
}

TEST(PdfPreflight, ReportsThePaperInItsOrientationInWholeMillimetres)
{
    testing::TemporaryFolder folder;
    const struct {
        const char* paper;
        bool portrait;
        std::int64_t strips, width, height;
    } cases[] = {
        {"A3", true, 39, 297, 420},
        {"A3", false, 28, 420, 297},
        // 279.4 × 431.8 mm, rounded.
        {"US11x17", true, 40, 279, 432},
    };
    for (const auto& c : cases) {
        FlatPrinterPDF pdf(c.paper, c.portrait);
        const auto path = folder / (std::string(c.paper) + (c.portrait ? "-portrait.pdf" : "-landscape.pdf"));
        pdf.write(path);
        const JSON report = PrinterPDF::validate(path, c.paper, testing::pressProfile(), c.portrait);
        // The ink 40 + 30 + 20 + 10 of every pixel is above the fill's 51.
        EXPECT_EQ(report, expectedReport("39.216", c.strips, c.width, c.height)) << c.paper << " " << c.portrait;
        EXPECT_EQ(report.keys(), expectedReport("0.0", 0, 0, 0).keys());
        EXPECT_EQ(report["maximum_ink_percent"]->numberText(), "39.216");
        EXPECT_EQ(report["trim_mm"]->pythonCanonicalText(),
                  "[" + std::to_string(c.width) + ", " + std::to_string(c.height) + "]");
    }
}

TEST(PdfPreflight, ReportsTheMaximumInkOfAnyPixelAndOfTheFill)
{
    testing::TemporaryFolder folder;
    const std::array<std::uint8_t, 4> flat{40, 30, 20, 10}, white{0, 0, 0, 0};
    const struct {
        const char* name;
        std::array<std::uint8_t, 4> ink;
        std::optional<std::array<std::uint8_t, 4>> lastPixel;
        const char* fill;
        const char* percent;
    } cases[] = {
        {"a pixel of 700", flat, std::array<std::uint8_t, 4>{255, 190, 255, 0}, "0 0 0 0.2", "274.51"},
        {"a pixel of 714", flat, std::array<std::uint8_t, 4>{255, 255, 204, 0}, "0 0 0 0.2", "280.0"},
        {"a fill of 600", flat, std::nullopt, "1 1 0.2 0.152941176", "235.294"},
        // 1.5 × 255 is 382.5: the even 382, not 383.
        {"a fill of 382.5", white, std::nullopt, "0.5 0.5 0.5 0", "149.804"},
        {"no ink at all", white, std::nullopt, "0 0 0 0", "0.0"},
    };
    for (const auto& c : cases) {
        FlatPrinterPDF pdf("A3", true, c.ink);
        const std::int64_t last = pdf.strips() - 1;
        if (c.lastPixel)
            setPixel(pdf, last, pdf.width - 1, pdf.stripRows(last) - 1, *c.lastPixel);
        replaceOnce(pdf.content[0], "0.000000000 0.000000000 0.000000000 0.200000000 k", std::string(c.fill) + " k");
        const auto path = folder / "ink.pdf";
        pdf.write(path);
        const JSON report = PrinterPDF::validate(path, "A3", testing::pressProfile(), true);
        EXPECT_EQ(report["maximum_ink_percent"]->numberText(), c.percent) << c.name;
    }
}

// The identifier is searched in the last 400 bytes only: its "/ID [" may begin 400 bytes before the
// end, not 401.
TEST(PdfPreflight, FindsTheIdentifierInTheLast400Bytes)
{
    testing::TemporaryFolder folder;
    const auto path = folder / "identifier.pdf";
    FlatPrinterPDF().write(path);
    const std::string written = fileText(path);
    const std::size_t fromEnd = written.size() - written.rfind("/ID [");
    for (const std::size_t distance : {fromEnd, std::size_t{399}, std::size_t{400}, std::size_t{401}}) {
        writeText(path, written + std::string(distance - fromEnd, '\n'));
        EXPECT_EQ(outcome(path, "A3", true), distance <= 400 ? "passed" : failed("document identifier")) << distance;
    }
}

// The file padded to `size` bytes with a hole before its cross-reference table, which moves to the
// end with the trailer: every object stays where it was, and the file system stores nothing for the
// hole.
void writeSparse(const std::string& file, std::uint64_t size, const std::filesystem::path& path)
{
    const std::size_t xref = startxref(file);
    std::string tail = file.substr(xref);
    const std::string oldOffset = std::to_string(xref);
    // The new offset has ten digits.
    const std::uint64_t offset = size - (tail.size() - oldOffset.size() + 10);
    ASSERT_EQ(std::to_string(offset).size(), 10u);
    replaceOnce(tail, "startxref\n" + oldOffset + "\n", "startxref\n" + std::to_string(offset) + "\n");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, file.data(), xref, 0), static_cast<ssize_t>(xref));
    EXPECT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(tail.size()));
    ::close(fd);
    ASSERT_EQ(std::filesystem::file_size(path), size);
}

TEST(PdfPreflight, TakesFilesUpToTwoBillionBytes)
{
    testing::TemporaryFolder folder;
    const auto path = folder / "large.pdf";
    FlatPrinterPDF().write(path);
    const std::string written = fileText(path);

    writeSparse(written, 2'000'000'000, path);
    EXPECT_EQ(outcome(path, "A3", true), "passed");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_LT(status.st_blocks * 512, 10'000'000) << "the padding is a hole";

    writeSparse(written, 2'000'000'001, path);
    EXPECT_EQ(outcome(path, "A3", true), failed("2 GB transfer limit"));
}

// The message is the user's language; the rule's label stays as it is, even where a catalogue has the
// same words.
TEST(PdfPreflight, TranslatesTheMessageButNotTheLabel)
{
    testing::TemporaryFolder folder;
    const auto path = folder / "trapped.pdf";
    FlatPrinterPDF pdf;
    replaceOnce(pdf.text(pdf.info()), "/Trapped /False", "/Trapped /Unknown");
    pdf.write(path);
    setLocalizationCatalogue({{"PDF preflight failed: %@", "Preflight mislukt: %@"}, {"trapping flag", "overvulling"}});
    const std::string message = outcome(path, "A3", true);
    setLocalizationCatalogue({});
    EXPECT_EQ(message, "Preflight mislukt: trapping flag");
}

TEST(PdfPreflight, ThrowsTheFileSystemsErrorForAFileItCannotRead)
{
    testing::TemporaryFolder folder;
    EXPECT_THROW((void)PrinterPDF::validate(folder / "missing.pdf", "A3", testing::pressProfile(), true),
                 std::filesystem::filesystem_error);
    EXPECT_THROW((void)PrinterPDF::validate(folder.path(), "A3", testing::pressProfile(), true),
                 std::filesystem::filesystem_error);
}

// ---- a printer PDF of a real print ------------------------------------------------------------------

TEST(PdfPreflight, PassesTheDocumentOfAnA3PrintWithItsReport)
{
    // Bands of colours and a ramp of light greys at the left edge.
    const std::int64_t width = 3508, height = 4961;
    const std::array<std::array<std::uint8_t, 3>, 5> bands{
        {{255, 255, 255}, {250, 200, 40}, {200, 30, 60}, {20, 120, 70}, {40, 30, 110}}};
    std::set<std::array<std::uint8_t, 3>> colours;
    Bytes rgb(static_cast<std::size_t>(width * height * 3));
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            std::array<std::uint8_t, 3> colour = bands[static_cast<std::size_t>(y * 5 / height)];
            if (x < 256) {
                const auto grey = static_cast<std::uint8_t>(128 + x / 2);
                colour = {grey, grey, grey};
            }
            colours.insert(colour);
            std::copy(colour.begin(), colour.end(), rgb.begin() + (y * width + x) * 3);
        }
    const PillowImage print(width, height, 3, std::move(rgb));
    const CMYKConverter converter(testing::pressProfile(),
                                  fileContents(CMYKConverter::tableURL(testing::pressProfilePath())));
    const JSON layout = JSON::parse(R"({"paper": "A3", "orientation": "portrait", "palette": "ivory"})");

    testing::TemporaryFolder folder;
    const auto path = folder / "anna-30-jahre-A3-Zezodevivud-300dpi.pdf";
    PrinterPDF::ObjectTable table;
    ImageFiles::RawRows rows(print);
    const PrinterPDF::DocumentSource source{layout, rows,            converter,           "A3",
                                            true,   "anna-30-jahre", "D:20250102030405Z", testing::pressProfile()};
    const auto objects = PrinterPDF::buildDocument(
        source, [](const std::string&) {}, table);
    table.write(path, objects.catalog, objects.info);

    // The ink the press gets: each colour of the print and the ivory of the bleed, converted and held
    // to the limit.
    std::int64_t maximum = 0;
    const auto ink = [&](const std::array<std::uint8_t, 3>& colour) {
        Bytes cmyk = converter.convert(colour, 1, 1);
        (void)PrinterPDF::limitInk(cmyk);
        maximum = std::max<std::int64_t>(maximum, cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3]);
    };
    for (const auto& colour : colours)
        ink(colour);
    ink(PrinterPDF::backgroundRGB(Engine::posterColours(layout).bg));
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.3f", static_cast<double>(maximum) / 255 * 100);

    const JSON report = PrinterPDF::validate(path, "A3", testing::pressProfile(), true);
    const JSON expected = expectedReport("0.0", 39, 297, 420);
    EXPECT_EQ(report.keys(), expected.keys());
    for (const auto& key : expected.keys()) {
        if (key != "maximum_ink_percent") {
            EXPECT_EQ(report[key], expected[key]) << key;
        }
    }
    // Its shortest form: "%.3f" read back, without the trailing zeros.
    EXPECT_EQ(report["maximum_ink_percent"]->numberText(), JSON(std::stod(percent)).numberText()) << maximum;
    EXPECT_GT(maximum, 400);
    EXPECT_LT(maximum, PrinterPDF::inkLimit);
}

}  // namespace
}  // namespace rirazovar
