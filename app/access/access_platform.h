#pragma once
// What Photos access asks of the system: whether the application may read photos at all, whether a file
// opens for reading, the user's home folder, a folder chosen by the user, a new start of the application
// and the warm-up of the photo cache. Tests replace any of them; system() gives the real ones.
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

namespace rirazovar {

struct AccessPlatform {
    // The system's answer whether the application may read the user's photos.
    enum class Authorization { notDetermined, restricted, denied, authorized, limited };

    // Asked on the GUI thread; answers at once. No such question exists on this system: the real answer
    // is always authorized, and the library test decides.
    std::function<Authorization()> authorization;
    // Opens the file read-only and closes it at once: 0 when it opened, else the errno of the failure.
    // Called on a pool thread.
    std::function<int(const std::filesystem::path& file)> openForReading;
    // The current user's home folder.
    std::function<std::filesystem::path()> homeFolder;
    // Asks the user for a Photos library folder, starting in `folder`, with the accept button's prompt and
    // the message; none when they cancel. Modal, on the GUI thread.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& folder, const QString& prompt,
                                                       const QString& message)>
        chooseFolder;
    // Starts a new instance of the application and quits this one through its normal path.
    std::function<void()> relaunch;
    // Brings the library's photo cache up to date in the background; the application's cache status
    // shows the progress.
    std::function<void(const std::filesystem::path& library)> warmCache;

    [[nodiscard]] static AccessPlatform system();
    // The real open test: open(2) read-only, then close(2).
    [[nodiscard]] static int openFileForReading(const std::filesystem::path& file);
};

// Warms the library's photo cache with the application's cache status as its progress and completion;
// `then` follows on the GUI thread with the outcome (true after a rebuild). Callable on the GUI thread.
void warmPhotoCache(const std::filesystem::path& library, std::function<void(bool)> then = {});

}  // namespace rirazovar
