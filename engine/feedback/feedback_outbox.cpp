#include "engine/feedback/feedback_outbox.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "engine/core/confined_path.h"
#include "engine/core/file_contents.h"
#include "engine/core/file_replacement.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

constexpr auto privateFolder = fs::perms::owner_all;
constexpr auto privateFile = fs::perms::owner_read | fs::perms::owner_write;

std::chrono::system_clock::time_point timePoint(const statx_timestamp& stamp)
{
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(stamp.tv_sec) +
                                                                        std::chrono::nanoseconds(stamp.tv_nsec)));
}

// A regular file's birth time, or its last change where the file system records no birth; none for
// anything but a regular file (a link is not followed).
std::optional<std::chrono::system_clock::time_point> fileMade(const fs::path& path)
{
    struct statx facts{};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME | STATX_MTIME, &facts) != 0 ||
        !S_ISREG(facts.stx_mode))
        return std::nullopt;
    return timePoint((facts.stx_mask & STATX_BTIME) != 0 ? facts.stx_btime : facts.stx_mtime);
}

}  // namespace

FeedbackOutbox::FeedbackOutbox(fs::path directory, APIBase apiBase, WebTransport transport, TransferSettings settings)
    : directory_(std::move(directory)), apiBase_(std::move(apiBase)), transport_(std::move(transport))
{
    if (!transport_)
        transport_ = [settings = std::move(settings)](const WebRequest& request) { return exchange(request, settings); };
}

void FeedbackOutbox::sortOldestFirst(std::vector<PendingFile>& files)
{
    std::sort(files.begin(), files.end(), [](const PendingFile& a, const PendingFile& b) {
        if (a.made != b.made)
            return a.made < b.made;
        return a.path.filename().native() < b.path.filename().native();
    });
}

std::vector<fs::path> FeedbackOutbox::pending() const
{
    std::vector<PendingFile> files;
    std::error_code error;
    for (fs::directory_iterator entry(directory_, error), end; !error && entry != end; entry.increment(error)) {
        const fs::path& path = entry->path();
        if (path.extension() != ".json")
            continue;
        if (const auto made = fileMade(path))
            files.push_back({path, *made});
    }
    sortOldestFirst(files);
    std::vector<fs::path> paths;
    paths.reserve(files.size());
    for (auto& file : files)
        paths.push_back(std::move(file.path));
    return paths;
}

std::size_t FeedbackOutbox::pendingCount() const
{
    return pending().size();
}

void FeedbackOutbox::makeFolder(const fs::path& folder) const
{
    if (fs::is_directory(folder))
        return;
    if (folder.has_parent_path())
        fs::create_directories(folder.parent_path());
    if (::mkdir(folder.c_str(), static_cast<mode_t>(privateFolder)) != 0 && errno != EEXIST)
        throw fileSystemError("cannot create", folder, errno);
    if (!fs::is_directory(folder))
        throw fileSystemError("cannot create", folder, ENOTDIR);
}

fs::path FeedbackOutbox::enqueue(const FeedbackReport& report)
{
    const std::string name = report.id() + ".json";
    if (!isSafeComponent(report.id()) || !isSafeComponent(name))
        throw std::invalid_argument("A report's id must be a plain file name.");
    makeFolder(directory_);
    const fs::path file = directory_ / name;
    replaceFile(file, report.encoded(), Flush::toDisk, privateFile);

    const auto files = pending();
    if (files.size() > maxPending)
        for (std::size_t k = 0; k < files.size() - maxPending; ++k)
            reject(files[k]);
    return file;
}

void FeedbackOutbox::reject(const fs::path& file) const
{
    // Failures are ignored: a file that cannot be moved is tried again by the next flush, and a file
    // gone meanwhile has nothing left to move.
    try {
        const fs::path folder = directory_ / "rejected";
        makeFolder(folder);
        const fs::path target = folder / file.filename();
        std::error_code ignored;
        fs::remove_all(target, ignored);
        fs::rename(file, target, ignored);
    } catch (const std::exception&) {
    }
}

std::int64_t FeedbackOutbox::flush()
{
    {
        const std::lock_guard guard(lock_);
        if (flushing_)
            return 0;
        flushing_ = true;
    }
    // The flag goes down however the flush ends.
    struct Done {
        FeedbackOutbox& outbox;
        ~Done()
        {
            const std::lock_guard guard(outbox.lock_);
            outbox.flushing_ = false;
        }
    } done{*this};
    std::int64_t sent = 0;
    for (const fs::path& file : pending()) {
        std::optional<FeedbackReport> report;
        try {
            // Read no more than the largest report this program writes: a larger file is set aside
            // unread, like a file that is no report.
            if (const auto bytes = fileContentsUpTo(file, static_cast<std::int64_t>(FeedbackReport::maxDocumentBytes)))
                report = FeedbackReport::read(*bytes);
        } catch (const std::exception&) {
            // Unreadable: set aside below like a file that is no report.
        }
        if (!report) {
            reject(file);
            continue;
        }
        const Outcome outcome = send(*report);
        if (outcome == Outcome::kept)
            break;
        if (outcome == Outcome::rejected) {
            reject(file);
            continue;
        }
        // A file that cannot be deleted is sent again by a later flush.
        std::error_code ignored;
        fs::remove(file, ignored);
        ++sent;
    }
    return sent;
}

FeedbackOutbox::Outcome FeedbackOutbox::send(const FeedbackReport& report) const
{
    std::optional<Url> base;
    try {
        base = apiBase_();
    } catch (const std::exception&) {
        // A base that cannot be told counts as none.
    }
    if (!base)
        return Outcome::kept;
    const auto accepted = [](std::int64_t status) { return status >= 200 && status <= 299; };
    const std::int64_t status = post(report, *base);
    if (accepted(status))
        return Outcome::sent;
    if (status == 413) {
        if (!report.screenshot())
            return Outcome::rejected;
        const std::int64_t again = post(report.withoutScreenshot(), *base);
        if (accepted(again))
            return Outcome::sent;
        return again == 400 || again == 413 || again == 422 ? Outcome::rejected : Outcome::kept;
    }
    return status == 400 || status == 422 ? Outcome::rejected : Outcome::kept;
}

std::int64_t FeedbackOutbox::post(const FeedbackReport& report, const Url& base) const
{
    WebRequest request;
    try {
        request.body = report.encoded();
    } catch (const std::exception&) {
        return 422;
    }
    try {
        request.method = "POST";
        request.url = serviceAddress(base, "feedback");
        request.headers = {{"Content-Type", "application/json"}};
        request.timeout = timeout;
        return transport_(request).status;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace rirazovar
