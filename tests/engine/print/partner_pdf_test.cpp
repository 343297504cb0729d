#include "engine/print/partner_pdf.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/file_contents.h"
#include "engine/core/file_stamp.h"
#include "engine/core/sha256.h"
#include "engine/imaging/image_files.h"
#include "engine/print/cmyk_converter.h"
#include "engine/print/composition_key.h"
#include "tests/engine/print/print_export_fixture.h"
#include "tests/support/engine_errors.h"
#include "tests/support/programs.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::engineErrorOf;
using testing::ExportProject;
using testing::LayoutChange;
using testing::layoutMember;
using testing::layoutWithout;
using testing::readText;
using testing::fixed9;

struct Export {
    JSON result;
    std::vector<std::string> progress;
};

Export exportFor(const ExportProject& project, std::string_view partner,
                 const std::function<void(const std::string&)>& also = {})
{
    Export done;
    done.result = PartnerPDF::exportPDF(project.store().currentLayout(), project.output(), project.settings(), partner,
                                        [&](const std::string& message) {
                                            done.progress.push_back(message);
                                            if (also)
                                                also(message);
                                        });
    return done;
}

// The page dictionary of a written partner PDF: the object that says "/Type /Page ".
std::string pageOf(const testing::PdfFile& pdf)
{
    for (const auto& [number, object] : pdf.objects)
        if (object.text.starts_with("<< /Type /Page /Parent"))
            return object.text;
    ADD_FAILURE() << "no page";
    return {};
}


void expectQpdfPasses(const fs::path& pdf)
{
    const auto check = testing::runProgram({"qpdf", "--check", pdf.string()});
    EXPECT_EQ(check.exitStatus, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos) << check.output;
}

TEST(PartnerPDF, KnowsFourPartnersAndTheirBleeds)
{
    const auto& profiles = PartnerPDF::profiles();
    const std::vector<PartnerPDF::Profile> expected{
        {"gelato", "Gelato", 4.0, 0.92},
        {"peecho", "Peecho", 3.0, 0.92},
        {"printful", "Printful", 0.0, 0.92},
        {"prodigi", "Prodigi", 0.0, 0.92},
    };
    ASSERT_EQ(profiles.size(), expected.size());
    for (const auto& profile : expected)
        EXPECT_EQ(profiles.at(profile.id), profile) << profile.id;
    EXPECT_EQ(PartnerPDF::version, 2);
    // The same table for every caller.
    EXPECT_EQ(&PartnerPDF::profiles(), &profiles);
}

TEST(PartnerPDF, RefusesWhatItCannotExportAndWritesNothing)
{
    const std::string unsupported = "This print partner is not supported by this version of the app.";
    const std::string noPrint = "Prepare the full-resolution print first, then export the printer PDF.";
    const std::string missing = "The prepared print is missing. Prepare the print again.";
    const std::string unreadable = "The prepared print could not be read. Prepare the print again.";
    const std::string wrongSize = "Prepare a full-size 300 DPI RGB print first.";

    const struct {
        const char* name;
        const char* partner;
        LayoutChange change;
        std::string message;
    } cases[] = {
        {"a partner id in another case", "Gelato", layoutMember("paper", "B5"), unsupported},
        {"an unknown partner", "fedex", layoutMember("print", 5), unsupported},
        {"an empty partner id", "", {}, unsupported},
        {"unknown paper", "gelato", layoutMember("paper", "B5"), "Choose a supported paper size."},
        // Without a paper the export is for A2, and the A3 print has the wrong size for it.
        {"no paper counts as A2", "gelato", layoutWithout("paper"), wrongSize},
        {"no print", "gelato", layoutWithout("print"), noPrint},
        {"a print that is no text", "gelato", layoutMember("print", 5), noPrint},
        {"a print path without its slash", "gelato", layoutMember("print", "output/r0/print-a3.png"), noPrint},
        {"a print path out through ..", "gelato",
         [](ExportProject& p) {
             fs::copy_file(p.output() / "r0" / "print-a3.png", p.root() / "data" / "print-a3.png");
             p.layout.set("print", "/output/../data/print-a3.png");
         },
         missing},
        {"no id", "gelato", layoutWithout("id"), missing},
        {"an empty id", "gelato", layoutMember("id", ""), missing},
        {"an id of two dots", "gelato", layoutMember("id", ".."), missing},
        {"a run folder that links out of the project", "gelato",
         [](ExportProject& p) {
             fs::create_directories(p.outside() / "elsewhere");
             fs::create_directory_symlink(p.outside() / "elsewhere", p.output() / "r9");
             p.layout.set("id", "r9");
         },
         missing},
        {"a print in a folder that links out of the project", "gelato",
         [](ExportProject& p) {
             fs::create_directories(p.outside() / "prints");
             fs::copy_file(p.output() / "r0" / "print-a3.png", p.outside() / "prints" / "print-a3.png");
             fs::create_directory_symlink(p.outside() / "prints", p.output() / "r8");
             p.layout.set("print", "/output/r8/print-a3.png");
         },
         missing},
        {"no print file", "gelato", [](ExportProject& p) { fs::remove(p.output() / "r0" / "print-a3.png"); }, missing},
        {"a print that is no image", "gelato",
         [](ExportProject& p) { std::ofstream(p.output() / "r0" / "print-a3.png") << "not an image"; }, unreadable},
        {"a landscape print for a portrait poster", "gelato", layoutMember("orientation", "landscape"), wrongSize},
    };
    for (const auto& c : cases) {
        ExportProject project;
        if (c.change)
            c.change(project);
        project.store().setCurrent(project.layout);
        const auto before = testing::listing(project.output());
        EXPECT_EQ(engineErrorOf([&] { (void)exportFor(project, c.partner); }), c.message) << c.name;
        EXPECT_EQ(testing::listing(project.output()), before) << c.name;
    }
}

TEST(PartnerPDF, WritesTheA2PortraitGelatoPageAndReusesIt)
{
    ExportProject project("A2", true);
    project.layout.set("title", "summer");
    project.layout.set("occasion", "30");
    project.layout.set("background", "#fdfbf5");
    project.layout.set("colours", JSON::object({{"background", "#fdfbf5"},
                                                {"ink", "#222222"},
                                                {"shape", "#dddddd"},
                                                {"accent", "#aa7744"}}));
    project.writeLayouts();
    const fs::path pdf = project.output() / "r0" / "summer-30-A2-Gelato.pdf";
    const fs::path reportFile = project.output() / "r0" / "summer-30-A2-Gelato.json";

    const Export first = exportFor(project, "gelato");
    EXPECT_EQ(first.progress, std::vector<std::string>{"Preparing the print file for Gelato…"});
    EXPECT_EQ(first.result.keys(), (std::vector<std::string>{"partner_pdf", "partner_pdf_report"}));
    EXPECT_EQ(first.result["partner_pdf"], JSON("/output/r0/summer-30-A2-Gelato.pdf"));
    EXPECT_EQ(testing::listing(project.output() / "r0"),
              (std::vector<std::string>{"layout.json", "print-a2.png", "summer-30-A2-Gelato.json",
                                        "summer-30-A2-Gelato.pdf"}));

    const Bytes written = fileContents(pdf);
    const JSON report = *first.result["partner_pdf_report"];
    EXPECT_EQ(JSON::parseFile(reportFile), report);
    const JSON fingerprint = JSON::object({
        {"version", 2},
        {"profile", "gelato"},
        {"composition_key", compositionKey(project.layout)},
        {"source_sha256", sha256Hex(fileContents(project.output() / "r0" / "print-a2.png"))},
    });
    const std::string created = report["created_at"]->asString().value_or("");
    EXPECT_EQ(report, JSON::object({
                          {"fingerprint", fingerprint},
                          {"profile", "gelato"},
                          {"paper", "A2"},
                          {"bleed_mm", JSON::number("4.0")},
                          {"dpi", 300},
                          {"color_space", "sRGB"},
                          {"bytes", static_cast<std::int64_t>(written.size())},
                          {"pdf_sha256", sha256Hex(written)},
                          {"created_at", created},
                      }));
    EXPECT_EQ(report["bleed_mm"]->numberText(), "4.0");
    EXPECT_EQ(created.size(), 17u) << created;

    const testing::PdfFile file = testing::readPdf(pdf);
    // The profile, 14 strips, the content, the page tree, the page, the catalog and the information.
    ASSERT_EQ(file.objects.size(), 1u + 14 + 5);
    EXPECT_NE(file.trailer.find("/Root 19 0 R"), std::string::npos) << file.trailer;
    EXPECT_NE(file.trailer.find("/Info 20 0 R"), std::string::npos) << file.trailer;
    // The sRGB profile as a version 2 profile (2.1, in the header's ninth and tenth bytes), which every
    // reader of a PDF 1.3 file takes, with DeviceRGB for a reader that takes no profile at all.
    EXPECT_EQ(file.objects.at(1).text.substr(0, 51), "<< /N 3 /Alternate /DeviceRGB /Filter /FlateDecode ");
    const Bytes profile = testing::inflated(file.objects.at(1).data);
    EXPECT_TRUE(CMYKConverter::isSRGB(profile));
    ASSERT_GE(profile.size(), 128u);
    EXPECT_EQ(profile[8], 0x02);
    EXPECT_EQ(profile[9], 0x10);
    for (std::int64_t i = 0; i < 14; ++i) {
        const std::int64_t rows = i < 13 ? 512 : 7016 - 13 * 512;
        EXPECT_EQ(file.objects.at(2 + i).text,
                  "<< /Type /XObject /Subtype /Image /Width 4961 /Height " + std::to_string(rows) +
                      " /BitsPerComponent 8 /ColorSpace [/ICCBased 1 0 R] /Filter /DCTDecode /Length " +
                      std::to_string(file.objects.at(2 + i).data.size()) + " >>")
            << "strip " << i;
    }
    EXPECT_EQ(pageOf(file),
              "<< /Type /Page /Parent 17 0 R /MediaBox [0.000000000 0.000000000 1213.228346457 1706.456692913] "
              "/BleedBox [0.000000000 0.000000000 1213.228346457 1706.456692913] /TrimBox [11.338582677 11.338582677 "
              "1201.889763780 1695.118110236] /Resources << /ColorSpace << /CS0 [/ICCBased 1 0 R] >> /XObject << /Im0 "
              "2 0 R /Im512 3 0 R /Im1024 4 0 R /Im1536 5 0 R /Im2048 6 0 R /Im2560 7 0 R /Im3072 8 0 R /Im3584 9 0 R "
              "/Im4096 10 0 R /Im4608 11 0 R /Im5120 12 0 R /Im5632 13 0 R /Im6144 14 0 R /Im6656 15 0 R >> >> "
              "/Contents 16 0 R >>");
    EXPECT_EQ(file.objects.at(17).text, "<< /Type /Pages /Kids [18 0 R] /Count 1 >>");
    EXPECT_EQ(file.objects.at(19).text, "<< /Type /Catalog /Pages 17 0 R >>");
    EXPECT_EQ(file.objects.at(20).text,
              "<< /Title (summer 30 - A2 - Gelato) /Creator (Rirazovar) /Producer (Rirazovar) /CreationDate (" +
                  created + ") /ModDate (" + created + ") >>");

    const auto content = testing::lines(testing::inflated(file.objects.at(16).data));
    ASSERT_EQ(content.size(), 1u + 14);
    EXPECT_EQ(content[0], "q /CS0 cs 0.992156863 0.984313725 0.960784314 sc 0 0 1213.228346457 1706.456692913 re f Q");
    const double w = 420 * 2.834645669291339, h = 594 * 2.834645669291339, b = 4 * 2.834645669291339;
    for (std::int64_t i = 0; i < 14; ++i) {
        const double rows = i < 13 ? 512 : 360, below = 7016.0 - static_cast<double>(i) * 512 - rows;
        EXPECT_EQ(content[static_cast<std::size_t>(1 + i)],
                  "q " + fixed9(w) + " 0 0 " + fixed9(h * (rows / 7016)) + " " + fixed9(b) + " " +
                      fixed9(b + h * (below / 7016)) + " cm /Im" + std::to_string(i * 512) + " Do Q")
            << "strip " << i;
    }
    // The top strip at the top, the last one on the trim's bottom edge.
    EXPECT_EQ(content[1], "q 1190.551181102 0 0 122.875586960 11.338582677 1572.242523276 cm /Im0 Do Q");
    EXPECT_EQ(content[14], "q 1190.551181102 0 0 86.396897081 11.338582677 11.338582677 cm /Im6656 Do Q");

    // The strips hold the print's rows: the last one ends in the black edge rows, and its pixels are
    // near the print's.
    {
        testing::TemporaryFolder folder;
        std::ofstream(folder / "strip.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.objects.at(15).data.data()),
                   static_cast<std::streamsize>(file.objects.at(15).data.size()));
        const PillowImage strip = ImageFiles::rawPixels(folder / "strip.jpg");
        ASSERT_EQ(strip.width(), 4961);
        ASSERT_EQ(strip.height(), 360);
        const PillowImage print = testing::posterPrint(4961, 7016).crop({0, 6656, 4961, 7016});
        double difference = 0;
        for (std::size_t i = 0; i < strip.pixels().size(); ++i)
            difference += std::abs(strip.pixels()[i] - print.pixels()[i]);
        EXPECT_LT(difference / static_cast<double>(strip.pixels().size()), 2.0);
        EXPECT_LT(strip(2480, 359, 0) + strip(2480, 359, 1) + strip(2480, 359, 2), 30);
    }

    expectQpdfPasses(pdf);
    testing::renderForLooking(pdf, "partner-pdf-a2-gelato");

    // Unchanged: the stored report as it is, no progress, the file untouched.
    const auto stamp = fileStamp(pdf);
    const Export second = exportFor(project, "gelato");
    EXPECT_TRUE(second.progress.empty());
    EXPECT_EQ(second.result, first.result);
    EXPECT_EQ(fileStamp(pdf), stamp);

    // A changed PDF, a missing or broken report, or a missing PDF: made again.
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"a byte of the PDF changed",
         [&] {
             std::fstream bytes(pdf, std::ios::in | std::ios::out | std::ios::binary);
             bytes.seekp(300);
             bytes.put('#');
         }},
        {"the report deleted", [&] { fs::remove(reportFile); }},
        {"the report broken", [&] { std::ofstream(reportFile) << "{"; }},
        {"the PDF deleted", [&] { fs::remove(pdf); }},
    };
    for (const auto& change : changes) {
        change.change();
        const Export again = exportFor(project, "gelato");
        EXPECT_EQ(again.progress.size(), 1u) << change.name;
        EXPECT_EQ((*again.result["partner_pdf_report"])["pdf_sha256"], JSON(sha256Hex(fileContents(pdf))))
            << change.name;
        EXPECT_EQ(JSON::parseFile(reportFile), *again.result["partner_pdf_report"]) << change.name;
        EXPECT_FALSE(fs::exists(pdf.string() + ".tmp")) << change.name;
    }
}

TEST(PartnerPDF, GivesProdigiTheTrimAlone)
{
    ExportProject project;
    const JSON result = exportFor(project, "prodigi").result;
    EXPECT_EQ(result["partner_pdf"], JSON("/output/r0/Anna-40-A3-Prodigi.pdf"));
    const fs::path pdf = project.output() / "r0" / "Anna-40-A3-Prodigi.pdf";
    EXPECT_EQ((*result["partner_pdf_report"])["bleed_mm"]->numberText(), "0.0");

    const testing::PdfFile file = testing::readPdf(pdf);
    const std::string page = pageOf(file);
    const std::string box = "[0.000000000 0.000000000 841.889763780 1190.551181102]";
    EXPECT_NE(page.find("/MediaBox " + box + " /BleedBox " + box + " /TrimBox " + box), std::string::npos) << page;
    // 3508 × 4961: ten strips, the last of 353 rows.
    EXPECT_NE(page.find("/Im4608 11 0 R >>"), std::string::npos) << page;
    const auto content = testing::lines(testing::inflated(file.objects.at(12).data));
    ASSERT_EQ(content.size(), 11u);
    // The ivory palette's ground, #f6f2e9.
    EXPECT_EQ(content[0], "q /CS0 cs 0.964705882 0.949019608 0.913725490 sc 0 0 841.889763780 1190.551181102 re f Q");
    EXPECT_EQ(content[10], "q 841.889763780 0 0 84.713680091 0.000000000 0.000000000 cm /Im4608 Do Q");

    expectQpdfPasses(pdf);
    testing::renderForLooking(pdf, "partner-pdf-a3-prodigi");

    // Made again on one thread, every object but the information dictionary (its date) is the same:
    // the strips encoded on several threads enter the file in their order.
    fs::remove(project.output() / "r0" / "Anna-40-A3-Prodigi.json");
    tbb::task_arena(1).execute([&] { (void)exportFor(project, "prodigi"); });
    const testing::PdfFile serial = testing::readPdf(pdf);
    ASSERT_EQ(serial.objects.size(), file.objects.size());
    for (const auto& [number, object] : file.objects) {
        if (number == static_cast<std::int64_t>(file.objects.size()))
            continue;
        EXPECT_EQ(serial.objects.at(number).text, object.text) << "object " << number;
        EXPECT_TRUE(serial.objects.at(number).data == object.data) << "object " << number;
    }
}

TEST(PartnerPDF, AFailedWriteLeavesTheEarlierFileAndReportAndNoTemporaryFile)
{
    ExportProject project;
    const fs::path run = project.output() / "r0";
    (void)exportFor(project, "peecho");
    const Bytes pdf = fileContents(run / "Anna-40-A3-Peecho.pdf");
    const std::string report = readText(run / "Anna-40-A3-Peecho.json");

    // Another composition, so the file is made again; the disk refuses it after its first megabyte.
    project.layout.set("palette", "forest");
    project.writeLayouts();
    std::optional<testing::FileSizeLimit> limit;
    EXPECT_THROW((void)exportFor(project, "peecho", [&](const std::string&) { limit.emplace(1 << 20); }),
                 fs::filesystem_error);
    ASSERT_TRUE(limit.has_value());
    limit.reset();

    EXPECT_FALSE(fs::exists(run / "Anna-40-A3-Peecho.pdf.tmp"));
    EXPECT_TRUE(fileContents(run / "Anna-40-A3-Peecho.pdf") == pdf);
    EXPECT_EQ(readText(run / "Anna-40-A3-Peecho.json"), report);
}

}  // namespace
}  // namespace rirazovar
