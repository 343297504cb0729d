#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/imaging/deflate.h"
#include "engine/print/pdf_writer.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/print/printer_pdf_fixture.h"
#include "tests/support/programs.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using PrinterPDF::ObjectTable;

std::vector<std::uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

constexpr std::string_view header = "%PDF-1.3\n%\xC3\xA2\xC3\xA3\xC3\x8F\xC3\x93\n";

TEST(ObjectTable, EmptyTableIsHeaderFreeEntryAndTrailer)
{
    testing::TemporaryFolder folder;
    ObjectTable table;
    table.write(folder / "empty.pdf", 1, 2);
    EXPECT_EQ(testing::withoutIdentifier(testing::readText(folder / "empty.pdf")),
              std::string(header) +
                  "xref\n0 1\n"
                  "0000000000 65535 f \n"
                  "trailer\n<< /Size 1 /Root 1 0 R /Info 2 0 R /ID [<ID> <ID>] >>\n"
                  "startxref\n19\n%%EOF\n");
}

TEST(ObjectTable, WritesUnsetNumbersAsNullStreamsFramedAndTheLastBody)
{
    testing::TemporaryFolder folder;
    ObjectTable table;
    const std::int64_t unset = table.reserve();
    const std::int64_t stream = table.addStream({}, "/Filter /FlateDecode");
    const std::int64_t replaced = table.reserve();
    table.set(replaced, "<< /A 1 >>");
    table.set(replaced, "<< /B 2 >>");
    ASSERT_EQ(std::vector<std::int64_t>({unset, stream, replaced}), std::vector<std::int64_t>({1, 2, 3}));
    table.write(folder / "small.pdf", replaced, unset);

    EXPECT_EQ(testing::withoutIdentifier(testing::readText(folder / "small.pdf")),
              std::string(header) +
                  "1 0 obj\nnull\nendobj\n"                                                          // at 19
                  "2 0 obj\n<< /Filter /FlateDecode /Length 0 >>\nstream\n\nendstream\nendobj\n"  // at 39
                  "3 0 obj\n<< /B 2 >>\nendobj\n"                                                   // at 109
                  "xref\n0 4\n"                                                                     // at 135
                  "0000000000 65535 f \n"
                  "0000000019 00000 n \n"
                  "0000000039 00000 n \n"
                  "0000000109 00000 n \n"
                  "trailer\n<< /Size 4 /Root 3 0 R /Info 1 0 R /ID [<ID> <ID>] >>\n"
                  "startxref\n135\n%%EOF\n");
}

// Reads the cross-reference table back from startxref and checks that every entry points at its
// object's header line, in ascending order, each entry 20 bytes.
void expectCrossReferencesPointAtObjects(const std::string& file, std::int64_t count)
{
    const auto startxref = file.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    const std::size_t table = std::stoull(file.substr(startxref + 10));
    const std::string opening = "xref\n0 " + std::to_string(count + 1) + "\n0000000000 65535 f \n";
    ASSERT_EQ(file.substr(table, opening.size()), opening);
    std::size_t previous = 0;
    for (std::int64_t number = 1; number <= count; ++number) {
        const std::string entry = file.substr(table + opening.size() + static_cast<std::size_t>(number - 1) * 20, 20);
        ASSERT_THAT(entry, ::testing::MatchesRegex("[0-9]{10} 00000 n \n")) << "object " << number;
        const std::size_t offset = std::stoull(entry.substr(0, 10));
        const std::string line = std::to_string(number) + " 0 obj\n";
        EXPECT_EQ(file.substr(offset, line.size()), line) << "object " << number;
        EXPECT_GT(offset, previous) << "object " << number;
        previous = offset;
    }
    EXPECT_EQ(file.substr(table + opening.size() + static_cast<std::size_t>(count) * 20, 8), "trailer\n");
}

TEST(ObjectTable, WritesObjectsInAscendingOrderWithTheirOffsets)
{
    // A stream larger than the writer's buffer sits among small objects set out of order.
    std::vector<std::uint8_t> data(5'000'000);
    std::mt19937 random(7);
    for (auto& byte : data)
        byte = static_cast<std::uint8_t>(random());

    testing::TemporaryFolder folder;
    ObjectTable table;
    for (int k = 0; k < 4; ++k)
        (void)table.reserve();
    table.set(4, "<< /Four 4 >>");
    table.set(2, "[/Two]");
    const std::int64_t stream = table.addStream(data, "/Type /XObject");
    table.set(1, "<< /One 1 >>");
    table.set(3, "(three)");
    const std::int64_t last = table.reserve();
    table.set(last, "<< /Six 6 >>");
    table.write(folder / "ordered.pdf", 1, last);

    const std::string file = testing::readText(folder / "ordered.pdf");
    expectCrossReferencesPointAtObjects(file, 6);
    const std::string streamOpening =
        std::to_string(stream) + " 0 obj\n<< /Type /XObject /Length 5000000 >>\nstream\n";
    const auto at = file.find(streamOpening);
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(file.compare(at + streamOpening.size(), data.size(), std::string(data.begin(), data.end())) == 0);
    EXPECT_EQ(file.substr(at + streamOpening.size() + data.size(), 18), "\nendstream\nendobj\n");
    EXPECT_LT(file.find("<< /One 1 >>"), file.find("[/Two]"));
    EXPECT_LT(file.find("(three)"), file.find("<< /Four 4 >>"));
}

TEST(ObjectTable, WritesAgainIdenticallyButForAFreshIdentifier)
{
    testing::TemporaryFolder folder;
    ObjectTable table;
    const std::int64_t catalog = table.reserve();
    table.set(catalog, "<< /Type /Catalog >>");
    const std::int64_t info = table.addStream(bytesOf("abc"), "/N 4");

    // A failing write (no such folder) is thrown as the file system's error and leaves the table as
    // it was.
    EXPECT_THROW(table.write(folder / "missing" / "a.pdf", catalog, info), std::filesystem::filesystem_error);
    // A longer file standing under the name is replaced whole.
    testing::writeBytes(folder / "b.pdf", std::string(100'000, 'x'));

    table.write(folder / "a.pdf", catalog, info);
    table.write(folder / "b.pdf", catalog, info);
    EXPECT_EQ(table.next(), 3);
    std::string first, second;
    const std::string a = testing::readText(folder / "a.pdf"), b = testing::readText(folder / "b.pdf");
    EXPECT_EQ(testing::withoutIdentifier(a, &first), testing::withoutIdentifier(b, &second));
    EXPECT_EQ(a.size(), b.size());
    EXPECT_NE(first, second);
    expectCrossReferencesPointAtObjects(b, 2);
}

// qpdf reads the file as a PDF reader would: the cross-reference table, every object and every
// stream through its filter.
TEST(ObjectTable, SmallDocumentPassesQpdfCheck)
{
    testing::TemporaryFolder folder;
    ObjectTable table;
    const std::int64_t pages = table.reserve();
    std::string content;
    for (int k = 0; k < 200; ++k)
        content += "0.25 w " + std::to_string(k) + " 0 m " + std::to_string(k) + " 283.464566929 l S\n";
    const std::int64_t contents = table.addStream(PrinterPDF::zlib(bytesOf(content)), "/Filter /FlateDecode");
    const std::int64_t page = table.reserve();
    table.set(page, "<< /Type /Page /Parent " + std::to_string(pages) +
                        " 0 R /MediaBox [0.000000000 0.000000000 283.464566929 283.464566929] /Contents " +
                        std::to_string(contents) + " 0 R >>");
    table.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    const std::int64_t catalog = table.reserve();
    table.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    const std::int64_t info = table.reserve();
    const std::string date = PrinterPDF::pdfDate(std::chrono::system_clock::now());
    table.set(info, "<< /Title " + PrinterPDF::pdfText("Anna & Jörg (2024) - A3") + " /Producer " +
                        PrinterPDF::pdfText("Rirazovar") + " /CreationDate (" + date + ") /ModDate (" + date + ") >>");
    const auto path = folder / "document.pdf";
    table.write(path, catalog, info);

    const testing::ProgramRun check = testing::runProgram({"qpdf", "--check", path.string()});
    EXPECT_EQ(check.exitStatus, 0) << check.output;
    EXPECT_THAT(check.output, ::testing::HasSubstr("No syntax or stream encoding errors found")) << check.output;
}

// Adler-32 the long way: both sums reduced after every byte.
std::uint32_t plainAdler32(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

TEST(Zlib, FramesRawDeflateWithTheFixedHeaderAndTheChecksum)
{
    std::vector<std::uint8_t> noise(300'000);
    std::mt19937 random(3);
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> ramp(70'000);
    for (std::size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = static_cast<std::uint8_t>(k * 7 / 5);
    const struct {
        const char* name;
        std::vector<std::uint8_t> input;
    } cases[] = {
        {"empty", {}},
        {"abc", bytesOf("abc")},
        // Sums at their largest: a block of 5552 bytes of 255 is where a 32-bit b would overflow.
        {"6000 bytes of 255", std::vector<std::uint8_t>(6000, 255)},
        {"noise beyond the room for growth", noise},
        {"ramp", ramp},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> framed = PrinterPDF::zlib(c.input);
        ASSERT_GE(framed.size(), 6u) << c.name;
        EXPECT_EQ(framed[0], 0x78) << c.name;
        EXPECT_EQ(framed[1], 0x9C) << c.name;
        const std::uint32_t checksum = plainAdler32(c.input);
        EXPECT_EQ(std::vector<std::uint8_t>(framed.end() - 4, framed.end()),
                  std::vector<std::uint8_t>({static_cast<std::uint8_t>(checksum >> 24),
                                             static_cast<std::uint8_t>(checksum >> 16),
                                             static_cast<std::uint8_t>(checksum >> 8),
                                             static_cast<std::uint8_t>(checksum)}))
            << c.name;
        EXPECT_EQ(checksum, adler32(1, c.input.data(), static_cast<uInt>(c.input.size()))) << c.name;
        EXPECT_LE(framed.size(), 2 + c.input.size() + c.input.size() / 100 + 1024 + 4) << c.name;

        // zlib's own reader checks the header and the checksum too.
        std::vector<std::uint8_t> inflated(c.input.size() + 1);
        uLongf length = inflated.size();
        ASSERT_EQ(uncompress(inflated.data(), &length, framed.data(), framed.size()), Z_OK) << c.name;
        inflated.resize(length);
        EXPECT_EQ(inflated, c.input) << c.name;
    }
    const std::vector<std::uint8_t> abc = PrinterPDF::zlib(bytesOf("abc"));
    EXPECT_EQ(std::vector<std::uint8_t>(abc.end() - 4, abc.end()), std::vector<std::uint8_t>({0x02, 0x4D, 0x01, 0x27}));
}

TEST(Zlib, EveryLevelKeepsTheFrameAndAFailingEncoderSaysSo)
{
    const std::vector<std::uint8_t> input = bytesOf(std::string(10'000, 'a') + "poster");
    for (int level = 0; level <= Deflate::maxLevel; ++level) {
        const std::vector<std::uint8_t> framed = PrinterPDF::zlib(input, level);
        EXPECT_EQ(framed[0], 0x78) << "level " << level;
        std::vector<std::uint8_t> inflated(input.size());
        uLongf length = inflated.size();
        EXPECT_EQ(uncompress(inflated.data(), &length, framed.data(), framed.size()), Z_OK) << "level " << level;
        EXPECT_EQ(inflated, input) << "level " << level;
    }
    for (const int level : {-1, Deflate::maxLevel + 1, 42})
        EXPECT_EQ(testing::engineErrorOf([&] { (void)PrinterPDF::zlib(input, level); }), "Compression failed.")
            << "level " << level;
}

TEST(PdfText, LiteralForASCIIAndUTF16BigEndianOtherwise)
{
    const struct {
        std::string text;
        const char* pdf;
    } cases[] = {
        {"a(b)", "(a\\(b\\))"},
        {"back\\slash", "(back\\\\slash)"},
        {"\\(", "(\\\\\\()"},
        {"", "()"},
        {"two\r\nlines\tand\x01 controls", "(two\r\nlines\tand\x01 controls)"},
        {"\u00e9", "<FEFF00E9>"},
        {"J\u00f6rg (A3)", "<FEFF004A00F60072006700200028004100330029>"},
        {"\u20ac\U0001F600", "<FEFF20ACD83DDE00>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrinterPDF::pdfText(c.text), c.pdf) << c.text;
}

// Sets the process's time zone for the test's life, so a date that followed it would show.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        if (const char* current = std::getenv("TZ"))
            saved_ = current;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone()
    {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST(PdfDate, IsTheUTCDateAndTimeWhateverTheTimeZone)
{
    using namespace std::chrono;
    const TimeZone zone("America/St_Johns");
    const struct {
        system_clock::time_point time;
        const char* pdf;
    } cases[] = {
        {sys_days{2024y / March / 5} + 7h + 8min + 9s, "D:20240305070809Z"},
        {sys_days{2024y / December / 31} + 23h + 59min + 59s + 999ms, "D:20241231235959Z"},
        {sys_days{2000y / February / 29} + 12h, "D:20000229120000Z"},
        {sys_days{1969y / December / 31} + 23h + 59min + 59s + 500ms, "D:19691231235959Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrinterPDF::pdfDate(c.time), c.pdf) << c.pdf;
}

}  // namespace
}  // namespace rirazovar
