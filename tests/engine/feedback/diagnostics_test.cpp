#include "engine/feedback/diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/feedback/feedback_app.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using std::chrono::seconds;

std::chrono::system_clock::time_point at(std::int64_t secondsSince1970)
{
    return std::chrono::system_clock::time_point(seconds(secondsSince1970));
}

DiagnosticPayload hangAt(std::int64_t end, std::int64_t duration = 3)
{
    DiagnosticPayload payload;
    payload.hangs.push_back(JSON::object({{"duration_ms", duration * 1000}, {"start", "x"}}));
    payload.begin = at(end - duration);
    payload.end = at(end);
    payload.appVersion = "1.4";
    return payload;
}

void writeText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

Names sortedNames(const std::vector<fs::path>& files)
{
    Names names;
    for (const auto& file : files)
        names.push_back(file.filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// "diagnostic-<first>.json" … "diagnostic-<first + count - 1>.json".
void fill(const fs::path& folder, std::int64_t first, int count)
{
    fs::create_directories(folder);
    for (int k = 0; k < count; ++k)
        writeText(folder / Diagnostics::fileName(at(first + k)), "{}");
}

TEST(Diagnostics, NamesAFileByItsEndSecond)
{
    const struct {
        std::chrono::system_clock::time_point end;
        const char* name;
    } cases[] = {
        {at(1712345678), "diagnostic-1712345678.json"},
        {at(1712345678) + std::chrono::milliseconds(999), "diagnostic-1712345678.json"},
        {at(0), "diagnostic-0.json"},
        // Toward zero, not down: half a second before 1970 is second 0.
        {at(0) - std::chrono::milliseconds(500), "diagnostic-0.json"},
        {at(-3) - std::chrono::milliseconds(500), "diagnostic--3.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Diagnostics::fileName(c.end), c.name) << c.name;
}

TEST(Diagnostics, SavesPayloadsWithACrashOrAHangAndKeepsTheTwentyNewest)
{
    const struct {
        const char* name;
        int before;                             // diagnostic-1000000000.json … already there
        std::vector<DiagnosticPayload> payloads;
        Names foreign;                          // other files put there before
        std::size_t kept;                       // ".json" files after the save
        Names gone;                             // of those before, deleted
    } cases[] = {
        {"nothing delivered still prunes", 22, {}, {}, 20, {"diagnostic-1000000000.json", "diagnostic-1000000001.json"}},
        {"a payload without crash or hang writes nothing", 3, {DiagnosticPayload{{}, {}, at(5), at(2000000000), "1"}}, {}, 3, {}},
        {"twenty stay", 19, {hangAt(2000000000)}, {}, 20, {}},
        {"the twenty-first goes by the smallest name", 20, {hangAt(2000000000)}, {}, 20, {"diagnostic-1000000000.json"}},
        {"a foreign json counts and goes by its name", 19, {hangAt(2000000000)}, {"aaa.json", "notes.JSON", "x.txt"}, 20,
         {"aaa.json"}},
        {"a foreign json with a late name stays", 20, {}, {"zzz.json", "NOTES.JSON"}, 20, {"diagnostic-1000000000.json"}},
    };
    for (const auto& c : cases) {
        const testing::TemporaryFolder scratch;
        const fs::path folder = scratch / "Rirazovar" / "Diagnostics";
        fill(folder, 1000000000, c.before);
        for (const auto& name : c.foreign)
            writeText(folder / name, "{}");
        const Names before = testing::folderEntries(folder);

        Diagnostics(folder).save(c.payloads);

        const Names after = testing::folderEntries(folder);
        EXPECT_EQ(Diagnostics(folder).savedReports().size(), c.kept) << c.name;
        Names gone;
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
        EXPECT_EQ(gone, c.gone) << c.name;
        // Nothing but ".json" was ever touched, and no temporary file is left behind.
        for (const auto& name : c.foreign) {
            if (!name.ends_with(".json")) {
                EXPECT_TRUE(fs::exists(folder / name)) << c.name << ": " << name;
            }
        }
        for (const auto& name : after)
            EXPECT_FALSE(name.ends_with(".tmp")) << c.name << ": " << name;
    }
}

TEST(Diagnostics, TheLaterOfTwoPayloadsInOneSecondStaysAndReplacesAnEarlierFile)
{
    const testing::TemporaryFolder scratch;
    const Diagnostics diagnostics(scratch / "Diagnostics");
    DiagnosticPayload first = hangAt(1712345678, 2);
    DiagnosticPayload second = hangAt(1712345678, 5);
    second.end += std::chrono::milliseconds(400);
    diagnostics.save({first, second});
    ASSERT_EQ(diagnostics.savedReports().size(), 1u);
    EXPECT_EQ(JSON::parseFile(diagnostics.folder() / "diagnostic-1712345678.json"), second.document());

    // Delivered again with the same end second: the file is replaced, not doubled.
    diagnostics.save({first});
    ASSERT_EQ(diagnostics.savedReports().size(), 1u);
    EXPECT_EQ(JSON::parseFile(diagnostics.folder() / "diagnostic-1712345678.json"), first.document());
}

TEST(Diagnostics, WritesAPayloadAsItsOwnDocument)
{
    DiagnosticPayload payload;
    payload.crashes.push_back(JSON::object({{"signal", 11}}));
    payload.begin = at(1712345600);
    payload.end = at(1712345678) + std::chrono::milliseconds(250);
    payload.appVersion = "1.4";
    const testing::TemporaryFolder scratch;
    const Diagnostics diagnostics(scratch.path());
    diagnostics.save({payload});
    EXPECT_EQ(testing::readText(scratch / "diagnostic-1712345678.json"),
              "{\n"
              "  \"app_version\": \"1.4\",\n"
              "  \"crashes\": [\n"
              "    {\n"
              "      \"signal\": 11\n"
              "    }\n"
              "  ],\n"
              "  \"hangs\": [],\n"
              "  \"time_stamp_begin\": \"2024-04-05T19:33:20+00:00\",\n"
              "  \"time_stamp_end\": \"2024-04-05T19:34:38.250000+00:00\"\n"
              "}");
}

TEST(Diagnostics, ListsOnlyExactJsonEntriesAndNothingOfAMissingFolder)
{
    const testing::TemporaryFolder scratch;
    EXPECT_TRUE(Diagnostics(scratch / "missing").savedReports().empty());
    // A file where the folder should be lists nothing either.
    writeText(scratch / "file", "");
    EXPECT_TRUE(Diagnostics(scratch / "file").savedReports().empty());

    for (const char* name : {"diagnostic-1.json", "foreign.json", "upper.JSON", "mixed.Json", "diagnostic-2.json.tmp",
                             "json", "x.jsonl"})
        writeText(scratch / name, "{}");
    EXPECT_EQ(sortedNames(Diagnostics(scratch.path()).savedReports()), (Names{"diagnostic-1.json", "foreign.json"}));
}

// --- The problem report ---

const ReportFacts facts{"Rirazovar", "1.4", "212", "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64",
                        "ThinkPad X1 Carbon Gen 11", "x86_64", "de"};

std::string report(const Diagnostics& diagnostics, std::string_view description, bool include,
                   const ReportFacts& with = facts)
{
    const auto bytes = diagnostics.reportData(description, include, with);
    return std::string(bytes.begin(), bytes.end());
}

TEST(DiagnosticsReport, HoldsTheFactsTheTextAndTheRecordsOldestFirst)
{
    const testing::TemporaryFolder scratch;
    const Diagnostics diagnostics(scratch / "Diagnostics");
    fs::create_directories(diagnostics.folder());
    writeText(diagnostics.folder() / "diagnostic-1712345679.json", R"({"z": 1, "a": {"y": [{"b": 2, "a": 1}], "x": "é"}})");
    writeText(diagnostics.folder() / "diagnostic-1712345678.json", "[3, 1]");
    writeText(diagnostics.folder() / "diagnostic-1712345680.json", "not json");  // left out
    writeText(diagnostics.folder() / "diagnostic-1712345681.json", "5");         // neither object nor array
    writeText(diagnostics.folder() / "diagnostic-1712345682.json", R"({"half": )");  // caught half-written
    fs::create_symlink(scratch / "gone", diagnostics.folder() / "diagnostic-1712345683.json");  // unreadable
    fs::create_directory(diagnostics.folder() / "folder.json");                                   // unreadable
    writeText(diagnostics.folder() / "diagnostic-1712345684.JSON", "{}");                        // never listed

    EXPECT_EQ(report(diagnostics, "It froze when I printed.\n  ", true),
              "{\n"
              "  \"app\": \"Rirazovar 1.4 (212)\",\n"
              "  \"architecture\": \"x86_64\",\n"
              "  \"description\": \"It froze when I printed.\\n  \",\n"
              "  \"diagnostics\": [\n"
              "    [\n"
              "      3,\n"
              "      1\n"
              "    ],\n"
              "    {\n"
              "      \"a\": {\n"
              "        \"x\": \"é\",\n"
              "        \"y\": [\n"
              "          {\n"
              "            \"a\": 1,\n"
              "            \"b\": 2\n"
              "          }\n"
              "        ]\n"
              "      },\n"
              "      \"z\": 1\n"
              "    }\n"
              "  ],\n"
              "  \"language\": \"de\",\n"
              "  \"mac\": \"ThinkPad X1 Carbon Gen 11\",\n"
              "  \"macos\": \"Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64\"\n"
              "}");
}

TEST(DiagnosticsReport, LeavesTheRecordsOutWhenNotIncludedAndNamesWhatIsUnknown)
{
    const testing::TemporaryFolder scratch;
    const Diagnostics diagnostics(scratch / "Diagnostics");
    fill(diagnostics.folder(), 1712345678, 2);
    ReportFacts unknown = facts;
    unknown.version = std::nullopt;
    unknown.build = "";
    unknown.model = "";
    EXPECT_EQ(report(diagnostics, "", false, unknown),
              "{\n"
              "  \"app\": \"Rirazovar ? (?)\",\n"
              "  \"architecture\": \"x86_64\",\n"
              "  \"description\": \"\",\n"
              "  \"language\": \"de\",\n"
              "  \"mac\": \"\",\n"
              "  \"macos\": \"Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64\"\n"
              "}");
    // Included without any record: an empty list.
    EXPECT_NE(report(Diagnostics(scratch / "missing"), "x", true).find("  \"diagnostics\": [],\n"), std::string::npos);
}

TEST(DiagnosticsReport, IsAWholeUTF8DocumentWhateverTheTextHolds)
{
    const testing::TemporaryFolder scratch;
    const Diagnostics diagnostics(scratch / "Diagnostics");
    const struct {
        std::string description;
        std::string kept;
    } cases[] = {
        {"", ""},
        {"Zo\xC3\xAB \"quoted\" \\ tab\t", "Zo\xC3\xAB \"quoted\" \\ tab\t"},
        {"cut \xC3", "cut \xEF\xBF\xBD"},       // a sequence cut short
        {"bad \xFF end", "bad \xEF\xBF\xBD end"},  // a byte UTF-8 never has
    };
    for (const auto& c : cases) {
        const std::string document = report(diagnostics, c.description, true);
        ASSERT_FALSE(document.empty()) << c.description;
        EXPECT_EQ(JSON::parse(document)["description"], JSON(c.kept)) << c.description;
    }
}

TEST(DiagnosticsReport, TakesTheRunningSystemsFacts)
{
    const ReportFacts current = ReportFacts::current("Rirazovar", "1.4", std::nullopt, "fr");
    EXPECT_EQ(current.name, "Rirazovar");
    EXPECT_EQ(current.version, "1.4");
    EXPECT_EQ(current.build, std::nullopt);
    EXPECT_EQ(current.language, "fr");
    EXPECT_TRUE(current.os.starts_with(FeedbackApp::systemName() + ", kernel ")) << current.os;
    EXPECT_FALSE(current.architecture.empty());
    EXPECT_EQ(current.model, FeedbackApp::firmwareProductName());
}

}  // namespace
}  // namespace rirazovar
