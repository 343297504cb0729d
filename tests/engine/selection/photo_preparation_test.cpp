#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine_error.h"
#include "engine/core/rounding.h"
#include "engine/core/sha256.h"
#include "engine/imaging/image_files.h"
#include "engine/photos/photos_library.h"
#include "engine/selection/photo_metrics.h"
#include "engine/selection/trial_importer.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/project_folder.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::TemporaryProject;

// A project, and previews outside it where a library would keep them.
class Preparation {
public:
    Preparation() : importer(project.store(), std::nullopt) {}

    // A preview file of a scene (or of one colour) of that size; gives its path.
    std::filesystem::path preview(const std::string& name, std::int64_t width, std::int64_t height,
                                  std::int64_t key = 1) const
    {
        const auto path = project.outside() / "library" / (name + ".jpeg");
        std::filesystem::create_directories(path.parent_path());
        testing::writeJpeg(path, testing::sceneImage(key, width, height));
        return path;
    }
    std::filesystem::path plainPreview(const std::string& name, std::uint8_t grey) const
    {
        const auto path = project.outside() / "library" / (name + ".jpeg");
        std::filesystem::create_directories(path.parent_path());
        testing::writeJpeg(path, PillowImage(600, 400, {grey, grey, grey}));
        return path;
    }

    // The record {"id", "source_path"} with the members of the JSON text after them.
    static JSON record(const std::string& id, const std::filesystem::path& source, const std::string& members = "{}")
    {
        JSON result = JSON::object({{"id", id}, {"source_path", source.string()}});
        const JSON parsed = JSON::parse(members);
        for (const auto& [key, value] : *parsed.asObject())
            result.set(key, value);
        return result;
    }

    [[nodiscard]] std::filesystem::path file(const std::string& folder, const std::string& id) const
    {
        return project.store().data() / folder / (id + ".jpg");
    }

    TemporaryProject project;
    TrialImporter importer;
};

PillowImage::Size sizeOf(const std::filesystem::path& file)
{
    const auto image = ImageFiles::openPhoto(file);
    return {image.width(), image.height()};
}

TEST(PhotoPreparation, ChoosesTheCrop)
{
    // The measures of the record are those of the crop, so they show which square was cut.
    const struct {
        const char* name;
        std::int64_t width, height;
        const char* members;
        bool expectFaces;
        PillowImage::Box box;
        bool needsReview;
        const char* cropFaces;
        bool focus;
    } cases[] = {
        {"nothing known, about people", 400, 300, "{}", true, {50, 0, 350, 300}, true, "[]", false},
        {"nothing known, not about people", 400, 300, "{}", false, {50, 0, 350, 300}, false, "[]", false},
        {"one face", 400, 300, R"({"faces": [[0.4, 0.4, 0.5, 0.5]]})", true, {72, 53, 288, 269}, false,
         "[[0.4, 0.4, 0.5, 0.5]]", false},
        {"faces win over salient boxes", 400, 300,
         R"({"faces": [[0.4, 0.4, 0.5, 0.5]], "saliency": [[0.0, 0.0, 0.2, 0.2]]})", true, {72, 53, 288, 269},
         false, "[[0.4, 0.4, 0.5, 0.5]]", false},
        {"salient box", 400, 300, R"({"saliency": [[0.4, 0.4, 0.5, 0.5]]})", false, {90, 45, 270, 225}, false, "[]",
         true},
        {"faces of a 4:3 image on a 3:4 preview fall back to saliency", 300, 400,
         R"({"faces": [[0.4, 0.4, 0.5, 0.5]], "face_aspect": 1.3333333, "saliency": [[0.4, 0.4, 0.5, 0.5]]})",
         false, {45, 90, 225, 270}, true, "[]", true},
        {"faces of a 4:3 image on a 3:4 preview, no saliency", 300, 400,
         R"({"faces": [[0.4, 0.4, 0.5, 0.5]], "face_aspect": 1.3333333})", false, {0, 50, 300, 350}, true, "[]",
         false},
        {"aspect 0.05 away keeps the faces", 400, 300, R"({"faces": [[0.4, 0.4, 0.5, 0.5]], "face_aspect": 1.3833333})",
         true, {72, 53, 288, 269}, false, "[[0.4, 0.4, 0.5, 0.5]]", false},
        {"aspect 0.1 away discards them", 400, 300, R"({"faces": [[0.4, 0.4, 0.5, 0.5]], "face_aspect": 1.2333333})",
         false, {50, 0, 350, 300}, true, "[]", false},
        {"face aspect that is no number", 400, 300, R"({"faces": [[0.4, 0.4, 0.5, 0.5]], "face_aspect": "wide"})",
         true, {72, 53, 288, 269}, false, "[[0.4, 0.4, 0.5, 0.5]]", false},
        {"salient boxes of three and five numbers", 400, 300,
         R"({"saliency": [[0.4, 0.4, 0.5], [0.4, 0.4, 0.5, 0.5, 0.6]]})", false, {50, 0, 350, 300}, false, "[]",
         false},
        {"malformed saliency", 400, 300, R"({"saliency": ["box", {"x": 1}, [], null]})", false, {50, 0, 350, 300},
         false, "[]", false},
        {"saliency that is no list", 400, 300, R"({"saliency": "everywhere"})", false, {50, 0, 350, 300}, false, "[]",
         false},
        {"salient box with a word among its numbers", 400, 300, R"({"saliency": [[0.4, "x", 0.4, 0.5, 0.5]]})",
         false, {90, 45, 270, 225}, false, "[]", true},
        {"face of three numbers is skipped", 400, 300, R"({"faces": [[0.1, 0.1, 0.2], [0.4, 0.4, 0.5, 0.5]]})",
         true, {72, 53, 288, 269}, false, "[[0.1, 0.1, 0.2], [0.4, 0.4, 0.5, 0.5]]", false},
        {"only faces of three numbers", 400, 300, R"({"faces": [[0.1, 0.1, 0.2]]})", true, {50, 0, 350, 300}, false,
         "[[0.1, 0.1, 0.2]]", false},
        {"face with numbers that are not finite", 400, 300,
         R"({"faces": [[NaN, 0.4, 0.5, 0.5], [0.1, 0.1, Infinity, 0.2]]})", true, {50, 0, 350, 300}, false,
         "[[NaN, 0.4, 0.5, 0.5], [0.1, 0.1, Infinity, 0.2]]", false},
        {"salient box beyond any fraction", 400, 300, R"({"saliency": [[-1e300, 0.4, 1e300, 0.5]]})", false,
         {50, 0, 350, 300}, false, "[]", false},
        {"faces that are no list", 400, 300, R"({"faces": "someone"})", true, {50, 0, 350, 300}, true, "\"someone\"",
         false},
    };
    Preparation setup;
    for (const auto& c : cases) {
        const auto source = setup.preview("scene", c.width, c.height);
        const JSON prepared = setup.importer.preparePhoto(Preparation::record("A", source, c.members), c.expectFaces);
        const PillowImage crop = ImageFiles::openPhoto(source).crop(c.box);
        const JSON measures = PhotoMath::metrics(crop);
        for (const char* key : {"sharpness", "exposure", "dhash", "color"})
            EXPECT_EQ(prepared[key], measures[key]) << c.name << ": " << key;
        EXPECT_EQ(prepared["crop_source_pixels"], JSON::fromInt(c.box.right - c.box.left)) << c.name;
        EXPECT_EQ(prepared["crop_needs_review"], JSON(c.needsReview)) << c.name;
        EXPECT_EQ(prepared["crop_faces"]->pythonCanonicalText(), c.cropFaces) << c.name;
        EXPECT_EQ(prepared.find("crop_focus") != nullptr, c.focus) << c.name;
        if (c.focus) {
            EXPECT_EQ(prepared["crop_focus"], JSON("saliency")) << c.name;
        }
        EXPECT_EQ(prepared["preview_width"], JSON::fromInt(c.width)) << c.name;
        EXPECT_EQ(prepared["preview_height"], JSON::fromInt(c.height)) << c.name;
    }
}

TEST(PhotoPreparation, WritesThreeFilesOfTheirSizes)
{
    const struct {
        std::int64_t width, height;
        PillowImage::Size preview, tile, thumb;
    } cases[] = {
        {600, 400, {600, 400}, {400, 400}, {220, 220}},
        {2000, 1500, {1400, 1050}, {1000, 1000}, {220, 220}},
        {1200, 1600, {1050, 1400}, {1000, 1000}, {220, 220}},
        {150, 200, {150, 200}, {150, 150}, {150, 150}},
    };
    for (const auto& c : cases) {
        Preparation setup;
        const auto source = setup.preview("photo", c.width, c.height);
        const JSON prepared = setup.importer.preparePhoto(Preparation::record("P1", source), false);
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(sizeOf(setup.file("previews", "P1")), c.preview) << name;
        EXPECT_EQ(sizeOf(setup.file("tiles", "P1")), c.tile) << name;
        EXPECT_EQ(sizeOf(setup.file("thumbs", "P1")), c.thumb) << name;
        EXPECT_EQ(prepared["preview_width"], JSON::fromInt(c.width)) << name;
        EXPECT_EQ(prepared["crop_source_pixels"], JSON::fromInt(std::min(c.width, c.height))) << name;
    }
}

TEST(PhotoPreparation, SavesAPreviewThatFitsUnchanged)
{
    Preparation setup;
    const auto source = setup.preview("photo", 600, 400);
    (void)setup.importer.preparePhoto(Preparation::record("P1", source), false);
    // Saved again as JPEG: the pixels stay within the loss of one more encoding.
    const auto original = ImageFiles::openPhoto(source);
    const auto saved = ImageFiles::openPhoto(setup.file("previews", "P1"));
    ASSERT_EQ(saved.pixels().size(), original.pixels().size());
    double difference = 0;
    for (std::size_t i = 0; i < saved.pixels().size(); ++i)
        difference += std::abs(int(saved.pixels()[i]) - int(original.pixels()[i]));
    EXPECT_LT(difference / static_cast<double>(saved.pixels().size()), 2.0);
}

TEST(PhotoPreparation, WritesItsKeysInOrder)
{
    Preparation setup;
    const auto source = setup.preview("photo", 400, 300);
    const struct {
        const char* members;
        std::vector<std::string> keys;
    } cases[] = {
        {R"({"date": "2020-01-01", "score": 1, "faces": []})",
         {"id", "source_path", "date", "score", "faces", "preview_width", "preview_height", "crop_needs_review",
          "crop_faces", "crop_source_pixels", "sharpness", "exposure", "dhash", "color", "sha256"}},
        {R"({"sharpness": 9, "saliency": [[0.4, 0.4, 0.5, 0.5]], "crop_faces": 1})",
         {"id", "source_path", "sharpness", "saliency", "crop_faces", "preview_width", "preview_height",
          "crop_needs_review", "crop_focus", "crop_source_pixels", "exposure", "dhash", "color", "score", "sha256"}},
    };
    for (const auto& c : cases) {
        const JSON prepared = setup.importer.preparePhoto(Preparation::record("A", source, c.members), false);
        EXPECT_EQ(prepared.keys(), c.keys) << c.members;
    }
}

TEST(PhotoPreparation, CompletesTheScore)
{
    Preparation setup;
    // A plain grey preview measures sharpness 0 and exposure 1 (mid-tones) or 0 (black).
    const auto grey = setup.plainPreview("grey", 128);
    const auto black = setup.plainPreview("black", 0);
    const struct {
        std::filesystem::path source;
        const char* members;
        const char* score;
    } cases[] = {
        {grey, "{}", "1.0"},
        {grey, R"({"score": 0.5})", "1.5"},
        {grey, R"({"score": "high"})", "1.0"},
        {grey, R"({"judged": true, "score": 1.25})", "1.25"},
        {grey, R"({"judged": false, "score": 1.25})", "2.25"},
        {grey, R"({"judged": true})", "0.0"},
        {black, R"({"score": 0.3333333})", "0.333"},
        {setup.preview("scene", 400, 300), R"({"judged": true, "score": 1.25})", "1.25"},
    };
    for (const auto& c : cases) {
        const JSON prepared = setup.importer.preparePhoto(Preparation::record("A", c.source, c.members), false);
        EXPECT_EQ(prepared["score"]->numberText(), c.score) << c.members;
    }

    // Sharper pictures gain the natural logarithm of 1 + sharpness, divided by 5.
    const JSON scene = setup.importer.preparePhoto(
        Preparation::record("B", setup.preview("scene", 400, 300), R"({"score": 0.2})"), false);
    const double sharpness = *scene["sharpness"]->asDouble();
    const double exposure = *scene["exposure"]->asDouble();
    EXPECT_GT(sharpness, 0.0);
    EXPECT_EQ(scene["score"], JSON::fromDouble(PhotoMath::rounded(exposure + std::log(1.0 + sharpness) / 5.0 + 0.2, 3)));
}

TEST(PhotoPreparation, DigestsThePreviewFile)
{
    Preparation setup;
    const auto first = setup.preview("first", 400, 300, 1);
    const auto second = setup.preview("second", 400, 300, 2);
    const JSON a = setup.importer.preparePhoto(Preparation::record("A", first), false);
    const JSON b = setup.importer.preparePhoto(Preparation::record("B", first), false);
    const JSON c = setup.importer.preparePhoto(Preparation::record("C", second), false);
    const std::string bytes = testing::readText(first);
    EXPECT_EQ(a["sha256"], JSON(sha256Hex(bytes)));
    EXPECT_EQ(a["sha256"], b["sha256"]);
    EXPECT_NE(a["sha256"], c["sha256"]);
}

TEST(PhotoPreparation, RefusesAnIdThatCannotNameAFile)
{
    Preparation setup;
    const auto source = setup.preview("photo", 400, 300);
    const auto outside = setup.project.outside() / "elsewhere.jpg";
    testing::writeBytes(outside, "keep");
    std::filesystem::create_directories(setup.project.store().data() / "tiles");
    std::filesystem::create_symlink(outside, setup.project.store().data() / "tiles" / "linked.jpg");
    const auto before = setup.project.snapshot();
    const JSON cases[] = {
        JSON::object({{"source_path", source.string()}}),
        Preparation::record("", source),
        Preparation::record("../escape", source),
        Preparation::record("a/b", source),
        Preparation::record(std::string("a\0b", 3), source),
        Preparation::record("linked", source),
        JSON::object({{"id", 42}, {"source_path", source.string()}}),
        // Refused before the preview is looked at.
        Preparation::record("", setup.project.outside() / "missing.jpeg"),
    };
    for (const JSON& record : cases) {
        EXPECT_EQ(testing::engineErrorOf([&] { (void)setup.importer.preparePhoto(record, true); }),
                  "This photo has no usable id.")
            << record.pythonCanonicalText();
        EXPECT_EQ(setup.project.snapshot(), before) << record.pythonCanonicalText();
    }
    EXPECT_EQ(testing::readText(outside), "keep");
}

TEST(PhotoPreparation, FailsWithoutAReadablePreview)
{
    Preparation setup;
    const auto text = setup.project.outside() / "notes.jpeg";
    testing::writeBytes(text, "not an image");
    const struct {
        JSON record;
        std::string message;
    } cases[] = {
        {JSON::object({{"id", "A"}}), "cannot identify image file ''"},
        {JSON::object({{"id", "A"}, {"source_path", nullptr}}), "cannot identify image file ''"},
        {Preparation::record("A", setup.project.outside() / "missing.jpeg"),
         "cannot identify image file '" + (setup.project.outside() / "missing.jpeg").string() + "'"},
        {Preparation::record("A", text), "cannot identify image file '" + text.string() + "'"},
    };
    for (const auto& c : cases) {
        try {
            (void)setup.importer.preparePhoto(c.record, false);
            ADD_FAILURE() << c.message;
        } catch (const ImageFiles::ReadError& error) {
            EXPECT_EQ(error.description, c.message);
        }
        EXPECT_FALSE(std::filesystem::exists(setup.project.store().data())) << c.message;
    }
}

TEST(PhotoPreparation, KeepsTheFilesWrittenBeforeAFailingOne)
{
    Preparation setup;
    const auto source = setup.preview("photo", 400, 300);
    // A file where the tiles folder should be: the tile cannot be written.
    setup.project.write("data/tiles", "in the way");
    EXPECT_ANY_THROW((void)setup.importer.preparePhoto(Preparation::record("A", source), false));
    EXPECT_TRUE(std::filesystem::exists(setup.file("previews", "A")));
    EXPECT_FALSE(std::filesystem::exists(setup.file("thumbs", "A")));
}

TEST(PhotoPreparation, PreparesPhotosOfTheRealLibrary)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    testing::TemporaryFolder folder;
    const auto library = PhotosLibrary::open(testing::copyOfRealLibrary(folder.path()));
    const auto catalog = library.catalog(std::nullopt, std::nullopt, std::string("Katie"), std::nullopt);
    Preparation setup;
    int prepared = 0;
    for (const JSON& record : catalog.records) {
        const auto source = record["source_path"]->asString();
        if (!source)
            continue;
        const JSON result = setup.importer.preparePhoto(record, true);
        const std::string id = *result["id"]->asString();
        const auto opened = ImageFiles::openPhoto(*source);
        EXPECT_EQ(result["preview_width"], JSON::fromInt(opened.width())) << id;
        EXPECT_EQ(result["preview_height"], JSON::fromInt(opened.height())) << id;
        EXPECT_EQ(result["sha256"], JSON(sha256Hex(testing::readText(*source)))) << id;
        // A square, but for a pixel that rounding the box's edges may add or take.
        const auto tile = sizeOf(setup.file("tiles", id));
        EXPECT_LE(std::abs(tile.width - tile.height), 1) << id;
        EXPECT_LE(tile.width, 1000) << id;
        EXPECT_EQ(sizeOf(setup.file("thumbs", id)).width, std::min<std::int64_t>(tile.width, 220)) << id;
        EXPECT_TRUE(std::filesystem::exists(setup.file("previews", id))) << id;
        ++prepared;
    }
    EXPECT_GE(prepared, 1);
}

}  // namespace
}  // namespace rirazovar
