#pragma once
// The one way the engine replaces a file: the new bytes go into a temporary file beside the target,
// made under a fresh random name, exclusively and never through a link, flushed to the disk and then
// renamed over the target. A reader sees the old file or the whole new one; a link planted where a
// file is expected is replaced, never written through; and a temporary file left by a writer that was
// stopped never stands in the way of the next.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace rirazovar {

// Whether the bytes reach the disk before the new file takes the target's name: always for documents,
// images and exports, so that a crash of the machine never leaves a short file under the name. A
// cache that is made again whenever a file of it cannot be read may leave that to the system.
enum class Flush { toDisk, bySystem };

// The permissions of a new file, less the process's umask: readable by everyone, as files are made by
// default; a private file (a report waiting to be sent) takes owner_read | owner_write.
inline constexpr std::filesystem::perms sharedFilePermissions =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read |
    std::filesystem::perms::others_read;

class FileReplacement {
public:
    // Creates the missing folders above the target (their errors pass on unchanged) and the temporary
    // file with the permissions, which the target has once committed. Throws
    // std::filesystem::filesystem_error, with the system's reason, when it cannot be made.
    explicit FileReplacement(std::filesystem::path target,
                             std::filesystem::perms permissions = sharedFilePermissions);
    // A temporary file that was not committed goes.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    [[nodiscard]] const std::filesystem::path& target() const { return target_; }
    // The temporary file, for a writer that must open it by name (a PDF, a video); it writes nothing
    // else there, and the bytes it writes are flushed by commit() all the same.
    [[nodiscard]] const std::filesystem::path& temporary() const { return temporary_; }

    // Appends the bytes. Throws std::filesystem::filesystem_error naming the target and the reason (a
    // full disk says so) when the file system refuses them.
    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view text);
    // Flushes the file to the disk (unless told otherwise) and puts it in place of the target in one
    // rename. Throws as write() does; the target is unchanged then.
    void commit(Flush flush = Flush::toDisk);

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int descriptor_ = -1;
    std::uint64_t written_ = 0;
    std::uint64_t startedToDisk_ = 0;
};

// Replaces the target with the bytes through a FileReplacement.
void replaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                 Flush flush = Flush::toDisk, std::filesystem::perms permissions = sharedFilePermissions);
void replaceFile(const std::filesystem::path& target, std::string_view text, Flush flush = Flush::toDisk,
                 std::filesystem::perms permissions = sharedFilePermissions);

// True for a name this writer gives its temporary files: "." and 16 lowercase hexadecimal digits,
// then ".tmp".
[[nodiscard]] bool isReplacementTemporaryName(std::string_view name);

// Removes the file when it is the temporary file of a replacement that never committed, left by a
// writer stopped between writing and renaming: a regular file under a temporary name (not a link)
// that no process holds open for writing. A writer at work holds its temporary file open until it has
// renamed it, so it keeps it, and so does one that opens it while it is looked at; where the file
// system cannot tell (it keeps no leases), the file stays too. True when the file went. A writer that
// opens the file meanwhile never ends or interrupts the calling process. `whileLeased`, for tests
// only, runs while the file is held under its read lease, before it is decided whether it goes.
bool removeAbandonedTemporary(const std::filesystem::path& file, const std::function<void()>& whileLeased = {});

// Flushes a folder's list of names, so that a rename inside it outlasts a crash of the machine, where
// the order of two renames matters. A file system that cannot flush a folder is left as it is.
void flushFolder(const std::filesystem::path& folder);

}  // namespace rirazovar
