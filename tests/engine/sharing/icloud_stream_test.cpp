// Shared albums through the loopback shared-streams service: partitions and their redirects, refusals,
// the locations batches, and the choice of each photo's file, name and date.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sharing/icloud_links.h"
#include "tests/support/engine_errors.h"
#include "tests/support/icloud_services.h"

namespace rirazovar {
namespace {

using testing::ICloudServices;
using testing::engineErrorOf;
using Answer = ICloudServices::Answer;
using Request = ICloudServices::Request;

// Its partition is 36 ("0" and "a"): p36-sharedstreams.icloud.test.
constexpr const char* token = "B0aGWZuqDGxkq1N";

const std::string streamNotReturned =
    "iCloud did not return this album. Open the link in your browser, choose Download All, and drop the downloaded "
    "file here.";
const std::string streamGone =
    "This shared album no longer exists, or its Public Website is off. Ask your friend to turn on Public Website for "
    "the album and send the link again.";

class ICloudStreamTest : public ::testing::Test {
protected:
    ICloudServices services;

    [[nodiscard]] ICloudLinks links() const { return ICloudLinks({}, services.settings(), ICloudServices::hosts()); }

    // The hosts the stream's requests went to, in order.
    [[nodiscard]] std::vector<std::string> streamHosts(const std::string& endpoint = "webstream") const
    {
        std::vector<std::string> hosts;
        for (const Request& request : services.streamRequests(token, endpoint))
            hosts.push_back(ICloudServices::hostOf(request));
        return hosts;
    }

    // A stream answered by host: each host's answer, 404 for the others.
    void answerByHost(std::map<std::string, Answer> answers)
    {
        services.onStream(token, "webstream", [answers = std::move(answers)](const Request& request) {
            const auto found = answers.find(ICloudServices::hostOf(request));
            return found != answers.end() ? found->second : Answer{404, "", "text/plain", {}};
        });
    }
};

Answer streamAnswer(const std::string& title)
{
    return Answer::json(JSON::object({{"streamName", title}, {"photos", JSON::array()}}));
}

TEST_F(ICloudStreamTest, FindsEachTokensPartitionHost)
{
    const struct {
        const char* token;
        int partition;
    } cases[] = {
        {"AZbcdefghij", 35},  // "A" first: the second character alone
        {"A0zzzzzzzzz", 0},   {"A_zzzzzzzzz", 0}, {"B10cdefghij", 62},  {"B_-cdefghij", 0},
        {"Bzzcdefghij", 3843}, {"B05cdefghij", 5}, {"B1_cdefghij", 62}, {"", 0}, {"A", 0}, {"Bz", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(links().partitionHost(c.token), ICloudServices::partitionHost(c.partition)) << c.token;
    EXPECT_EQ(ICloudLinks().partitionHost("B05cdefghij"), "p05-sharedstreams.icloud.com");
    EXPECT_EQ(ICloudLinks().partitionHost("Bzzcdefghij"), "p3843-sharedstreams.icloud.com");
}

TEST_F(ICloudStreamTest, FollowsPartitionRedirectsInTheDomain)
{
    const std::string first = ICloudServices::partitionHost(36);
    const std::string next = ICloudServices::partitionHost(7);
    const std::string last = ICloudServices::partitionHost(8);
    const struct {
        const char* name;
        Answer redirect;
        std::vector<std::string> hosts;
        std::string error;
    } cases[] = {
        {"the header, over the body", [&] {
             Answer answer = ICloudServices::redirect(next);
             answer.body = JSON::object({{"X-Apple-MMe-Host", last}}).pythonCanonicalText();
             return answer;
         }(), {first, next}, "(no error)"},
        {"the body's member without a header", ICloudServices::redirect(last, true), {first, last}, "(no error)"},
        {"a number in the body", Answer{330, R"({"X-Apple-MMe-Host": 7})", "application/json", {}}, {first}, streamNotReturned},
        {"no host at all", Answer{330, "", "text/plain", {}}, {first}, streamNotReturned},
        {"a host outside the domain", ICloudServices::redirect("p07-sharedstreams.example.org"), {first}, streamNotReturned},
        {"a host ending in the domain's name only", ICloudServices::redirect("p07-sharedstreamsicloud.test"), {first},
         streamNotReturned},
        {"a host that would change the address", ICloudServices::redirect("example.org/x.icloud.test", true), {first},
         streamNotReturned},
        {"a host with a blank", ICloudServices::redirect("p07 sharedstreams.icloud.test"), {first}, streamNotReturned},
    };
    for (const auto& c : cases) {
        // Each case on a server of its own.
        ICloudServices fresh;
        fresh.onStream(token, "webstream", [&](const Request& request) {
            const std::string host = ICloudServices::hostOf(request);
            if (host == first)
                return c.redirect;
            return host == next || host == last ? streamAnswer("Summer") : Answer{404, "", "text/plain", {}};
        });
        const ICloudLinks client({}, fresh.settings(), ICloudServices::hosts());
        std::string title;
        EXPECT_EQ(engineErrorOf([&] { title = client.album(ICloudLink::sharedAlbum(token)).title; }), c.error) << c.name;
        std::vector<std::string> hosts;
        for (const Request& request : fresh.server.requests())
            hosts.push_back(ICloudServices::hostOf(request));
        EXPECT_EQ(hosts, c.hosts) << c.name;
        if (c.error == "(no error)") {
            EXPECT_EQ(title, "Summer") << c.name;
        }
    }
}

TEST_F(ICloudStreamTest, GivesUpAfterTwoRedirects)
{
    const std::string p36 = ICloudServices::partitionHost(36);
    const std::string p1 = ICloudServices::partitionHost(1);
    const std::string p2 = ICloudServices::partitionHost(2);
    const std::string p3 = ICloudServices::partitionHost(3);
    answerByHost({{p36, ICloudServices::redirect(p1)}, {p1, ICloudServices::redirect(p2)}, {p2, ICloudServices::redirect(p3)}});
    EXPECT_EQ(engineErrorOf([&] { static_cast<void>(links().album(ICloudLink::sharedAlbum(token))); }), streamNotReturned);
    EXPECT_EQ(streamHosts(), (std::vector<std::string>{p36, p1, p2}));
}

TEST_F(ICloudStreamTest, WordsRefusals)
{
    const struct {
        int status;
        std::string error;
    } cases[] = {
        {404, streamGone},
        {410, streamGone},
        {500, "iCloud did not return this album (error 500). Open the link in your browser, choose Download All, and "
              "drop the downloaded file here."},
        {403, "iCloud did not return this album (error 403). Open the link in your browser, choose Download All, and "
              "drop the downloaded file here."},
    };
    for (const auto& c : cases) {
        services.onStream(token, "webstream", [&](const Request&) { return Answer{c.status, R"({"error": "x"})", "application/json", {}}; });
        EXPECT_EQ(engineErrorOf([&] { static_cast<void>(links().album(ICloudLink::sharedAlbum(token))); }), c.error)
            << c.status;
    }

    // A 2xx body that is no JSON: an album with nothing in it.
    services.onStream(token, "webstream", [](const Request&) { return Answer{200, "<html>busy</html>", "text/html", {}}; });
    EXPECT_EQ(links().album(ICloudLink::sharedAlbum(token)), ICloudAlbum{});
}

TEST_F(ICloudStreamTest, AsksForLocationsInBatchesAtTheLastHost)
{
    std::vector<ICloudServices::SharedPhoto> photos;
    for (int n = 0; n < 26; ++n)
        photos.push_back({.guid = "guid-" + std::to_string(n), .name = "IMG_" + std::to_string(n) + ".JPG", .content = "x"});
    photos[3].name = "my photo.jpg";
    photos[5].video = true;
    photos[5].name = "clip.mp4";
    photos[5].contributor = "Bo";
    services.publishSharedAlbum(token, "Summer", photos);
    // The stream answers only after two redirects.
    const std::string p36 = ICloudServices::partitionHost(36);
    const std::string p1 = ICloudServices::partitionHost(1);
    const std::string p2 = ICloudServices::partitionHost(2);
    JSON::Array records;
    for (const auto& photo : photos)
        records.push_back(ICloudServices::streamPhoto(photo));
    const Answer stream = Answer::json(JSON::object({{"streamName", "Summer"},
                                                      {"userFirstName", "Ann"},
                                                      {"userLastName", "Lee"},
                                                      {"photos", JSON(records)}}));
    answerByHost({{p36, ICloudServices::redirect(p1)}, {p1, ICloudServices::redirect(p2)}, {p2, stream}});

    const ICloudAlbum album = links().album(ICloudLink::sharedAlbum(token));
    EXPECT_EQ(album.title, "Summer");
    EXPECT_EQ(album.owner, "Ann Lee");
    EXPECT_FALSE(album.originals);
    EXPECT_FALSE(album.expires);
    ASSERT_EQ(album.items.size(), 26u);
    EXPECT_EQ(album.items[3].filename, "my photo.jpg");
    EXPECT_EQ(album.items[3].url.text(), "https://cvws.icloud.test/files/guid-3/my%20photo.jpg");
    EXPECT_EQ(album.items[5], (ICloudItem{"guid-5", *Url::parse("https://cvws.icloud.test/files/guid-5/clip.mp4"), true,
                                          "clip.mp4", std::nullopt, "Bo", 1}));
    EXPECT_EQ(album.items[25].id, "guid-25");

    const auto stream0 = services.streamRequests(token, "webstream");
    ASSERT_FALSE(stream0.empty());
    EXPECT_EQ(stream0[0].body, R"({"streamCtag": null})");
    EXPECT_EQ(stream0[0].header("Content-Type"), "application/json");
    const auto batches = services.streamRequests(token, "webasseturls");
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(streamHosts("webasseturls"), (std::vector<std::string>{p2, p2}));
    EXPECT_EQ(batches[0].json()["photoGuids"]->asArray()->size(), 25u);
    EXPECT_EQ(batches[1].body, R"({"photoGuids": ["guid-25"]})");

    // A failing batch fails the whole look-up.
    services.onStream(token, "webasseturls", [](const Request& request) {
        return request.body.find("guid-25") != std::string::npos ? Answer{500, "", "text/plain", {}}
                                                                  : Answer::json(JSON::object({{"items", JSON::object()}}));
    });
    EXPECT_EQ(engineErrorOf([&] { static_cast<void>(links().album(ICloudLink::sharedAlbum(token))); }),
              "iCloud did not return this album (error 500). Open the link in your browser, choose Download All, and "
              "drop the downloaded file here.");
}

TEST_F(ICloudStreamTest, AsksForNoLocationsWithoutAFileToChoose)
{
    services.onStream(token, "webstream", [](const Request&) {
        return Answer::json(JSON::object(
            {{"photos", JSON::array({JSON::object({{"photoGuid", "g"}, {"derivatives", JSON::object({{"1", JSON::object()}})}}),
                                     JSON::object({{"photoGuid", "h"}})})}}));
    });
    EXPECT_TRUE(links().album(ICloudLink::sharedAlbum(token)).items.empty());
    EXPECT_TRUE(services.streamRequests(token, "webasseturls").empty());
}

// A derivative member: its checksum and its size as given.
JSON::Member derivative(const std::string& key, const std::string& checksum, JSON size)
{
    return {key, JSON::object({{"checksum", checksum}, {"fileSize", std::move(size)}})};
}

TEST(ICloudStreamChoice, ChoosesTheLargestFileThatIsNoPoster)
{
    const struct {
        const char* name;
        std::string type;
        JSON derivatives;
        std::string chosen;  // "checksum bytes", or "none"
    } cases[] = {
        {"the largest", "image",
         JSON::object({derivative("1", "a", "100"), derivative("2", "b", "300"), derivative("3", "c", "200")}), "b 300"},
        {"the first of equal sizes", "image", JSON::object({derivative("1", "a", "300"), derivative("2", "b", 300)}),
         "a 300"},
        {"a string and a number alike", "image", JSON::object({derivative("1", "a", 2048), derivative("2", "b", "2048")}),
         "a 2048"},
        {"a signed string", "image", JSON::object({derivative("1", "a", "+12"), derivative("2", "b", "-5")}), "a 12"},
        {"a size that is no number", "image", JSON::object({derivative("1", "a", "12kB")}), "a 0"},
        {"no size", "image", JSON::object({{"1", JSON::object({{"checksum", "a"}})}}), "a 0"},
        {"a video's poster, in capitals", "video",
         JSON::object({derivative("PosterFrame", "p", "9000"), derivative("720p", "v", "800"),
                       derivative("videoPOSTER", "q", "9001")}),
         "v 800"},
        {"a photo's poster counts", "image", JSON::object({derivative("PosterFrame", "p", "9000"), derivative("1", "a", "8")}),
         "p 9000"},
        {"a video with only posters", "video", JSON::object({derivative("PosterFrame", "p", "9000")}), "none"},
        {"no checksum", "image", JSON::object({{"1", JSON::object({{"fileSize", "5"}})}, {"2", JSON("x")}}), "none"},
        {"no derivatives", "image", JSON(), "none"},
    };
    for (const auto& c : cases) {
        JSON photo = JSON::object({{"photoGuid", "g"}, {"mediaAssetType", c.type}});
        if (!c.derivatives.isNull())
            photo.set("derivatives", c.derivatives);
        const auto chosen = ICloudLinks::wanted(photo);
        EXPECT_EQ(chosen ? chosen->checksum + " " + std::to_string(chosen->bytes) : "none", c.chosen) << c.name;
        if (chosen) {
            EXPECT_EQ(chosen->photo, photo) << c.name;
        }
    }
}

TEST(ICloudStreamChoice, NamesAndDatesEachItem)
{
    const std::string long120 = std::string(116, 'n') + ".jpg";
    const std::string long121 = std::string(117, 'n') + ".jpg";
    const struct {
        const char* name;
        JSON photo;
        std::string path;
        std::string filename;
        std::optional<std::string> date;
        std::optional<std::string> contributor;
    } cases[] = {
        {"the address's name", JSON::object({{"dateCreated", "2023-05-01T12:30:45Z"}, {"contributorFirstName", "Ann"}}),
         "/a/IMG_0001.JPG", "IMG_0001.JPG", "2023-05-01T12:30:45", "Ann"},
        {"percent-decoded", JSON::object({{"contributorFullName", ""}, {"contributorFirstName", "Ann"}}),
         "/a/caf%C3%A9%20au%20lait.jpg", "caf\xC3\xA9 au lait.jpg", std::nullopt, ""},
        {"120 characters", JSON::object(), "/a/" + long120, long120, std::nullopt, std::nullopt},
        {"121 characters", JSON::object(), "/a/" + long121, "G-1_x.jpg", std::nullopt, std::nullopt},
        {"no extension", JSON::object({{"dateCreated", "2023-05-01T12:30"}}), "/a/IMG_0001", "G-1_x.jpg", std::nullopt,
         std::nullopt},
        {"an empty extension", JSON::object({{"dateCreated", "2023-13-01T12:30:45"}}), "/a/IMG.", "G-1_x.jpg", std::nullopt,
         std::nullopt},
        {"hidden", JSON::object(), "/a/.profile.jpg", "G-1_x.jpg", std::nullopt, std::nullopt},
        {"a slash once decoded", JSON::object(), "/a/..%2F..%2Fx.jpg", "G-1_x.jpg", std::nullopt, std::nullopt},
        // Control characters, a NUL among them, are kept as spaces.
        {"a NUL once decoded", JSON::object(), "/a/x%00.jpg", "x .jpg", std::nullopt, std::nullopt},
        {"line breaks once decoded", JSON::object(), "/a/two%0Alines%0D%0A%09end.jpg", "two lines   end.jpg",
         std::nullopt, std::nullopt},
        {"no path", JSON::object({{"mediaAssetType", "video"}}), "", "G-1_x.mp4", std::nullopt, std::nullopt},
        {"a date with a zone, as written", JSON::object({{"dateCreated", "2023-05-01T23:30:45-08:00"}}), "/a/b.heic",
         "b.heic", "2023-05-01T23:30:45", std::nullopt},
    };
    for (const auto& c : cases) {
        JSON photo = c.photo;
        photo.set("photoGuid", "G-1/_x.");
        const Url url = *Url::parse("https://cvws.icloud.test" + c.path);
        const auto item = ICloudLinks::streamItem({photo, "sum", 77}, {{"sum", url}});
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(item->filename, c.filename) << c.name;
        EXPECT_EQ(item->date, c.date) << c.name;
        EXPECT_EQ(item->contributor, c.contributor) << c.name;
        EXPECT_EQ(item->bytes, 77) << c.name;
        EXPECT_EQ(item->url, url) << c.name;
        EXPECT_EQ(item->id, "G-1/_x.") << c.name;
    }

    // A GUID with nothing to keep; a photo without its location or its GUID.
    const Url url = *Url::parse("https://cvws.icloud.test/");
    const JSON video = JSON::object({{"photoGuid", "./."}, {"mediaAssetType", "video"}});
    EXPECT_EQ(ICloudLinks::streamItem({video, "sum", 0}, {{"sum", url}})->filename, "video.mp4");
    EXPECT_EQ(ICloudLinks::streamItem({JSON::object({{"photoGuid", ""}}), "sum", 0}, {{"sum", url}})->filename, "photo.jpg");
    EXPECT_FALSE(ICloudLinks::streamItem({video, "other", 0}, {{"sum", url}}));
    EXPECT_FALSE(ICloudLinks::streamItem({JSON::object({{"photoGuid", 5}}), "sum", 0}, {{"sum", url}}));
}

}  // namespace
}  // namespace rirazovar
