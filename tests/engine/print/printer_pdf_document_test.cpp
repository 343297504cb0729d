#include "engine/print/printer_pdf_document.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "engine/composition/poster_colours.h"
#include "engine/core/file_contents.h"
#include "engine/imaging/image_files.h"
#include "engine/print/page_geometry.h"
#include "tests/support/assets.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/print/printer_pdf_fixture.h"
#include "tests/support/programs.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::engineErrorOf;

std::filesystem::path pressProfilePath()
{
    return testing::assetsFolder() / "color" / "ISOcoated_v2_eci.icc";
}

const Bytes& documentPressProfile()
{
    static const Bytes bytes = fileContents(pressProfilePath());
    return bytes;
}

const CMYKConverter& pressConverter()
{
    static const CMYKConverter converter(documentPressProfile(), fileContents(CMYKConverter::tableURL(pressProfilePath())));
    return converter;
}

// What the press gets for an sRGB colour: the converter's CMYK held to the ink limit.
Bytes pressInk(const Bytes& rgb, std::int64_t pixels)
{
    Bytes cmyk = pressConverter().convert(rgb, pixels, 1);
    (void)PrinterPDF::limitInk(cmyk);
    return cmyk;
}

std::string documentFixed9(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9f", value);
    return text;
}

using testing::inflated;
using testing::lines;
using testing::PdfFile;
using testing::PdfObject;
using testing::readPdf;
using testing::unpredicted;

PrinterPDF::DocumentObjects build(const JSON& layout, ImageFiles::RawRows print, PrinterPDF::ObjectTable& table,
                                  std::vector<std::string>* progress = nullptr, std::string_view paper = "A3")
{
    const PrinterPDF::DocumentSource source{layout,      print,        pressConverter(),        paper, true,
                                            "anna-30-jahre", "D:20250102030405Z", documentPressProfile()};
    return PrinterPDF::buildDocument(
        source, [&](const std::string& text) { if (progress) progress->push_back(text); }, table);
}

JSON ivoryLayout()
{
    return JSON::parse(R"({"palette": "ivory", "paper": "A3", "orientation": "portrait"})");
}

// What a document says, read back through its cross-reference table: each object's body with its
// streams inflated and their stored lengths left out, and the trailer without the file's identifier
// (drawn anew for every file). The encoder may choose other matches for the same bytes from one run
// to the next, so two files that say the same can differ in their compressed streams and offsets.
struct DocumentContent {
    std::vector<std::pair<std::int64_t, std::string>> objects;
    std::string trailer;
    bool operator==(const DocumentContent&) const = default;
};

DocumentContent documentContent(const std::filesystem::path& path)
{
    const testing::PdfFile pdf = testing::readPdf(path);
    DocumentContent content;
    for (const auto& [number, object] : pdf.objects) {
        std::string body = object.text;
        if (object.stream) {
            const std::size_t length = body.rfind(" /Length ");
            body.erase(length, body.find(' ', length + 9) - length);
            const Bytes data = testing::inflated(object.data);
            body.append("\nstream\n").append(data.begin(), data.end());
        }
        content.objects.emplace_back(number, std::move(body));
    }
    content.trailer = testing::withoutIdentifier(pdf.trailer);
    return content;
}

// Names the first object in which two documents differ, for a failure's message.
std::string firstDifference(const DocumentContent& a, const DocumentContent& b)
{
    if (a.objects.size() != b.objects.size())
        return std::to_string(a.objects.size()) + " objects against " + std::to_string(b.objects.size());
    for (std::size_t i = 0; i < a.objects.size(); ++i)
        if (a.objects[i] != b.objects[i])
            return "object " + std::to_string(a.objects[i].first) + " (" + a.objects[i].second.substr(0, 80) + ")";
    return a.trailer == b.trailer ? std::string("nothing") : "the trailer: " + a.trailer + " against " + b.trailer;
}

// ---- the pixel operations -------------------------------------------------------------------------

TEST(PrinterPDF, LimitInkScalesColourAboveTheLimitAndKeepsBlack)
{
    const struct { Bytes pixel, limited; bool counted; } cases[] = {
        {{255, 255, 255, 255}, {153, 153, 153, 255}, true},
        {{255, 255, 255, 0}, {238, 238, 238, 0}, true},
        {{250, 240, 230, 10}, {244, 234, 224, 10}, true},
        {{255, 255, 204, 0}, {255, 255, 204, 0}, false},  // exactly 714
        {{200, 200, 200, 0}, {200, 200, 200, 0}, false},
        {{0, 0, 0, 255}, {0, 0, 0, 255}, false},
        {{255, 0, 0, 255}, {255, 0, 0, 255}, false},
        {{255, 255, 0, 255}, {229, 229, 0, 255}, true},
    };
    Bytes all;
    std::int64_t counted = 0;
    for (const auto& c : cases) {
        Bytes pixel = c.pixel;
        EXPECT_EQ(PrinterPDF::limitInk(pixel), c.counted ? 1 : 0) << int{c.pixel[0]} << "," << int{c.pixel[3]};
        EXPECT_EQ(pixel, c.limited) << int{c.pixel[0]} << "," << int{c.pixel[1]} << "," << int{c.pixel[2]} << ","
                                    << int{c.pixel[3]};
        all.insert(all.end(), c.pixel.begin(), c.pixel.end());
        counted += c.counted;
    }
    EXPECT_EQ(PrinterPDF::limitInk(all), counted);
    Bytes empty;
    EXPECT_EQ(PrinterPDF::limitInk(empty), 0);
}

TEST(PrinterPDF, PredictSubtractsThePixelBeforeWithinEachRow)
{
    const struct { const char* name; Bytes input; std::int64_t width, rows; Bytes output; } cases[] = {
        {"two pixels", {10, 20, 30, 40, 15, 18, 30, 50}, 2, 1, {10, 20, 30, 40, 5, 254, 0, 10}},
        {"one pixel", {10, 20, 30, 40}, 1, 1, {10, 20, 30, 40}},
        {"each row starts afresh", {1, 2, 3, 4, 5, 5, 5, 5, 9, 9, 9, 9, 0, 0, 0, 0}, 2, 2,
         {1, 2, 3, 4, 4, 3, 2, 1, 9, 9, 9, 9, 247, 247, 247, 247}},
        {"bytes after the rows kept", {1, 1, 1, 1, 3, 3, 3, 3, 7, 7}, 2, 1, {1, 1, 1, 1, 2, 2, 2, 2, 7, 7}},
        {"zero rows", {8, 7, 6, 5, 4, 3, 2, 1}, 2, 0, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"nothing", {}, 0, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrinterPDF::predict(c.input, c.width, c.rows), c.output) << c.name;
}

TEST(PrinterPDF, PdfBoxWritesNineDecimals)
{
    EXPECT_EQ(PrinterPDF::pdfBox(0, 0, 909.9212598425198, 1258.5826771653544),
              "[0.000000000 0.000000000 909.921259843 1258.582677165]");
    // Rounded as printf rounds the double's exact value.
    EXPECT_EQ(PrinterPDF::pdfBox(-0.25, 1e-10, 2.0000000005, 1e6), "[-0.250000000 0.000000000 2.000000001 1000000.000000000]");
}

TEST(PrinterPDF, BackgroundReadsTheHexadecimalAfterTheFirstCharacter)
{
    using RGB = std::array<std::uint8_t, 3>;
    const struct { const char* text; RGB rgb; } cases[] = {
        {"#ffffff", {255, 255, 255}}, {"#0a0b0c", {10, 11, 12}},  {"#F5F0E6", {245, 240, 230}},
        {"#zz0000", {0, 0, 0}},       {"#", {0, 0, 0}},            {"", {0, 0, 0}},
        {"#ff", {0, 0, 255}},         {"#12345678", {0x34, 0x56, 0x78}}, {"#123456789", {0, 0, 0}},
        {"#+ff", {0, 0, 255}},        {"#-1", {0, 0, 0}},          {"# ffffff", {0, 0, 0}},
        {"#ffffff ", {0, 0, 0}},      {"xff0000", {255, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrinterPDF::backgroundRGB(c.text), c.rgb) << '"' << c.text << '"';
}

// ---- the document ---------------------------------------------------------------------------------

TEST(PrinterPDF, DocumentNumbersItsObjectsAndWritesThePage)
{
    // Five pixels wide and 300 rows high: three strips of 128, 128 and 44 rows. Every fourth row is
    // black, which the ink limit changes.
    constexpr std::int64_t width = 5, height = 300;
    std::mt19937 random(11);
    Bytes rgb(static_cast<std::size_t>(width * height * 3));
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = i / (width * 3) % 4 == 0 ? 0 : static_cast<std::uint8_t>(random() & 255);
    const PillowImage print(width, height, 3, rgb);

    PrinterPDF::ObjectTable table;
    std::vector<std::string> progress;
    const auto objects = build(ivoryLayout(), ImageFiles::RawRows(print), table, &progress);
    Bytes allInk = pressConverter().convert(rgb, width * height, 1);
    EXPECT_EQ(objects.inkLimitedPixels, PrinterPDF::limitInk(allInk));
    EXPECT_GE(objects.inkLimitedPixels, 75);
    EXPECT_EQ(objects.catalog, 11);
    EXPECT_EQ(objects.info, 12);
    EXPECT_EQ(table.next(), 13);
    EXPECT_EQ(progress, (std::vector<std::string>{"Converting to CMYK and checking ink coverage… 43%",
                                                  "Converting to CMYK and checking ink coverage… 85%",
                                                  "Converting to CMYK and checking ink coverage… 100%"}));

    testing::TemporaryFolder folder;
    table.write(folder / "print.pdf", objects.catalog, objects.info);
    const PdfFile pdf = readPdf(folder / "print.pdf");
    ASSERT_EQ(pdf.objects.size(), 12u);

    // The strips: lossless CMYK of their rows.
    const std::int64_t stripRows[] = {128, 128, 44};
    for (std::int64_t i = 0; i < 3; ++i) {
        const PdfObject& strip = pdf.objects.at(i + 1);
        ASSERT_TRUE(strip.stream);
        EXPECT_EQ(strip.text, "<< /Type /XObject /Subtype /Image /Width 5 /Height " + std::to_string(stripRows[i]) +
                                  " /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter /FlateDecode /DecodeParms << "
                                  "/Predictor 2 /Colors 4 /BitsPerComponent 8 /Columns 5 >> /Length " +
                                  std::to_string(strip.data.size()) + " >>")
            << "strip " << i;
        const auto begin = allInk.begin() + i * 128 * width * 4;
        EXPECT_EQ(unpredicted(inflated(strip.data), width), Bytes(begin, begin + stripRows[i] * width * 4)) << "strip " << i;
    }
    EXPECT_EQ(pdf.objects.at(4).text, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >>");
    EXPECT_EQ(pdf.objects.at(5).text, "[/Separation /All /DeviceCMYK 4 0 R]");
    EXPECT_EQ(pdf.objects.at(6).text, "<< /N 4 /Filter /FlateDecode /Length " + std::to_string(pdf.objects.at(6).data.size()) + " >>");
    EXPECT_EQ(inflated(pdf.objects.at(6).data), documentPressProfile());
    EXPECT_EQ(pdf.objects.at(7).text,
              "<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39) /RegistryName "
              "(http://www.color.org) /Info (ISO Coated v2 \\(ECI\\)) /DestOutputProfile 6 0 R >>");
    EXPECT_EQ(pdf.objects.at(8).text, "<< /Filter /FlateDecode /Length " + std::to_string(pdf.objects.at(8).data.size()) + " >>");
    EXPECT_EQ(pdf.objects.at(9).text, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
    EXPECT_EQ(pdf.objects.at(10).text,
              "<< /Type /Page /Parent 9 0 R /MediaBox [0.000000000 0.000000000 909.921259843 1258.582677165] "
              "/BleedBox [25.511811024 25.511811024 884.409448819 1233.070866142] /TrimBox [34.015748031 "
              "34.015748031 875.905511811 1224.566929134] /Resources << /ColorSpace << /Reg 5 0 R >> /XObject << "
              "/Im0 1 0 R /Im128 2 0 R /Im256 3 0 R >> >> /Contents 8 0 R >>");
    EXPECT_EQ(pdf.objects.at(11).text, "<< /Type /Catalog /Pages 9 0 R /OutputIntents [7 0 R] >>");
    EXPECT_EQ(pdf.objects.at(12).text,
              "<< /Title (anna 30 jahre - A3 - Zezodevivud) /Creator (Vidudu printer exporter) /Producer (Vidudu) "
              "/CreationDate (D:20250102030405Z) /ModDate (D:20250102030405Z) /GTS_PDFXVersion (PDF/X-1:2001) "
              "/GTS_PDFXConformance (PDF/X-1a:2001) /Trapped /False >>");
    EXPECT_NE(pdf.trailer.find("/Root 11 0 R /Info 12 0 R"), std::string::npos);

    // The content: background, three strips, the marks.
    const auto content = lines(inflated(pdf.objects.at(8).data));
    ASSERT_EQ(content.size(), 1u + 3 + 1 + 8 + 1);
    const auto hex = Engine::posterColours(ivoryLayout()).bg;
    const auto background = PrinterPDF::backgroundRGB(hex);
    const Bytes ground = pressInk(Bytes(background.begin(), background.end()), 1);
    EXPECT_EQ(content[0], "q " + documentFixed9(ground[0] / 255.0) + " " + documentFixed9(ground[1] / 255.0) + " " +
                              documentFixed9(ground[2] / 255.0) + " " + documentFixed9(ground[3] / 255.0) +
                              " k 25.511811024 25.511811024 858.897637795 1207.559055118 re f Q")
        << hex;
    EXPECT_EQ(content[1], "q 841.889763780 0 0 507.968503937 34.015748031 716.598425197 cm /Im0 Do Q");
    EXPECT_EQ(content[2], "q 841.889763780 0 0 507.968503937 34.015748031 208.629921260 cm /Im128 Do Q");
    EXPECT_EQ(content[3], "q 841.889763780 0 0 174.614173228 34.015748031 34.015748031 cm /Im256 Do Q");
    EXPECT_EQ(content[4], "q 0.250000000 w /Reg CS 1 SCN");
    EXPECT_EQ(content[5], "17.007874016 34.015748031 m 2.834645669 34.015748031 l S");
    EXPECT_EQ(content[12], "875.905511811 1241.574803150 m 875.905511811 1255.748031496 l S");
    EXPECT_EQ(content[13], "Q");
}

TEST(PrinterPDF, DocumentReportsEachStripInOrderRoundingHalvesToEven)
{
    // 1024 rows: the strips end at 12.5 %, 25 %, 37.5 % …
    PrinterPDF::ObjectTable table;
    std::vector<std::string> progress;
    (void)build(ivoryLayout(), ImageFiles::RawRows(PillowImage(1, 1024, {40, 90, 160})), table, &progress);
    std::vector<std::string> expected;
    for (const int percent : {12, 25, 38, 50, 62, 75, 88, 100})
        expected.push_back("Converting to CMYK and checking ink coverage… " + std::to_string(percent) + "%");
    EXPECT_EQ(progress, expected);
}

TEST(PrinterPDF, DocumentPassesOnTheFailuresOfItsSteps)
{
    // A print whose file turns out damaged below its first strips, and a paper without a page.
    testing::TemporaryFolder folder;
    const PillowImage pattern = testing::quadrantImage(40, 700);
    ImageFiles::save(pattern, folder / "print.png", ImageFiles::Dpi{300});
    const Bytes file = fileContents(folder / "print.png");
    testing::writeBytes(folder / "cut.png", Bytes(file.begin(), file.end() - 40));
    {
        PrinterPDF::ObjectTable table;
        ImageFiles::RawRows print(folder / "cut.png");
        try {
            (void)build(ivoryLayout(), std::move(print), table);
            ADD_FAILURE() << "a cut print was converted";
        } catch (const ImageFiles::ReadError& error) {
            EXPECT_EQ(error.description, "cannot identify image file '" + (folder / "cut.png").string() + "'");
        }
    }
    {
        PrinterPDF::ObjectTable table;
        EXPECT_EQ(engineErrorOf([&] {
                      (void)build(ivoryLayout(), ImageFiles::RawRows(PillowImage(4, 4, {1, 2, 3})), table, nullptr,
                                  "B5");
                  }),
                  "Choose a supported paper size.");
    }
    // A failure while the strips are on their way stops the others and reaches the caller.
    PrinterPDF::ObjectTable table;
    std::int64_t reports = 0;
    ImageFiles::RawRows print(PillowImage(6, 128 * 40, {10, 20, 30}));
    const PrinterPDF::DocumentSource source{ivoryLayout(), print, pressConverter(), "A3", true, "x", "D:1", documentPressProfile()};
    EXPECT_EQ(engineErrorOf([&] {
                  (void)PrinterPDF::buildDocument(
                      source,
                      [&](const std::string&) {
                          if (++reports == 2)
                              throw EngineError("stop");
                      },
                      table);
              }),
              "stop");
    EXPECT_EQ(reports, 2);
}

// ---- an A3 print through the writer, qpdf and Ghostscript --------------------------------------------

// Flat colours laid out in a grid of blocks over the whole print, so that every block spans strips.
constexpr std::int64_t a3Width = 3508, a3Height = 4961;
constexpr int blockColumns = 3, blockRows = 4;
const std::array<std::array<std::uint8_t, 3>, blockColumns * blockRows> blockColours{{
    {255, 255, 255}, {0, 0, 0},     {200, 30, 40},  {20, 120, 200},
    {250, 220, 0},   {0, 160, 90},  {128, 128, 128}, {90, 40, 140},
    {240, 180, 150}, {30, 30, 60},  {0, 200, 230},  {180, 0, 120},
}};

int blockAt(std::int64_t x, std::int64_t y)
{
    const auto column = static_cast<int>(x * blockColumns / a3Width);
    const auto row = static_cast<int>(y * blockRows / a3Height);
    return row * blockColumns + column;
}

PillowImage a3Print()
{
    Bytes rgb(static_cast<std::size_t>(a3Width * a3Height * 3));
    for (std::int64_t y = 0; y < a3Height; ++y)
        for (std::int64_t x = 0; x < a3Width; ++x) {
            const auto& colour = blockColours[static_cast<std::size_t>(blockAt(x, y))];
            std::copy(colour.begin(), colour.end(), rgb.begin() + (y * a3Width + x) * 3);
        }
    return PillowImage(a3Width, a3Height, 3, std::move(rgb));
}

// A PAM file of Ghostscript's CMYK device: a text header, then C, M, Y, K bytes per pixel.
struct Plates {
    std::int64_t width = 0, height = 0;
    Bytes cmyk;
    [[nodiscard]] const std::uint8_t* at(std::int64_t x, std::int64_t y) const
    {
        return cmyk.data() + (y * width + x) * 4;
    }
};

Plates readPam(const std::filesystem::path& path)
{
    const Bytes bytes = fileContents(path);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t end = text.find("ENDHDR\n");
    Plates plates;
    std::istringstream header(text.substr(0, end));
    for (std::string word; header >> word;) {
        if (word == "WIDTH")
            header >> plates.width;
        else if (word == "HEIGHT")
            header >> plates.height;
    }
    plates.cmyk.assign(bytes.begin() + static_cast<std::ptrdiff_t>(end + 7), bytes.end());
    EXPECT_EQ(plates.cmyk.size(), static_cast<std::size_t>(plates.width * plates.height * 4));
    return plates;
}

// The document written for a full A3 print; rendered at 72 dpi a pixel is a point.
TEST(PrinterPDF, A3DocumentPassesQpdfAndPrintsItsColoursOnThePlates)
{
    const PillowImage print = a3Print();
    // A black ground: the bleed's rich black must come out held to the ink limit too.
    const JSON layout = JSON::parse(R"({"paper": "A3", "orientation": "portrait", "background": "#000000",
        "colours": {"background": "#000000", "ink": "#ffffff", "shape": "#333333", "accent": "#cccccc"}})");
    testing::TemporaryFolder folder;

    PrinterPDF::ObjectTable table;
    std::vector<std::string> progress;
    const auto objects = build(layout, ImageFiles::RawRows(print), table, &progress);
    table.write(folder / "print.pdf", objects.catalog, objects.info);
    EXPECT_EQ(objects.catalog, 39 + 8);
    EXPECT_EQ(objects.info, 39 + 9);
    ASSERT_EQ(progress.size(), 39u);
    EXPECT_EQ(progress.front(), "Converting to CMYK and checking ink coverage… 3%");
    EXPECT_EQ(progress.back(), "Converting to CMYK and checking ink coverage… 100%");

    const PdfFile pdf = readPdf(folder / "print.pdf");
    ASSERT_EQ(pdf.objects.size(), 48u);
    EXPECT_NE(pdf.objects.at(39).text.find("/Height 97 "), std::string::npos);
    EXPECT_NE(pdf.objects.at(46).text.find("/XObject << /Im0 1 0 R /Im128 2 0 R "), std::string::npos);
    EXPECT_NE(pdf.objects.at(46).text.find(" /Im4864 39 0 R >> >> /Contents 44 0 R >>"), std::string::npos);
    const auto content = lines(inflated(pdf.objects.at(44).data));
    ASSERT_EQ(content.size(), 1u + 39 + 1 + 8 + 1);
    EXPECT_EQ(content[1], "q 841.889763780 0 0 30.717708361 34.015748031 1193.849220772 cm /Im0 Do Q");
    // The last strip, 97 rows, sits on the trim's bottom.
    EXPECT_EQ(content[39], "q 841.889763780 0 0 23.278263368 34.015748031 34.015748031 cm /Im4864 Do Q");

    // The same document made on one thread says the same.
    {
        PrinterPDF::ObjectTable serial;
        tbb::task_arena(1).execute([&] { (void)build(layout, ImageFiles::RawRows(print), serial); });
        serial.write(folder / "serial.pdf", objects.catalog, objects.info);
        const DocumentContent parallel = documentContent(folder / "print.pdf"),
                              single = documentContent(folder / "serial.pdf");
        EXPECT_TRUE(parallel == single) << firstDifference(parallel, single);
    }

    const auto check = testing::runProgram({"qpdf", "--check", (folder / "print.pdf").string()});
    EXPECT_EQ(check.exitStatus, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos) << check.output;

    // Colour managed, with DeviceCMYK taken to be in the press profile and the plates made for the same
    // profile: Ghostscript sees the same profile on both sides and leaves the values as they are.
    const auto render = testing::runProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pamcmyk32",
                                             "-r72", "-sDefaultCMYKProfile=" + pressProfilePath().string(),
                                             "-sOutputICCProfile=" + pressProfilePath().string(),
                                             "-sOutputFile=" + (folder / "plates.pam").string(),
                                             (folder / "print.pdf").string()});
    ASSERT_EQ(render.exitStatus, 0) << render.output;
    const Plates plates = readPam(folder / "plates.pam");
    const auto page = PrinterPDF::geometry("A3", true).value();
    ASSERT_EQ(plates.width, std::lround(page.media.width));
    ASSERT_EQ(plates.height, std::lround(page.media.height));
    // The plate pixel under a point of the page.
    const auto plateAt = [&](double x, double y) {
        return plates.at(static_cast<std::int64_t>(x), static_cast<std::int64_t>(page.media.height - y));
    };
    const auto near = [](const std::uint8_t* actual, const Bytes& expected) {
        for (std::size_t c = 0; c < 4; ++c)
            if (std::abs(actual[c] - expected[c]) > 2)
                return false;
        return true;
    };
    const auto show = [](const std::uint8_t* p) {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
    };

    // The middle of every block.
    for (int block = 0; block < blockColumns * blockRows; ++block) {
        const double x = page.trim.x + page.trim.width * ((block % blockColumns) + 0.5) / blockColumns;
        const double y = page.trim.y + page.trim.height * (1 - ((block / blockColumns) + 0.5) / blockRows);
        const auto& colour = blockColours[static_cast<std::size_t>(block)];
        const Bytes expected = pressInk(Bytes(colour.begin(), colour.end()), 1);
        EXPECT_TRUE(near(plateAt(x, y), expected)) << "block " << block << ": " << show(plateAt(x, y))
                                                  << " against " << show(expected.data());
    }
    // The bleed, halfway between trim and bleed edge on every side, and the bare slug.
    const auto background = PrinterPDF::backgroundRGB(Engine::posterColours(layout).bg);
    const Bytes ground = pressInk(Bytes(background.begin(), background.end()), 1);
    ASSERT_GE(ground[0] + ground[1] + ground[2] + ground[3], PrinterPDF::inkLimit - 3) << show(ground.data());
    const double half = PrinterPDF::bleedMM / 2 * PrinterPDF::pointsPerMillimetre;
    const double middleX = page.trim.x + page.trim.width / 2, middleY = page.trim.y + page.trim.height / 2;
    const struct { const char* name; double x, y; } bleeds[] = {
        {"left", page.trim.x - half, middleY},
        {"right", page.trim.x + page.trim.width + half, middleY},
        {"bottom", middleX, page.trim.y - half},
        {"top", middleX, page.trim.y + page.trim.height + half},
    };
    for (const auto& b : bleeds)
        EXPECT_TRUE(near(plateAt(b.x, b.y), ground)) << b.name << " bleed: " << show(plateAt(b.x, b.y)) << " against "
                                                      << show(ground.data());
    EXPECT_TRUE(near(plateAt(10, 10), {0, 0, 0, 0})) << "slug: " << show(plateAt(10, 10));

    // Every mark has full ink on all four plates somewhere next to its middle.
    for (std::size_t m = 0; m < page.marks.size(); ++m) {
        const auto& mark = page.marks[m];
        const double x = (mark.from.x + mark.to.x) / 2, y = (mark.from.y + mark.to.y) / 2;
        bool inked = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const std::uint8_t* p = plateAt(x + dx, y + dy);
                inked = inked || (p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255);
            }
        EXPECT_TRUE(inked) << "mark " << m << " at " << x << "," << y;
    }
}

// ---- the same document, however the threads fall ---------------------------------------------------

// A photograph's kind of print: smooth gradients with grain, which every strip compresses differently,
// over a flat band and a band of near black that the ink limit changes; its last strip is a short one.
PillowImage grainyPrint()
{
    constexpr std::int64_t width = 1400, height = 1900;
    std::mt19937 random(5);
    Bytes rgb(static_cast<std::size_t>(width * height * 3));
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint8_t* p = rgb.data() + (y * width + x) * 3;
            if (y / 300 == 2) {
                p[0] = 200, p[1] = 30, p[2] = 40;
            } else if (y / 300 == 4) {
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(random() % 6);
            } else {
                p[0] = static_cast<std::uint8_t>(x * 255 / width + random() % 9);
                p[1] = static_cast<std::uint8_t>(y * 255 / height + random() % 9);
                p[2] = static_cast<std::uint8_t>((x + y) % 256);
            }
        }
    return PillowImage(width, height, 3, std::move(rgb));
}

// The printer PDF says the same, object for object and pixel for pixel, whether its strips are
// converted and compressed on one thread or many, while other documents and a print PNG are being
// compressed on the same threads at the same time, from a print in memory or read from its PNG file a
// few rows at a time.
TEST(PrinterPDF, DocumentDoesNotDependOnTheThreadsOrOtherWork)
{
    const PillowImage print = grainyPrint();
    testing::TemporaryFolder folder;
    ImageFiles::save(print, folder / "print.png", ImageFiles::Dpi{300});
    const JSON layout = ivoryLayout();
    using Rows = std::function<ImageFiles::RawRows()>;
    const Rows inMemory = [&] { return ImageFiles::RawRows(print); };
    const Rows fromFile = [&] { return ImageFiles::RawRows(folder / "print.png"); };
    const auto write = [&](const Rows& rows, const std::string& name) {
        PrinterPDF::ObjectTable table;
        const auto objects = build(layout, rows(), table);
        table.write(folder / name, objects.catalog, objects.info);
        return documentContent(folder / name);
    };

    DocumentContent reference;
    tbb::task_arena(1).execute([&] { reference = write(inMemory, "reference.pdf"); });
    const DocumentContent fromTheFile = write(fromFile, "from-file.pdf");
    ASSERT_TRUE(fromTheFile == reference) << firstDifference(fromTheFile, reference);

    // Rounds of documents made side by side: in the shared arena and in arenas of two and three threads,
    // beside a PNG writer whose strips go through the same compressor at another level.
    constexpr int rounds = 4;
    const struct { const char* name; int threads; bool fromFile; } makers[] = {
        {"shared", 0, false}, {"shared, from the file", 0, true}, {"two threads", 2, false},
        {"three threads, from the file", 3, true},
    };
    for (int round = 0; round < rounds; ++round) {
        std::array<DocumentContent, std::size(makers)> made;
        tbb::task_group group;
        for (std::size_t m = 0; m < std::size(makers); ++m)
            group.run([&, m] {
                const auto& maker = makers[m];
                const std::string name = "made-" + std::to_string(m) + ".pdf";
                const Rows& rows = maker.fromFile ? fromFile : inMemory;
                if (maker.threads == 0)
                    made[m] = write(rows, name);
                else
                    tbb::task_arena(maker.threads).execute([&] { made[m] = write(rows, name); });
            });
        group.run([&] { ImageFiles::save(print, folder / "beside.png", ImageFiles::Dpi{300}); });
        group.wait();
        for (std::size_t m = 0; m < std::size(makers); ++m)
            EXPECT_TRUE(made[m] == reference) << makers[m].name << ", round " << round << ": "
                                              << firstDifference(made[m], reference);
    }
}

}  // namespace
}  // namespace rirazovar
