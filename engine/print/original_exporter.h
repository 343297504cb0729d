#pragma once
// How print preparation obtains the full-resolution original of a library photo: an exporter copies
// it into a folder of the project. LibraryFileExporter copies it out of the Photos library folder.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rirazovar {

class OriginalExporter {
public:
    // Called about once a second while an export waits; an error it throws ends the export.
    using Tick = std::function<void()>;

    virtual ~OriginalExporter() = default;

    // Writes the original of the photo with this library UUID into the folder and gives the files
    // written, complete. When tick throws, the export removes its partial output and throws the same
    // error. Safe to call from several threads at once.
    [[nodiscard]] virtual std::vector<std::filesystem::path> exportOriginal(const std::string& uuid,
                                                                            const std::filesystem::path& into,
                                                                            const Tick& tick) const = 0;
};

// Copies a photo out of a Photos library folder: its full-size render when the folder holds one,
// else its original. The copy runs on a thread of its own into a hidden ".<UUID>.partial" file, which
// takes the library's own file name only once it is whole; the caller waits for it in one-second
// slices up to the deadline.
class LibraryFileExporter final : public OriginalExporter {
public:
    // Copies the file at from to the new file to, stopping early once stop is set; throws on failure
    // with a description that says what could not be read or written.
    using Copy = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to,
                                    const std::atomic<bool>& stop)>;

    static constexpr double defaultDeadline = 210.0;  // seconds

    explicit LibraryFileExporter(std::filesystem::path library, double deadline = defaultDeadline,
                                 Copy copy = copyFile);

    std::filesystem::path library;  // the Photos library folder
    double deadline;                // seconds a copy may take
    Copy copy;                      // the copy step; tests put a slow or failing one in its place

    // Throws PrintError: failed when the library folder or its database cannot be read, or when the
    // photo is missing, no still photo, edited without its render, or has no file in the folder (kept
    // only in iCloud); timeout when the copy fails or outlasts the deadline. Throws the file system's
    // error when the folder cannot be made or the copy cannot take its name, and tick's error.
    [[nodiscard]] std::vector<std::filesystem::path> exportOriginal(const std::string& uuid,
                                                                    const std::filesystem::path& into,
                                                                    const Tick& tick) const override;

    // The plain copy: 1 MiB at a time, the new file created exclusively. Throws std::system_error.
    static void copyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                         const std::atomic<bool>& stop);
};

}  // namespace rirazovar
