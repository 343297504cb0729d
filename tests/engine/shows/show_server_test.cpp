#include "engine/shows/show_server.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/file_contents.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "engine/shows/show_images.h"
#include "tests/support/address_space.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/project_fixture.h"
#include "tests/support/show_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::ProjectFixture;
using testing::ShowPackageFixture;

std::string serverText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The status of an answer and, for a 200, its content type and policy.
struct Route {
    std::string path;
    int status;
    std::string contentType = "";
    std::string_view policy = "";
};

void expectRoutes(const ShowServer& server, const std::vector<Route>& routes)
{
    for (const auto& route : routes) {
        const ShowServer::Response response = server.respond(route.path, std::nullopt);
        EXPECT_EQ(response.status, route.status) << route.path << ": " << serverText(response.body).substr(0, 200);
        if (route.status == 404) {
            EXPECT_EQ(serverText(response.body), "Not Found") << route.path;
            continue;
        }
        if (!route.contentType.empty()) {
            EXPECT_EQ(response.headers.at("Content-Type"), route.contentType) << route.path;
        }
        if (!route.policy.empty()) {
            EXPECT_EQ(response.headers.at("Content-Security-Policy"), route.policy) << route.path;
        }
        EXPECT_FALSE(response.readBody().empty()) << route.path;
    }
}

const std::string serverVideoID = "video-00112233445566778899aabbccddeeff";

// A project with what a show draws from, its app folder, and files that only a route's rules refuse.
struct ProjectShow {
    ProjectFixture project{ProjectFixture::Setup{.photos = 6, .showFiles = true}};
    testing::ShowAppFolder app;
    ShowServer server{project.store(), app.web(), fs::path()};
    fs::path data = project.root() / "data";

    ProjectShow()
    {
        // A memory of the manifest that no tile places.
        JSON manifest = project.manifest();
        JSON::Array photos(manifest["photos"]->asArray()->begin(), manifest["photos"]->asArray()->end());
        photos.push_back(JSON::object({{"id", "extra"}}));
        manifest.set("photos", JSON(photos));
        project.write("data/manifest.json", manifest.pythonFileText());
        // Pictures, so that only the rules of their routes refuse those refused.
        for (const char* name : {"previews/sub/p.jpg", "previews/photo-00.JPG", "previews/p.png", "show/atlas-0.jpg",
                                 "show/mosaic-0.png", "show/atlas-0.png", "show/sub/atlas-1.jpg"}) {
            fs::create_directories((data / name).parent_path());
            testing::writeJpeg(data / name, ProjectFixture::photoImage(0, 96, 96));
        }
        testing::writeJpeg(project.outside() / "secret.jpg", ProjectFixture::photoImage(1, 96, 96));
        fs::create_symlink(project.outside() / "secret.jpg", data / "show/atlas-out.jpg");
        fs::create_symlink(project.outside() / "secret.jpg", data / "thumbs/out.jpg");
        testing::writeBytes(app.web().parent_path() / "secret.json", std::string("{}"));
        testing::writeBytes(app.web() / "app.JS", std::string("x"));
        fs::create_symlink(app.web().parent_path() / "secret.json", app.web() / "out.json");
    }
};

TEST(ShowServer, AnswersEveryRouteOfAProject)
{
    const ProjectShow show;
    const std::string css(ShowServer::assetCSP);
    expectRoutes(show.server, {
        {"/show", 200, "text/html; charset=utf-8", ShowServer::showCSP},
        {"/show/", 200, "text/html; charset=utf-8", ShowServer::showCSP},
        {"/show/index.html", 404},
        {"/api/show/", 404},
        {"/", 404},
        {"/api/show/google-config", 200, "application/json"},
        {"/api/show/photo/photo-00.jpg", 200, "image/jpeg", ShowServer::assetCSP},
        {"/api/show/photo/" + std::string(ProjectFixture::uploadID) + ".jpg", 200, "image/jpeg"},
        {"/api/show/photo/photo-00.JPG", 404},
        {"/api/show/photo/a%2Fb.jpg", 404},
        {"/api/show/photo/%zz.jpg", 404},
        {"/api/show/photo/%ff.jpg", 404},
        {"/api/show/photo/.jpg", 404},
        {"/api/show/photo/unknown.jpg", 404},
        {"/api/show/photo/photo-05.jpg", 404},  // no local image
        {"/api/show/tile/photo-00/256.jpg", 200, "image/jpeg", ShowServer::assetCSP},
        {"/api/show/tile/photo-01/512.jpg", 200, "image/jpeg"},
        {"/api/show/tile/photo-00/128.jpg", 404},
        {"/api/show/tile/a/b/256.jpg", 404},
        {"/api/show/tile/unknown/256.jpg", 404},
        {"/api/show/billboard/photo-00.glb", 200, "model/gltf-binary"},
        {"/api/show/pontoon/photo-00.glb", 200, "model/gltf-binary"},
        {"/api/show/billboard/extra.glb", 404},  // in the manifest, placed by no tile
        {"/api/show/pontoon/unknown.glb", 404},
        {"/web/show-test.js", 200, "text/javascript; charset=utf-8", ShowServer::assetCSP},
        {"/web/lib/requests.js", 200, "text/javascript; charset=utf-8"},
        {"/web/lib%2Frequests.js", 404},
        {"/web/../secret.json", 404},
        {"/web/%2E%2E/secret.json", 404},
        {"/web/out.json", 404},
        {"/web/show.html", 404},
        {"/web/app.JS", 404},
        {"/web/", 404},
        {"/web/fonts/Inter-Variable.ttf", 200, "font/ttf", ShowServer::assetCSP},
        {"/web/fonts/sub/Inter-Variable.ttf", 200, "font/ttf"},
        {"/web/fonts/Missing.ttf", 404},
        {"/web/fonts/Fraunces-Latin.woff2", 404},
        {"/web/fonts/..%2F..%2Fsecret.json", 404},
        {"/data/previews/photo-00.jpg", 200, "image/jpeg", ShowServer::assetCSP},
        {"/data/previews/sub/p.jpg", 404},
        {"/data/previews/photo-00.JPG", 404},
        {"/data/previews/p.png", 404},
        {"/data/previews/%00.jpg", 404},
        {"/data/thumbs/photo-00.jpg", 200, "image/jpeg"},
        {"/data/thumbs/out.jpg", 404},
        {"/data/tiles/photo-00.jpg", 200, "image/jpeg"},
        {"/data/print_tiles/photo-00.jpg", 404},
        {"/data/show/atlas-0.jpg", 200, "image/jpeg", ShowServer::assetCSP},
        {"/data/show/mosaic-0.png", 200, "image/png"},
        {"/data/show/atlas-0.png", 404},
        {"/data/show/sub/atlas-1.jpg", 404},
        {"/data/show/atlas-out.jpg", 404},
        {"/data/show/../previews/photo-00.jpg", 404},
        {"/data/manifest.json", 404},
    });
}

TEST(ShowServer, AnswersTheFormsWithTheirExactHeaders)
{
    const ProjectShow show;
    const auto headers = [&](const std::string& path) { return show.server.respond(path, std::nullopt).headers; };
    using Headers = std::map<std::string, std::string>;
    EXPECT_EQ(headers("/nothing"), (Headers{{"Content-Type", "text/plain; charset=utf-8"}, {"X-Content-Type-Options", "nosniff"}}));
    EXPECT_EQ(headers("/api/show/google-config"),
              (Headers{{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}}));
    EXPECT_EQ(headers("/data/thumbs/photo-00.jpg"),
              (Headers{{"Content-Type", "image/jpeg"}, {"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-cache"},
                       {"Content-Security-Policy", std::string(ShowServer::assetCSP)}}));
    EXPECT_EQ(headers("/api/show/pontoon/photo-00.glb"),
              (Headers{{"Content-Type", "model/gltf-binary"}, {"Cache-Control", "private, max-age=3600"},
                       {"X-Content-Type-Options", "nosniff"}}));
    // The two model paths of one memory give one model, the photo's screen copy inside it.
    const auto model = show.server.respond("/api/show/billboard/photo-00.glb", std::nullopt).body;
    EXPECT_EQ(model, show.server.respond("/api/show/pontoon/photo-00.glb", std::nullopt).body);
    EXPECT_EQ(serverText(model).substr(0, 4), "glTF");
    EXPECT_EQ(show.server.respond("/data/thumbs/photo-00.jpg", std::nullopt).body,
              fileContents(show.data / "thumbs/photo-00.jpg"));
}

TEST(ShowServer, BuildsTheManifestOfAProjectAndNamesItsFailures)
{
    ProjectShow show;
    const ShowServer::Response built = show.server.respond("/api/show", std::nullopt);
    ASSERT_EQ(built.status, 200) << serverText(built.body);
    const std::string body = serverText(built.body);
    EXPECT_EQ(body.find('\n'), std::string::npos);
    const JSON document = JSON::parse(body);
    EXPECT_EQ(document.pythonDumpsText(), body);
    EXPECT_EQ(stringMember(document, "title"), "Anna");
    EXPECT_FALSE(arrayMember(document, "photos").empty());
    // Its atlas is served where the manifest names it.
    const std::string atlas = *stringMember(document, "atlas");
    EXPECT_EQ(show.server.respond(atlas, std::nullopt).status, 200) << atlas;

    // A layout that places no photo of the manifest: the show's own message, with 400.
    JSON layout = JSON::parseFile(show.project.root() / "output/current.json");
    layout.set("tiles", JSON::array({JSON::object({{"x", 0}, {"y", 0}, {"w", 10}, {"h", 10}, {"id", "nobody"}})}));
    show.project.write("output/current.json", layout.pythonFileText());
    const ShowServer::Response refused = show.server.respond("/api/show", std::nullopt);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(serverText(refused.body), R"({"error": "Add photos to the mosaic before playing the Immersive video."})");
    EXPECT_EQ(refused.headers.at("Cache-Control"), "no-store");

    // No manifest at all is no message for the page.
    fs::remove(show.data / "manifest.json");
    EXPECT_EQ(show.server.respond("/api/show", std::nullopt).status, 404);
}

TEST(ShowServer, ReleasesItsLockAfterAFailedRoute)
{
    const ProjectShow show;
    // The last photo has no local image: making its screen photo throws under the lock.
    EXPECT_EQ(show.server.respond("/api/show/photo/photo-05.jpg", std::nullopt).status, 404);
    auto later = std::async(std::launch::async, [&] { return show.server.respond("/api/show/photo/photo-00.jpg", std::nullopt).status; });
    testing::requireReady(later, "A request after a failed route (the lock was kept)");
    EXPECT_EQ(later.get(), 200);
}

TEST(ShowServer, ServesTheProjectsVideosInRanges)
{
    const ProjectShow show;
    const std::string missing = "video-ffeeddccbbaa99887766554433221100";
    show.project.write("data/videos/catalog.json",
                       JSON::array({JSON::object({{"id", serverVideoID}, {"stored_name", serverVideoID + ".mp4"}}),
                                    JSON::object({{"id", missing}, {"stored_name", missing + ".mp4"}})})
                           .pythonFileText());
    testing::writeClip(show.data / "videos" / (serverVideoID + ".mp4"), {.width = 64, .height = 48, .seconds = 0.5});

    const ShowServer::Response whole = show.server.respond("/api/show/video/" + serverVideoID + ".mp4", std::nullopt);
    ASSERT_EQ(whole.status, 200);
    ASSERT_TRUE(whole.span);
    EXPECT_EQ(whole.readBody(), fileContents(whole.span->file));
    const ShowServer::Response part = show.server.respond("/api/show/video/" + serverVideoID + ".mp4", "bytes=10-19");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.headers.at("Content-Range"), "bytes 10-19/" + std::to_string(whole.span->fileSize));

    const ShowServer::Response failed = show.server.respond("/api/show/video/" + missing + ".mp4", std::nullopt);
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(serverText(failed.body), "This video could not be prepared.");
    EXPECT_EQ(failed.headers, (std::map<std::string, std::string>{{"Content-Type", "text/plain; charset=utf-8"}}));
    for (const std::string name : {"video-00000000000000000000000000000000", "clip", ""})
        EXPECT_EQ(show.server.respond("/api/show/video/" + name + ".mp4", std::nullopt).status, 404) << name;
}

TEST(ShowServer, ReadsTheMapKeyOnlyInItsForm)
{
    testing::TemporaryFolder folder;
    const fs::path file = folder / "google-maps.json";
    const std::string key30 = "AIza" + std::string(30, 'x');
    const struct {
        std::optional<std::string> contents;
        std::string key;
    } cases[] = {
        {std::nullopt, ""},
        {R"({"key": ")" + key30 + R"("})", key30},
        {R"({"key": "AIza)" + std::string(29, 'x') + R"("})", ""},
        {R"({"key": "AIza)" + std::string(50, '-') + R"("})", "AIza" + std::string(50, '-')},
        {R"({"key": "AIza)" + std::string(51, '_') + R"("})", ""},
        {R"({"key": "AIzb)" + std::string(35, 'x') + R"("})", ""},
        {R"({"key": "AIza)" + std::string(34, 'x') + R"( "})", ""},
        {R"({"key": 12})", ""},
        {R"(["AIza)" + std::string(35, 'x') + R"("])", ""},
        {"not json", ""},
    };
    for (const auto& c : cases) {
        fs::remove(file);
        if (c.contents)
            testing::writeBytes(file, *c.contents);
        EXPECT_EQ(ShowServer::googleConfig(file), JSON::object({{"key", c.key}})) << c.contents.value_or("(none)");
    }

    ProjectShow show;
    EXPECT_EQ(serverText(show.server.respond("/api/show/google-config", std::nullopt).body), R"({"key": ""})");
    show.project.write("data/google-maps.json", R"({"key": ")" + key30 + R"("})");
    EXPECT_EQ(serverText(show.server.respond("/api/show/google-config", std::nullopt).body), R"({"key": ")" + key30 + R"("})");
}

TEST(ShowServer, AnswersEveryRouteOfAPackage)
{
    testing::TemporaryFolder folder;
    const ShowPackageFixture fixture(folder.path());
    const testing::ShowAppFolder app;
    const ShowServer server(fixture.package, app.web());
    testing::writeJpeg(folder / "outside.jpg", ProjectFixture::photoImage(0, 64, 48));
    fs::create_symlink(folder / "outside.jpg", fixture.file("photos/out.jpg"));
    testing::writeJpeg(fixture.file("photos/.hidden.jpg"), ProjectFixture::photoImage(0, 64, 48));
    // A key file in the package is never read.
    testing::writeBytes(fixture.file("google-maps.json"), R"({"key": "AIza)" + std::string(35, 'x') + R"("})");
    const std::string video = ShowPackageFixture::videoName;
    expectRoutes(server, {
        {"/show", 200, "text/html; charset=utf-8", ShowServer::showCSP},
        {"/show/", 200},
        {"/api/show/google-config", 200, "application/json"},
        {"/api/show", 200, "application/json"},
        {"/api/show/photo/p1.jpg", 200, "image/jpeg", ShowServer::assetCSP},
        {"/api/show/photo/p2.jpg", 404},
        {"/api/show/photo/a%2Fb.jpg", 404},
        {"/api/show/photo/....jpg", 404},
        {"/api/show/photo/.hidden.jpg", 404},
        {"/api/show/photo/out.jpg", 404},
        {"/api/show/tile/p1/256.jpg", 200, "image/jpeg", ShowServer::assetCSP},
        {"/api/show/tile/p1/512.jpg", 200},
        {"/api/show/tile/p1/128.jpg", 404},
        {"/api/show/tile/a/b/256.jpg", 404},
        {"/api/show/tile/p2/256.jpg", 404},
        {"/api/show/billboard/p1.glb", 200, "model/gltf-binary"},
        {"/api/show/pontoon/p1.glb", 200, "model/gltf-binary"},
        {"/api/show/pontoon/p2.glb", 404},
        {"/api/show/video/" + video + ".mp4", 200, "video/mp4"},
        {"/api/show/video/video-1.mp4", 404},
        {"/data/show/mosaic-0f.png", 200, "image/png", ShowServer::assetCSP},
        {"/data/show/mosaic-zz.png", 404},
        {"/data/show/atlas-x.jpg", 200, "image/jpeg"},
        {"/data/show/atlas-x.png", 404},
        {"/data/previews/p1.jpg", 200, "image/jpeg"},
        {"/data/previews/p2.jpg", 404},
        {"/data/thumbs/p1.jpg", 404},
        {"/web/show-test.js", 200, "text/javascript; charset=utf-8"},
        {"/web/fonts/Inter-Variable.ttf", 200, "font/ttf"},
        {"/Contents/show.json", 404},
    });
    EXPECT_EQ(serverText(server.respond("/api/show/google-config", std::nullopt).body), R"({"key": ""})");
    const ShowServer::Response manifest = server.respond("/api/show", std::nullopt);
    EXPECT_EQ(manifest.body, fixture.bytes("show.json"));
    EXPECT_EQ(manifest.headers.at("Cache-Control"), "no-store");
    EXPECT_EQ(server.respond("/api/show/tile/p1/512.jpg", std::nullopt).body, fixture.bytes("detail/p1-512.jpg"));
    EXPECT_EQ(server.respond("/data/show/mosaic-00.png", std::nullopt).body, fixture.bytes("mosaic.png"));
    const std::vector<std::uint8_t> movie = fixture.bytes("videos/" + video + ".mp4");
    EXPECT_EQ(server.respond("/api/show/video/" + video + ".mp4", "bytes=0-99").readBody(),
              std::vector<std::uint8_t>(movie.begin(), movie.begin() + 100));
    EXPECT_FALSE(fs::exists(fixture.package / "Contents" / "data"));  // package mode writes nothing
}

TEST(ShowServer, ServesAPackagesManifestUpToSixteenMebibytes)
{
    testing::TemporaryFolder folder;
    const ShowPackageFixture fixture(folder.path());
    const testing::ShowAppFolder app;
    const ShowServer server(fixture.package, app.web());
    for (const std::int64_t size : {ShowServer::maxShowBytes, ShowServer::maxShowBytes + 1}) {
        const std::string show = R"({"pad": ")" + std::string(static_cast<std::size_t>(size) - 11, 'x') + R"("})";
        ASSERT_EQ(static_cast<std::int64_t>(show.size()), size);
        testing::writeBytes(fixture.file("show.json"), show);
        EXPECT_EQ(server.respond("/api/show", std::nullopt).status, size == ShowServer::maxShowBytes ? 200 : 404) << size;
    }
}

// The page draws a package's texts as texts to be shown: no control character, line break or
// bidirectional override of the package reaches it.
TEST(ShowServer, GivesThePageAPackagesTextsAsTextsToBeShown)
{
    testing::TemporaryFolder folder;
    const ShowPackageFixture fixture(folder.path());
    const testing::ShowAppFolder app;
    const ShowServer server(fixture.package, app.web());
    const auto show = [](const std::string& title, const std::string& caption) {
        return JSON::object({{"title", title}, {"photos", JSON::array({JSON::object({{"id", "p1"}, {"caption", caption}})})}})
            .pythonDumpsText();
    };
    testing::writeBytes(fixture.file("show.json"), show("\u202Eevil\x07\x1b]0;x\x07", "Zo\u00eb\r\n\u2067"));
    const ShowServer::Response response = server.respond("/api/show", std::nullopt);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.at("Content-Type"), "application/json");
    EXPECT_EQ(serverText(response.body), show(" evil  ]0;x ", "Zo\u00eb   "));

    testing::writeBytes(fixture.file("show.json"), std::string("{\"title\": \"\u202Eevil\", }"));
    EXPECT_EQ(server.respond("/api/show", std::nullopt).status, 404) << "a show this reader cannot clean";
}

// A package holds what its maker put there: every file the server answers is read only up to the limit
// of its kind, and a larger one is refused (404) without being read, however large it claims to be. A
// video stays a ranged read of its file.
TEST(ShowServer, RefusesAPackageFileAboveTheLimitOfItsKind)
{
    testing::TemporaryFolder folder;
    const ShowPackageFixture fixture(folder.path());
    const testing::ShowAppFolder app;
    const ShowServer server(fixture.package, app.web());
    const std::string jpegHead = "\xFF\xD8\xFF";
    const struct {
        std::string path;
        fs::path file;
        std::int64_t limit;
    } cases[] = {
        {"/api/show/photo/p1.jpg", fixture.file("photos/p1.jpg"), ShowServer::maxPhotoBytes},
        {"/api/show/pontoon/p1.glb", fixture.file("photos/p1.jpg"), ShowServer::maxPhotoBytes},
        {"/api/show/tile/p1/512.jpg", fixture.file("detail/p1-512.jpg"), ShowServer::maxTileBytes},
        {"/data/show/atlas-0f.jpg", fixture.file("atlas.jpg"), ShowServer::maxAtlasBytes},
        {"/data/show/mosaic-0f.png", fixture.file("mosaic.png"), ShowServer::maxMosaicBytes},
        {"/data/previews/p1.jpg", fixture.file("previews/p1.jpg"), ShowServer::maxPhotoBytes},
        {"/api/show", fixture.file("show.json"), ShowServer::maxShowBytes},
        {"/web/show-test.js", app.web() / "show-test.js", ShowServer::maxWebBytes},
        {"/show", app.web() / "show.html", ShowServer::maxWebBytes},
    };
    for (const auto& c : cases) {
        const auto kept = fileContents(c.file);
        // At its limit the file keeps its own bytes first: a picture its header, a page its text, then a
        // hole. A manifest, which must parse, is padded with blanks instead.
        const std::string head(kept.begin(), kept.end());
        if (c.file.filename() == "show.json")
            testing::writeBytes(c.file, head + std::string(static_cast<std::size_t>(c.limit) - head.size(), ' '));
        else
            testing::writeSparse(c.file, head, static_cast<std::uintmax_t>(c.limit));
        EXPECT_EQ(server.respond(c.path, std::nullopt).status, 200) << c.path << " at its limit";
        testing::writeSparse(c.file, jpegHead, static_cast<std::uintmax_t>(c.limit) + 1);
        const ShowServer::Response refused = server.respond(c.path, std::nullopt);
        EXPECT_EQ(refused.status, 404) << c.path << " one byte above";
        EXPECT_EQ(serverText(refused.body), "Not Found") << c.path;
        testing::writeBytes(c.file, kept);
    }

    // A package of a few kilobytes whose atlas claims 2 GiB: refused at flat memory.
    testing::writeSparse(fixture.file("atlas.jpg"), jpegHead, std::uintmax_t{1} << 31);
    testing::writeSparse(fixture.file("photos/p1.jpg"), jpegHead, std::uintmax_t{1} << 31);
    for (const std::string path : {"/data/show/atlas-0f.jpg", "/api/show/photo/p1.jpg", "/api/show/billboard/p1.glb"}) {
        const std::int64_t growth = testing::addressSpaceGrowth([&] { (void)server.respond(path, std::nullopt); });
        EXPECT_EQ(server.respond(path, std::nullopt).status, 404) << path;
        EXPECT_GE(growth, 0) << path;
        EXPECT_LT(growth, 16 * 1024) << path << ": kilobytes reserved";
    }

    // A video is answered from its file in ranges, whatever its size.
    const std::string video = "videos/" + std::string(ShowPackageFixture::videoName) + ".mp4";
    const std::string head("\x00\x00\x00\x20" "ftyp", 8);
    testing::writeSparse(fixture.file(video), head, std::uintmax_t{1} << 31);
    const ShowServer::Response ranged =
        server.respond("/api/show/video/" + std::string(ShowPackageFixture::videoName) + ".mp4", "bytes=0-7");
    EXPECT_EQ(ranged.status, 206);
    EXPECT_EQ(ranged.headers.at("Content-Range"), "bytes 0-7/2147483648");
    EXPECT_EQ(serverText(ranged.readBody()), head);
}

TEST(ShowServer, RefusesAProjectFileAboveTheLimitOfItsKind)
{
    const ProjectShow show;
    const JSON record = show.project.photo("photo-00");
    const struct {
        std::string path;
        fs::path file;
        std::int64_t limit;
    } cases[] = {
        {"/api/show/photo/photo-00.jpg", ShowData::screenPhoto(record, show.data), ShowServer::maxPhotoBytes},
        {"/api/show/pontoon/photo-00.glb", ShowData::screenPhoto(record, show.data), ShowServer::maxPhotoBytes},
        {"/api/show/tile/photo-00/256.jpg", ShowData::surfaceTile(record, 256, show.data), ShowServer::maxTileBytes},
        {"/data/previews/photo-00.jpg", show.data / "previews/photo-00.jpg", ShowServer::maxPhotoBytes},
        {"/data/thumbs/photo-00.jpg", show.data / "thumbs/photo-00.jpg", ShowServer::maxPhotoBytes},
        {"/data/show/atlas-0.jpg", show.data / "show/atlas-0.jpg", ShowServer::maxAtlasBytes},
        {"/data/show/mosaic-0.png", show.data / "show/mosaic-0.png", ShowServer::maxMosaicBytes},
    };
    for (const auto& c : cases) {
        testing::writeSparse(c.file, "\xFF\xD8\xFF", static_cast<std::uintmax_t>(c.limit) + 1);
        EXPECT_EQ(show.server.respond(c.path, std::nullopt).status, 404) << c.path;
    }

    // A key file of 2 GiB gives no key, and is not read.
    const std::string key = "AIza" + std::string(35, 'x');
    testing::writeSparse(show.data / "google-maps.json", R"({"key": ")" + key + R"("})", std::uintmax_t{1} << 31);
    const std::int64_t growth =
        testing::addressSpaceGrowth([&] { (void)show.server.respond("/api/show/google-config", std::nullopt); });
    EXPECT_EQ(serverText(show.server.respond("/api/show/google-config", std::nullopt).body), R"({"key": ""})");
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, 16 * 1024) << "kilobytes reserved";
}

// A route that answers a picture, the file behind it, and the side of the largest picture of its kind
// that the server takes: side × 2·side pixels, twice those of the show's largest square.
struct PictureRoute {
    std::string path;
    fs::path file;
    std::int64_t side;
};

// A picture's bytes say little of its pixels, which the page decodes whole. Each route answers a
// picture within the pixels of its kind as its header states them, and refuses one pixel more, a flat
// JPEG of 20000 × 20000 (a few megabytes), a PNG whose header claims as much, and a picture whose header
// states no size the server can read (a GIF), as it refuses a file above its bytes.
void expectPixelLimits(const ShowServer& server, const std::vector<PictureRoute>& routes, const fs::path& scratch)
{
    const fs::path huge = scratch / "huge.jpg", claiming = scratch / "claiming.png", gif = scratch / "huge.gif";
    testing::writeFlatJpeg(huge, 20'000, 20'000);
    ASSERT_LT(fs::file_size(huge), std::uintmax_t{8} << 20) << "a flat JPEG of 20000 × 20000 takes a few megabytes";
    testing::writePngClaiming(claiming, 20'000, 20'000);
    // "GIF89a", a screen of 20000 × 20000 (little-endian), no colour table, and the trailer.
    testing::writeBytes(gif, std::string("GIF89a\x20\x4e\x20\x4e\x00\x00\x00\x3b", 14));
    for (const auto& route : routes) {
        const auto kept = fileContents(route.file);
        const bool png = route.file.extension() == ".png";
        const auto flat = [&](std::int64_t width, std::int64_t height) {
            if (png)
                testing::writeFlatPng(route.file, width, height);
            else
                testing::writeFlatJpeg(route.file, width, height);
        };
        flat(route.side, 2 * route.side);
        EXPECT_EQ(server.respond(route.path, std::nullopt).status, 200) << route.path << " at its limit";
        flat(route.side, 2 * route.side + 1);
        EXPECT_EQ(server.respond(route.path, std::nullopt).status, 404) << route.path << " one row above";
        for (const fs::path& hostile : {huge, claiming, gif}) {
            fs::copy_file(hostile, route.file, fs::copy_options::overwrite_existing);
            const ShowServer::Response refused = server.respond(route.path, std::nullopt);
            EXPECT_EQ(refused.status, 404) << route.path << ": " << hostile.filename();
            EXPECT_EQ(serverText(refused.body), "Not Found") << route.path;
        }
        testing::writeBytes(route.file, kept);
        EXPECT_EQ(server.respond(route.path, std::nullopt).status, 200) << route.path << " restored";
    }
}

TEST(ShowServer, RefusesAPackagePictureAboveThePixelsOfItsKind)
{
    testing::TemporaryFolder folder;
    const ShowPackageFixture fixture(folder.path());
    const testing::ShowAppFolder app;
    const ShowServer server(fixture.package, app.web());
    expectPixelLimits(server,
                      {
                          {"/api/show/photo/p1.jpg", fixture.file("photos/p1.jpg"), 2560},
                          {"/api/show/billboard/p1.glb", fixture.file("photos/p1.jpg"), 2560},
                          {"/api/show/tile/p1/256.jpg", fixture.file("detail/p1-256.jpg"), 512},
                          {"/api/show/tile/p1/512.jpg", fixture.file("detail/p1-512.jpg"), 512},
                          {"/data/show/atlas-0f.jpg", fixture.file("atlas.jpg"), 39 * 96},
                          {"/data/show/mosaic-0f.png", fixture.file("mosaic.png"), 2400},
                          {"/data/previews/p1.jpg", fixture.file("previews/p1.jpg"), 2560},
                      },
                      folder.path());
}

TEST(ShowServer, RefusesAProjectPictureAboveThePixelsOfItsKind)
{
    const ProjectShow show;
    const JSON record = show.project.photo("photo-00");
    const testing::TemporaryFolder scratch;
    expectPixelLimits(show.server,
                      {
                          {"/api/show/photo/photo-00.jpg", ShowData::screenPhoto(record, show.data), 2560},
                          {"/api/show/pontoon/photo-00.glb", ShowData::screenPhoto(record, show.data), 2560},
                          {"/api/show/tile/photo-00/512.jpg", ShowData::surfaceTile(record, 512, show.data), 512},
                          {"/data/previews/photo-00.jpg", show.data / "previews/photo-00.jpg", 2560},
                          {"/data/thumbs/photo-00.jpg", show.data / "thumbs/photo-00.jpg", 2560},
                          {"/data/tiles/photo-00.jpg", show.data / "tiles/photo-00.jpg", 2560},
                          {"/data/show/atlas-0.jpg", show.data / "show/atlas-0.jpg", 39 * 96},
                          {"/data/show/mosaic-0.png", show.data / "show/mosaic-0.png", 2400},
                      },
                      scratch.path());
}

TEST(ShowServer, NamesRoutesByPrefixAndSuffix)
{
    const std::vector<std::string_view> photo{"/api/show/photo/"};
    const std::vector<std::string_view> models{"/api/show/billboard/", "/api/show/pontoon/"};
    const struct {
        std::string_view path;
        const std::vector<std::string_view>& prefixes;
        std::string_view suffix;
        std::optional<std::string> name;
    } cases[] = {
        {"/api/show/photo/p1.jpg", photo, ".jpg", "p1"},
        {"/api/show/photo/.jpg", photo, ".jpg", std::nullopt},
        {"/api/show/photo/p1.png", photo, ".jpg", std::nullopt},
        {"/api/show/photos/p1.jpg", photo, ".jpg", std::nullopt},
        {"/api/show/photo/a/b.jpg", photo, ".jpg", "a/b"},
        {"/api/show/pontoon/x.glb", models, ".glb", "x"},
        {"/api/show/billboard/x.glb", models, ".glb", "x"},
        {"/a.jpg", std::vector<std::string_view>{"/a.jpg"}, ".jpg", std::nullopt},  // never past the front
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowServer::routeID(c.path, c.prefixes, c.suffix), c.name) << c.path;
}

TEST(ShowServer, KnowsTheContentTypesAndReasonPhrases)
{
    EXPECT_EQ(ShowServer::contentType("a/b.GLB"), "model/gltf-binary");
    EXPECT_EQ(ShowServer::contentType("a/b.ttf"), "font/ttf");
    EXPECT_EQ(ShowServer::contentType("a/b.woff2"), "application/octet-stream");
    EXPECT_EQ(ShowServer::contentType("a/b"), "application/octet-stream");
    EXPECT_EQ(ShowServer::contentTypes().size(), 12u);
    EXPECT_EQ(serverText(ShowServer::statusResponse(404).body), "Not Found");
    EXPECT_EQ(serverText(ShowServer::statusResponse(416).body), "Requested Range Not Satisfiable");
    EXPECT_EQ(ShowServer::statusResponse(418).status, 418);
    EXPECT_EQ(serverText(ShowServer::statusResponse(418).body), "Client Error");
}

// ---------------------------------------------------------------------------------------------------
// Byte ranges

TEST(ShowServerByteRange, AnswersTheRangesOfAThousandBytes)
{
    testing::TemporaryFolder folder;
    const fs::path file = folder / "movie.bin";
    std::vector<std::uint8_t> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    testing::writeBytes(file, bytes);

    const struct {
        std::optional<std::string> header;
        int status;
        std::string contentRange;  // "" for none
        std::int64_t first, length;
    } cases[] = {
        {std::nullopt, 200, "", 0, 1000},
        {"bytes=0-", 206, "bytes 0-999/1000", 0, 1000},
        {"bytes=0-99", 206, "bytes 0-99/1000", 0, 100},
        {"bytes=100-199", 206, "bytes 100-199/1000", 100, 100},
        {"bytes=999-999", 206, "bytes 999-999/1000", 999, 1},
        {"bytes=900-5000", 206, "bytes 900-999/1000", 900, 100},
        {"bytes=-200", 206, "bytes 800-999/1000", 800, 200},
        {"bytes=-5000", 206, "bytes 0-999/1000", 0, 1000},
        {"bytes=9223372036854775807-", 416, "bytes */1000", 0, 0},
        {"bytes=0-9223372036854775807", 206, "bytes 0-999/1000", 0, 1000},
        {"bytes=-9223372036854775807", 206, "bytes 0-999/1000", 0, 1000},
        // A first number too long for 64 bits makes a suffix range, a last one an open end.
        {"bytes=99999999999999999999-", 206, "bytes 0-999/1000", 0, 1000},
        {"bytes=9223372036854775808-", 206, "bytes 0-999/1000", 0, 1000},
        {"bytes=99999999999999999999-5", 206, "bytes 995-999/1000", 995, 5},
        {"bytes=99999999999999999999-99999999999999999999", 206, "bytes 0-999/1000", 0, 1000},
        {"bytes=0-99999999999999999999", 206, "bytes 0-999/1000", 0, 1000},
        {"bytes=900-99999999999999999999", 206, "bytes 900-999/1000", 900, 100},
        {"bytes=-99999999999999999999", 206, "bytes 0-999/1000", 0, 1000},
        {"bytes=-0", 416, "bytes */1000", 0, 0},
        {"bytes=500-100", 416, "bytes */1000", 0, 0},
        {"bytes=1000-", 416, "bytes */1000", 0, 0},
        {"bytes=-", 416, "bytes */1000", 0, 0},
        {"bytes=0-1,5-6", 416, "bytes */1000", 0, 0},
        {"bytes= 0-1", 416, "bytes */1000", 0, 0},
        {"bytes=0-1 ", 416, "bytes */1000", 0, 0},
        {"Bytes=0-1", 416, "bytes */1000", 0, 0},
        {"items=0-1", 416, "bytes */1000", 0, 0},
        {"", 416, "bytes */1000", 0, 0},
    };
    for (const auto& c : cases) {
        const std::string name = c.header.value_or("(none)");
        const ShowServer::Response response = ShowServer::byteRange(file, c.header);
        EXPECT_EQ(response.status, c.status) << name;
        const auto range = response.headers.find("Content-Range");
        EXPECT_EQ(range != response.headers.end() ? range->second : "", c.contentRange) << name;
        EXPECT_EQ(response.headers.at("Content-Length"), std::to_string(c.length)) << name;
        if (c.status == 416) {
            EXPECT_EQ(response.headers.size(), 2u) << name;
            EXPECT_FALSE(response.span) << name;
            EXPECT_TRUE(response.readBody().empty()) << name;
            continue;
        }
        EXPECT_EQ(response.headers.at("Content-Type"), "video/mp4") << name;
        EXPECT_EQ(response.headers.at("Accept-Ranges"), "bytes") << name;
        EXPECT_EQ(response.headers.at("X-Content-Type-Options"), "nosniff") << name;
        EXPECT_EQ(response.headers.size(), c.status == 206 ? 5u : 4u) << name;
        EXPECT_EQ(response.readBody(), std::vector<std::uint8_t>(bytes.begin() + c.first, bytes.begin() + c.first + c.length))
            << name;
    }
}

TEST(ShowServerByteRange, AnswersAnEmptyFileAndRefusesAMissingOne)
{
    testing::TemporaryFolder folder;
    const fs::path file = folder / "empty.mp4";
    testing::writeBytes(file, std::string());
    const ShowServer::Response whole = ShowServer::byteRange(file, std::nullopt);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.headers.at("Content-Length"), "0");
    EXPECT_TRUE(whole.readBody().empty());
    const ShowServer::Response ranged = ShowServer::byteRange(file, "bytes=0-");
    EXPECT_EQ(ranged.status, 416);
    EXPECT_EQ(ranged.headers.at("Content-Range"), "bytes */0");
    EXPECT_THROW((void)ShowServer::byteRange(folder / "missing.mp4", std::nullopt), fs::filesystem_error);
    EXPECT_THROW((void)ShowServer::byteRange(folder.path(), std::nullopt), fs::filesystem_error);
}

}  // namespace
}  // namespace rirazovar
