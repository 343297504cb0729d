#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/imaging/image_files.h"
#include "engine/photos/photos_library.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::PhotosLibraryFixture;
using testing::TemporaryFolder;
using Asset = PhotosLibraryFixture::Asset;
using Face = PhotosLibraryFixture::Face;
using FixturePerson = PhotosLibraryFixture::Person;

// Ann has three photos (faces best first on photos 1, 2, 3), Bob two (photos 4, 5), Cid one whose
// photo has no local preview, so the list is Ann, Bob, Cid and Cid has no face to show.
struct FaceLibrary {
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    std::int64_t ann = 0, bob = 0, cid = 0;
    fs::path path;

    // Without the standard people the test adds its own.
    explicit FaceLibrary(bool standardPeople = true)
    {
        if (!standardPeople)
            return;
        ann = fixture.add(FixturePerson{.fullName = "Ann"});
        bob = fixture.add(FixturePerson{.fullName = "Bob"});
        cid = fixture.add(FixturePerson{.fullName = "Cid"});
        for (int i = 0; i < 5; ++i)
            fixture.add(Asset{});
        fixture.add(Asset{.preview = false});
        fixture.add(Face{.asset = 1, .person = ann, .quality = 0.9});
        fixture.add(Face{.asset = 2, .person = ann, .quality = 0.5});
        fixture.add(Face{.asset = 3, .person = ann, .quality = 0.1});
        fixture.add(Face{.asset = 4, .person = bob, .quality = 0.9});
        fixture.add(Face{.asset = 5, .person = bob, .quality = 0.5});
        fixture.add(Face{.asset = 6, .person = cid});
    }

    [[nodiscard]] PhotosLibrary open()
    {
        path = fixture.write(folder.path());
        // Patterned previews, so that a portrait cut from the wrong place or photo shows.
        for (std::int64_t key = 1; key <= 5; ++key)
            testing::writeJpeg(preview(key), testing::patternImage(0, static_cast<std::uint32_t>(key), 120, 90, 3));
        return PhotosLibrary::open(path);
    }

    [[nodiscard]] fs::path preview(std::int64_t assetKey) const
    {
        const auto uuid = PhotosLibraryFixture::assetUUID(assetKey);
        return path / "resources" / "derivatives" / uuid.substr(0, 1) / (uuid + "_1_105_c.jpeg");
    }

    [[nodiscard]] fs::path thumbsFolder() const { return folder / "thumbs"; }
};

// The file name of a person's thumbnail cut from a photo.
std::string thumbName(std::int64_t personKey, std::int64_t assetKey)
{
    return PhotosLibraryFixture::personUUID(personKey) + "-" + PhotosLibraryFixture::assetUUID(assetKey).substr(0, 8) +
           ".jpg";
}

// The index as (key, value) pairs in file order, repeated keys kept.
std::vector<std::pair<std::string, std::string>> indexPairs(const fs::path& thumbs)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    const JSON index = JSON::parseFile(thumbs / "index.json");
    for (const auto& [key, value] : *index.asObject())
        pairs.emplace_back(key, value.asString().value_or("(not a text)"));
    return pairs;
}

// Which thumbnail file each listed person got, by file name ("-" for none).
std::vector<std::string> thumbNames(const std::vector<PhotosLibrary::PersonThumbnail>& listed)
{
    std::vector<std::string> names;
    for (const auto& entry : listed)
        names.push_back(entry.thumb ? entry.thumb->filename().string() : "-");
    return names;
}

TEST(FaceThumbnails, FirstListCutsOnePortraitPerPersonWithAFaceAndIndexesThem)
{
    FaceLibrary faces;
    const auto library = faces.open();
    const fs::path thumbs = faces.folder / "cache" / "people" / "thumbs";  // none of it exists yet

    const auto listed = library.peopleWithThumbnails(1, thumbs);

    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].person.name, "Ann");
    EXPECT_EQ(listed[1].person.name, "Bob");
    EXPECT_EQ(listed[2].person.name, "Cid");
    EXPECT_EQ(listed[0].thumb, thumbs / thumbName(faces.ann, 1));
    EXPECT_EQ(listed[1].thumb, thumbs / thumbName(faces.bob, 4));
    EXPECT_EQ(listed[2].thumb, std::nullopt);
    EXPECT_EQ(testing::listing(thumbs),
              (std::vector<std::string>{thumbName(faces.ann, 1), thumbName(faces.bob, 4), "index.json"}));
    const JSON expectedIndex = JSON::object({
        {PhotosLibraryFixture::personUUID(faces.ann), JSON(thumbName(faces.ann, 1))},
        {PhotosLibraryFixture::personUUID(faces.bob), JSON(thumbName(faces.bob, 4))},
    });
    EXPECT_EQ(testing::readText(thumbs / "index.json"), expectedIndex.pythonFileText());

    // The file is the portrait of the best face at 256 × 256, as JPEG of quality 88.
    const auto candidate = library.faceCandidates(listed[0].person).front();
    const fs::path expected = faces.folder / "expected.jpg";
    ImageFiles::save(PhotosLibrary::portrait(ImageFiles::openPhoto(candidate.preview), candidate.box, 256), expected, 88);
    EXPECT_EQ(testing::readText(*listed[0].thumb), testing::readText(expected));
    const auto thumbnail = ImageFiles::openPhoto(*listed[1].thumb);
    EXPECT_EQ(thumbnail.width(), 256);
    EXPECT_EQ(thumbnail.height(), 256);
}

TEST(FaceThumbnails, LaterListsReuseTheIndexedFilesWithoutWritingImages)
{
    FaceLibrary faces;
    const auto library = faces.open();
    const auto first = library.peopleWithThumbnails(1, faces.thumbsFolder());
    const std::string index = testing::readText(faces.thumbsFolder() / "index.json");
    // Marks in the files show whether they were rewritten; unreadable previews show whether any was opened.
    for (const auto& entry : first) {
        if (entry.thumb)
            testing::writeBytes(*entry.thumb, "kept");
    }
    for (std::int64_t key = 1; key <= 5; ++key)
        testing::writeBytes(faces.preview(key), "not an image");

    const auto second = library.peopleWithThumbnails(1, faces.thumbsFolder());

    EXPECT_EQ(second, first);
    EXPECT_EQ(testing::readText(*second[0].thumb), "kept");
    EXPECT_EQ(testing::readText(*second[1].thumb), "kept");
    EXPECT_EQ(testing::readText(faces.thumbsFolder() / "index.json"), index);
}

TEST(FaceThumbnails, APersonWithoutItsFileTakesTheFirstCandidateThatYieldsOne)
{
    const struct {
        const char* name;
        bool firstOpens;               // the preview of Ann's best face
        std::vector<int> filesPresent;  // photos of Ann whose thumbnail file is already there
        std::int64_t expectedAsset;
        bool written;  // a new portrait was cut (otherwise the present file was taken unchanged)
    } cases[] = {
        {"the best face again", true, {}, 1, true},
        {"an unreadable preview passes to the next face", false, {}, 2, true},
        {"an existing file is taken without opening its preview", false, {2}, 2, false},
        {"faces keep their order over existing files", false, {3}, 2, true},
    };
    for (const auto& c : cases) {
        FaceLibrary faces;
        const auto library = faces.open();
        (void)library.peopleWithThumbnails(1, faces.thumbsFolder());
        fs::remove(faces.thumbsFolder() / thumbName(faces.ann, 1));
        if (!c.firstOpens)
            testing::writeBytes(faces.preview(1), "not an image");
        for (const int asset : c.filesPresent)
            testing::writeBytes(faces.thumbsFolder() / thumbName(faces.ann, asset), "present");

        const auto listed = library.peopleWithThumbnails(1, faces.thumbsFolder());

        EXPECT_EQ(listed[0].thumb, faces.thumbsFolder() / thumbName(faces.ann, c.expectedAsset)) << c.name;
        EXPECT_EQ(testing::readText(*listed[0].thumb) != "present", c.written) << c.name;
        // The pair is replaced where it stood, before Bob's.
        EXPECT_EQ(indexPairs(faces.thumbsFolder()),
                  (std::vector<std::pair<std::string, std::string>>{
                      {PhotosLibraryFixture::personUUID(faces.ann), thumbName(faces.ann, c.expectedAsset)},
                      {PhotosLibraryFixture::personUUID(faces.bob), thumbName(faces.bob, 4)}}))
            << c.name;
    }
}

TEST(FaceThumbnails, APersonWhoseFacesYieldNothingHasNoThumbnailAndNoIndexPair)
{
    FaceLibrary faces;
    const auto library = faces.open();
    for (const std::int64_t asset : {4, 5})
        testing::writeBytes(faces.preview(asset), "not an image");

    const auto listed = library.peopleWithThumbnails(1, faces.thumbsFolder());

    EXPECT_EQ(thumbNames(listed), (std::vector<std::string>{thumbName(faces.ann, 1), "-", "-"}));
    EXPECT_EQ(indexPairs(faces.thumbsFolder()),
              (std::vector<std::pair<std::string, std::string>>{
                  {PhotosLibraryFixture::personUUID(faces.ann), thumbName(faces.ann, 1)}}));
}

TEST(FaceThumbnails, AFaceThatCoversNoPixelOfItsPreviewIsPassedOver)
{
    FaceLibrary faces(false);
    const auto ann = faces.fixture.add(FixturePerson{.fullName = "Ann"});
    faces.fixture.add(Asset{});
    faces.fixture.add(Asset{});
    // A millionth of the photo's side, off the pixel grid: the square round it holds no whole pixel.
    faces.fixture.add(Face{.asset = 1, .person = ann, .centerX = 0.51, .centerY = 0.51, .size = 1e-6, .quality = 0.9});
    faces.fixture.add(Face{.asset = 2, .person = ann, .quality = 0.5});
    const auto library = PhotosLibrary::open(faces.fixture.write(faces.folder.path()));

    const auto listed = library.peopleWithThumbnails(1, faces.thumbsFolder());

    ASSERT_EQ(library.faceCandidates(listed[0].person).size(), 2u);
    EXPECT_EQ(thumbNames(listed), (std::vector<std::string>{thumbName(ann, 2)}));
}

TEST(FaceThumbnails, APersonWhoseIdentifierIsNoSafeFileNameGetsNoFileButTheListGoesOn)
{
    for (const std::string uuid : {"../escape", "a/b"}) {
        FaceLibrary faces(false);
        const auto odd = faces.fixture.add(FixturePerson{.uuid = uuid, .fullName = "Odd"});
        const auto ann = faces.fixture.add(FixturePerson{.fullName = "Ann"});
        faces.fixture.add(Asset{});
        faces.fixture.add(Asset{});
        faces.fixture.add(Asset{});
        faces.fixture.add(Face{.asset = 1, .person = odd});
        faces.fixture.add(Face{.asset = 2, .person = odd});
        faces.fixture.add(Face{.asset = 3, .person = ann});
        const auto library = PhotosLibrary::open(faces.fixture.write(faces.folder.path()));

        const auto listed = library.peopleWithThumbnails(1, faces.thumbsFolder());

        ASSERT_EQ(listed.size(), 2u) << uuid;
        EXPECT_EQ(listed[0].person.uuid, uuid);
        EXPECT_EQ(thumbNames(listed), (std::vector<std::string>{"-", thumbName(ann, 3)})) << uuid;
        EXPECT_EQ(testing::listing(faces.thumbsFolder()), (std::vector<std::string>{thumbName(ann, 3), "index.json"}))
            << uuid;
        EXPECT_FALSE(fs::exists(faces.folder / "escape-A0000001.jpg")) << uuid;
    }
}

TEST(FaceThumbnails, TheIndexFileAsFoundDecidesWhatIsReused)
{
    const std::string ann = PhotosLibraryFixture::personUUID(1);
    const std::string bob = PhotosLibraryFixture::personUUID(2);
    const std::string annFile = thumbName(1, 1);
    const std::string bobFile = thumbName(2, 4);
    const std::string fresh = JSON::object({{ann, JSON(annFile)}, {bob, JSON(bobFile)}}).pythonFileText();
    const struct {
        const char* name;
        std::string index;          // "" for no index.json
        std::vector<std::string> files;  // thumbnail files present before the list, marked "present"
        std::string expectedIndex;  // the file written afterwards
        std::vector<std::string> reused;  // files taken as they were
    } cases[] = {
        {"no index finds existing files by name", "", {annFile}, fresh, {annFile}},
        {"an unparsable index counts as empty", "{\"" + ann + "\": ", {}, fresh, {}},
        {"an index that is no object gives way to one of the new pairs", "[1, 2]", {}, fresh, {}},
        {"the last pair of a person counts and both stay",
         "{\"" + ann + "\": \"old.jpg\", \"" + ann + "\": \"new.jpg\", \"" + bob + "\": \"" + bobFile + "\"}",
         {"old.jpg", "new.jpg", bobFile},
         JSON::object({{ann, JSON("old.jpg")}, {ann, JSON("new.jpg")}, {bob, JSON(bobFile)}}).pythonFileText(),
         {"new.jpg", bobFile}},
        {"a name outside the folder is never taken", "{\"" + ann + "\": \"../outside.jpg\"}", {}, fresh, {}},
        {"a value that is no text is replaced in place", "{\"" + bob + "\": 5, \"" + ann + "\": null}", {},
         JSON::object({{bob, JSON(bobFile)}, {ann, JSON(annFile)}}).pythonFileText(), {}},
    };
    for (const auto& c : cases) {
        FaceLibrary faces;
        const auto library = faces.open();
        fs::create_directories(faces.thumbsFolder());
        testing::writeBytes(faces.folder / "outside.jpg", "present");
        if (!c.index.empty())
            testing::writeBytes(faces.thumbsFolder() / "index.json", c.index);
        for (const auto& file : c.files)
            testing::writeBytes(faces.thumbsFolder() / file, "present");

        const auto listed = library.peopleWithThumbnails(1, faces.thumbsFolder());

        EXPECT_EQ(testing::readText(faces.thumbsFolder() / "index.json"), c.expectedIndex) << c.name;
        std::vector<std::string> reused;
        for (const auto& entry : listed) {
            if (entry.thumb && testing::readText(*entry.thumb) == "present")
                reused.push_back(entry.thumb->filename().string());
        }
        EXPECT_EQ(reused, c.reused) << c.name;
        EXPECT_TRUE(listed[0].thumb && listed[1].thumb) << c.name;
    }
}

TEST(FaceThumbnails, FailuresOfTheFolderAndTheIndexAreThrown)
{
    FaceLibrary faces;
    const auto library = faces.open();
    testing::writeBytes(faces.folder / "file", "a file, not a folder");
    EXPECT_THROW((void)library.peopleWithThumbnails(1, faces.folder / "file" / "thumbs"), fs::filesystem_error);

    // An index that cannot be replaced fails the list once the portraits are written.
    fs::create_directories(faces.thumbsFolder() / "index.json" / "inside");
    EXPECT_THROW((void)library.peopleWithThumbnails(1, faces.thumbsFolder()), fs::filesystem_error);
    EXPECT_TRUE(fs::exists(faces.thumbsFolder() / thumbName(faces.ann, 1)));
}

// The real library's people, each with a face on a local preview: the portraits are cut from the
// library's own derivatives, named after the best face's photo.
TEST(FaceThumbnails, TheRealLibrarysPeopleGetPortraitsFromItsPreviews)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    TemporaryFolder folder;
    const auto library = PhotosLibrary::open(testing::copyOfRealLibrary(folder.path()));
    const auto thumbs = folder.path() / "thumbs";
    const auto listed = library.peopleWithThumbnails(1, thumbs);

    const std::vector<std::pair<std::string, std::string>> expected{
        {"Katie", "0FFCE0A2-BE93-4661-A783-957BE54072E4-F12384F6.jpg"},
        {"Suzy", "041D13F6-DA1A-41FC-BF84-E0AA253224EF-F12384F6.jpg"},
        {"Maria", "3DDC8F83-FDAB-4943-AE53-19428BEEED9D-E9BC5C36.jpg"},
    };
    ASSERT_EQ(listed.size(), expected.size());
    JSON index = JSON::object();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].person.name, expected[i].first);
        ASSERT_TRUE(listed[i].thumb);
        EXPECT_EQ(*listed[i].thumb, thumbs / expected[i].second);
        const auto portrait = ImageFiles::openPhoto(*listed[i].thumb);
        EXPECT_EQ(portrait.width(), 256);
        EXPECT_EQ(portrait.height(), 256);
        index.set(listed[i].person.uuid, JSON(expected[i].second));
    }
    EXPECT_EQ(JSON::parseFile(thumbs / "index.json"), index);
}

TEST(FaceThumbnails, PortraitCutsASquareTwiceAndAFifthTheFaceInsideTheImage)
{
    const struct {
        const char* name;
        std::int64_t width, height;
        std::vector<double> box;
        PillowImage::Box crop;
    } cases[] = {
        {"a face of 100 × 80 in the middle", 1000, 800, {0.4, 0.4, 0.5, 0.5}, {340, 250, 560, 470}},
        {"pushed back inside the right edge", 600, 400, {0.8, 0.4, 1.0, 0.6}, {336, 68, 600, 332}},
        {"capped at the shorter side", 600, 400, {0.25, 0.0, 0.75, 1.0}, {100, 0, 500, 400}},
        {"pushed back inside the top left corner", 600, 400, {0.0, 0.0, 0.1, 0.1}, {0, 0, 132, 132}},
        {"a longer fifth number is ignored", 1000, 800, {0.4, 0.4, 0.5, 0.5, 7.0}, {340, 250, 560, 470}},
    };
    for (const auto& c : cases) {
        const PillowImage image = testing::patternImage(0, 7, c.width, c.height, 3);
        const PillowImage cut = image.crop(c.crop);
        const std::int64_t side = c.crop.right - c.crop.left;
        // At the crop's own size nothing is resampled: the pixels are the crop's.
        EXPECT_EQ(PhotosLibrary::portrait(image, c.box, side), cut) << c.name;
        const PillowImage::BoxF whole{0.0, 0.0, static_cast<double>(side), static_cast<double>(side)};
        EXPECT_EQ(PhotosLibrary::portrait(image, c.box, 256), cut.resize(256, 256, PillowImage::Filter::bicubic, whole))
            << c.name;
    }
}

TEST(FaceThumbnails, PortraitRefusesABoxThatCoversNoPixel)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<double> box;
    } cases[] = {
        {"three numbers", {0.1, 0.1, 0.5}},
        {"no numbers", {}},
        {"zero size", {0.5, 0.5, 0.5, 0.5}},
        {"inverted", {0.6, 0.6, 0.4, 0.4}},
        {"not a number", {nan, 0.1, 0.5, 0.5}},
    };
    const PillowImage image(60, 40, {10, 20, 30});
    for (const auto& c : cases)
        EXPECT_THROW((void)PhotosLibrary::portrait(image, c.box, 256), std::invalid_argument) << c.name;
    EXPECT_THROW((void)PhotosLibrary::portrait(image, std::vector<double>{0.1, 0.1, 0.5, 0.5}, 0), std::invalid_argument);
}

}  // namespace
}  // namespace rirazovar
