// The photo caches of the process: one object per library, the folder they live in, and the warm-ups
// that keep them fresh on one low-priority thread of their own.
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <thread>
#include <unordered_map>

#include "engine/core/sha256.h"
#include "engine/photos/photo_cache.h"

namespace rirazovar {

namespace {

// The folder of the cache files; the default is read once.
struct Directory {
    std::mutex lock;
    bool read = false;
    std::optional<std::filesystem::path> folder;
};

Directory& directoryState()
{
    static auto* state = new Directory;  // never released: a warm-up may ask for it during the exit
    return *state;
}

}  // namespace

// The cache object of each library, by the library folder's path. Made on first use, never released.
class PhotoCache::Registry {
public:
    static Registry& instance()
    {
        static auto* registry = new Registry;
        return *registry;
    }

    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<PhotoCache>> open;
    bool closed = false;  // the application has ended its use of the caches
};

// The serial queue of warm-ups: one worker thread, started with the first warm-up, that runs at a lower
// scheduling priority than the interface. When the caches close, and at the latest at the process's
// exit, the queue is dropped, the running warm-up is stopped at its next row (its statements
// interrupted) and the worker joined, so that it never runs on while the process tears down what it
// uses; later warm-ups are refused.
class PhotoCache::Warming {
public:
    // The nice value of the warming thread.
    static constexpr int utilityNice = 10;

    using Job = std::function<void(Warming&)>;

    static Warming& instance()
    {
        static auto* warming = new Warming;
        return *warming;
    }

    // Queues a job; false when no worker could be started for it, or the queue has stopped.
    bool enqueue(Job job)
    {
        std::lock_guard guard(lock_);
        if (stopping_)
            return false;
        // A process forked from one with a worker has no such thread: it starts its own.
        if (worker_ == nullptr || process_ != ::getpid()) {
            try {
                worker_ = new std::thread([this] { run(); });
            } catch (const std::system_error&) {
                return false;
            }
            process_ = ::getpid();
            if (!exitHandled_) {
                // Exit handlers run in the reverse order of their registration: the libraries a warm-up
                // uses set theirs up first, so that they are torn down only after the worker has stopped
                // (OpenSSL, which names the cache files, would otherwise lose the worker's thread state).
                (void)sha256Hex("");
                std::atexit(&Warming::stopAtExit);
                exitHandled_ = true;
            }
        }
        jobs_.push_back(std::move(job));
        wake_.notify_one();
        return true;
    }

    [[nodiscard]] const std::atomic<bool>& stopping() const { return stopping_; }

    // Drops the queue, stops the running warm-up and waits for the worker; once only.
    void stop()
    {
        std::thread* worker = nullptr;
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
            jobs_.clear();
            if (worker_ == nullptr || process_ != ::getpid() || ended_)
                return;
            for (sqlite3* connection : connections_) {
                if (connection != nullptr)
                    sqlite3_interrupt(connection);
            }
            worker = worker_;
            ended_ = true;
        }
        wake_.notify_all();
        if (worker->get_id() == std::this_thread::get_id())
            worker->detach();  // a progress or completion function ended the process or closed the caches
        else
            worker->join();
    }

    // The connections of the running warm-up, which the exit interrupts, for the lifetime of the value.
    class Connections {
    public:
        Connections(Warming& warming, sqlite3* library, sqlite3* cache) : warming_(warming)
        {
            std::lock_guard guard(warming_.lock_);
            warming_.connections_ = {library, cache};
        }
        ~Connections()
        {
            std::lock_guard guard(warming_.lock_);
            warming_.connections_ = {nullptr, nullptr};
        }
        Connections(const Connections&) = delete;
        Connections& operator=(const Connections&) = delete;

    private:
        Warming& warming_;
    };

private:
    void run()
    {
        // Utility priority: a warm-up never competes with the interface. The nice value is the thread's
        // own on Linux; one already nicer stays as it is. A thread that may not lower its priority still
        // warms, only less politely.
        const auto thread = static_cast<id_t>(::gettid());
        errno = 0;
        const int current = ::getpriority(PRIO_PROCESS, thread);
        if (errno != 0 || current < utilityNice)
            (void)::setpriority(PRIO_PROCESS, thread, utilityNice);
        while (true) {
            Job job;
            {
                std::unique_lock guard(lock_);
                wake_.wait(guard, [&] { return stopping_.load() || !jobs_.empty(); });
                if (stopping_)
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            try {
                job(*this);
            } catch (...) {
                // Only a caller's progress or completion function can throw here, and its error has
                // nowhere to go: the queue goes on with the next warm-up.
            }
        }
    }

    static void stopAtExit() { instance().stop(); }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    // Never deleted: in a forked child the thread it names does not exist and cannot be joined.
    std::thread* worker_ = nullptr;
    pid_t process_ = 0;
    bool exitHandled_ = false;
    bool ended_ = false;  // the worker was joined or let go
    std::atomic<bool> stopping_{false};
    std::array<sqlite3*, 2> connections_{};
};

std::optional<std::filesystem::path> PhotoCache::defaultDirectory()
{
    // A relative XDG_CACHE_HOME is no cache folder and is ignored.
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome != nullptr && *cacheHome != '\0' && std::filesystem::path(cacheHome).is_absolute())
        return std::filesystem::path(cacheHome) / "Rirazovar" / "library";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0' && std::filesystem::path(home).is_absolute())
        return std::filesystem::path(home) / ".cache" / "Rirazovar" / "library";
    return std::nullopt;
}

std::optional<std::filesystem::path> PhotoCache::directory()
{
    Directory& state = directoryState();
    std::lock_guard guard(state.lock);
    if (!state.read) {
        state.folder = defaultDirectory();
        state.read = true;
    }
    return state.folder;
}

void PhotoCache::setDirectory(std::optional<std::filesystem::path> folder)
{
    {
        Directory& state = directoryState();
        std::lock_guard guard(state.lock);
        state.folder = std::move(folder);
        state.read = true;
    }
    // Objects made from now on lie in the new folder; the ones handed out keep their files.
    Registry& registry = Registry::instance();
    std::lock_guard guard(registry.lock);
    registry.open.clear();
}

std::shared_ptr<PhotoCache> PhotoCache::shared(const PhotosLibrary& library)
{
    Registry& registry = Registry::instance();
    const std::string key = libraryPath(library.url());
    // Held while a missing object is made, so that two first requests for one library make one object.
    std::lock_guard guard(registry.lock);
    if (registry.closed)
        return nullptr;
    if (const auto found = registry.open.find(key); found != registry.open.end())
        return found->second;
    try {
        auto made = std::make_shared<PhotoCache>(library.url());
        registry.open.emplace(key, made);
        return made;
    } catch (const std::exception&) {
        // No cache: the readers use the library, and the next request tries again.
        return nullptr;
    }
}

void PhotoCache::closeAll()
{
    Warming::instance().stop();
    std::unordered_map<std::string, std::shared_ptr<PhotoCache>> open;
    {
        Registry& registry = Registry::instance();
        std::lock_guard guard(registry.lock);
        registry.closed = true;
        open.swap(registry.open);
    }
    for (const auto& [key, cache] : open) {
        const std::lock_guard guard(cache->lock_);
        try {
            // Folds the write-ahead log back into the file; the close removes the log and its index.
            (void)cache->database_.query("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const SQLiteError&) {
            // A reader elsewhere holds the log: the close of the last connection folds it in instead.
        }
    }
    // The objects go with the map unless a reader still holds one: its file closes when it lets go.
}

void PhotoCache::warm(std::filesystem::path libraryURL, WarmProgress progress, Completion completion)
{
    auto job = [libraryURL = std::move(libraryURL), progress, completion](Warming& warming) {
        const auto complete = [&](bool rebuilt) {
            if (completion)
                completion(rebuilt);
        };
        std::optional<PhotosLibrary> library;
        try {
            library = PhotosLibrary::open(libraryURL);
        } catch (const std::exception&) {
            complete(false);  // not a library this system can read: nothing to warm
            return;
        }
        const auto cache = shared(*library);
        if (!cache) {
            complete(false);
            return;
        }
        // Cheapest first: two files' attributes, then one aggregate query, then the rebuild.
        if (cache->isUsable(*library)) {
            const auto recorded = cache->metaValue("file_stamp");
            if (recorded && *recorded == fileStamp(library->url())) {
                complete(false);
                return;
            }
            const auto current = stamp(*library);
            if (current && cache->metaValue("stamp") == current) {
                cache->recordFileStamp(*library);
                complete(false);
                return;
            }
        }
        bool rebuilt = false;
        {
            const Warming::Connections running(warming, library->database().handle(), cache->database_.handle());
            ProgressFunction report;
            if (progress)
                report = [&](const Progress& record) { progress(record); };
            try {
                cache->rebuild(*library, report, &warming.stopping());
                rebuilt = true;
            } catch (const Stopped&) {
                return;  // the process is exiting: nobody waits for the outcome
            } catch (const std::exception&) {
                // A failed rebuild leaves the previous build in place; the completion says false.
            }
        }
        if (warming.stopping())
            return;  // interrupted by the exit
        complete(rebuilt);
        if (progress)
            progress(std::nullopt);
    };
    if (!Warming::instance().enqueue(std::move(job)) && completion)
        completion(false);  // no thread to warm on, or the caches closed: answered on the caller's thread
}

}  // namespace rirazovar
