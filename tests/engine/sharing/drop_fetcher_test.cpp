#include "engine/sharing/drop_fetcher.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/file_contents.h"
#include "engine/core/private_temporary.h"
#include "tests/engine/sharing/drop_fixture.h"
#include "tests/support/environment.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using Answer = testing::LoopbackServer::Answer;
using Bytes = std::vector<std::uint8_t>;
using testing::DropFileRecipe;

std::vector<std::string> downloadsLeft()
{
    std::vector<std::string> left;
    for (const auto& name : testing::folderEntries(privateTemporaryFolder()))
        if (name.starts_with("download-"))
            left.push_back(name);
    return left;
}

// One upload link on a loopback drops service under "/api", whose files lie at "/blobs/<file id>". The
// private temporary folder, where downloads go, is the test's own, so that what is left there shows.
class DropFetcherTest : public ::testing::Test {
protected:
    testing::LoopbackServer service;
    testing::DropLinkFixture link;
    testing::TemporaryFolder folder;
    testing::ScopedVariable cache{"XDG_CACHE_HOME", (folder / "cache").string()};
    JSON::Array listed;

    struct Listed {
        std::string id = testing::idText(testing::randomId());
        std::string kind = "photo";
        std::optional<std::int64_t> bytes;  // the file's length when absent
        std::optional<std::string> url;     // its place on the service when absent
        bool honoursRange = true;

        Listed& withID(std::string text) { return id = std::move(text), *this; }
        Listed& ofKind(std::string text) { return kind = std::move(text), *this; }
        Listed& listedAs(std::int64_t count) { return bytes = count, *this; }
        Listed& at(std::string address) { return url = std::move(address), *this; }
        Listed& ignoringRange() { return honoursRange = false, *this; }
    };

    [[nodiscard]] DropFileRecipe recipe(const std::string& id, std::int64_t chunkSize = 16) const
    {
        return link.recipe(*DropFormat::idBytes(id), chunkSize);
    }

    // Serves the file and lists it; gives its path on the service.
    std::string add(const Bytes& file, const Listed& entry)
    {
        const std::string path = "/blobs/" + entry.id;
        service.answer("GET", path, Answer::file(file, entry.honoursRange));
        listed.push_back(JSON::object({{"file_id", entry.id},
                                       {"kind", entry.kind},
                                       {"size_bytes", entry.bytes.value_or(static_cast<std::int64_t>(file.size()))},
                                       {"uploaded_at", "2024-05-01T10:00:00Z"},
                                       {"url", entry.url.value_or(service.origin() + path)}}));
        return path;
    }

    void list()
    {
        service.answer("GET", "/api/drops/" + link.dropText() + "/files",
                       Answer::json(JSON::object({{"open", true},
                                                  {"expires_at", "2024-05-08T12:00:00Z"},
                                                  {"received", JSON::object({{"photos", 2}})},
                                                  {"files", JSON(listed)}})));
    }

    [[nodiscard]] TransferSettings settings() const
    {
        TransferSettings settings;
        settings.certificateAuthorities = service.certificateFile();
        return settings;
    }

    [[nodiscard]] DropsAPI api() const { return DropsAPI(*Url::parse(service.origin() + "/api"), {}, settings()); }

    [[nodiscard]] std::filesystem::path into() const { return folder / ("drop-" + link.dropText()); }

    DropFetcher::Result fetch(const DropFetcher& fetcher, const std::set<std::string>& skip = {})
    {
        list();
        return fetcher.fetch(link.dropText(), "owner-token", link.key, into(), skip);
    }
};

TEST_F(DropFetcherTest, FetchesEachFileJudgedOnItsFirst64KiB)
{
    const Listed photo{};
    const Listed video = Listed().ofKind("video").listedAs(0).ignoringRange();
    const Listed empty = Listed().listedAs(0);
    DropFileRecipe photoRecipe = recipe(photo.id);
    photoRecipe.name = "../a/IMG 1.HEIC";
    DropFileRecipe videoRecipe = recipe(video.id, 65536);
    videoRecipe.name = "clip.mov";
    videoRecipe.sender = std::nullopt;
    DropFileRecipe emptyRecipe = recipe(empty.id);
    emptyRecipe.name = "notes.txt";
    const std::string photoPath = add(testing::dropFile(photoRecipe, testing::patternContent(100)), photo);
    const std::string videoPath = add(testing::dropFile(videoRecipe, testing::patternContent(300000)), video);
    const std::string emptyPath = add(testing::dropFile(emptyRecipe, {}), empty);

    const auto result = fetch(DropFetcher(api()));
    EXPECT_TRUE(result.listing.open);
    EXPECT_EQ(result.listing.photos, 2);
    EXPECT_EQ(result.listing.files.size(), 3u);
    EXPECT_TRUE(result.failed.empty());
    ASSERT_EQ(result.fetched.size(), 3u);
    const struct {
        const Listed& entry;
        const char* name;
        std::int64_t size;
        std::optional<std::string> sender;
    } expected[] = {{photo, "IMG 1.HEIC", 100, "Anna"}, {video, "clip.mov", 300000, std::nullopt}, {empty, "notes.jpg", 0, "Anna"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& fetched = result.fetched[i];
        EXPECT_EQ(fetched.fileID, expected[i].entry.id);
        EXPECT_EQ(fetched.file, into() / expected[i].entry.id / expected[i].name);
        EXPECT_EQ(fileContents(fetched.file), testing::patternContent(expected[i].size)) << expected[i].name;
        EXPECT_EQ(fetched.header.size, expected[i].size);
        EXPECT_EQ(fetched.header.sender, expected[i].sender);
        EXPECT_EQ(fetched.date(), "2024-05-01T12:30:05");
        struct stat status {};
        ASSERT_EQ(::stat(fetched.file.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << expected[i].name;
        EXPECT_EQ(testing::folderEntries(into() / expected[i].entry.id), std::vector<std::string>{expected[i].name});
    }

    // The list call with the owner token; for each file a ranged request for its first 64 KiB, then one
    // download, in that order and without the token.
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[0].path, "/api/drops/" + link.dropText() + "/files");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer owner-token");
    const std::string paths[] = {photoPath, videoPath, emptyPath};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& head = requests[1 + 2 * i];
        const auto& download = requests[2 + 2 * i];
        EXPECT_EQ(head.path, paths[i]);
        EXPECT_EQ(head.header("Range"), "bytes=0-65535");
        EXPECT_EQ(download.path, paths[i]);
        EXPECT_FALSE(download.header("Range"));
        EXPECT_FALSE(head.header("Authorization"));
        EXPECT_FALSE(download.header("Authorization"));
    }
    EXPECT_TRUE(downloadsLeft().empty());
}

// A file is decided on its first 64 KiB: what fails there costs no download, and an id or an address
// that is not allowed costs no request at all.
TEST_F(DropFetcherTest, JudgesEachFileBeforeDownloadingIt)
{
    const auto unsafeID = [] {
        testing::DropId bytes{};
        bytes.fill(0xFF);
        std::string text = testing::idText(bytes);  // all "_": the standard alphabet writes "/"
        std::replace(text.begin(), text.end(), '_', '/');
        return text;
    }();
    const std::string origin = service.origin();
    const struct {
        const char* name;
        Listed entry;
        std::function<void(DropFileRecipe&)> recipe;
        std::int64_t size;
        std::size_t requests;  // to the file's path
        std::int64_t listedExtra = 0;  // listed as this many bytes longer than the file
    } cases[] = {
        {"an id of 15 bytes", Listed().withID(testing::idText(testing::randomId()).substr(0, 20)), {}, 10, 0},
        {"an id that is no single name", Listed().withID(unsafeID), {}, 10, 0},
        {"http to another host", Listed().at("http://127.0.0.2:1/blobs/x"), {}, 10, 0},
        {"https without a host", Listed().at("https:///blobs/x"), {}, 10, 0},
        {"another scheme", Listed().at("ftp://127.0.0.1/blobs/x"), {}, 10, 0},
        {"a header for another drop", {}, [](DropFileRecipe& r) { r.dropID = testing::randomId(); }, 10, 1},
        {"a header for another file", {}, [](DropFileRecipe& r) { r.fileID = testing::randomId(); }, 10, 1},
        {"a photo over 50 MiB", {}, [](DropFileRecipe& r) { r.editRecord = [](JSON& j) { j.set("size", 52428801); }; }, 10, 1},
        {"a video over 2 GiB", Listed().ofKind("video"), [](DropFileRecipe& r) { r.editRecord = [](JSON& j) { j.set("size", 2147483649); }; }, 10, 1},
        {"a header beyond the first 64 KiB", {}, [](DropFileRecipe& r) { r.message = std::string(70000, 'm'); }, 10, 1},
        {"a listed length one byte long", {}, {}, 10, 1, 1},
        // A video may declare 2 GiB: it is downloaded, and only its length then fails it.
        {"a video of 2 GiB", Listed().ofKind("video").listedAs(0), [](DropFileRecipe& r) { r.editRecord = [](JSON& j) { j.set("size", 2147483648); }; }, 10, 2},
        {"a chunk altered", Listed().listedAs(0), [](DropFileRecipe& r) { r.alteredChunk = 1; }, 40, 2},
        {"a byte appended", Listed().listedAs(0), [](DropFileRecipe& r) { r.appendedBytes = 1; }, 40, 2},
    };
    std::vector<std::string> ids;
    std::vector<std::string> paths;
    for (const auto& c : cases) {
        Listed entry = c.entry;
        const auto bytes = DropFormat::idBytes(entry.id);
        DropFileRecipe fileRecipe = link.recipe(bytes ? *bytes : testing::randomId());
        if (c.recipe)
            c.recipe(fileRecipe);
        const Bytes file = testing::dropFile(fileRecipe, testing::patternContent(c.size));
        if (c.listedExtra != 0)
            entry.bytes = static_cast<std::int64_t>(file.size()) + c.listedExtra;
        paths.push_back(add(file, entry));
        ids.push_back(entry.id);
    }
    // Skipped: no request, in neither list, whatever its id and address.
    listed.push_back(JSON::object({{"file_id", "skipped/../x"}, {"url", "http://example.com/x"}}));

    const auto result = fetch(DropFetcher(api()), {"skipped/../x"});
    EXPECT_TRUE(result.fetched.empty());
    EXPECT_EQ(result.failed, ids);
    std::size_t requests = 1;  // the list call
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(service.requests(paths[i]).size(), cases[i].requests) << cases[i].name;
        requests += cases[i].requests;
        // A file that failed after its download leaves at most its empty folder.
        if (cases[i].requests == 2) {
            EXPECT_TRUE(testing::folderEntries(into() / ids[i]).empty()) << cases[i].name;
        }
    }
    EXPECT_EQ(service.requests().size(), requests);
    EXPECT_TRUE(downloadsLeft().empty());
}

TEST_F(DropFetcherTest, TakesAPhotoOfTheLargestSize)
{
    const Listed photo{};
    add(testing::dropFile(recipe(photo.id, 4194304), testing::patternContent(52428800)), photo);
    const auto result = fetch(DropFetcher(api()));
    ASSERT_EQ(result.fetched.size(), 1u);
    EXPECT_TRUE(result.failed.empty());
    EXPECT_EQ(std::filesystem::file_size(result.fetched[0].file), 52428800u);
    EXPECT_EQ(fileContents(result.fetched[0].file), testing::patternContent(52428800));
}

TEST_F(DropFetcherTest, FailsAFileWhoseTransferFails)
{
    const struct {
        const char* name;
        std::function<Answer(const testing::LoopbackServer::Request&, const Bytes&)> answer;
        std::size_t requests;
    } cases[] = {
        {"the head refused", [](const auto&, const Bytes&) { return Answer{404, "", "", {}}; }, 1},
        {"the download refused",
         [](const auto& request, const Bytes& file) {
             return request.header("Range") ? Answer::file(file, true) : Answer{500, "", "", {}};
         },
         2},
        {"the download answered with 206",
         [](const auto& request, const Bytes& file) {
             Answer part = Answer::file(file, true);
             if (!request.header("Range"))
                 part.status = 206;
             return part;
         },
         2},
        {"the connection lost in the download",
         [](const auto& request, const Bytes& file) {
             Answer answer = Answer::file(file, true);
             answer.dropped = !request.header("Range");
             return answer;
         },
         2},
    };
    std::vector<std::string> ids;
    for (const auto& c : cases) {
        const Listed entry = Listed().listedAs(0);
        const Bytes file = testing::dropFile(recipe(entry.id), testing::patternContent(40));
        add(file, entry);
        service.route("GET", "/blobs/" + entry.id, [&c, file](const auto& request) { return c.answer(request, file); });
        ids.push_back(entry.id);
    }
    const auto result = fetch(DropFetcher(api()));
    EXPECT_TRUE(result.fetched.empty());
    EXPECT_EQ(result.failed, ids);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(service.requests("/blobs/" + ids[i]).size(), cases[i].requests) << cases[i].name;
    EXPECT_TRUE(downloadsLeft().empty());
}

TEST_F(DropFetcherTest, RefusesABadDropIdAndPassesAListFailureOn)
{
    for (const std::size_t length : {15u, 17u}) {
        const std::string id = DropFormat::base64url(Bytes(length, 7));
        try {
            static_cast<void>(DropFetcher(api()).fetch(id, "t", link.key, into(), {}));
            ADD_FAILURE() << length;
        } catch (const DropsAPI::Failure& failure) {
            EXPECT_EQ(failure, DropsAPI::Failure(0, "bad_id", "Not a link id.")) << length;
        }
    }
    EXPECT_TRUE(service.requests().empty());

    service.answer("GET", "/api/drops/" + link.dropText() + "/files",
                   Answer::json(JSON::object({{"error", "not_found"}, {"message", "Gone."}}), 404));
    try {
        static_cast<void>(DropFetcher(api()).fetch(link.dropText(), "t", link.key, into(), {}));
        ADD_FAILURE() << "no failure";
    } catch (const DropsAPI::Failure& failure) {
        EXPECT_EQ(failure, DropsAPI::Failure(404, "not_found", "Gone."));
    }
    EXPECT_FALSE(std::filesystem::exists(into()));

    // An empty drop.
    const auto result = fetch(DropFetcher(api()));
    EXPECT_TRUE(result.fetched.empty());
    EXPECT_TRUE(result.failed.empty());
}

TEST_F(DropFetcherTest, ReplacesAFileFetchedAgainAndKeepsItWhenTheSecondFails)
{
    const Listed photo{};
    DropFileRecipe first = recipe(photo.id);
    add(testing::dropFile(first, testing::patternContent(40)), photo);
    const DropFetcher fetcher(api());
    const auto once = fetch(fetcher);
    ASSERT_EQ(once.fetched.size(), 1u);
    const auto file = once.fetched[0].file;
    std::filesystem::create_directories(into() / "other");

    DropFileRecipe second = recipe(photo.id);
    second.modified = 0;
    const Bytes longer = testing::dropFile(second, testing::patternContent(70));
    listed.clear();
    add(longer, photo);
    const auto twice = fetch(fetcher);
    ASSERT_EQ(twice.fetched.size(), 1u);
    EXPECT_EQ(twice.fetched[0].file, file);
    EXPECT_EQ(fileContents(file), testing::patternContent(70));
    EXPECT_FALSE(twice.fetched[0].date());

    DropFileRecipe damaged = recipe(photo.id);
    damaged.alteredChunk = 2;
    const Bytes bad = testing::dropFile(damaged, testing::patternContent(60));
    listed.clear();
    add(bad, photo);
    const auto thrice = fetch(fetcher);
    EXPECT_EQ(thrice.failed, std::vector<std::string>{photo.id});
    EXPECT_EQ(fileContents(file), testing::patternContent(70));
    EXPECT_EQ(testing::folderEntries(file.parent_path()), std::vector<std::string>{file.filename().string()});
    EXPECT_TRUE(std::filesystem::is_directory(into() / "other")) << "other content of the folder stays";
}

TEST_F(DropFetcherTest, UsesTheTransfersItIsGiven)
{
    const Listed photo{};
    const Bytes file = testing::dropFile(recipe(photo.id), testing::patternContent(40));
    const std::string path = add(file, photo);
    int downloads = 0;
    const DropFetcher::Download download = [&, inner = DropFetcher::defaultDownload(settings())](const Url& url) {
        ++downloads;
        return inner(url);
    };
    int heads = 0;
    const DropFetcher::Head head = [&](const Url&, std::int64_t count) {
        ++heads;
        EXPECT_EQ(count, 65536);
        return file;
    };

    // A download alone also stands in for the head: twice the whole file, no ranged request.
    EXPECT_EQ(fetch(DropFetcher(api(), download)).fetched.size(), 1u);
    EXPECT_EQ(downloads, 2);
    ASSERT_EQ(service.requests(path).size(), 2u);
    for (const auto& request : service.requests(path))
        EXPECT_FALSE(request.header("Range"));
    // A head alone: the default download.
    EXPECT_EQ(fetch(DropFetcher(api(), {}, head)).fetched.size(), 1u);
    EXPECT_EQ(heads, 1);
    EXPECT_EQ(service.requests(path).size(), 3u);
    // Both.
    EXPECT_EQ(fetch(DropFetcher(api(), download, head)).fetched.size(), 1u);
    EXPECT_EQ(downloads, 3);
    EXPECT_EQ(heads, 2);
    EXPECT_TRUE(downloadsLeft().empty());
}

// Files on this computer may come over plain http: the loopback host, by address or by name.
TEST_F(DropFetcherTest, FetchesFromThisComputerOverPlainHTTP)
{
    testing::LoopbackServer plain(testing::LoopbackServer::Scheme::http);
    std::vector<std::string> paths;
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const Listed entry = Listed().at(std::string("http://") + host + ":" + std::to_string(plain.port()) + "/files/" + host);
        const Bytes file = testing::dropFile(recipe(entry.id), testing::patternContent(40));
        add(file, entry);
        plain.answer("GET", std::string("/files/") + host, Answer::file(file, true));
        paths.push_back(std::string("/files/") + host);
    }
    const auto result = fetch(DropFetcher(api()));
    EXPECT_EQ(result.fetched.size(), 2u);
    EXPECT_TRUE(result.failed.empty());
    for (const auto& path : paths)
        EXPECT_EQ(plain.requests(path).size(), 2u) << path;
}

// The head stops reading once it holds 64 KiB, also when the server ignores "Range" and sends the
// whole file with 200, however slowly.
TEST_F(DropFetcherTest, TheDefaultHeadReadsNoMoreThanItNeeds)
{
    const Bytes file = testing::dropFile(recipe(testing::idText(testing::randomId()), 65536), testing::patternContent(300000));
    Answer dripping = Answer::file(std::span(file).first(70000), false);
    dripping.repeat = 100;
    dripping.pause = std::chrono::milliseconds(100);
    service.answer("GET", "/whole", dripping);
    service.answer("GET", "/ranged", Answer::file(file, true));
    service.answer("GET", "/short", Answer::file(std::span(file).first(500), false));
    service.answer("GET", "/refused", Answer{403, "<html>no</html>", "text/html", {}});
    const auto head = DropFetcher::defaultHead(settings());
    const auto url = [&](const char* path) { return *Url::parse(service.origin() + path); };

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(head(url("/whole"), 65536), Bytes(file.begin(), file.begin() + 65536));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(head(url("/ranged"), 65536), Bytes(file.begin(), file.begin() + 65536));
    EXPECT_EQ(head(url("/short"), 65536), Bytes(file.begin(), file.begin() + 500));
    try {
        static_cast<void>(head(url("/refused"), 65536));
        ADD_FAILURE() << "no failure";
    } catch (const DropsAPI::Failure& failure) {
        EXPECT_EQ(failure, DropsAPI::Failure(403, "download", "The file could not be downloaded."));
    }

    const auto download = DropFetcher::defaultDownload(settings());
    try {
        static_cast<void>(download(url("/refused")));
        ADD_FAILURE() << "no failure";
    } catch (const DropsAPI::Failure& failure) {
        EXPECT_EQ(failure, DropsAPI::Failure(403, "download", "The file could not be downloaded."));
    }
    EXPECT_TRUE(downloadsLeft().empty());
}

TEST(DropFetcher, AllowsFileAddressesOfHTTPSAndThisComputer)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://files.example/a", true},
        {"HTTPS://files.example/a", true},
        {"https:///a", false},
        {"http://127.0.0.1:8080/a", true},
        {"http://localhost/a", true},
        {"HTTP://127.0.0.1/a", false},
        {"http://LOCALHOST/a", false},
        {"http://127.0.0.2/a", false},
        {"http://files.example/a", false},
        {"ftp://127.0.0.1/a", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropFetcher::isAllowedFileURL(*Url::parse(c.url)), c.allowed) << c.url;
}

TEST(DropFetcher, MakesSafeFileNames)
{
    const std::string longName = std::string(130, 'a') + ".png";
    const std::string longVideo = std::string(117, 'b') + ".avi.mov";
    const std::string umlauts = std::string(118, 'c') + "\xC3\xA4\xC3\xA4.jpg";  // two-byte characters at the cut
    const struct {
        std::string name;
        const char* kind;
        std::string safe;
    } cases[] = {
        {"../a/IMG 1.HEIC", "photo", "IMG 1.HEIC"},
        {"notes.txt", "photo", "notes.jpg"},
        {"clip.mov", "photo", "clip.jpg"},
        {"", "photo", "friend.jpg"},
        {"/", "photo", "friend.jpg"},
        {"...", "photo", "friend.jpg"},
        {"a:b\nc.png", "photo", "abc.png"},
        {".hidden.png", "photo", "hidden.png"},
        {"dir/", "photo", "dir.jpg"},
        {"  \t photo.jpeg \u3000", "photo", "photo.jpeg"},
        {"x\r\ny.heif", "photo", "xy.heif"},
        {"a\xE2\x80\xA8" "b\xC2\x85" "c.png", "photo", "abc.png"},
        {std::string("nul\0l.jpg", 9), "photo", "null.jpg"},
        {"e\xCC\x81:\xCC\x81.png", "photo", "e\xCC\x81:\xCC\x81.png"},  // a ":" with a mark is another character
        {"x.", "photo", "x.jpg"},
        {".png", "photo", "png.jpg"},
        {"clip.MOV", "video", "clip.MOV"},
        {"clip.jpg", "video", "clip.mov"},
        {"clip.m4v", "video", "clip.m4v"},
        {"", "video", "friend.mov"},
        {"x.mp4", "other", "x.jpg"},
        {longName, "photo", std::string(120, 'a') + ".jpg"},
        {longVideo, "video", std::string(117, 'b') + ".mov"},
        {umlauts, "photo", std::string(118, 'c') + "\xC3\xA4.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropFetcher::safeFileName(c.name, c.kind), c.safe) << c.name;
}

TEST(DropFetcher, DatesTheHeaderModificationTime)
{
    const struct {
        std::int64_t modified;
        std::optional<std::string> date;
    } cases[] = {
        {0, std::nullopt},
        {-1000, std::nullopt},
        {1, "1970-01-01T00:00:00"},
        {1000, "1970-01-01T00:00:01"},
        {1999, "1970-01-01T00:00:01"},
        {1714566605250, "2024-05-01T12:30:05"},
        {951825599999, "2000-02-29T11:59:59"},
        {253402300799000, "9999-12-31T23:59:59"},
        {253402300800000, "10000-01-01T00:00:00"},
    };
    for (const auto& c : cases) {
        DropFetcher::Fetched fetched;
        fetched.header.modified = c.modified;
        EXPECT_EQ(fetched.date(), c.date) << c.modified;
    }
}

}  // namespace
}  // namespace rirazovar
