#pragma once
// The application's crash and hang records, kept as JSON files in a folder of its own so that a problem
// report can carry them when the user asks for it; and the problem report document itself. Nothing here
// sends anything anywhere or shows anything: it stores, prunes, lists and reads.
//
// A record file is "diagnostic-<end>.json", <end> the end of the period it covers in whole seconds since
// 1970 (truncated toward zero, a minus sign only before 1970), so that the names of current dates sort
// in time order. A record delivered again with the same end second replaces its file. The folder keeps
// the maxKept files with the greatest names. Every entry whose extension is exactly ".json" counts as a
// record, whoever put it there; ".JSON" or any other extension is never listed, read or deleted.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar {

// One period's crashes and hangs, as one record file holds them.
struct DiagnosticPayload {
    std::vector<JSON> crashes;
    std::vector<JSON> hangs;
    std::chrono::system_clock::time_point begin;
    std::chrono::system_clock::time_point end;
    std::string appVersion;

    // {"app_version", "crashes", "hangs", "time_stamp_begin", "time_stamp_end"}, the times as ISO texts.
    [[nodiscard]] JSON document() const;
};

// The facts about the program and the computer that head a problem report. Nothing about the user: no
// host or user name, no path.
struct ReportFacts {
    std::string name;                    // "Rirazovar"
    std::optional<std::string> version;  // "0.1.0"; none (or empty) when the build did not say
    std::optional<std::string> build;    // the build number, likewise
    std::string os;                      // "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64"
    std::string model;                   // the firmware's product name; "" when it cannot be read
    std::string architecture;            // the kernel's machine name, "x86_64"; "" when unknown
    std::string language;                // "de"

    // The running system's facts with the program's own.
    [[nodiscard]] static ReportFacts current(std::string name, std::optional<std::string> version,
                                             std::optional<std::string> build, std::string language);
};

class Diagnostics {
public:
    static constexpr std::size_t maxKept = 20;

    explicit Diagnostics(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Computing it makes nothing; save() creates it.
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

    // "diagnostic-<end>.json" for a payload.
    [[nodiscard]] static std::string fileName(std::chrono::system_clock::time_point end);

    // Writes each payload that holds a crash or a hang (in order, so that of two with the same end second
    // the later stays), each file replaced whole so that a reader never meets half of one; then deletes
    // the files beyond maxKept, the smallest names first, also when nothing was written. Every failure of
    // the file system is silent: a payload that cannot be written is lost, a file that cannot be deleted
    // stays.
    void save(const std::vector<DiagnosticPayload>& payloads) const;

    // The record files in the order the folder lists them; empty when the folder is missing or unreadable.
    [[nodiscard]] std::vector<std::filesystem::path> savedReports() const;

    // The problem report: one object with "app", "architecture", "description" (the text as typed),
    // "diagnostics" (only when included: every record that reads as a JSON object or array, by file name,
    // oldest first; the others left out), "language", "mac" (the model) and "macos" (the system), written
    // with two-space indentation and the members of every object, embedded records too, in key order.
    // UTF-8 bytes, never empty.
    [[nodiscard]] std::vector<std::uint8_t> reportData(std::string_view description, bool includeCrashes,
                                                       const ReportFacts& facts) const;

private:
    std::filesystem::path folder_;
};

}  // namespace rirazovar
