#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "engine/photos/photos_library.h"
#include "engine/selection/trial_importer.h"
#include "tests/engine/composition/photo_pool_fixture.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::PoolProject;
using testing::poolIDs;
using testing::textsOf;
using Texts = std::vector<std::string>;

// 30 photos of Anna, all imported, two screenshots the importer leaves out and one photo without a
// local preview; the album "Summer" holds every one of them.
PoolProject::Setup withLeftOutPhotos(bool album)
{
    PoolProject::Setup setup;
    setup.library.photos = 30;
    setup.library.leftOut = 2;
    setup.library.withoutPreview = 1;
    setup.limit = 30;
    setup.album = album;
    return setup;
}

JSON ids(std::initializer_list<std::string> ids)
{
    JSON::Array list;
    for (const std::string& id : ids)
        list.emplace_back(id);
    return JSON::object({{"ids", JSON(std::move(list))}});
}

TEST(PutBack, PreparesLeftOutPhotosInTheOrderGivenAndRecordsThem)
{
    PoolProject project(withLeftOutPhotos(false));
    const auto& leftOut = project.library.leftOut;
    const JSON before = project.manifest();
    const JSON current = project.current();
    ASSERT_EQ(before["sample_count"], JSON(30));
    ASSERT_EQ(textsOf(before, "put_back"), Texts{});
    ASSERT_EQ(arrayMember(before, "left_out").size(), 2U);

    // The second screenshot first, and listed twice: prepared and appended once.
    project.run("put-back", ids({leftOut[1], leftOut[0], leftOut[1]}));

    EXPECT_EQ(project.reports(), (Texts{"Preparing the photo…", "Preparing the photo…"}));
    const JSON manifest = project.manifest();
    Texts pool = poolIDs(before);
    pool.insert(pool.end(), {leftOut[1], leftOut[0]});
    EXPECT_EQ(poolIDs(manifest), pool);
    const JSON added = arrayMember(manifest, "photos").back();
    EXPECT_EQ(added.find("left_out"), nullptr);
    EXPECT_TRUE(added["sha256"]->asString());
    for (const char* folder : {"previews", "tiles", "thumbs"})
        EXPECT_TRUE(fs::exists(project.store().data() / folder / (leftOut[0] + ".jpg"))) << folder;

    Texts sampled = textsOf(before, "sampled_ids");
    sampled.insert(sampled.end(), leftOut.begin(), leftOut.end());
    std::sort(sampled.begin(), sampled.end());
    EXPECT_EQ(textsOf(manifest, "sampled_ids"), sampled);
    EXPECT_EQ(manifest["sample_count"], JSON(32));
    Texts putBack = leftOut;
    std::sort(putBack.begin(), putBack.end());
    EXPECT_EQ(textsOf(manifest, "put_back"), putBack);
    EXPECT_EQ(manifest["left_out"], JSON::array());

    // Nothing is rendered: the current layout waits for the next layout action.
    EXPECT_EQ(project.current(), current);
    EXPECT_EQ(project.runIDsTaken, 1);

    // A re-import keeps them in the pool.
    project.run("favorites");
    const auto renewed = poolIDs(project.manifest());
    for (const std::string& id : leftOut)
        EXPECT_EQ(std::count(renewed.begin(), renewed.end(), id), 1) << id;
}

TEST(PutBack, APhotoAlreadyInThePoolIsOnlyRecorded)
{
    PoolProject project(withLeftOutPhotos(false));
    const JSON before = project.manifest();
    const auto pool = poolIDs(before);
    // A removed photo stays in its removal record only: the manifest is written as loaded.
    project.write("data/removed.json",
                  JSON::array({JSON::object({{"photo", arrayMember(before, "photos")[4]}})}).pythonFileText());

    project.run("put-back", ids({pool[2]}));

    EXPECT_EQ(project.reports(), Texts{});
    JSON expected = project.store().loadManifest();
    EXPECT_EQ(arrayMember(expected, "photos").size(), pool.size() - 1);
    // The sample is written sorted, as every list of ids the actions write.
    Texts sampled = textsOf(expected, "sampled_ids");
    std::sort(sampled.begin(), sampled.end());
    expected.set("sampled_ids", JSON::strings(sampled));
    expected.set("put_back", JSON::array({pool[2]}));
    EXPECT_EQ(project.manifest(), expected);
}

TEST(PutBack, RefusesBeforeWritingTheManifest)
{
    PoolProject project(withLeftOutPhotos(false));
    const auto& library = project.library;
    const std::string gone = "This photo is no longer in Photos.";
    const std::string noPreview = "No local preview for this photo yet. Open it in Photos once, then try again.";
    const struct {
        const char* name;
        JSON payload;
        std::string refusal;
    } cases[] = {
        {"no ids", ids({}), "Choose a photo to put back."},
        {"no list", JSON::object({{"ids", library.leftOut[0]}}), "Choose a photo to put back."},
        {"an id the library does not hold", ids({"not-a-photo"}), gone},
        {"a photo without a local preview", ids({library.withoutPreview[0]}), noPreview},
        {"a good id before a bad one", ids({library.leftOut[0], "not-a-photo"}), gone},
    };
    for (const auto& c : cases) {
        const std::string manifest = testing::readText(project.manifestFile());
        EXPECT_EQ(project.refusal("put-back", c.payload), c.refusal) << c.name;
        EXPECT_EQ(testing::readText(project.manifestFile()), manifest) << c.name;
    }

    // An empty list is refused before the library is opened.
    JSON nowhere = project.manifest();
    nowhere.set("library", (project.outside() / "Missing.photoslibrary").string());
    nowhere.writePythonFile(project.manifestFile());
    EXPECT_EQ(project.refusal("put-back", ids({})), "Choose a photo to put back.");
    EXPECT_EQ(project.refusal("put-back", ids({library.leftOut[0]})),
              "Photos library not found: " + (project.outside() / "Missing.photoslibrary").string());
}

TEST(PutBack, AnAlbumProjectReadsTheAlbumAndLooksForNoFaces)
{
    PoolProject::Setup setup = withLeftOutPhotos(true);
    setup.library.faceless = 1;
    PoolProject project(setup);
    const JSON before = project.manifest();
    // The album's name, and no person: the person catalogue could not be read.
    ASSERT_EQ(before["person"], JSON("Summer"));
    ASSERT_EQ(before["person_uuid"], JSON());
    // The screenshot that shows nobody: looking for faces would mark its crop for review.
    const std::string id = project.library.leftOut.back();

    project.run("put-back", ids({id}));

    // Prepared as the importer prepares the photos of an album.
    const PhotosLibrary library = PhotosLibrary::open(project.library.folder);
    const auto catalog = library.catalog(Subject(Subject::Album{project.library.album, "Summer"}));
    JSON record = *std::find_if(catalog.records.begin(), catalog.records.end(),
                                [&](const JSON& candidate) { return candidate["id"] == JSON(id); });
    record.remove("left_out");
    const TrialImporter importer(project.store(), library);
    const JSON withoutFaces = importer.preparePhoto(record, false);
    ASSERT_NE(importer.preparePhoto(record, true), withoutFaces) << "the flag makes no difference to this photo";
    const JSON manifest = project.manifest();
    EXPECT_EQ(arrayMember(manifest, "photos").back(), withoutFaces);
    EXPECT_EQ(withoutFaces["crop_needs_review"], JSON(false));
}

}  // namespace
}  // namespace rirazovar
