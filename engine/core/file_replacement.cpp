#include "engine/core/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

#include "engine/core/file_contents.h"
#include "engine/core/random_key.h"

namespace rirazovar {

namespace {

// Large files start on their way to the disk while the rest is still being made, so that the final
// flush has little left to wait for.
constexpr std::uint64_t writebackStep = std::uint64_t{8} << 20;
// Names tried before giving up; a taken random name is already a rarity.
constexpr int maximumNameAttempts = 8;
// A temporary file is "." + the hexadecimal digits of this many random bytes + ".tmp".
constexpr std::size_t temporaryKeyBytes = 8;
constexpr std::string_view temporarySuffix = ".tmp";

}  // namespace

FileReplacement::FileReplacement(std::filesystem::path target, std::filesystem::perms permissions)
    : target_(std::move(target))
{
    const std::filesystem::path folder = target_.parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    for (int attempt = 1; descriptor_ < 0; ++attempt) {
        // Hidden, and short whatever the target's name, so that it fits where the target fits.
        temporary_ = folder / ("." + randomHex(temporaryKeyBytes) + std::string(temporarySuffix));
        // O_EXCL makes a new file or fails, also on a link of the name; O_NOFOLLOW says so twice.
        descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             static_cast<mode_t>(permissions & std::filesystem::perms::mask));
        if (descriptor_ < 0 && (errno != EEXIST || attempt == maximumNameAttempts)) {
            const int error = errno;
            temporary_.clear();
            throw fileSystemError("cannot write", target_, error);
        }
    }
}

FileReplacement::~FileReplacement()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());  // the failure that dropped the file is what the caller hears about
}

void FileReplacement::write(std::span<const std::uint8_t> bytes)
{
    if (const int error = writeAll(descriptor_, bytes))
        throw fileSystemError("cannot write", target_, error);
    written_ += bytes.size();
    if (written_ - startedToDisk_ >= writebackStep) {
        (void)::sync_file_range(descriptor_, static_cast<off_t>(startedToDisk_),
                                static_cast<off_t>(written_ - startedToDisk_), SYNC_FILE_RANGE_WRITE);
        startedToDisk_ = written_;
    }
}

void FileReplacement::write(std::string_view text)
{
    write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void FileReplacement::commit(Flush flush)
{
    int error = flush == Flush::toDisk && ::fsync(descriptor_) != 0 ? errno : 0;
    // The file stays open through a second descriptor until its name is gone: an opening of the project
    // removes a temporary file that nobody holds open as a killed writer's leftover, and must not take
    // this one between its close, which reports the last write errors, and its rename.
    const int held = ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
    if (::close(descriptor_) != 0 && error == 0)
        error = errno;
    descriptor_ = -1;
    if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        if (held >= 0)
            ::close(held);
        throw fileSystemError("cannot replace", target_, errno);
    }
    if (held >= 0)
        ::close(held);
    if (error != 0)
        throw fileSystemError("cannot write", target_, error);
    temporary_.clear();
}

void replaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, Flush flush,
                 std::filesystem::perms permissions)
{
    FileReplacement file(target, permissions);
    file.write(bytes);
    file.commit(flush);
}

void replaceFile(const std::filesystem::path& target, std::string_view text, Flush flush,
                 std::filesystem::perms permissions)
{
    FileReplacement file(target, permissions);
    file.write(text);
    file.commit(flush);
}

bool isReplacementTemporaryName(std::string_view name)
{
    constexpr std::size_t digits = 2 * temporaryKeyBytes;
    if (name.size() != 1 + digits + temporarySuffix.size() || !name.starts_with('.') || !name.ends_with(temporarySuffix))
        return false;
    const std::string_view key = name.substr(1, digits);
    return std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool removeAbandonedTemporary(const std::filesystem::path& file, const std::function<void()>& whileLeased)
{
    struct stat status {};
    if (!isReplacementTemporaryName(file.filename().string()) || ::lstat(file.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode))
        return false;
    // Opened without following a link and without waiting for another holder's lease.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool removed = false;
    // A read lease is granted only while no process has the file open for writing: the writer that made
    // it is gone, and none can open it again under its random name. A reader that opens it meanwhile (a
    // file indexer, say) breaks nothing; a process that opens it for writing breaks the lease, and the
    // kernel tells the holder with the descriptor's signal, SIGIO unless told otherwise, whose default
    // action ends the process. SIGURG is ignored by default and nothing in our programs handles it, so
    // the kernel discards it: a break can neither end nor interrupt this process. The signal belongs to
    // this open file alone; the process's signal dispositions stay as its owner set them. Without it no
    // lease is taken, and the file stays.
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && ::fcntl(descriptor, F_SETSIG, SIGURG) == 0 &&
        ::fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0) {
        if (whileLeased)
            whileLeased();
        // Once a writer's open has broken the lease, it answers the lease that open waits for (none):
        // someone wants to write to the file, so it is not abandoned. A writer whose open starts after
        // this look and before the unlink waits for the lease and then writes to a file without a name;
        // that window is two system calls wide, and no writer of ours opens a temporary file it did not
        // make under a fresh name.
        if (::fcntl(descriptor, F_GETLEASE) == F_RDLCK)
            removed = ::unlink(file.c_str()) == 0;
        (void)::fcntl(descriptor, F_SETLEASE, F_UNLCK);
    }
    ::close(descriptor);
    return removed;
}

void flushFolder(const std::filesystem::path& folder)
{
    const int descriptor =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;  // the rename is done; only its lasting through a crash of the machine is not assured
    (void)::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace rirazovar
