#pragma once
// The system's own photo cache of one Photos library: a small SQLite file holding, ready-made, what the
// choice of a subject lists (trips and days, albums, people) and the capture time of every photo, so
// that the lists come at once instead of after seconds of reading the library. A rebuild replaces the
// whole file in one transaction; warm-ups decide in the background, as cheaply as they can, whether one
// is needed.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/sqlite_database.h"
#include "engine/photos/photos_library.h"

namespace rirazovar {

class PhotoCache {
public:
    using Clock = std::chrono::system_clock;

    // Where a rebuild stands, for the cache status line. A value: every report is a copy.
    struct Progress {
        enum class Step : std::int64_t { photos = 1, events = 2, albums = 3, people = 4, saving = 5 };
        // The steps of a rebuild, in their order.
        static constexpr std::array<Step, 5> allSteps{Step::photos, Step::events, Step::albums, Step::people,
                                                      Step::saving};
        // Expected seconds of each step when the record has no measured time for it.
        static constexpr std::array<double, 5> defaultSeconds{15.0, 1.0, 0.5, 2.0, 1.0};

        // The step with a raw value from 1 to 5; none for any other.
        [[nodiscard]] static std::optional<Step> stepOf(std::int64_t raw);
        // 0 for photos … 4 for saving.
        [[nodiscard]] static std::size_t indexOf(Step step) { return static_cast<std::size_t>(step) - 1; }

        Step step = Step::photos;
        std::optional<std::int64_t> photos;  // from 5000 photos read on, or once the photo step ended
        std::optional<std::int64_t> trips;
        std::optional<std::int64_t> days;
        std::optional<std::int64_t> albums;
        std::optional<std::int64_t> people;  // named people only
        std::int64_t saved = 0;              // photo rows written in the saving step
        Clock::time_point started;
        Clock::time_point stepStarted;
        std::map<Step, double> expected;  // seconds per step, measured by the previous build

        // A record of a rebuild that begins now.
        Progress();

        // The estimated share of the rebuild done at that moment, at most 1: the saving step follows the
        // rows written, every other step grows towards 95 % of its share with the time spent in it.
        [[nodiscard]] double fraction(Clock::time_point now) const;

        friend bool operator==(const Progress&, const Progress&) = default;
    };

    using ProgressFunction = std::function<void(const Progress&)>;
    // A warm-up's reports, then one absent value after a rebuild.
    using WarmProgress = std::function<void(const std::optional<Progress>&)>;
    using Completion = std::function<void(bool rebuilt)>;

    // Opens (or creates) the cache file of the library folder in directory(), with its five tables.
    // Throws EngineError when there is no directory, the file system's error when it cannot be created,
    // SQLiteError when the file cannot be opened or its tables made.
    explicit PhotoCache(const std::filesystem::path& libraryURL);
    PhotoCache(const PhotoCache&) = delete;
    PhotoCache& operator=(const PhotoCache&) = delete;

    // The folder of all cache files: defaultDirectory() as it was the first time it was asked for, until
    // the application sets another.
    [[nodiscard]] static std::optional<std::filesystem::path> directory();
    // Moves the cache files to another folder: every later shared() makes a new object there, while the
    // objects already handed out keep working on their old files. None: no cache is made at all.
    static void setDirectory(std::optional<std::filesystem::path> folder);
    // $XDG_CACHE_HOME/Rirazovar/library for an absolute XDG_CACHE_HOME, else $HOME/.cache/Rirazovar/library
    // for an absolute HOME; none when neither is set.
    [[nodiscard]] static std::optional<std::filesystem::path> defaultDirectory();
    // "<library folder name without extension>-<12 hex digits of the SHA-256 of its path>.sqlite".
    [[nodiscard]] static std::string fileName(const std::filesystem::path& libraryURL);

    // The one cache object of the library in this process, made on first request; empty when it cannot
    // be made. Never throws.
    [[nodiscard]] static std::shared_ptr<PhotoCache> shared(const PhotosLibrary& library);

    // Brings the library's cache up to date in the background, one warm-up after the other on the
    // cache's own low-priority thread: nothing when the database files are unchanged since the last
    // check, a new file stamp when only the files changed, else a rebuild. The completion is called once,
    // true exactly when this warm-up rebuilt the cache; progress gets the rebuild's reports and then one
    // absent value, and nothing when no rebuild runs. Both are called on the cache's thread. Never throws.
    static void warm(std::filesystem::path libraryURL, WarmProgress progress = {}, Completion completion = {});
    // Ends the process's use of the caches, as the application ends: stops the warm-ups (the running one
    // at its next row) and closes the cache files, each after a checkpoint, so that no write-ahead log
    // or its index stays beside them. An object a reader still holds closes its file when the reader
    // lets go. From then on shared() makes no cache and warm() completes at once with false. Never
    // throws.
    static void closeAll();

    [[nodiscard]] const std::filesystem::path& url() const { return url_; }
    [[nodiscard]] const std::filesystem::path& libraryURL() const { return libraryURL_; }

    // ---- stamps and state; none of these throws ----

    // "1:<photos>:<latest modification>:<largest key>:<favourites>" of the library's visible photos; none
    // when the query fails.
    [[nodiscard]] static std::optional<std::string> stamp(const PhotosLibrary& library);
    // "<size>:<modified>|<size>:<modified>" of database/Photos.sqlite and its -wal file (0:0.0 for a
    // file that cannot be read), from the file system alone.
    [[nodiscard]] static std::string fileStamp(const std::filesystem::path& libraryURL);
    // One entry of the "meta" table; none when it is missing, not text, or cannot be read.
    [[nodiscard]] std::optional<std::string> metaValue(std::string_view key) const;
    // The file holds one complete build of this library, however old.
    [[nodiscard]] bool isUsable(const PhotosLibrary& library) const;
    // The library's counted facts are those of the build.
    [[nodiscard]] bool isFresh(const PhotosLibrary& library) const;
    // The library's database files are as they were at the last build or check.
    [[nodiscard]] bool isFileFresh(const PhotosLibrary& library) const;
    // Notes the database files as they are now; a failure is ignored.
    void recordFileStamp(const PhotosLibrary& library);
    // When the last build was written.
    [[nodiscard]] std::optional<Clock::time_point> builtAt() const;

    // ---- building ----

    // Replaces the whole cache with the library's current state, all or nothing: a failure leaves the
    // previous build in place. Progress is called on this thread, also while the cache is locked for
    // writing, so it must not use this cache. Throws the library's errors and SQLiteError.
    void rebuild(const PhotosLibrary& library, const ProgressFunction& progress = {});

    // ---- reads; each throws SQLiteError ----

    // Capture time of every photo by identifier (seconds since 2001-01-01 00:00:00 UTC).
    [[nodiscard]] std::unordered_map<std::string, double> dates() const;
    // The trips and days of the build as PhotosLibrary::events selects and orders them.
    [[nodiscard]] std::vector<PhotosLibrary::Event> events(std::int64_t minimum, std::int64_t dayMinimum) const;
    // Albums with at least minimum photos, largest first.
    [[nodiscard]] std::vector<PhotosLibrary::Album> albums(std::int64_t minimum) const;
    // People, named or not, with at least minimum photos, most photos first.
    [[nodiscard]] std::vector<PhotosLibrary::Person> people(std::int64_t minimum) const;

private:
    class Registry;
    class Warming;
    // What a rebuild gathered from the library before it writes.
    struct Build;
    // Thrown inside a rebuild that the process's exit stopped.
    struct Stopped {};

    // The library folder's path as text without a trailing slash, the same for every spelling of one
    // library: the registry's key, the hashed path of the file name and the "library" entry.
    [[nodiscard]] static std::string libraryPath(const std::filesystem::path& libraryURL);

    // The rebuild, stopped at the next row or step once the flag is set.
    void rebuild(const PhotosLibrary& library, const ProgressFunction& progress, const std::atomic<bool>* stop);
    // The saving step: every table replaced in one transaction under the lock.
    void save(const PhotosLibrary& library, Build& build, const ProgressFunction& progress,
              const std::atomic<bool>* stop);

    std::filesystem::path url_;
    std::filesystem::path libraryURL_;
    SQLiteDatabase database_;
    // Serialises every statement on database_. Not recursive.
    mutable std::mutex lock_;
};

}  // namespace rirazovar
