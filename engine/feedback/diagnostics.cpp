#include "engine/feedback/diagnostics.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>

#include "engine/core/file_contents.h"
#include "engine/core/file_replacement.h"
#include "engine/core/iso_timestamp.h"
#include "engine/core/utf8.h"
#include "engine/feedback/feedback_app.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

// A copy with the members of every object, at every depth, in key order (a stable sort, so that
// repeated keys keep their order). UTF-8 byte order is code point order.
JSON keysSorted(const JSON& value)
{
    if (const auto elements = value.asArray()) {
        JSON::Array sorted;
        sorted.reserve(elements->size());
        for (const JSON& element : *elements)
            sorted.push_back(keysSorted(element));
        return JSON(std::move(sorted));
    }
    if (const auto members = value.asObject()) {
        JSON::Object sorted(members->begin(), members->end());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const JSON::Member& a, const JSON::Member& b) { return a.first < b.first; });
        for (JSON::Member& member : sorted)
            member.second = keysSorted(member.second);
        return JSON(std::move(sorted));
    }
    return value;
}

// A field of the kernel's uname record up to its first zero byte (all of it when it holds none), as
// well-formed UTF-8.
template <std::size_t size>
std::string unameField(const char (&field)[size])
{
    std::string text;
    UTF8::appendRepaired(std::string_view(field, strnlen(field, size)), text);
    return text;
}

std::string known(const std::optional<std::string>& fact)
{
    return fact && !fact->empty() ? *fact : std::string("?");
}

}  // namespace

JSON DiagnosticPayload::document() const
{
    return JSON::object({{"app_version", appVersion},
                         {"crashes", JSON(JSON::Array(crashes))},
                         {"hangs", JSON(JSON::Array(hangs))},
                         {"time_stamp_begin", isoTimestamp(begin)},
                         {"time_stamp_end", isoTimestamp(end)}});
}

ReportFacts ReportFacts::current(std::string name, std::optional<std::string> version,
                                 std::optional<std::string> build, std::string language)
{
    ReportFacts facts{std::move(name), std::move(version), std::move(build), FeedbackApp::systemName(),
                      FeedbackApp::firmwareProductName(), "", std::move(language)};
    struct utsname system{};
    if (::uname(&system) == 0) {
        if (const std::string release = unameField(system.release); !release.empty())
            facts.os += ", kernel " + release;
        facts.architecture = unameField(system.machine);
    }
    return facts;
}

std::string Diagnostics::fileName(std::chrono::system_clock::time_point end)
{
    // duration_cast truncates toward zero, also before 1970.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(end.time_since_epoch()).count();
    return "diagnostic-" + std::to_string(seconds) + ".json";
}

void Diagnostics::save(const std::vector<DiagnosticPayload>& payloads) const
{
    // The records are a courtesy to the user's report: no failure here is worth a word to anyone.
    std::error_code ignored;
    fs::create_directories(folder_, ignored);
    for (const DiagnosticPayload& payload : payloads) {
        if (payload.crashes.empty() && payload.hangs.empty())
            continue;
        try {
            replaceFile(folder_ / fileName(payload.end), payload.document().pythonFileText());
        } catch (const std::exception&) {
            // Lost; the next save does not try it again.
        }
    }

    auto files = savedReports();
    if (files.size() <= maxKept)
        return;
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().native() > b.filename().native();
    });
    for (std::size_t k = maxKept; k < files.size(); ++k)
        fs::remove(files[k], ignored);
}

std::vector<fs::path> Diagnostics::savedReports() const
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator entry(folder_, error), end; !error && entry != end; entry.increment(error))
        if (entry->path().extension() == ".json")
            files.push_back(entry->path());
    if (error)
        files.clear();
    return files;
}

std::vector<std::uint8_t> Diagnostics::reportData(std::string_view description, bool includeCrashes,
                                                  const ReportFacts& facts) const
{
    JSON report = JSON::object({{"app", facts.name + " " + known(facts.version) + " (" + known(facts.build) + ")"},
                                {"architecture", facts.architecture},
                                {"description", description}});
    if (includeCrashes) {
        auto files = savedReports();
        std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
            return a.filename().native() < b.filename().native();
        });
        JSON::Array records;
        for (const fs::path& file : files) {
            try {
                const JSON record = JSON::parse(fileContents(file));
                if (record.kind() == JSON::Kind::object || record.kind() == JSON::Kind::array)
                    records.push_back(keysSorted(record));
            } catch (const std::exception&) {
                // A record that cannot be read or parsed (one caught half-written by another hand, a
                // foreign file) is left out of the report without a trace.
            }
        }
        report.set("diagnostics", JSON(std::move(records)));
    }
    report.set("language", facts.language);
    report.set("mac", facts.model);
    report.set("macos", facts.os);
    const std::string text = report.pythonFileText();
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace rirazovar
