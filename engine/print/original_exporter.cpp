#include "engine/print/original_exporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/localization.h"
#include "engine/core/random_key.h"
#include "engine/core/sqlite_database.h"
#include "engine/photos/photos_library.h"
#include "engine/print/print_error.h"

namespace rirazovar {

namespace {

constexpr std::size_t copyChunk = std::size_t{1} << 20;

std::string accessRefused()
{
    return localized("The Photos library folder can’t be read. Check its permissions: this user must be allowed to "
                     "read the folder and everything in it. Then resume.");
}

std::string readFailure(const std::string& description)
{
    return localized("This photo could not be read from the Photos library (%@). The worker will retry "
                     "automatically; saved originals are kept.",
                     {description});
}

// True when the path exists but this user may not use it as asked: the one case that needs the user.
bool refused(const std::filesystem::path& path, int mode)
{
    return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM);
}

// The photo's files as the library's database and folder tell them. A library that cannot be read
// for any other reason than its permissions (not mounted, a failing disk, a database being written)
// may come back: that is a read failure worth another try.
std::optional<PhotosLibrary::FullSizeFiles> lookUp(const std::filesystem::path& library, const std::string& uuid)
{
    if (refused(library, R_OK | X_OK) || refused(library / "database" / "Photos.sqlite", R_OK))
        throw PrintError::failed(accessRefused());
    try {
        return PhotosLibrary::open(library).fullSizeFiles(uuid);
    } catch (const EngineError& error) {
        if (error.message == PhotosLibrary::accessError())
            throw PrintError::failed(accessRefused());
        throw PrintError::timeout(readFailure(error.message));
    } catch (const SQLiteError& error) {
        throw PrintError::timeout(readFailure(error.what()));
    }
}

// The file to print: the render of the edit when there is one, else the unedited original.
std::filesystem::path printedFile(const std::string& uuid, const std::optional<PhotosLibrary::FullSizeFiles>& files)
{
    if (!files)
        throw PrintError::failed(localized(
            "Photo %@ is not in this Photos library. Replace this photo in the mosaic, then prepare the print again.",
            {uuid}));
    if (!files->still)
        throw PrintError::failed(localized(
            "Photo %@ has no exportable image. Replace this photo in the mosaic, then prepare the print again.", {uuid}));
    if (files->render)
        return *files->render;
    if (files->edited)
        throw PrintError::failed(localized("Photo %@ is edited, but the Photos library folder holds no full-size copy "
                                           "of the edit. Download the originals on the Mac this library comes from, "
                                           "or replace this photo in the mosaic.",
                                           {uuid}));
    if (!files->original)
        throw PrintError::failed(localized("Photo %@ is kept only in iCloud: the Photos library folder holds no copy "
                                           "of it. Download the originals on the Mac this library comes from, or "
                                           "replace this photo in the mosaic.",
                                           {uuid}));
    return *files->original;
}

// What the copy thread and the waiting caller share. The thread holds it as long as it runs, so a
// copy that ends after the caller gave up still finds it alive.
struct CopyRun {
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;
    bool abandoned = false;
    std::optional<std::string> error;
    std::atomic<bool> stop{false};
};

void removeQuietly(const std::filesystem::path& path)
{
    std::error_code ignored;  // a file that cannot be removed is left; it never takes a final name
    std::filesystem::remove(path, ignored);
}

// Gives up on the copy: it is asked to stop and its partial file goes. Should the copy still write the
// file after this, the thread removes it when the copy ends.
void abandon(CopyRun& run, const std::filesystem::path& partial)
{
    {
        const std::lock_guard lock(run.mutex);
        run.abandoned = true;
    }
    run.stop = true;
    removeQuietly(partial);
}

}  // namespace

LibraryFileExporter::LibraryFileExporter(std::filesystem::path library, double deadline, Copy copy)
    : library(std::move(library)), deadline(deadline), copy(std::move(copy))
{
}

std::vector<std::filesystem::path> LibraryFileExporter::exportOriginal(const std::string& uuid,
                                                                       const std::filesystem::path& into,
                                                                       const Tick& tick) const
{
    const std::filesystem::path source = printedFile(uuid, lookUp(library, uuid));
    std::filesystem::create_directories(into);
    // The library's own file name, which the library reader only takes as one safe component.
    const std::filesystem::path kept = into / source.filename();
    const std::filesystem::path partial = into / ("." + randomUUID() + ".partial");

    auto run = std::make_shared<CopyRun>();
    std::thread([run, step = copy, source, partial] {
        std::optional<std::string> error;
        try {
            step(source, partial, run->stop);
        } catch (const std::exception& failure) {
            error = failure.what();
        } catch (...) {
            error = "unknown error";
        }
        std::unique_lock lock(run->mutex);
        run->finished = true;
        run->error = std::move(error);
        if (run->abandoned) {
            lock.unlock();
            removeQuietly(partial);
            return;
        }
        lock.unlock();
        run->finishedSignal.notify_all();
    }).detach();

    // A deadline beyond any wait (or not a number) is held at about thirty years.
    const double seconds = deadline >= 0.0 && deadline < 1e9 ? deadline : (deadline < 0.0 ? 0.0 : 1e9);
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                 std::chrono::duration<double>(seconds));
    std::unique_lock lock(run->mutex);
    while (!run->finishedSignal.wait_for(lock, std::chrono::seconds(1), [&] { return run->finished; })) {
        lock.unlock();
        try {
            if (tick)
                tick();
        } catch (...) {
            abandon(*run, partial);
            throw;
        }
        if (std::chrono::steady_clock::now() > giveUpAt) {
            abandon(*run, partial);
            throw PrintError::timeout(localized(
                "Reading this photo from the Photos library takes too long. The worker will retry automatically."));
        }
        lock.lock();
    }
    const std::optional<std::string> error = run->error;
    lock.unlock();

    if (error) {
        removeQuietly(partial);
        throw PrintError::timeout(readFailure(*error));
    }
    // rename(2) replaces an earlier file of the name in one step: readers see the old file or the new one.
    std::error_code renameError;
    std::filesystem::rename(partial, kept, renameError);
    if (renameError) {
        removeQuietly(partial);
        throw std::filesystem::filesystem_error("cannot keep the copy", partial, kept, renameError);
    }
    return {kept};
}

void LibraryFileExporter::copyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                   const std::atomic<bool>& stop)
{
    struct Descriptor {
        int fd;
        ~Descriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };
    const std::string name = from.filename().string();
    const Descriptor input{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
    if (input.fd < 0)
        throw std::system_error(errno, std::generic_category(), name);
    Descriptor output{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
    if (output.fd < 0)
        throw std::system_error(errno, std::generic_category(), to.filename().string());
    std::vector<char> buffer(copyChunk);
    for (;;) {
        // A stopped copy is no copy: it fails, so that nothing ever gives the partial file a name.
        if (stop)
            throw std::system_error(ECANCELED, std::generic_category(), name);
        const ssize_t count = ::read(input.fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw std::system_error(errno, std::generic_category(), name);
        if (count == 0)
            break;
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(buffer.data()),
                                                  static_cast<std::size_t>(count));
        if (const int error = writeAll(output.fd, bytes))
            throw std::system_error(error, std::generic_category(), to.filename().string());
    }
    const int fd = output.fd;
    output.fd = -1;
    if (::close(fd) != 0)
        throw std::system_error(errno, std::generic_category(), to.filename().string());
}

}  // namespace rirazovar
