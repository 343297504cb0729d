#include "engine/core/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

FileReplacement::FileReplacement(std::filesystem::path target, std::filesystem::perms permissions)
    : target_(std::move(target))
{
    const std::filesystem::path folder = target_.parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    for (int attempt = 1; descriptor_ < 0; ++attempt) {
        // Hidden, and short whatever the target's name, so that it fits where the target fits.
        temporary_ = folder / ("." + randomHex(8) + ".tmp");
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
    if (::close(descriptor_) != 0 && error == 0)
        error = errno;
    descriptor_ = -1;
    if (error != 0)
        throw fileSystemError("cannot write", target_, error);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw fileSystemError("cannot replace", target_, errno);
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
