#pragma once
// The reports waiting to reach the maker's feedback service: one file per report in a folder of its
// own, delivered in order when asked. A report the service takes is deleted, one it refuses for good is
// set aside in the folder's "rejected" subfolder, anything else stays for a later attempt; the folder
// keeps at most maxPending reports, setting the oldest aside beyond that.
//
// The folder is private: made with mode 0700, each report written with mode 0600 through a
// FileReplacement. Pending are the regular files directly in the folder whose extension is exactly
// ".json"; other files, links, subfolders and "rejected" are never sent.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/core/url.h"
#include "engine/core/web_transfer.h"
#include "engine/feedback/feedback_report.h"

namespace rirazovar {

// Every member may be called from any thread; only one flush runs at a time.
class FeedbackOutbox {
public:
    // The service's base address, asked before each delivery; none while there is no service.
    using APIBase = std::function<std::optional<Url>()>;

    // The result of one delivery attempt.
    enum class Outcome { sent, kept, rejected };

    // A pending file and the time it was made: its birth time where the file system records one, else
    // the time it was last written (a report file is written once).
    struct PendingFile {
        std::filesystem::path path;
        std::chrono::system_clock::time_point made;
    };

    static constexpr std::size_t maxPending = 200;
    // The silence after which a delivery counts as failed, to be tried again later.
    static constexpr std::chrono::seconds timeout{30};

    // Without a transport, the engine's default (libcurl, https only) with these settings.
    FeedbackOutbox(std::filesystem::path directory, APIBase apiBase, WebTransport transport = {},
                   TransferSettings settings = {});

    [[nodiscard]] const std::filesystem::path& directory() const { return directory_; }

    // The pending files, oldest first; files made at the same time by name. Empty when the folder
    // cannot be listed.
    [[nodiscard]] std::vector<std::filesystem::path> pending() const;
    [[nodiscard]] std::size_t pendingCount() const;
    // The order of pending(): the older first, equal times by file name.
    static void sortOldestFirst(std::vector<PendingFile>& files);

    // Stores the report as "<id>.json" (replacing a file of that name), then sets the oldest pending
    // files aside beyond maxPending. Returns the file. Throws the file system's error, with nothing
    // written; std::invalid_argument for an id that is no plain file name.
    std::filesystem::path enqueue(const FeedbackReport& report);

    // Delivers the files pending when it starts, oldest first, until one is kept for later; a file that
    // cannot be read as a report (one larger than FeedbackReport::maxDocumentBytes is not read at all, one
    // whose members break the report's limits is no report), or that the service refuses, is set aside. Returns how many the
    // service took. A flush that finds another running returns 0 at once, sending nothing. Never throws.
    std::int64_t flush();

    // One attempt to deliver the report, without touching the folder: sent for a 2xx answer; for 413
    // (too large) the copy without its picture is tried once, when it had one; rejected for 400, 413
    // and 422; kept for anything else, a transport failure and a missing service included. Never throws.
    [[nodiscard]] Outcome send(const FeedbackReport& report) const;

private:
    // Moves the file into "rejected", replacing a file of its name there; every failure is ignored.
    void reject(const std::filesystem::path& file) const;
    // POSTs the report to <base>/feedback; the answer's status, 0 when no answer came, 422 when the
    // report cannot be written.
    [[nodiscard]] std::int64_t post(const FeedbackReport& report, const Url& base) const;
    // Creates the folder (mode 0700) and any missing folders above it.
    void makeFolder(const std::filesystem::path& folder) const;

    std::filesystem::path directory_;
    APIBase apiBase_;
    WebTransport transport_;
    std::mutex lock_;
    bool flushing_ = false;  // guarded by lock_
};

}  // namespace rirazovar
