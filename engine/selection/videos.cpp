// The import of one video, the catalogue and the show's way to the copies. The show copy itself is
// written in video_screen_copy.cpp.
#include "engine/selection/videos.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_replacement.h"
#include "engine/core/file_stamp.h"
#include "engine/core/iso_timestamp.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/sha256.h"
#include "engine/core/stored_name.h"
#include "engine/core/unicode_text.h"
#include "engine/selection/video_store.h"

namespace rirazovar::Videos {

namespace {

constexpr std::size_t copyBufferBytes = 1 << 20;

// The name a video was known by, and the extension the import judges it by.
struct ImportName {
    std::string filename;   // the last path component, at most 180 user-perceived characters
    std::string extension;  // "." and the last dot-separated piece in lower case; "." for none
};

ImportName importName(std::string_view given)
{
    std::string text(given);
    std::replace(text.begin(), text.end(), '\\', '/');
    const std::size_t slash = text.rfind('/');
    const std::string last = storedName(slash == std::string::npos ? text : std::string_view(text).substr(slash + 1));
    ImportName name{std::string(UnicodeText::leadingCharacters(last, 180)), "."};

    // The extension is read from the whole name: a long name is only shortened as it is kept, and
    // its video is judged by the extension it has.
    std::vector<std::string_view> pieces;
    std::string_view rest = last;
    while (!rest.empty()) {
        const std::size_t dot = rest.find('.');
        const std::string_view piece = rest.substr(0, dot);
        if (!piece.empty())
            pieces.push_back(piece);
        if (dot == std::string_view::npos)
            break;
        rest.remove_prefix(dot + 1);
    }
    if (pieces.size() >= 2)
        name.extension += UnicodeText::lowercased(pieces.back());
    return name;
}

bool accepted(std::string_view extension)
{
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

EngineError interrupted()
{
    return EngineError(localized("The video transfer was interrupted. Please try again."));
}

// Copies exactly `length` bytes of the reader into the incoming file, hashing them on the way; bytes
// beyond the length are never asked for. Gives the digest.
std::string copyHashing(ByteReader& reader, std::int64_t length, IncomingFile& incoming)
{
    SHA256Streaming digest;
    std::vector<std::uint8_t> buffer(copyBufferBytes);
    std::int64_t remaining = length;
    while (remaining > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(remaining, copyBufferBytes));
        std::size_t count = 0;
        try {
            count = reader.read(std::span(buffer).first(wanted));
        } catch (const std::exception&) {
            // The source failed: to the user that is the same as a transfer cut short.
            throw interrupted();
        }
        if (count == 0)
            throw interrupted();
        count = std::min(count, wanted);
        const auto bytes = std::span<const std::uint8_t>(buffer).first(count);
        incoming.write(bytes);
        digest.update(bytes);
        remaining -= static_cast<std::int64_t>(count);
    }
    incoming.close();
    return digest.finalHex();
}

// Up to the first 8 bytes of the file; none when it cannot be opened.
std::optional<std::vector<std::uint8_t>> fileStart(const std::filesystem::path& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    std::vector<std::uint8_t> start(8);
    std::size_t filled = 0;
    while (filled < start.size()) {
        const ssize_t count = ::read(descriptor, start.data() + filled, start.size() - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    ::close(descriptor);  // only read from: a failing close loses nothing
    start.resize(filled);
    return start;
}

// The show duration of a record's "duration_seconds": a number other than 0 as it stands, 12 from 12
// seconds on; 8 for anything else.
JSON showDuration(const JSON* value)
{
    if (value != nullptr && value->kind() == JSON::Kind::number) {
        if (const auto seconds = value->asDouble(); seconds && *seconds != 0)
            return *seconds >= 12 ? JSON(12) : *value;
    }
    return JSON(8);
}

bool isVideoID(std::string_view id)
{
    constexpr std::string_view prefix = "video-";
    if (!id.starts_with(prefix))
        return false;
    const std::string_view digits = id.substr(prefix.size());
    return digits.size() >= 30 && digits.size() <= 64 &&
           digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

JSON importVideo(const ProjectStore& store, ByteReader& reader, std::int64_t length, std::string_view filename)
{
    if (length < 1 || length > maxVideoBytes)
        throw EngineError(localized("Choose a video up to 2 GB."));
    const ImportName name = importName(filename);
    if (!accepted(name.extension))
        throw EngineError(localized("Use MP4, MOV or M4V videos."));

    const std::filesystem::path folder = store.data() / "videos";
    std::filesystem::create_directories(folder);
    IncomingFile incoming(folder, name.extension);
    const std::string digest = copyHashing(reader, length, incoming);

    const auto start = fileStart(incoming.path());
    if (!start)
        throw EngineError(localized("Could not read the file."));
    if (!looksLikeISOMedia(*start))
        throw EngineError(localized("Use MP4, MOV or M4V videos."));

    VideoCatalog catalog(store.data());
    for (const JSON& record : catalog.records) {
        const JSON* stored = record.find("sha256");
        if (stored != nullptr && stored->asStringView() == digest) {
            return JSON::object({{"id", memberOrNull(record, "id")},
                                 {"filename", memberOrNull(record, "filename")},
                                 {"duplicate", JSON(true)},
                                 {"media_type", JSON("video")}});
        }
    }

    JSON width, height, duration;
    {
        const MovieFile movie(incoming.path());
        const Probe found = probe(movie);
        if (!found.track)
            throw EngineError(localized("This file has no video track."));
        const MovieFile::Size size = movie.naturalSize(*found.track);
        width = recordSide(size.width);
        height = recordSide(size.height);
        duration = recordDuration(found.duration);
    }

    const std::string id = "video-" + digest.substr(0, 32);
    const std::string storedName = id + name.extension;
    catalog.records.push_back(JSON::object({
        {"id", JSON(id)},
        {"filename", JSON(name.filename)},
        {"stored_name", JSON(storedName)},
        {"media_type", JSON("video")},
        {"purpose", JSON("presentation")},
        {"sha256", JSON(digest)},
        {"bytes", JSON(length)},
        {"width", width},
        {"height", height},
        {"duration_seconds", duration},
        {"imported_at", JSON(isoTimestamp(std::chrono::system_clock::now()))},
    }));
    // Kept aside before the video takes its place, so that a failure here leaves nothing new behind.
    catalog.keepUnusableAside();
    incoming.replace(folder / storedName);
    catalog.save();

    return JSON::object({{"id", JSON(id)},
                         {"filename", JSON(name.filename)},
                         {"duplicate", JSON(false)},
                         {"media_type", JSON("video")}});
}

std::vector<JSON> load(const std::filesystem::path& data)
{
    return VideoCatalog::load(data);
}

bool looksLikeISOMedia(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 8)
        return false;
    // Any byte outside ASCII would decode to something other than these letters, so comparing the
    // raw bytes is the same as comparing their decoded text.
    const std::string_view box(reinterpret_cast<const char*>(bytes.data() + 4), 4);
    for (const std::string_view type : {"ftyp", "moov", "mdat", "wide", "free", "skip", "pnot"}) {
        if (box == type)
            return true;
    }
    return false;
}

Probe probe(const MovieFile& movie)
{
    try {
        if (!movie.readable())
            throw MovieError("not readable");
        Probe found;
        for (const MovieFile::Track track : movie.videoTracks()) {
            if (movie.naturalSize(track).width > 0) {
                found.track = track;
                break;
            }
        }
        found.duration = movie.duration();
        return found;
    } catch (const MovieError&) {
        throw EngineError(localized("This file could not be read as a supported video."));
    }
}

std::vector<JSON> manifest(const std::filesystem::path& data)
{
    std::vector<JSON> entries;
    for (const JSON& record : VideoCatalog::load(data)) {
        const JSON* id = record.find("id");
        const JSON* purpose = record.find("purpose");
        std::string url = "/api/show/video/";
        if (id != nullptr) {
            if (const auto text = id->asStringView())
                url += *text;
        }
        url += ".mp4";
        entries.push_back(JSON::object({
            {"id", id != nullptr ? *id : JSON()},
            {"url", JSON(url)},
            {"duration_seconds", showDuration(record.find("duration_seconds"))},
            {"purpose", purpose != nullptr ? *purpose : JSON("presentation")},
            {"photo", memberOrNull(record, "photo")},
        }));
    }
    return entries;
}

std::filesystem::path screenVideo(std::string_view id, const std::filesystem::path& data)
{
    // Not localised: the show page asked for something that was never there.
    const EngineError unknown("Unknown video.");
    if (!isVideoID(id))
        throw unknown;
    std::optional<std::string> storedName;
    bool found = false;
    for (const JSON& record : VideoCatalog::load(data)) {
        const JSON* recordID = record.find("id");
        if (recordID != nullptr && recordID->asStringView() == id) {
            storedName = record.find("stored_name") != nullptr ? record.find("stored_name")->asString() : std::nullopt;
            found = true;
            break;
        }
    }
    if (!found || !storedName)
        throw unknown;

    const auto source = confinedPath(data / "videos", *storedName);
    if (!source)
        throw EngineError(localized("Missing video."));
    const auto stamp = fileStamp(*source);
    if (!stamp)
        throw EngineError(localized("Missing video."));
    const std::string key =
        sha256Hex("v1:" + std::to_string(stamp->size) + ":" + std::to_string(stamp->modified)).substr(0, 16);
    const std::filesystem::path folder = data / "show" / "videos";
    const std::string stem = std::string(id) + "-" + key;
    const std::filesystem::path copy = folder / (stem + ".mp4");

    // One writer per copy in this process: a second caller waits, then finds the copy made.
    const auto held = lockFilePath(copy);
    std::error_code error;
    if (std::filesystem::exists(copy, error))
        return copy;
    // The encoder writes into a new file of a fresh name, which replaces the copy once it is whole
    // (and goes when anything fails).
    FileReplacement file(copy);
    writeScreenCopy(*source, file.temporary());
    file.commit();
    return copy;
}

Size screenSize(std::int64_t width, std::int64_t height, std::int64_t box)
{
    const auto side = [box](std::int64_t along, std::int64_t across) {
        auto fitted = 2 * static_cast<std::int64_t>(std::round(static_cast<double>(along) * static_cast<double>(box) /
                                                               (2.0 * static_cast<double>(across))));
        fitted = std::min(fitted, box);
        return fitted / 2 * 2;
    };
    return {side(width, height), side(height, width)};
}

}  // namespace rirazovar::Videos
