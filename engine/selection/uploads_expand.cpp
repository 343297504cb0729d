// What the user chose or dropped, made one sorted list of media files; and the dates of EXIF and TIFF
// metadata in the engine's form.
#include <sys/statvfs.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>

#include "engine/core/localization.h"
#include "engine/core/private_temporary.h"
#include "engine/core/unicode_text.h"
#include "engine/core/utf8.h"
#include "engine/selection/uploads.h"
#include "engine/selection/zip_unpacking.h"

namespace rirazovar::Uploads {

namespace {

namespace fs = std::filesystem;

// The extension of a name in lowercase ASCII: "jpg" for "IMG_0001.JPG"; empty for "photo", "photo."
// and ".jpg".
std::string lowercaseExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return UTF8::asciiLowercased(name.substr(dot + 1));
}

bool isZip(const fs::path& path)
{
    return lowercaseExtension(path.filename().string()) == "zip";
}

bool isMediaFile(const fs::path& path)
{
    return hasMediaExtension(path.filename().string());
}

// The media files below a folder, depth first, the entries of each folder in the order of their names
// (so that the order does not hang on the file system). Only an entry's own status counts: links are
// neither followed nor taken. Hidden entries and "__MACOSX" are passed over with all below them; a
// folder that cannot be read gives nothing. Each open folder keeps only its entries' names and the
// path is kept once, so a deep tree costs memory in proportion to its depth.
void gather(const fs::path& folder, std::vector<fs::path>& files)
{
    struct Level {
        std::vector<std::string> names;
        std::size_t next = 0;
    };
    const auto levelOf = [](const fs::path& path) {
        Level level;
        std::error_code error;
        for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            level.names.push_back(it->path().filename().string());
        std::sort(level.names.begin(), level.names.end());
        return level;
    };
    fs::path current = folder;
    std::vector<Level> stack;
    stack.push_back(levelOf(current));
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.names.size()) {
            stack.pop_back();
            current = current.parent_path();
            continue;
        }
        const std::string& name = level.names[level.next++];
        if (name.starts_with('.') || name == "__MACOSX")
            continue;
        fs::path path = current / name;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (error)
            continue;
        if (fs::is_directory(status)) {
            current = std::move(path);
            stack.push_back(levelOf(current));  // invalidates `level` and `name`
        } else if (fs::is_regular_file(status) && isMediaFile(path)) {
            files.push_back(std::move(path));
        }
    }
}

// A field of a date: an optional sign and decimal digits only, in range of an int.
std::optional<int> dateNumber(std::string_view field)
{
    std::string_view digits = field;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return field.front() == '-' ? -value : value;
}

}  // namespace

std::uint64_t diskMargin(std::uint64_t fileSystemBytes)
{
    constexpr std::uint64_t least = std::uint64_t{1} << 30;
    constexpr std::uint64_t most = std::uint64_t{10} << 30;
    return std::clamp(fileSystemBytes / 20, least, most);
}

std::optional<std::uint64_t> roomOnDisk(const fs::path& folder)
{
    struct statvfs status {};
    if (::statvfs(folder.c_str(), &status) != 0 || status.f_frsize == 0)
        return std::nullopt;
    const std::uint64_t block = status.f_frsize;
    const std::uint64_t free = std::uint64_t{status.f_bavail} * block;
    const std::uint64_t margin = diskMargin(std::uint64_t{status.f_blocks} * block);
    return free > margin ? free - margin : 0;
}

bool hasMediaExtension(std::string_view name)
{
    return std::find(mediaExtensions.begin(), mediaExtensions.end(), lowercaseExtension(name)) != mediaExtensions.end();
}

Expansion expand(std::span<const fs::path> urls, bool archives, const UnpackLimits& limits)
{
    Expansion expansion;
    try {
        ZipUnpacking::Tally tally;
        int archiveCount = 0;
        for (const fs::path& url : urls) {
            std::error_code error;
            if (fs::is_directory(url, error)) {
                gather(url, expansion.files);
            } else if (!archives) {
                if (isMediaFile(url))
                    expansion.files.push_back(url);
            } else if (!isZip(url)) {
                expansion.files.push_back(url);
            } else {
                if (!expansion.temporary) {
                    try {
                        expansion.temporary = newPrivateTemporaryFolder("unzip-");
                    } catch (const fs::filesystem_error&) {
                        continue;  // with nowhere private to unpack to, the archive gives nothing
                    }
                }
                const fs::path folder = *expansion.temporary / std::to_string(++archiveCount);
                if (!fs::create_directory(folder, error) || error)
                    continue;
                if (!tally.full)
                    ZipUnpacking::unpack(url, folder, limits, tally);
                gather(folder, expansion.files);
            }
        }
        switch (tally.shortfall) {
        case ZipUnpacking::Shortfall::none: break;
        case ZipUnpacking::Shortfall::diskRoom:
            expansion.unpackingStopped =
                localized("A .zip was not unpacked completely: the disk is nearly full. The files unpacked until "
                          "then are added.");
            break;
        case ZipUnpacking::Shortfall::bomb:
            expansion.unpackingStopped =
                localized("A .zip was not unpacked completely: it grows to far more than its own size, which archives "
                          "of photos and videos never do. The files unpacked until then are added.");
            break;
        }
        const UnicodeText::NaturalOrder order;
        std::stable_sort(expansion.files.begin(), expansion.files.end(), [&](const fs::path& a, const fs::path& b) {
            return order(a.filename().string(), b.filename().string());
        });
    } catch (...) {
        // The caller removes the unpacked files only when it gets them; they may run to gigabytes.
        if (expansion.temporary) {
            std::error_code ignored;  // the failure that brought us here is the one reported
            fs::remove_all(*expansion.temporary, ignored);
        }
        throw;
    }
    return expansion;
}

std::optional<std::string> isoDate(std::string_view text)
{
    std::vector<int> numbers;
    std::size_t yearLength = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of(": ", at), text.size());
        if (end > at) {
            const std::string_view field = text.substr(at, end - at);
            const auto number = dateNumber(field);
            if (!number || numbers.size() == 6)
                return std::nullopt;
            if (numbers.empty())
                yearLength = field.size();
            numbers.push_back(*number);
        }
        at = end + 1;
    }
    if (numbers.size() != 6 || yearLength != 4)
        return std::nullopt;
    const int month = numbers[1], day = numbers[2], hour = numbers[3], minute = numbers[4], second = numbers[5];
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    char date[64];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", numbers[0], month, day, hour, minute, second);
    return std::string(date);
}

}  // namespace rirazovar::Uploads
