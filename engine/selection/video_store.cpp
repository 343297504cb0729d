#include "engine/selection/video_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/file_contents.h"
#include "engine/core/random_key.h"
#include "engine/core/rounding.h"

namespace rirazovar {

namespace {

// The catalogue's records; none when a file is there but cannot be used.
std::optional<std::vector<JSON>> readRecords(const std::filesystem::path& file)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return std::vector<JSON>{};
    try {
        const JSON document = JSON::parseFile(file);
        if (const auto elements = document.asArray())
            return std::vector<JSON>(elements->begin(), elements->end());
    } catch (const std::filesystem::filesystem_error&) {
    } catch (const JSONParseError&) {
    }
    return std::nullopt;
}

// "20250501-123005" of now, in UTC.
std::string compactUTCTime()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

}  // namespace

std::unique_lock<std::mutex> lockFilePath(const std::filesystem::path& path)
{
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    std::error_code error;
    std::filesystem::path key = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error)
        key = std::filesystem::absolute(path, error).lexically_normal();
    std::mutex* lock = nullptr;
    {
        const std::lock_guard<std::mutex> held(guard);
        auto& entry = locks[key.string()];
        if (!entry)
            entry = std::make_unique<std::mutex>();
        lock = entry.get();
    }
    return std::unique_lock<std::mutex>(*lock);
}

std::filesystem::path VideoCatalog::file(const std::filesystem::path& data)
{
    return data / "videos" / "catalog.json";
}

std::vector<JSON> VideoCatalog::load(const std::filesystem::path& data)
{
    return readRecords(file(data)).value_or(std::vector<JSON>{});
}

VideoCatalog::VideoCatalog(const std::filesystem::path& data) : file_(file(data)), lock_(lockFilePath(file_))
{
    auto read = readRecords(file_);
    unusable_ = !read;
    records = std::move(read).value_or(std::vector<JSON>{});
}

void VideoCatalog::keepUnusableAside()
{
    if (!unusable_)
        return;
    // A new name that no file has: the kept file never replaces another one kept before.
    const std::string stem = "catalog.unreadable-" + compactUTCTime();
    for (int attempt = 1;; ++attempt) {
        const std::string name = stem + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".json";
        const std::filesystem::path aside = file_.parent_path() / name;
        if (::renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            break;
        if (errno != EEXIST || attempt >= 1000)
            throw std::filesystem::filesystem_error("cannot keep the unreadable catalogue aside", file_, aside,
                                                    std::error_code(errno, std::generic_category()));
    }
    unusable_ = false;
}

void VideoCatalog::save()
{
    keepUnusableAside();
    JSON(JSON::Array(records)).writePythonFile(file_);
}


JSON recordDuration(double seconds)
{
    if (!(seconds > 0) || !std::isfinite(seconds))
        return JSON();
    return JSON(PhotoMath::rounded(seconds, 2));
}

JSON recordSide(double pixels)
{
    return JSON(static_cast<std::int64_t>(std::round(pixels)));
}

IncomingFile::IncomingFile(const std::filesystem::path& folder, std::string_view extension)
    : path_(folder / (".incoming-" + randomUUID() + std::string(extension)))
{
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor_ < 0)
        throw fileSystemError("cannot create", path_, errno);
}

IncomingFile::~IncomingFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    if (!placed_) {
        std::error_code ignored;  // nothing is left to tell: the caller is already on its way out
        std::filesystem::remove(path_, ignored);
    }
}

void IncomingFile::write(std::span<const std::uint8_t> bytes)
{
    if (const int error = writeAll(descriptor_, bytes))
        throw fileSystemError("cannot write", path_, error);
}

void IncomingFile::close()
{
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0)
        throw fileSystemError("cannot close", path_, errno);
}

void IncomingFile::replace(const std::filesystem::path& stored)
{
    std::filesystem::rename(path_, stored);
    placed_ = true;
}

bool IncomingFile::placeUnlessPresent(const std::filesystem::path& stored)
{
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, stored.c_str(), RENAME_NOREPLACE) == 0) {
        placed_ = true;
        return true;
    }
    if (errno != EEXIST)
        throw std::filesystem::filesystem_error("cannot rename", path_, stored,
                                                std::error_code(errno, std::generic_category()));
    return false;
}

}  // namespace rirazovar
