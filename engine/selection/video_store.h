#pragma once
// The folder data/videos/ as the video import and the live-photo movies fill it: its catalogue and
// the files that come into it.
//
// The catalogue data/videos/catalog.json is shared by its readers and its two writers. A writer holds the catalogue's process-wide lock from its read
// to its write, so two writers in one project never lose each other's records. A catalogue that
// exists but cannot be used counts as empty, and is never wiped: it is kept aside under a new name
// before a new one takes its place.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar {

// A lock of this process for one file, whatever spelling of its path names it. Held locks are never
// forgotten, so one path always has the same lock.
[[nodiscard]] std::unique_lock<std::mutex> lockFilePath(const std::filesystem::path& path);

class VideoCatalog {
public:
    // videos/catalog.json in a project's data folder.
    [[nodiscard]] static std::filesystem::path file(const std::filesystem::path& data);
    // The records in file order; empty when the file is missing or unreadable, does not parse, or
    // holds no array. Takes no lock: the writers replace the file whole.
    [[nodiscard]] static std::vector<JSON> load(const std::filesystem::path& data);

    // Takes the catalogue's lock, then reads the records as load() does.
    explicit VideoCatalog(const std::filesystem::path& data);

    std::vector<JSON> records;

    // Moves a catalogue file that could not be used aside, to "catalog.unreadable-<UTC time>.json"
    // beside it, at most once; does nothing for a usable or missing one. Throws the file system's error.
    void keepUnusableAside();
    // Writes the records as the new catalogue, an unusable file kept aside first. Throws the file
    // system's errors.
    void save();

private:
    std::filesystem::path file_;
    std::unique_lock<std::mutex> lock_;
    bool unusable_ = false;
};

// The "duration_seconds" of a record: the seconds rounded to two places, null unless they are a
// positive finite number.
[[nodiscard]] JSON recordDuration(double seconds);
// A "width" or "height" of a record: the pixels rounded to the nearest integer, halves away from zero.
[[nodiscard]] JSON recordSide(double pixels);

// A file coming into a videos folder: ".incoming-<UUID><extension>", created empty and open for
// writing. It appears under its stored name only whole, and is removed when the value goes unless it
// was put in place.
class IncomingFile {
public:
    // Throws the file system's error when the file cannot be created.
    IncomingFile(const std::filesystem::path& folder, std::string_view extension);
    ~IncomingFile();
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // Appends the bytes; throws the file system's error.
    void write(std::span<const std::uint8_t> bytes);
    // Closes the file after the last write; throws the file system's error.
    void close();
    // Renames the file to the stored name in one step, over any file of that name.
    void replace(const std::filesystem::path& stored);
    // Renames the file to the stored name unless a file of that name exists; then the incoming file is
    // dropped and the answer is false. Throws the file system's other errors.
    bool placeUnlessPresent(const std::filesystem::path& stored);

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
    bool placed_ = false;
};

}  // namespace rirazovar
