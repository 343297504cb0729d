// iCloud Photos links through the loopback CloudKit service: the resolve, the pages of records, and
// the items made of master records; then downloads of items.
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/base64.h"
#include "engine/core/web_transfer.h"
#include "engine/sharing/icloud_links.h"
#include "tests/support/engine_errors.h"
#include "tests/support/icloud_services.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::ICloudServices;
using testing::engineErrorOf;
using Answer = ICloudServices::Answer;
using Master = ICloudServices::Master;

constexpr const char* linkID = "0aBcDeFgHiJkLmNoPq";

const std::string gone =
    "This iCloud link no longer works: it expired, or your friend stopped sharing it. Ask for a new link.";
const std::string notReturned =
    "iCloud did not return the photos behind this link. Open the link in your browser, choose Download All, and drop "
    "the downloaded file here.";

std::string errorAnswer(int status)
{
    return "iCloud did not answer this link (error " + std::to_string(status) +
           "). Open the link in your browser, choose Download All, and drop the downloaded file here.";
}

std::string base64(const std::string& text)
{
    return Base64::encoded(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

class ICloudPhotosTest : public ::testing::Test {
protected:
    ICloudServices services;

    [[nodiscard]] ICloudLinks links() const { return ICloudLinks({}, services.settings(), ICloudServices::hosts()); }
    [[nodiscard]] ICloudAlbum album() const { return links().album(ICloudLink::photos(linkID)); }
    [[nodiscard]] std::string albumError() const
    {
        return engineErrorOf([&] { static_cast<void>(album()); });
    }
    // A share at the test partition with the token.
    void resolveTo(const std::string& partition = ICloudServices::databasePartition, const std::string& title = "Trip",
                   const std::optional<JSON>& expiry = std::nullopt)
    {
        services.onResolve(Answer::json(ICloudServices::resolved(partition, "tok+en/=", title, "Ann", "Lee", expiry)));
    }
};

TEST_F(ICloudPhotosTest, ResolvesTheShareOrWordsWhy)
{
    const JSON usable = ICloudServices::resolved(ICloudServices::databasePartition, "t", "", "", "", std::nullopt);
    const JSON share = (*usable["results"])[0].value_or(JSON());
    const auto withShare = [](JSON changed) { return JSON::object({{"results", JSON::array({std::move(changed)})}}); };
    JSON withoutAccess = share;
    withoutAccess.remove("anonymousPublicAccess");
    JSON withoutZone = share;
    withoutZone.remove("zoneID");
    JSON withCode = withoutAccess;
    withCode.set("serverErrorCode", "ACCESS_DENIED");
    JSON withEmptyCode = withoutAccess;
    withEmptyCode.set("serverErrorCode", "");
    const auto atPartition = [&](const std::string& partition) {
        return ICloudServices::resolved(partition, "t", "", "", "", std::nullopt);
    };
    const struct {
        const char* name;
        Answer answer;
        std::string error;
    } cases[] = {
        {"an error code without access", Answer::json(withShare(withCode)), gone},
        {"an empty error code", Answer::json(withShare(withEmptyCode)), notReturned},
        {"neither", Answer::json(withShare(withoutAccess)), notReturned},
        {"no zone", Answer::json(withShare(withoutZone)), notReturned},
        {"no results", Answer::json(JSON::object({{"results", JSON::array()}})), notReturned},
        {"no JSON", Answer{200, "<html></html>", "text/html", {}}, notReturned},
        {"a partition outside the domain", Answer::json(atPartition("https://p42-ckdatabasews.example.org")), notReturned},
        {"a partition ending in the domain's name only", Answer::json(atPartition("https://p42icloud.test")), notReturned},
        {"a partition over http", Answer::json(atPartition("http://p42-ckdatabasews.icloud.test")), notReturned},
        {"a partition with a path", Answer::json(atPartition("https://p42-ckdatabasews.icloud.test/x")), notReturned},
        {"a partition with a user", Answer::json(atPartition("https://p42.icloud.test@example.org")), notReturned},
        {"a partition that is no address", Answer::json(atPartition("p42-ckdatabasews.icloud.test")), notReturned},
        {"404 without a code", Answer{404, "", "text/plain", {}}, gone},
        {"NOT_FOUND", Answer::json(JSON::object({{"serverErrorCode", "NOT_FOUND"}}), 500), gone},
        {"BAD_REQUEST, short", Answer::json(JSON::object({{"serverErrorCode", "BAD_REQUEST"}, {"reason", "Short GUID unknown"}}), 400),
         gone},
        {"BAD_REQUEST, SHORT", Answer::json(JSON::object({{"serverErrorCode", "BAD_REQUEST"}, {"reason", "BAD SHORTGUID"}}), 400),
         gone},
        {"BAD_REQUEST, another reason", Answer::json(JSON::object({{"serverErrorCode", "BAD_REQUEST"}, {"reason", "zone"}}), 400),
         errorAnswer(400)},
        {"503", Answer{503, "", "text/plain", {}}, errorAnswer(503)},
    };
    for (const auto& c : cases) {
        services.onResolve(c.answer);
        services.onQuery({ICloudServices::page({})});
        EXPECT_EQ(albumError(), c.error) << c.name;
        // No query was sent: the token went nowhere.
        EXPECT_TRUE(services.server.requests(ICloudServices::queryPath).empty()) << c.name;
    }

    const auto resolve = services.server.requests(ICloudServices::resolvePath).back();
    EXPECT_EQ(resolve.body, R"({"shortGUIDs": [{"value": "0aBcDeFgHiJkLmNoPq"}]})");
    EXPECT_EQ(resolve.header("Content-Type"), "text/plain");
    EXPECT_EQ(resolve.query, "ckjsBuildVersion=1&ckjsVersion=2.0");
    EXPECT_EQ(ICloudServices::hostOf(resolve), "ckdatabasews.icloud.test");
}

TEST_F(ICloudPhotosTest, QueriesThePartitionWithTheToken)
{
    const JSON expiry = JSON::number("1735689600000");
    resolveTo(std::string(ICloudServices::databasePartition) + "/", "Trip", expiry);
    services.onQuery({ICloudServices::page({JSON::object()}, JSON("m-1")), ICloudServices::page({JSON::object()})});
    const ICloudAlbum found = album();
    EXPECT_EQ(found.title, "Trip");
    EXPECT_EQ(found.owner, "Ann Lee");
    EXPECT_TRUE(found.originals);
    EXPECT_EQ(found.expires, std::chrono::system_clock::time_point(std::chrono::seconds(1735689600)));
    EXPECT_TRUE(found.items.empty());

    const auto pages = services.server.requests(ICloudServices::queryPath);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(ICloudServices::hostOf(pages[0]), "p42-ckdatabasews.icloud.test");
    EXPECT_EQ(pages[0].query, "ckjsBuildVersion=1&ckjsVersion=2.0&sharing_url_key=0aBcDeFgHiJkLmNoPq"
                              "&publicAccessAuthToken=tok%2Ben%2F%3D");
    EXPECT_EQ(pages[0].header("Content-Type"), "text/plain");
    EXPECT_EQ(pages[0].body, R"({"query": {"recordType": "CPLAssetAndMasterByAssetDate"}, "resultsLimit": 200, )"
                             R"("zoneID": {"ownerRecordName": "_owner", "zoneName": "PrimarySync"}})");
    EXPECT_EQ(pages[1].body, R"({"continuationMarker": "m-1", "query": {"recordType": "CPLAssetAndMasterByAssetDate"}, )"
                             R"("resultsLimit": 200, "zoneID": {"ownerRecordName": "_owner", "zoneName": "PrimarySync"}})");

    // A title, owner and expiry the service does not give, or gives otherwise.
    services.onResolve(Answer::json(ICloudServices::resolved(ICloudServices::databasePartition, "t", "", "", "", JSON("1735689600000"))));
    services.onQuery({ICloudServices::page({})});
    EXPECT_EQ(album(), (ICloudAlbum{"", std::nullopt, {}, true, std::nullopt}));
}

TEST_F(ICloudPhotosTest, PagesUntilEnoughRecordsOrNoMarker)
{
    const std::vector<JSON> many(4999, JSON::object());
    const std::vector<JSON> enough(5000, JSON::object());
    const std::vector<JSON> one(1, JSON::object());
    std::vector<Answer> endless(60, ICloudServices::page(one, JSON("more")));
    const struct {
        const char* name;
        std::vector<Answer> pages;
        std::size_t requests;
        std::string error;
    } cases[] = {
        {"4,999 records and a marker", {ICloudServices::page(many, JSON("m")), ICloudServices::page(one, JSON("m"))}, 2,
         "(no error)"},
        {"5,000 records and a marker", {ICloudServices::page(enough, JSON("m")), ICloudServices::page(one)}, 1, "(no error)"},
        {"an empty page with a marker", {ICloudServices::page({}, JSON("m")), ICloudServices::page(one)}, 1, "(no error)"},
        {"a page that is no object", {ICloudServices::page(one, JSON("m")), Answer{200, "[1]", "application/json", {}}}, 2,
         "(no error)"},
        {"markers without end", endless, ICloudLinks::largestPageCount, "(no error)"},
        {"a failing later page", {ICloudServices::page(one, JSON("m")), Answer{500, "", "text/plain", {}}}, 2, errorAnswer(500)},
    };
    for (const auto& c : cases) {
        ICloudServices fresh;
        fresh.onResolve(Answer::json(ICloudServices::resolved(ICloudServices::databasePartition, "t", "", "", "", std::nullopt)));
        fresh.onQuery(c.pages);
        const ICloudLinks client({}, fresh.settings(), ICloudServices::hosts());
        EXPECT_EQ(engineErrorOf([&] { static_cast<void>(client.album(ICloudLink::photos(linkID))); }), c.error) << c.name;
        EXPECT_EQ(fresh.server.requests(ICloudServices::queryPath).size(), c.requests) << c.name;
    }
}

TEST_F(ICloudPhotosTest, MakesItemsOfTheFirstMasterOfEachName)
{
    resolveTo();
    const std::string address = "https://cvws.icloud.test/m/${f}?o=1";
    services.onQuery({ICloudServices::page(
                          {ICloudServices::masterRecord({"M1", address, 2048, "public.heic", base64("IMG_1.HEIC"), 1.7e12}),
                           ICloudServices::assetRecord("A1", "M1", 1.6e12),
                           ICloudServices::masterRecord({"M2", address, 10, "com.apple.quicktime-movie", base64("My Clip.mov"), 1.7e12}),
                           ICloudServices::masterRecord({"M3", std::nullopt, 10, "public.jpeg", base64("a.jpg"), std::nullopt}),
                           ICloudServices::masterRecord({"M3", address, 10, "public.jpeg", base64("b.jpg"), std::nullopt})},
                          JSON::object({{"at", 1}})),
                      ICloudServices::page({ICloudServices::masterRecord({"M1", address, 1, "public.png", base64("again.png"), 0}),
                                            ICloudServices::assetRecord("A2", "M2", 1.5e12),
                                            ICloudServices::assetRecord("A3", "M2", 1.4e12),
                                            ICloudServices::masterRecord({"M4", "https://cvws.icloud.test/fixed", std::nullopt,
                                                                          std::nullopt, std::nullopt, 0.0})})});
    const ICloudAlbum found = album();
    const std::vector<ICloudItem> expected{
        {"M1", *Url::parse("https://cvws.icloud.test/m/IMG_1.HEIC?o=1"), false, "IMG_1.HEIC", "2020-09-13T12:26:40", "Ann Lee",
         2048},
        {"M2", *Url::parse("https://cvws.icloud.test/m/My%20Clip.mov?o=1"), true, "My Clip.mov", "2014-05-13T16:53:20",
         "Ann Lee", 10},
        {"M4", *Url::parse("https://cvws.icloud.test/fixed"), false, "M4.jpg", "1970-01-01T00:00:00", "Ann Lee", 0},
    };
    EXPECT_EQ(found.items, expected);
}

TEST(ICloudPhotosItems, BuildsNamesWhereTheServicesWillNotDo)
{
    const std::string long120 = std::string(116, 'n') + ".jpg";
    const std::string long121 = std::string(117, 'n') + ".jpg";
    const struct {
        const char* name;
        std::optional<std::string> decoded;
        std::string type;
        std::string recordName;
        std::string filename;
    } cases[] = {
        {"the decoded name", "IMG_0001.HEIC", "public.heic", "R", "IMG_0001.HEIC"},
        {"a path's last component", "/Users/ann//Trip/IMG_2.JPG/", "public.jpeg", "R", "IMG_2.JPG"},
        {"line breaks and control characters", "Beach\nday\r\n\x1b.HEIC", "public.heic", "R", "Beach day   .HEIC"},
        {"120 characters", long120, "public.jpeg", "R", long120},
        {"121 characters", long121, "public.jpeg", "AbX9", "AbX9.jpg"},
        {"a two-letter extension", "clip.qt", "com.apple.quicktime-movie", "R1", "R1.mov"},
        {"no extension", "README", "public.png", "R1", "R1.png"},
        {"hidden", ".hidden.jpg", "public.jpeg", "R1", "R1.jpg"},
        {"no name", std::nullopt, "public.tiff", "R1", "R1.tiff"},
        {"punctuation and more than 24", std::nullopt, "public.heif", "AU/Vm9k-2.x_yZ+abcdefghijklmnopqrstuvwxyz",
         "AUVm9k2xyZabcdefghijklmn.heif"},
        {"nothing to keep", std::nullopt, "public.webp", "-_/.", "photo.webp"},
        {"a video type without an entry", std::nullopt, "public.movie", "R", "R.mov"},
        {"an unlisted still type", std::nullopt, "public.gif", "R", "R.jpg"},
        {"no type", std::nullopt, "", "R", "R.jpg"},
        {"the listed types", std::nullopt, "com.adobe.raw-image", "R", "R.dng"},
        {"", std::nullopt, "public.mpeg-4", "R", "R.mp4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ICloudLinks::masterFilename(c.decoded, c.type, c.recordName), c.filename) << c.name;

    // Invalid Base64 and text that is no UTF-8 give no decoded name.
    std::set<std::string> seen;
    const auto named = [&](const std::string& encoded) {
        seen.clear();
        return ICloudLinks::masterItem(
                   ICloudServices::masterRecord({"Rec", "https://cvws.icloud.test/${f}", 1, "public.jpeg", encoded, 0}), seen,
                   {}, "")
            ->filename;
    };
    EXPECT_EQ(named(base64("ok.jpg")), "ok.jpg");
    EXPECT_EQ(named("b2suanBn"), "ok.jpg");
    EXPECT_EQ(named("b2suanBn!"), "Rec.jpg");
    EXPECT_EQ(named(base64("\xFF\xFE.jpg")), "Rec.jpg");
}

TEST(ICloudPhotosItems, LeavesOutWhatCannotBeDownloaded)
{
    std::set<std::string> seen;
    const JSON asset = ICloudServices::assetRecord("A", "M", 0);
    EXPECT_FALSE(ICloudLinks::masterItem(asset, seen, {}, "Ann"));
    EXPECT_FALSE(ICloudLinks::masterItem(JSON::array(), seen, {}, "Ann"));
    EXPECT_FALSE(ICloudLinks::masterItem(ICloudServices::masterRecord({"N", "not an address", 1}), seen, {}, "Ann"));
    EXPECT_TRUE(seen.contains("N"));
    // No owner: no contributor.
    const auto item = ICloudLinks::masterItem(ICloudServices::masterRecord({"O", "https://x.test/a", 1}), seen, {}, "");
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->contributor);
    EXPECT_FALSE(item->date);
}

TEST(ICloudPhotosItems, WritesDatesInUTC)
{
    const struct {
        double seconds;
        std::optional<std::string> text;
    } cases[] = {
        {0, "1970-01-01T00:00:00"},
        {1700000000.9, "2023-11-14T22:13:20"},
        {-1.5, "1969-12-31T23:59:58"},
        {1e12, std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ICloudLinks::utcDateText(c.seconds), c.text) << c.seconds;
}

// Downloads through the loopback file host.
class ICloudDownloadTest : public ::testing::Test {
protected:
    ICloudServices services;
    testing::TemporaryFolder folder;

    [[nodiscard]] ICloudLinks links() const { return ICloudLinks({}, services.settings(), ICloudServices::hosts()); }
    [[nodiscard]] std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ICloudDownloadTest, DownloadsWholeFilesUpToTheLimit)
{
    const std::string content(5000, 'x');
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    const std::string file = services.serveFile("/f/a.jpg", Answer::file(bytes, false));
    const std::string missing = services.serveFile("/f/gone.jpg", Answer{404, "not here", "text/plain", {}});
    const fs::path destination = folder.path() / "a.jpg";

    links().download(*Url::parse(file), destination, 5000);
    EXPECT_EQ(testing::readText(destination), content);
    EXPECT_EQ(entries(), std::vector<std::string>{"a.jpg"});
    struct stat status {};
    ASSERT_EQ(::stat(destination.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    fs::remove(destination);

    const auto cancelled = std::make_shared<std::atomic<bool>>(true);
    const struct {
        const char* name;
        std::string url;
        std::int64_t limit;
        CancelFlag cancel;
    } failing[] = {
        {"a byte over the limit", file, 4999, {}},
        {"404", missing, 5000, {}},
        {"plain http", "http://127.0.0.1:" + std::to_string(services.server.port()) + "/f/a.jpg", 5000, {}},
        {"cancelled", file, 5000, cancelled},
    };
    for (const auto& c : failing) {
        EXPECT_ANY_THROW(links().download(*Url::parse(c.url), destination, c.limit, c.cancel)) << c.name;
        EXPECT_TRUE(entries().empty()) << c.name;
    }

    // A file already at the partial file's place is replaced, never written through.
    fs::create_symlink(folder.path() / "target", folder.path() / ".partial");
    links().download(*Url::parse(file), destination, 5000);
    EXPECT_EQ(entries(), std::vector<std::string>{"a.jpg"});
}

}  // namespace
}  // namespace rirazovar
