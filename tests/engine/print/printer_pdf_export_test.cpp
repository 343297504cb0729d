#include "engine/print/printer_pdf_export.h"

#include <gtest/gtest.h>
#include <lcms2.h>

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
#include "engine/print/page_geometry.h"
#include "engine/print/printer_pdf_document.h"
#include "tests/engine/print/print_export_fixture.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/programs.h"
#include "tests/support/proof_tables.h"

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
using testing::savedProfile;
using testing::srgbProfile;
using testing::writeBytes;

constexpr const char* pdfName = "Anna-40-A3-Zezodevivud-300dpi.pdf";
constexpr const char* reportName = "Anna-40-A3-Zezodevivud-300dpi.json";

// The press profile with its description replaced, as Little CMS writes it out. A version 2 profile
// keeps its description in ASCII; version 4 in UTF-16.
Bytes pressProfileDescribed(const std::wstring& description, double version = 2.2)
{
    const Bytes& original = testing::pressProfile();
    cmsHPROFILE profile = cmsOpenProfileFromMem(original.data(), static_cast<cmsUInt32Number>(original.size()));
    cmsSetProfileVersion(profile, version);
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetWide(text, "en", "US", description.c_str());
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    return savedProfile(profile);
}

// The export of the project's current layout, with its progress texts kept.
struct PdfExport {
    JSON result;
    std::vector<std::string> progress;
};

PdfExport exportCurrent(const ExportProject& project, const std::function<void(const std::string&)>& also = {})
{
    PdfExport done;
    done.result = PrinterPDF::exportCurrent(project.store(), project.profile, [&](const std::string& message) {
        done.progress.push_back(message);
        if (also)
            also(message);
    });
    return done;
}

const std::string converting = "Converting the saved 300 DPI print to CMYK…";
const std::string writing = "Writing and validating the printer PDF…";
const std::string reused = "The current printer PDF is already saved.";

TEST(PrinterPDFExport, TellsTheISOCoatedV2ProfileByItsDescription)
{
    EXPECT_TRUE(PrinterPDF::profileIsISOCoatedV2(testing::pressProfile()));
    const struct {
        const char* name;
        Bytes profile;
        bool accepted;
    } cases[] = {
        {"spaces and tabs around it", pressProfileDescribed(L" \tISO Coated v2 (ECI)\t  "), true},
        {"no-break and ideographic spaces around it",
         pressProfileDescribed(L"\u00a0ISO Coated v2 (ECI)\u3000", 4.3), true},
        {"a line separator after it", pressProfileDescribed(L"ISO Coated v2 (ECI)\u2028", 4.3), false},
        {"a line break before it", pressProfileDescribed(L"\nISO Coated v2 (ECI)"), false},
        {"a line break after it", pressProfileDescribed(L"ISO Coated v2 (ECI)\r\n"), false},
        {"another press", pressProfileDescribed(L"ISO Coated v2 300% (ECI)"), false},
        {"other case", pressProfileDescribed(L"ISO coated v2 (ECI)"), false},
        {"an empty description", pressProfileDescribed(L""), false},
        {"an RGB profile", srgbProfile(), false},
        {"the profile cut short", Bytes(testing::pressProfile().begin(), testing::pressProfile().begin() + 200), false},
        {"no bytes", Bytes{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrinterPDF::profileIsISOCoatedV2(c.profile), c.accepted) << c.name;
}

TEST(PrinterPDFExport, RefusesWhatItCannotExportAndWritesNothing)
{
    const std::string unknownPaper = "Choose a supported paper size.";
    const std::string noPrint = "Prepare the full-resolution print first, then export the printer PDF.";
    const std::string badRun = "Invalid composition path.";
    const std::string badPrintPath = "Invalid prepared print path.";
    const std::string missing = "The prepared print is missing. Prepare the print again.";
    const std::string profileMissing = "The required ISO Coated v2 (ECI) CMYK profile is missing or incorrect.";

    const struct {
        const char* name;
        LayoutChange change;
        std::string message;
    } cases[] = {
        {"unknown paper", layoutMember("paper", "B5"), unknownPaper},
        // Without a paper the export is for A2, whose print has another name.
        {"no paper counts as A2", layoutWithout("paper"), missing},
        {"no print", layoutWithout("print"), noPrint},
        {"an empty print", layoutMember("print", ""), noPrint},
        {"a print that is no text", layoutMember("print", 5), noPrint},
        {"no id", layoutWithout("id"), badRun},
        {"an empty id", layoutMember("id", ""), badRun},
        {"an id of two dots", layoutMember("id", ".."), badRun},
        {"an id of two folders", layoutMember("id", "r0/sub"), badRun},
        {"a run folder that links out of the project",
         [](ExportProject& p) {
             fs::create_directories(p.outside() / "elsewhere");
             fs::create_directory_symlink(p.outside() / "elsewhere", p.output() / "r9");
             p.layout.set("id", "r9");
         },
         badRun},
        {"a print path without its slash", layoutMember("print", "output/r0/print-a3.png"), badPrintPath},
        {"a print path of another folder", layoutMember("print", "/data/r0/print-a3.png"), badPrintPath},
        {"a print path out through ..",
         [](ExportProject& p) {
             fs::copy_file(p.output() / "r0" / "print-a3.png", p.root() / "data" / "print-a3.png");
             fs::copy_file(p.output() / "r0" / "layout.json", p.root() / "data" / "layout.json");
             p.layout.set("print", "/output/../data/print-a3.png");
         },
         missing},
        {"a print file name in the wrong case",
         [](ExportProject& p) {
             fs::copy_file(p.output() / "r0" / "print-a3.png", p.output() / "r0" / "print-A3.png");
             p.layout.set("print", "/output/r0/print-A3.png");
         },
         missing},
        {"a print of another paper's name", layoutMember("print", "/output/r0/print-a2.png"), missing},
        {"a print in a folder that links out of the project",
         [](ExportProject& p) {
             fs::create_directories(p.outside() / "prints");
             fs::copy_file(p.output() / "r0" / "print-a3.png", p.outside() / "prints" / "print-a3.png");
             fs::copy_file(p.output() / "r0" / "layout.json", p.outside() / "prints" / "layout.json");
             fs::create_directory_symlink(p.outside() / "prints", p.output() / "r8");
             p.layout.set("print", "/output/r8/print-a3.png");
         },
         missing},
        {"no print file", [](ExportProject& p) { fs::remove(p.output() / "r0" / "print-a3.png"); }, missing},
        {"a print of another composition",
         [](ExportProject& p) {
             JSON other = p.layout;
             other.set("palette", "forest");
             p.store().writeLayout(other, "r0");
         },
         "The composition changed. Prepare its print again."},
        {"an RGB profile", [](ExportProject& p) { writeBytes(p.profile, srgbProfile()); }, profileMissing},
        {"a print one pixel short",
         [](ExportProject& p) {
             const auto size = Engine::paperPixels("A3", 300, true);
             ImageFiles::save(testing::posterPrint(size.width, size.height - 1), p.output() / "r0" / "print-a3.png",
                              ImageFiles::Dpi{300});
         },
         "Prepare a full-size 300 DPI RGB print first."},
        {"a portrait print of a landscape composition",
         [](ExportProject& p) {
             // The orientation is the composition's: its print run says the same.
             p.layout.set("orientation", "landscape");
             p.store().writeLayout(p.layout, "r0");
         },
         "Prepare a full-size 300 DPI RGB print first."},
        {"a landscape print for a portrait poster", layoutMember("orientation", "landscape"),
         "Prepare a full-size 300 DPI RGB print first."},
        {"no CMYK table beside the profile", [](ExportProject& p) { fs::remove(CMYKConverter::tableURL(p.profile)); },
         profileMissing},
    };
    for (const auto& c : cases) {
        ExportProject project;
        c.change(project);
        // The changed layout goes into current.json only: the run's layout.json is the print's.
        project.store().setCurrent(project.layout);
        const auto before = testing::listing(project.output());
        const std::string current = readText(project.output() / "current.json");
        std::vector<std::string> progress;
        EXPECT_EQ(engineErrorOf([&] {
                      (void)PrinterPDF::exportCurrent(project.store(), project.profile,
                                                      [&](const std::string& m) { progress.push_back(m); });
                  }),
                  c.message)
            << c.name;
        EXPECT_EQ(testing::listing(project.output()), before) << c.name;
        EXPECT_EQ(readText(project.output() / "current.json"), current) << c.name;
        EXPECT_LE(progress.size(), 1u) << c.name;  // at most the text of the conversion's start
    }

    // A profile that cannot be read is the file system's error.
    ExportProject project;
    fs::remove(project.profile);
    EXPECT_THROW((void)PrinterPDF::exportCurrent(project.store(), project.profile, {}), fs::filesystem_error);
}

TEST(PrinterPDFExport, ExportsRecordsAndThenReusesThePDF)
{
    ExportProject project;
    const PdfExport first = exportCurrent(project);

    ASSERT_EQ(first.progress.size(), 1u + 39 + 1);
    EXPECT_EQ(first.progress.front(), converting);
    EXPECT_EQ(first.progress[1], "Converting to CMYK and checking ink coverage… 3%");
    EXPECT_EQ(first.progress[39], "Converting to CMYK and checking ink coverage… 100%");
    EXPECT_EQ(first.progress.back(), writing);

    const fs::path pdf = project.output() / "r0" / pdfName;
    EXPECT_EQ(first.result.keys(), (std::vector<std::string>{"printer_pdf", "printer_pdf_report"}));
    EXPECT_EQ(first.result["printer_pdf"], JSON(std::string("/output/r0/") + pdfName));
    const JSON report = *first.result["printer_pdf_report"];
    EXPECT_EQ(JSON::parseFile(project.output() / "r0" / reportName), report);
    EXPECT_EQ(testing::listing(project.output() / "r0"),
              (std::vector<std::string>{reportName, pdfName, "layout.json", "print-a3.png"}));

    // The preflight's report, then the export's own members in their order.
    const auto keys = report.keys();
    ASSERT_GE(keys.size(), 6u);
    EXPECT_EQ(keys.front(), "passed");
    EXPECT_EQ(std::vector<std::string>(keys.end() - 6, keys.end()),
              (std::vector<std::string>{"fingerprint", "ink_limited_pixels", "bytes", "online_upload_ok", "pdf_sha256",
                                        "created_at"}));
    EXPECT_EQ(report["passed"], JSON(true));
    EXPECT_EQ(report["image_strips"], JSON(39));
    EXPECT_EQ(report["fingerprint"],
              JSON::object({{"version", 3},
                            {"composition_key", compositionKey(project.layout)},
                            {"source_sha256", sha256Hex(fileContents(project.output() / "r0" / "print-a3.png"))},
                            {"profile_sha256", sha256Hex(testing::pressProfile())}}));
    const Bytes written = fileContents(pdf);
    EXPECT_EQ(report["bytes"], JSON(static_cast<std::int64_t>(written.size())));
    EXPECT_EQ(report["online_upload_ok"], JSON(true));
    EXPECT_EQ(report["pdf_sha256"], JSON(sha256Hex(written)));
    // The print's black edge rows, and nothing else.
    EXPECT_EQ(report["ink_limited_pixels"], JSON(2 * testing::edgeRows * 3508));
    const std::string created = *report["created_at"]->asString();
    const std::string file(written.begin(), written.end());
    EXPECT_NE(file.find("/CreationDate (" + created + ") /ModDate (" + created + ")"), std::string::npos) << created;
    EXPECT_NE(file.find("/Title (Anna 40 - A3 - Zezodevivud)"), std::string::npos);

    // Both layouts gain the two members, everything else as it was.
    JSON expected = project.layout;
    expected.set("printer_pdf", *first.result["printer_pdf"]);
    expected.set("printer_pdf_report", report);
    EXPECT_EQ(project.store().currentLayout(), expected);
    EXPECT_EQ(project.store().layout("r0"), expected);

    const auto check = testing::runProgram({"qpdf", "--check", pdf.string()});
    EXPECT_EQ(check.exitStatus, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos) << check.output;
    testing::renderForLooking(pdf, "printer-pdf-a3");

    // Nothing changed: the stored report comes back as it is, and no file is written.
    const auto stamp = fileStamp(pdf), reportStamp = fileStamp(project.output() / "r0" / reportName);
    const PdfExport second = exportCurrent(project);
    EXPECT_EQ(second.progress, std::vector<std::string>{reused});
    EXPECT_EQ(second.result, first.result);
    EXPECT_EQ(fileStamp(pdf), stamp);
    EXPECT_EQ(fileStamp(project.output() / "r0" / reportName), reportStamp);
    EXPECT_EQ(project.store().currentLayout(), expected);
}

// The strips hold the print's pixels as they were when the print was decoded whole: each strip,
// inflated and with its predictor undone, is the converter's CMYK of the whole decoder's rows, held to
// the ink limit. The print has a band of noise, where the print writer uses every filter.
TEST(PrinterPDFExport, StripsHoldTheCMYKOfThePrintDecodedWhole)
{
    ExportProject project;
    const fs::path printFile = project.output() / "r0" / "print-a3.png";
    PillowImage print = ImageFiles::rawPixels(printFile);
    const PillowImage noise = testing::patternImage(0, 64, print.width(), 300, 3);
    const auto band = print.mutablePixels().subspan(static_cast<std::size_t>(print.width() * 3 * 2000));
    std::copy(noise.pixels().begin(), noise.pixels().end(), band.begin());
    ImageFiles::save(print, printFile, ImageFiles::Dpi{300});
    (void)exportCurrent(project);

    const auto whole = ImageFiles::rawPixelsAndProfile(printFile);
    ASSERT_EQ(whole.image, print);
    const CMYKConverter converter(testing::pressProfile(), fileContents(CMYKConverter::tableURL(project.profile)));
    const testing::PdfFile file = testing::readPdf(project.output() / "r0" / pdfName);
    const std::int64_t width = print.width(), strips = (print.height() + 127) / 128;
    for (std::int64_t i = 0; i < strips; ++i) {
        const std::int64_t y0 = i * 128, rows = std::min<std::int64_t>(128, print.height() - y0);
        Bytes cmyk = converter.convert(whole.image.pixels().subspan(static_cast<std::size_t>(y0 * width * 3),
                                                                    static_cast<std::size_t>(rows * width * 3)),
                                       width, rows);
        (void)PrinterPDF::limitInk(cmyk);
        const auto& strip = file.objects.at(1 + i);
        ASSERT_TRUE(strip.stream) << "strip " << i;
        EXPECT_TRUE(testing::unpredicted(testing::inflated(strip.data), width) == cmyk) << "strip " << i;
    }
}

TEST(PrinterPDFExport, MakesThePDFAgainWhenItOrItsReportOrTheProfileChanged)
{
    ExportProject project;
    const fs::path pdf = project.output() / "r0" / pdfName, report = project.output() / "r0" / reportName;
    const JSON first = exportCurrent(project).result;

    // A profile that is still ISO Coated v2, with other bytes, and a table made for those bytes.
    const auto otherProfile = [&] {
        Bytes bytes = testing::pressProfile();
        bytes[24] ^= 1;  // the year the profile was made
        ASSERT_TRUE(PrinterPDF::profileIsISOCoatedV2(bytes));
        writeBytes(project.profile, bytes);
        writeBytes(CMYKConverter::tableURL(project.profile),
                   testing::lookupTableBytes(bytes, 2, 4, [](std::int64_t r, std::int64_t g, std::int64_t b) {
                       return std::vector<std::uint16_t>{static_cast<std::uint16_t>((1 - r) * 65535),
                                                         static_cast<std::uint16_t>((1 - g) * 65535),
                                                         static_cast<std::uint16_t>((1 - b) * 65535), 0};
                   }));
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a byte of the PDF changed",
         [&] {
             std::fstream file(pdf, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(400);
             file.put('#');
         }},
        {"the report deleted", [&] { fs::remove(report); }},
        {"the report unreadable", [&] { writeBytes(report, "{\"fingerprint\": "); }},
        {"the profile changed", otherProfile},
    };
    JSON previous = first;
    for (const auto& c : cases) {
        c.change();
        const PdfExport again = exportCurrent(project);
        ASSERT_FALSE(again.progress.empty()) << c.name;
        EXPECT_EQ(again.progress.front(), converting) << c.name;
        const JSON stored = *again.result["printer_pdf_report"];
        EXPECT_EQ(stored["pdf_sha256"], JSON(sha256Hex(fileContents(pdf)))) << c.name;
        EXPECT_EQ(JSON::parseFile(report), stored) << c.name;
        EXPECT_EQ(project.store().currentLayout()["printer_pdf_report"], stored) << c.name;
        EXPECT_FALSE(fs::exists(pdf.string() + ".tmp")) << c.name;
        previous = again.result;
    }
    EXPECT_EQ((*previous["printer_pdf_report"])["fingerprint"]->find("profile_sha256")->asString(),
              sha256Hex(fileContents(project.profile)));
    EXPECT_NE(previous["printer_pdf_report"], first["printer_pdf_report"]);
}

TEST(PrinterPDFExport, AFailedWriteLeavesTheEarlierPDFAndReportAndNoTemporaryFile)
{
    ExportProject project;
    const fs::path run = project.output() / "r0";
    (void)exportCurrent(project);
    const Bytes pdf = fileContents(run / pdfName);
    const std::string report = readText(run / reportName);

    // Another composition, so the file is made again; the disk refuses it once the temporary file
    // has its first megabyte.
    project.layout.set("palette", "forest");
    project.writeLayouts();
    const std::string changedCurrent = readText(project.output() / "current.json");
    std::optional<testing::FileSizeLimit> limit;
    EXPECT_THROW((void)exportCurrent(project,
                                     [&](const std::string& message) {
                                         if (message == writing)
                                             limit.emplace(1 << 20);
                                     }),
                 fs::filesystem_error);
    ASSERT_TRUE(limit.has_value());  // the failure came while writing, not before
    limit.reset();

    EXPECT_FALSE(fs::exists(run / (std::string(pdfName) + ".tmp")));
    EXPECT_TRUE(fileContents(run / pdfName) == pdf);
    EXPECT_EQ(readText(run / reportName), report);
    EXPECT_EQ(readText(project.output() / "current.json"), changedCurrent);
}

TEST(PrinterPDFExport, ACompositionChangedDuringTheExportKeepsThePDFAndWritesNoLayout)
{
    ExportProject project;
    JSON other = project.layout;
    other.set("id", "r5");
    const std::string otherText = other.pythonFileText();
    const std::string runLayout = readText(project.output() / "r0" / "layout.json");

    std::vector<std::string> progress;
    const std::string message = engineErrorOf([&] {
        (void)exportCurrent(project, [&](const std::string& m) {
            if (m == converting)  // the user moves on to another composition meanwhile
                writeBytes(project.output() / "current.json", otherText);
        });
    });
    EXPECT_EQ(message, "The composition changed during export. The PDF is saved with the previous composition.");
    EXPECT_TRUE(fs::exists(project.output() / "r0" / pdfName));
    EXPECT_TRUE(fs::exists(project.output() / "r0" / reportName));
    EXPECT_EQ(readText(project.output() / "current.json"), otherText);
    EXPECT_EQ(readText(project.output() / "r0" / "layout.json"), runLayout);
}

TEST(PrinterPDFExport, TakesThePrintOfAnotherRunAndWritesIntoItsOwn)
{
    // A run r1 whose composition is that of r0's print: the print and its layout come from r0, the
    // PDF goes to r1.
    ExportProject project;
    JSON layout = project.layout;
    layout.set("id", "r1");
    (void)PrinterPDF::exportPDF(layout, project.output(), project.profile, project.settings(), {});
    EXPECT_TRUE(fs::exists(project.output() / "r1" / pdfName));
    EXPECT_TRUE(fs::exists(project.output() / "r1" / reportName));
    EXPECT_FALSE(fs::exists(project.output() / "r0" / pdfName));
}

}  // namespace
}  // namespace rirazovar
