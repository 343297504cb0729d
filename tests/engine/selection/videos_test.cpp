#include "engine/selection/videos.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine_error.h"
#include "engine/core/json.h"
#include "engine/core/sha256.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/engine_errors.h"
#include "tests/support/json_printing.h"
#include "tests/support/project_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/text_shapes.h"

namespace rirazovar {

namespace {

using testing::Clip;
using testing::TemporaryProject;
using Bytes = std::vector<std::uint8_t>;

// Bytes in memory, handed out in pieces of at most `piece`; after `failAfter` bytes it throws
// instead, as a source that breaks off does.
class VideoMemoryReader final : public ByteReader {
public:
    explicit VideoMemoryReader(Bytes bytes, std::size_t piece = 1000, std::size_t failAfter = SIZE_MAX)
        : bytes_(std::move(bytes)), piece_(piece), failAfter_(failAfter)
    {
    }

    std::size_t read(std::span<std::uint8_t> buffer) override
    {
        ++reads;
        asked += buffer.size();
        if (at_ >= failAfter_)
            throw std::runtime_error("the source broke off");
        const std::size_t count = std::min({buffer.size(), piece_, bytes_.size() - at_});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, buffer.begin());
        at_ += count;
        return count;
    }

    std::size_t reads = 0;
    std::size_t asked = 0;  // bytes asked for in all

private:
    Bytes bytes_;
    std::size_t piece_;
    std::size_t failAfter_;
    std::size_t at_ = 0;
};

Bytes smallClip(double seconds = 0.2)
{
    return testing::clipBytes({.width = 96, .height = 64, .seconds = seconds});
}

Bytes textBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

JSON importBytes(const TemporaryProject& project, const Bytes& bytes, const std::string& name)
{
    VideoMemoryReader reader(bytes);
    return Videos::importVideo(project.store(), reader, static_cast<std::int64_t>(bytes.size()), name);
}

std::string importFailure(const TemporaryProject& project, const Bytes& bytes, const std::string& name)
{
    return testing::engineErrorOf([&] { (void)importBytes(project, bytes, name); });
}

JSON videoCatalogue(const TemporaryProject& project)
{
    return JSON::parseFile(project.root() / "data" / "videos" / "catalog.json");
}

// The names in data/videos/, sorted.
std::vector<std::string> storedVideoFiles(const TemporaryProject& project)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(project.root() / "data" / "videos", error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool anyIncoming(const TemporaryProject& project)
{
    const auto names = storedVideoFiles(project);
    return std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.starts_with(".incoming-"); });
}

std::string text(const std::optional<JSON>& value)
{
    return value ? value->pythonCanonicalText() : "(absent)";
}

// ---- the import -----------------------------------------------------------------------------------

TEST(VideoImport, LengthMustBeOneByteUpToTwoGigabytes)
{
    const struct {
        std::int64_t length;
        const char* failure;
    } cases[] = {
        {0, "Choose a video up to 2 GB."},
        {-1, "Choose a video up to 2 GB."},
        {2147483649, "Choose a video up to 2 GB."},
        // Accepted: the source then ends long before that length.
        {2147483648, "The video transfer was interrupted. Please try again."},
    };
    for (const auto& c : cases) {
        const TemporaryProject project;
        VideoMemoryReader reader(smallClip());
        EXPECT_EQ(testing::engineErrorOf([&] { (void)Videos::importVideo(project.store(), reader, c.length, "clip.mp4"); }),
                  c.failure)
            << c.length;
        if (c.failure == std::string("Choose a video up to 2 GB.")) {
            EXPECT_EQ(reader.reads, 0u) << c.length;
            EXPECT_TRUE(project.snapshot().empty()) << c.length;
        }
        EXPECT_FALSE(anyIncoming(project)) << c.length;
    }
}

TEST(VideoImport, NamesAreReducedToTheirLastComponentAndJudgedByTheirExtension)
{
    const std::string decomposed = "e\u0301";  // one character, two scalars
    std::string accents;
    for (int i = 0; i < 176; ++i)
        accents += decomposed;
    const struct {
        std::string given;
        std::string filename;  // empty: refused with "Use MP4, MOV or M4V videos."
        std::string extension;
    } cases[] = {
        {"Clip.MP4", "Clip.MP4", ".mp4"},
        {"holiday.mov", "holiday.mov", ".mov"},
        {"clips\\Holiday.MOV", "Holiday.MOV", ".mov"},
        {"C:\\Users\\me\\clip.mov", "clip.mov", ".mov"},
        {"/home/me/films/party.m4v", "party.m4v", ".m4v"},
        {"two\nlines\u2028and a tab\t.mov", "two lines and a tab .mov", ".mov"},
        {"archive.tar.Mov", "archive.tar.Mov", ".mov"},
        {"trailing.mp4.", "trailing.mp4.", ".mp4"},
        {std::string(176, 'x') + ".mov", std::string(176, 'x') + ".mov", ".mov"},
        {accents + ".mov", accents + ".mov", ".mov"},  // 180 characters, 356 bytes
        {"clip.avi", "", ""},
        {"clip", "", ""},
        {".mp4", "", ""},
        {"clip.mp4/", "", ""},
        // A longer name keeps its first 180 characters; its extension, read from the whole name, decides.
        {std::string(196, 'x') + ".mov", std::string(180, 'x'), ".mov"},
        {"films/" + std::string(4996, 'y') + ".MP4", std::string(180, 'y'), ".mp4"},
        {accents + "-long.m4v", accents + "-lon", ".m4v"},
        {std::string(4996, 'z') + ".avi", "", ""},
    };
    const Bytes clip = smallClip();
    for (const auto& c : cases) {
        const TemporaryProject project;
        if (c.filename.empty()) {
            EXPECT_EQ(importFailure(project, clip, c.given), "Use MP4, MOV or M4V videos.") << c.given;
            EXPECT_TRUE(project.snapshot().empty()) << c.given;
            continue;
        }
        const JSON result = importBytes(project, clip, c.given);
        EXPECT_EQ(text(result["filename"]), JSON(c.filename).pythonCanonicalText()) << c.given;
        const JSON record = *videoCatalogue(project)[0];
        EXPECT_EQ(text(record["filename"]), JSON(c.filename).pythonCanonicalText()) << c.given;
        const std::string stored = record["stored_name"]->asString().value_or("");
        EXPECT_TRUE(stored.ends_with(c.extension)) << c.given << ": " << stored;
        EXPECT_EQ(storedVideoFiles(project), (std::vector<std::string>{"catalog.json", stored})) << c.given;
    }
}

TEST(VideoImport, RecordsTheVideoInTheCatalogue)
{
    const TemporaryProject project;
    const Bytes clip = testing::clipBytes(
        {.width = 384, .height = 216, .seconds = 0.5, .audio = true, .displayMatrix = Clip::quarterTurn(216)}, ".mov");
    const JSON result = importBytes(project, clip, "Phone clip.MOV");

    const std::string digest = sha256Hex(clip);
    const std::string id = "video-" + digest.substr(0, 32);
    EXPECT_EQ(result, JSON::object({{"id", JSON(id)},
                                    {"filename", JSON("Phone clip.MOV")},
                                    {"duplicate", JSON(false)},
                                    {"media_type", JSON("video")}}));
    const JSON records = videoCatalogue(project);
    ASSERT_EQ(records.asArray()->size(), 1u);
    JSON record = *records[0];
    const std::string importedAt = record["imported_at"]->asString().value_or("");
    EXPECT_TRUE(testing::isTimestampText(importedAt)) << importedAt;
    record.set("imported_at", JSON("(time)"));
    // The natural size: a phone's portrait movie is stored sideways, wider than high.
    EXPECT_EQ(record, JSON::object({{"id", JSON(id)},
                                    {"filename", JSON("Phone clip.MOV")},
                                    {"stored_name", JSON(id + ".mov")},
                                    {"media_type", JSON("video")},
                                    {"purpose", JSON("presentation")},
                                    {"sha256", JSON(digest)},
                                    {"bytes", JSON(static_cast<std::int64_t>(clip.size()))},
                                    {"width", JSON(384)},
                                    {"height", JSON(216)},
                                    {"duration_seconds", JSON(0.5)},
                                    {"imported_at", JSON("(time)")}}));
    EXPECT_EQ(testing::readText(project.root() / "data" / "videos" / (id + ".mov")), std::string(clip.begin(), clip.end()));
    EXPECT_EQ(Videos::load(project.store().data()), std::vector<JSON>{*records[0]});
}

// The bytes of a movie whose header states a duration of 0.
Bytes withoutDuration(Bytes bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t header = text.find("mvhd");
    if (header == std::string::npos || bytes[header + 4] != 0)
        throw std::runtime_error("no version 0 movie header");
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(header + 20), 4, 0);
    return bytes;
}

TEST(VideoImport, DurationsAreRoundedToTwoPlacesOrNull)
{
    const struct {
        Bytes movie;
        const char* duration;
    } cases[] = {
        {smallClip(3.0), "3.0"},
        {smallClip(2.345), "2.35"},
        {smallClip(0.125), "0.12"},  // two-place fixed notation of the binary value rounds it down
        {smallClip(0.004), "0.0"},   // positive, however small: not null
        {withoutDuration(smallClip(0.5)), "null"},
    };
    for (const auto& c : cases) {
        const TemporaryProject project;
        (void)importBytes(project, c.movie, "clip.mp4");
        EXPECT_EQ(text(videoCatalogue(project)[0]->operator[]("duration_seconds")), c.duration) << c.duration;
    }
}

TEST(VideoImport, OnlyISOMediaWithAVideoTrackIsStored)
{
    const Bytes clip = smallClip();
    Bytes sevenBytes = textBytes(std::string("\0\0\0\x18" "fty", 7));
    Bytes upperCase = textBytes(std::string("\0\0\0\x18" "FTYPisom", 12));
    Bytes garbage = textBytes(std::string("\0\0\0\x18" "ftypisom and then nothing a movie holds", 43));
    const struct {
        const char* name;
        Bytes bytes;
        const char* failure;
    } cases[] = {
        {"seven bytes", sevenBytes, "Use MP4, MOV or M4V videos."},
        {"upper-case box", upperCase, "Use MP4, MOV or M4V videos."},
        {"a JPEG", textBytes(std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11)), "Use MP4, MOV or M4V videos."},
        {"a box header, then garbage", garbage, "This file could not be read as a supported video."},
        {"sound alone", testing::clipBytes({.audio = true, .videoTrack = false}), "This file has no video track."},
        {"cut short", Bytes(clip.begin(), clip.begin() + 60),
         "This file could not be read as a supported video."},
    };
    for (const auto& c : cases) {
        const TemporaryProject project;
        EXPECT_EQ(importFailure(project, c.bytes, "clip.mp4"), c.failure) << c.name;
        EXPECT_EQ(storedVideoFiles(project), std::vector<std::string>{}) << c.name;
    }
}

TEST(VideoImport, ShortSourcesAreInterruptedAndLongOnesCutAtTheLength)
{
    const Bytes clip = smallClip();
    const auto length = static_cast<std::int64_t>(clip.size());
    {
        const TemporaryProject project;
        VideoMemoryReader shorter(Bytes(clip.begin(), clip.end() - 1), 4096);
        EXPECT_EQ(testing::engineErrorOf([&] { (void)Videos::importVideo(project.store(), shorter, length, "a.mp4"); }),
                  "The video transfer was interrupted. Please try again.");
        EXPECT_EQ(storedVideoFiles(project), std::vector<std::string>{});
    }
    {
        const TemporaryProject project;
        VideoMemoryReader breaking(clip, 512, clip.size() / 2);
        EXPECT_EQ(testing::engineErrorOf([&] { (void)Videos::importVideo(project.store(), breaking, length, "a.mp4"); }),
                  "The video transfer was interrupted. Please try again.");
        EXPECT_EQ(storedVideoFiles(project), std::vector<std::string>{});
    }
    {
        const TemporaryProject project;
        Bytes longer = clip;
        longer.insert(longer.end(), 5000, 0x55);
        VideoMemoryReader reader(longer, 1 << 20);
        const JSON result = Videos::importVideo(project.store(), reader, length, "a.mp4");
        EXPECT_EQ(reader.asked, clip.size()) << "no byte beyond the length is asked for";
        EXPECT_EQ(result["id"]->asString(), "video-" + sha256Hex(clip).substr(0, 32));
        EXPECT_EQ(*videoCatalogue(project)[0]->operator[]("bytes"), JSON(length));
    }
}

TEST(VideoImport, TheSameBytesAreStoredOnce)
{
    const TemporaryProject project;
    const Bytes clip = smallClip();
    const JSON first = importBytes(project, clip, "first.mp4");
    const auto before = project.snapshot();
    const JSON again = importBytes(project, clip, "other name.MOV");
    EXPECT_EQ(again, JSON::object({{"id", *first["id"]},
                                   {"filename", JSON("first.mp4")},
                                   {"duplicate", JSON(true)},
                                   {"media_type", JSON("video")}}));
    EXPECT_EQ(project.snapshot(), before);
}

TEST(VideoImport, ALiveMovieWithTheSameBytesIsTheDuplicate)
{
    const TemporaryProject project;
    const Bytes clip = smallClip();
    const std::string digest = sha256Hex(clip);
    // Records of other writers, read by key whatever else they hold; the first with the digest wins.
    project.write("data/videos/catalog.json",
                  JSON::array({JSON("not a record"),
                               JSON::object({{"id", JSON("video-other")}, {"sha256", JSON(std::string(64, '0'))}}),
                               JSON::object({{"id", JSON("video-live")},
                                             {"filename", JSON("A_3.mov")},
                                             {"purpose", JSON("live")},
                                             {"sha256", JSON(digest)}}),
                               JSON::object({{"id", JSON("video-later")}, {"sha256", JSON(digest)}})})
                      .pythonFileText());
    const auto before = project.snapshot();
    EXPECT_EQ(importBytes(project, clip, "mine.mp4"), JSON::object({{"id", JSON("video-live")},
                                                                     {"filename", JSON("A_3.mov")},
                                                                     {"duplicate", JSON(true)},
                                                                     {"media_type", JSON("video")}}));
    EXPECT_EQ(project.snapshot(), before);
}

TEST(VideoImport, ACatalogueThatCannotBeUsedIsKeptAside)
{
    const struct {
        const char* name;
        std::string contents;  // empty: a folder stands where the file should
    } cases[] = {
        {"broken text", "[{\"id\": "},
        {"an object", "{}"},
        {"a folder", ""},
    };
    for (const auto& c : cases) {
        const TemporaryProject project;
        const auto file = project.root() / "data" / "videos" / "catalog.json";
        if (c.contents.empty())
            std::filesystem::create_directories(file / "inside");
        else
            project.write("data/videos/catalog.json", c.contents);
        EXPECT_TRUE(Videos::load(project.store().data()).empty()) << c.name;

        const JSON result = importBytes(project, smallClip(), "clip.mp4");
        EXPECT_EQ(result["duplicate"], JSON(false)) << c.name;
        const JSON written = videoCatalogue(project);
        EXPECT_EQ(written.asArray()->size(), 1u) << c.name;
        const auto names = storedVideoFiles(project);
        const auto aside = std::find_if(names.begin(), names.end(), [](const std::string& n) {
            return testing::hasShape(n, {"catalog.unreadable-########-######.json", "catalog.unreadable-########-######-#.json"});
        });
        ASSERT_NE(aside, names.end()) << c.name;
        const auto kept = project.root() / "data" / "videos" / *aside;
        if (c.contents.empty())
            EXPECT_TRUE(std::filesystem::is_directory(kept / "inside")) << c.name;
        else
            EXPECT_EQ(testing::readText(kept), c.contents) << c.name;
        EXPECT_EQ(names.size(), 3u) << c.name;  // the catalogue, the one kept aside, the video
    }
}

TEST(VideoImport, FileSystemErrorsPassUnchanged)
{
    const TemporaryProject project;
    project.write("data/videos", "a file where the folder should be");
    EXPECT_THROW((void)importBytes(project, smallClip(), "clip.mp4"), std::filesystem::filesystem_error);
}

TEST(FileByteReader, ReadsAFileInPiecesAndFailsForAFolder)
{
    const testing::TemporaryFolder folder;
    std::ofstream(folder / "file") << "0123456789";
    FileByteReader reader(folder / "file");
    Bytes buffer(4);
    std::string read;
    while (const std::size_t count = reader.read(buffer))
        read.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    EXPECT_EQ(read, "0123456789");
    FileByteReader missing(folder / "missing");
    EXPECT_THROW((void)missing.read(buffer), std::filesystem::filesystem_error);
    FileByteReader directory(folder.path());
    EXPECT_THROW((void)directory.read(buffer), std::filesystem::filesystem_error);
}

TEST(FileByteReader, OpensTheFileWhenAskedBeforeTheFirstRead)
{
    const testing::TemporaryFolder folder;
    std::ofstream(folder / "file") << "0123456789";
    FileByteReader reader(folder / "file");
    reader.open();
    // Opened: the bytes stay readable once the name is gone.
    std::filesystem::remove(folder / "file");
    Bytes buffer(16);
    EXPECT_EQ(reader.read(buffer), std::size_t{10});
    reader.open();  // already open: nothing changes
    EXPECT_EQ(reader.read(buffer), std::size_t{0});
    FileByteReader missing(folder / "missing");
    EXPECT_THROW(missing.open(), std::filesystem::filesystem_error);
}

// ---- sniffing and probing ---------------------------------------------------------------------------

TEST(Videos, LooksLikeISOMediaByTheBoxTypeAtByteFour)
{
    const struct {
        std::string bytes;
        bool iso;
    } cases[] = {
        {std::string("\0\0\0\x18" "ftyp", 8), true},      {std::string("\0\0\0\x18" "moov", 8), true},
        {std::string("\0\0\0\x18" "mdat", 8), true},      {std::string("\0\0\0\x18" "wide", 8), true},
        {std::string("\0\0\0\x18" "free", 8), true},      {std::string("\0\0\0\x18" "skip", 8), true},
        {std::string("\0\0\0\x18" "pnot", 8), true},      {std::string("xxxxftypisom", 12), true},
        {std::string("\0\0\0\x18" "FTYP", 8), false},     {std::string("\0\0\0\x18" "fty", 7), false},
        {std::string("\0\0\0\x18" "ftyx", 8), false},     {std::string("\0\0\0\x18" "\xff\xfe\xfd\xfc", 8), false},
        {std::string("ftyp\0\0\0\0", 8), false},         {"", false},
    };
    for (const auto& c : cases) {
        const Bytes bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(Videos::looksLikeISOMedia(bytes), c.iso) << ::testing::PrintToString(c.bytes);
    }
}

TEST(Videos, ProbeFindsTheFirstVideoTrackAndTheDuration)
{
    const testing::TemporaryFolder folder;
    testing::writeClip(folder / "clip.mov", {.width = 96, .height = 64, .seconds = 1.5, .audio = true, .cover = true});
    testing::writeClip(folder / "sound.m4a", {.seconds = 1.0, .audio = true, .videoTrack = false});
    std::ofstream(folder / "text.mov") << "text";

    const MovieFile clip(folder / "clip.mov");
    const Videos::Probe probed = Videos::probe(clip);
    ASSERT_TRUE(probed.track);
    EXPECT_EQ(clip.naturalSize(*probed.track).width, 96);
    EXPECT_EQ(probed.duration, 1.5);

    const Videos::Probe sound = Videos::probe(MovieFile(folder / "sound.m4a"));
    EXPECT_FALSE(sound.track);
    EXPECT_GT(sound.duration, 0.9);

    EXPECT_EQ(testing::engineErrorOf([&] { (void)Videos::probe(MovieFile(folder / "text.mov")); }),
              "This file could not be read as a supported video.");
}

// ---- the catalogue for the show ------------------------------------------------------------------

TEST(Videos, LoadGivesTheRecordsOfAnArrayAndNothingElse)
{
    const struct {
        const char* name;
        std::optional<std::string> contents;
        std::size_t records;
    } cases[] = {
        {"no catalogue", std::nullopt, 0},
        {"broken", "[1,", 0},
        {"an object", "{\"a\": 1}", 0},
        {"empty", "", 0},
        {"an array", "[{\"id\": \"video-1\"}, 7, \"x\"]", 3},
    };
    for (const auto& c : cases) {
        const TemporaryProject project;
        if (c.contents)
            project.write("data/videos/catalog.json", *c.contents);
        EXPECT_EQ(Videos::load(project.store().data()).size(), c.records) << c.name;
        EXPECT_EQ(Videos::manifest(project.store().data()).size(), c.records) << c.name;
    }
}

TEST(Videos, ManifestGivesEachRecordsShowEntry)
{
    const TemporaryProject project;
    const auto record = [](std::string id, std::optional<std::string> duration) {
        JSON made = JSON::object({{"id", JSON(std::move(id))}});
        if (duration)
            made.set("duration_seconds", JSON::parse(*duration));
        return made;
    };
    const struct {
        std::optional<std::string> duration;  // as stored; none: no such key
        const char* shown;
    } cases[] = {
        {std::nullopt, "8"}, {"null", "8"},   {"0", "8"},     {"0.0", "8"},    {"\"5\"", "8"},   {"true", "8"},
        {"[3]", "8"},        {"3.2", "3.2"},  {"3.20", "3.20"}, {"11.99", "11.99"}, {"12", "12"}, {"12.0", "12"},
        {"30.5", "12"},      {"1e1", "1e1"},
    };
    JSON::Array records;
    for (const auto& c : cases)
        records.push_back(record("video-" + std::to_string(records.size()), c.duration));
    records.push_back(JSON::object({{"id", JSON("video-live")},
                                    {"purpose", JSON("live")},
                                    {"photo", JSON("A-PHOTO")},
                                    {"duration_seconds", JSON(2.35)}}));
    records.push_back(JSON::object({{"id", JSON(5)}, {"purpose", JSON(7)}}));
    records.push_back(JSON("not a record"));
    project.write("data/videos/catalog.json", JSON(records).pythonFileText());

    const std::vector<JSON> entries = Videos::manifest(project.store().data());
    ASSERT_EQ(entries.size(), records.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string id = "video-" + std::to_string(i);
        EXPECT_EQ(entries[i], JSON::object({{"id", JSON(id)},
                                            {"url", JSON("/api/show/video/" + id + ".mp4")},
                                            {"duration_seconds", JSON::parse(cases[i].shown)},
                                            {"purpose", JSON("presentation")},
                                            {"photo", JSON()}}))
            << cases[i].duration.value_or("(none)");
        EXPECT_EQ(entries[i]["duration_seconds"]->numberText(), cases[i].shown) << cases[i].duration.value_or("(none)");
    }
    const std::size_t live = std::size(cases);
    EXPECT_EQ(entries[live], JSON::object({{"id", JSON("video-live")},
                                           {"url", JSON("/api/show/video/video-live.mp4")},
                                           {"duration_seconds", JSON(2.35)},
                                           {"purpose", JSON("live")},
                                           {"photo", JSON("A-PHOTO")}}));
    EXPECT_EQ(entries[live + 1], JSON::object({{"id", JSON(5)},
                                               {"url", JSON("/api/show/video/.mp4")},
                                               {"duration_seconds", JSON(8)},
                                               {"purpose", JSON(7)},
                                               {"photo", JSON()}}));
    EXPECT_EQ(entries[live + 2], JSON::object({{"id", JSON()},
                                               {"url", JSON("/api/show/video/.mp4")},
                                               {"duration_seconds", JSON(8)},
                                               {"purpose", JSON("presentation")},
                                               {"photo", JSON()}}));
}

TEST(Videos, ScreenSizeFitsTheLongSideIntoTheBoxWithEvenSides)
{
    const struct {
        std::int64_t width, height, box;
        Videos::Size fitted;
    } cases[] = {
        {1920, 1080, 720, {720, 406}}, {1080, 1920, 720, {406, 720}}, {1440, 1080, 720, {720, 540}},
        {320, 240, 720, {720, 540}},   {720, 720, 720, {720, 720}},   {1, 1, 720, {720, 720}},
        {3840, 1634, 720, {720, 306}}, {1280, 721, 720, {720, 406}},  {100, 60, 101, {100, 60}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Videos::screenSize(c.width, c.height, c.box), c.fitted) << c.width << " × " << c.height << " in " << c.box;
    }
}

// ---- show copies of stored videos ----------------------------------------------------------------

class ScreenVideo : public ::testing::Test {
protected:
    void SetUp() override
    {
        imported = importBytes(project, smallClip(0.3), "clip.mp4");
        id = imported["id"]->asString().value_or("");
    }

    [[nodiscard]] std::filesystem::path data() const { return project.store().data(); }

    void writeCatalogue(const JSON& records) const
    {
        project.write("data/videos/catalog.json", records.pythonFileText());
    }

    TemporaryProject project;
    JSON imported;
    std::string id;
};

TEST_F(ScreenVideo, MakesTheCopyOnceAndRenewsItWhenTheStoredFileChanges)
{
    const std::filesystem::path copy = Videos::screenVideo(id, data());
    EXPECT_EQ(copy.parent_path(), data() / "show" / "videos");
    EXPECT_TRUE(testing::hasShape(copy.filename().string(), id + "-%%%%%%%%%%%%%%%%.mp4")) << copy;
    EXPECT_EQ(testing::readClip(copy).frameTimes.size(), 9u);

    // Used as it stands: the second call encodes nothing.
    std::ofstream(copy, std::ios::trunc) << "the copy made before";
    EXPECT_EQ(Videos::screenVideo(id, data()), copy);
    EXPECT_EQ(testing::readText(copy), "the copy made before");

    // A stored file of another size and time gets a copy of its own; the old one stays.
    const auto stored = data() / "videos" / (id + ".mp4");
    testing::writeClip(stored, {.width = 96, .height = 64, .seconds = 0.5});
    std::filesystem::last_write_time(stored, std::filesystem::last_write_time(stored) + std::chrono::seconds(5));
    const std::filesystem::path renewed = Videos::screenVideo(id, data());
    EXPECT_NE(renewed, copy);
    EXPECT_EQ(testing::readClip(renewed).frameTimes.size(), 15u);
    EXPECT_EQ(testing::readText(copy), "the copy made before");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(data() / "show" / "videos"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left.size(), 2u) << "no partial file is left";
}

TEST_F(ScreenVideo, IdsMustBeWellFormedAndListed)
{
    const std::string digits29(29, 'a'), digits65(65, 'a');
    JSON::Array records{*videoCatalogue(project)[0]};
    for (const std::string& listed : {"video-" + digits29, "video-" + digits65, "video-" + std::string(32, 'A')})
        records.push_back(JSON::object({{"id", JSON(listed)}, {"stored_name", *records[0]["stored_name"]}}));
    records.push_back(JSON::object({{"id", JSON("video-" + std::string(30, 'b'))}}));
    records.push_back(JSON::object({{"id", JSON("video-" + std::string(64, 'c'))}, {"stored_name", JSON(5)}}));
    writeCatalogue(JSON(records));

    for (const std::string& asked :
         {"video-" + digits29, "video-" + digits65, "video-" + std::string(32, 'A'), "video-" + std::string(30, 'b'),
          "video-" + std::string(64, 'c'), "video-" + std::string(40, 'd'), std::string("video-"), std::string(""),
          " " + id, id + "\n"}) {
        EXPECT_EQ(testing::engineErrorOf([&] { (void)Videos::screenVideo(asked, data()); }), "Unknown video.") << asked;
    }
    EXPECT_FALSE(std::filesystem::exists(data() / "show"));
}

TEST_F(ScreenVideo, StoredNamesMustNameAFileInTheVideosFolder)
{
    const std::string stored = (*videoCatalogue(project)[0])["stored_name"]->asString().value_or("");
    const Bytes clip = smallClip();
    project.write("data/elsewhere.mp4", std::string(clip.begin(), clip.end()));
    std::filesystem::create_symlink("../elsewhere.mp4", data() / "videos" / "linked.mp4");
    const struct {
        const char* id;
        std::string storedName;
    } cases[] = {
        {"video-000000000000000000000000000000a1", "../videos/catalog.json"},
        {"video-000000000000000000000000000000a2", "../elsewhere.mp4"},
        {"video-000000000000000000000000000000a3", "sub/" + stored},
        {"video-000000000000000000000000000000a4", "linked.mp4"},
        {"video-000000000000000000000000000000a5", "gone.mp4"},
        {"video-000000000000000000000000000000a6", ""},
        {"video-000000000000000000000000000000a7", "."},
    };
    JSON::Array records;
    for (const auto& c : cases)
        records.push_back(JSON::object({{"id", JSON(c.id)}, {"stored_name", JSON(c.storedName)}}));
    writeCatalogue(JSON(records));
    for (const auto& c : cases) {
        EXPECT_EQ(testing::engineErrorOf([&] { (void)Videos::screenVideo(c.id, data()); }), "Missing video.")
            << c.storedName;
    }
    EXPECT_FALSE(std::filesystem::exists(data() / "show"));
}

TEST_F(ScreenVideo, AFailedCopyLeavesNothing)
{
    const auto stored = data() / "videos" / (id + ".mp4");
    std::ofstream(stored, std::ios::trunc) << "no longer a movie";
    EXPECT_THROW((void)Videos::screenVideo(id, data()), MovieError);
    EXPECT_TRUE(std::filesystem::is_empty(data() / "show" / "videos"));

    testing::writeClip(stored, {.seconds = 1.0, .audio = true, .videoTrack = false});
    EXPECT_EQ(testing::engineErrorOf([&] { (void)Videos::screenVideo(id, data()); }), "This file has no video track.");
    EXPECT_TRUE(std::filesystem::is_empty(data() / "show" / "videos"));

    testing::writeClip(stored, {.width = 96, .height = 64, .seconds = 0.5});
    const Bytes noDuration = withoutDuration(testing::clipBytes({.width = 96, .height = 64, .seconds = 0.5}));
    std::ofstream(stored, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(noDuration.data()), static_cast<std::streamsize>(noDuration.size()));
    EXPECT_EQ(testing::engineErrorOf([&] { (void)Videos::screenVideo(id, data()); }),
              "This video could not be prepared. The video has no frames.");
    EXPECT_TRUE(std::filesystem::is_empty(data() / "show" / "videos"));
}

}  // namespace
}  // namespace rirazovar
