#include "engine/shows/show_images.h"

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/composition/occasion_mask.h"
#include "engine/core/file_contents.h"
#include "engine/core/file_stamp.h"
#include "engine/core/sha256.h"
#include "engine/imaging/image_files.h"
#include "engine/print/composition_key.h"
#include "tests/support/assets.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/project_fixture.h"
#include "tests/support/screens.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::engineErrorOf;
using testing::ProjectFixture;

const std::string noLocalImage = "No local image is available for this memory.";
const std::string mosaicUnreadable = "The mosaic could not be read";

ProjectFixture::Setup showSetup()
{
    ProjectFixture::Setup setup;
    setup.photos = 6;
    setup.showFiles = true;
    return setup;
}

// A JPEG file, its folders made first.
void writePhoto(const fs::path& path, const PillowImage& image)
{
    fs::create_directories(path.parent_path());
    testing::writeJpeg(path, image);
}

JSON record(const std::string& id) { return JSON::object({{"id", id}}); }

// The bytes the JPEG writer makes of an image at a quality: what a cached JPEG must hold.
std::vector<std::uint8_t> imagesJpegOf(const PillowImage& image, int quality)
{
    return ImageFiles::jpegData(image, quality).value();
}

std::string stampText(const fs::path& file)
{
    const auto stamp = fileStamp(file).value();
    return std::to_string(stamp.size) + ":" + std::to_string(stamp.modified);
}

// Moves a file's modification time on by a second: the same bytes, a new stamp.
void touch(const fs::path& file)
{
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
}

TEST(ShowImages, FitCutsToTheTargetAboutTheCentreAndResamples)
{
    const auto pattern = [](std::int64_t width, std::int64_t height) {
        return testing::patternImage(1, 3, width, height, 3);
    };
    using Filter = PillowImage::Filter;
    const struct {
        std::int64_t width, height, targetWidth, targetHeight;
        Filter filter;
        std::optional<PillowImage::BoxF> box;  // none: the image itself
    } cases[] = {
        {94, 94, 94, 94, Filter::bicubic, std::nullopt},               // a thumbnail of the cell's size
        {200, 100, 94, 94, Filter::bicubic, PillowImage::BoxF{50, 0, 150, 100}},   // the middle square
        {100, 200, 94, 94, Filter::bicubic, PillowImage::BoxF{0, 50, 100, 150}},
        {400, 300, 256, 256, Filter::lanczos, PillowImage::BoxF{50, 0, 350, 300}},
        {301, 300, 256, 256, Filter::lanczos, PillowImage::BoxF{0.5, 0, 300.5, 300}},  // half a pixel each side
        {96, 96, 94, 94, Filter::bicubic, PillowImage::BoxF{0, 0, 96, 96}},          // square: only resampled
        {300, 100, 60, 40, Filter::bilinear, PillowImage::BoxF{75, 0, 225, 100}},    // 3 : 2 out of 3 : 1
        {100, 300, 60, 40, Filter::bilinear, PillowImage::BoxF{0, 116.66666666666667, 100, 183.33333333333331}},
    };
    for (const auto& c : cases) {
        const auto image = pattern(c.width, c.height);
        const auto fitted = ShowData::fit(image, c.targetWidth, c.targetHeight, c.filter);
        const auto expected = c.box ? image.resize(c.targetWidth, c.targetHeight, c.filter, c.box) : image;
        EXPECT_EQ(fitted, expected) << c.width << "x" << c.height << " to " << c.targetWidth << "x" << c.targetHeight;
    }
}

TEST(ShowImages, PhotoSourcesAreTheOriginalsAndThePreviewThatExist)
{
    ProjectFixture project(showSetup());
    const fs::path data = project.root() / "data";
    const auto preview = [&](const std::string& id) { return ShowData::PhotoSource{data / "previews" / (id + ".jpg"), "preview"}; };
    const auto original = [&](const std::string& id) {
        return ShowData::PhotoSource{data / "originals" / id / (id + ".jpg"), "original"};
    };
    const std::string upload = ProjectFixture::uploadID;

    // A tile record naming a file outside the project, and one written where the project lay before.
    project.write("data/print_tiles/photo-01.json",
                  JSON::object({{"source_path", (project.outside() / "elsewhere.jpg").string()}}).pythonFileText());
    writePhoto(project.outside() / "elsewhere.jpg", ProjectFixture::photoImage(1, 60, 40));
    project.write("data/print_tiles/photo-04.json",
                  JSON::object({{"source_path", "/Users/anna/Old Project/data/originals/photo-03/photo-03.jpg"}})
                      .pythonFileText());
    // An upload whose file is gone; an upload whose recorded file lies outside the project.
    JSON gone = project.photo(upload);
    gone.set("source_path", (data / "uploads/gone.jpg").string());
    JSON outside = project.photo(upload);
    outside.set("source_path", (project.outside() / "elsewhere.jpg").string());

    const struct {
        const char* name;
        JSON photo;
        std::vector<ShowData::PhotoSource> sources;
    } cases[] = {
        {"saved original and preview", project.photo("photo-00"), {original("photo-00"), preview("photo-00")}},
        {"preview alone", project.photo("photo-02"), {preview("photo-02")}},
        {"nothing", project.photo("photo-05"), {}},
        {"upload", project.photo(upload), {{data / "uploads" / (upload + ".jpg"), "original"}, preview(upload)}},
        {"upload whose file is gone", gone, {preview(upload)}},
        {"upload outside the project", outside, {preview(upload)}},
        {"tile record outside the project", project.photo("photo-01"), {preview("photo-01")}},
        {"tile record of the moved project", project.photo("photo-04"), {original("photo-03"), preview("photo-04")}},
        {"not a record", JSON("photo-00"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowData::photoSources(c.photo, data), c.sources) << c.name;
}

TEST(ShowImages, IdsThatCannotNameAFileHaveNoSources)
{
    ProjectFixture project(showSetup());
    const fs::path data = project.root() / "data";
    // Files that the hostile ids would reach if they were joined to the folders' names.
    writePhoto(data / "x.jpg", ProjectFixture::photoImage(0, 60, 40));
    writePhoto(data / "previews/a/b.jpg", ProjectFixture::photoImage(0, 60, 40));
    writePhoto(data / "thumbs/a/b.jpg", ProjectFixture::photoImage(0, 60, 40));
    writePhoto(data / "previews/...jpg", ProjectFixture::photoImage(0, 60, 40));
    for (const std::string& id : std::vector<std::string>{"../x", "a/b", "..", ".", std::string("x\0y", 3)}) {
        // An upload's own file is not taken either: the id names none of the photo's files.
        JSON photo = project.photo(ProjectFixture::uploadID);
        photo.set("id", id);
        EXPECT_EQ(ShowData::photoSources(photo, data), std::vector<ShowData::PhotoSource>{}) << id;
        EXPECT_EQ(engineErrorOf([&] { (void)ShowData::screenPhoto(photo, data); }), noLocalImage) << id;
        EXPECT_EQ(engineErrorOf([&] { (void)ShowData::surfaceTile(photo, 256, data); }), noLocalImage) << id;
        EXPECT_FALSE(ShowData::photoFile(data / "thumbs", id, ".jpg")) << id;
    }
    EXPECT_FALSE(fs::exists(data / "show")) << "nothing was made";

    // A link planted under a photo's name leads nowhere outside the folder.
    fs::create_symlink(project.outside(), data / "thumbs" / "away.jpg");
    EXPECT_FALSE(ShowData::photoFile(data / "thumbs", "away", ".jpg"));
    EXPECT_EQ(ShowData::photoFile(data / "thumbs", "", ".jpg"), data / "thumbs" / ".jpg");
}

TEST(ShowImages, AScreenPhotoFitsWithin2560)
{
    testing::TemporaryProject project;
    const fs::path data = project.root() / "data";
    const struct {
        std::int64_t width, height, fittedWidth, fittedHeight;
    } cases[] = {
        {3000, 2000, 2560, 1707},
        {2000, 3000, 1707, 2560},
        {2560, 1000, 2560, 1000},  // re-encoded at its own size
        {640, 480, 640, 480},
    };
    for (const auto& c : cases) {
        const std::string id = "p" + std::to_string(c.width) + "x" + std::to_string(c.height);
        const fs::path source = data / "previews" / (id + ".jpg");
        writePhoto(source, testing::sceneImage(c.width, c.width, c.height));
        const fs::path screen = ShowData::screenPhoto(record(id), data);

        EXPECT_EQ(screen, data / "show/photos" / (id + "-" + sha256Hex(source.string() + ":" + stampText(source)).substr(0, 16) + ".jpg"));
        PillowImage expected = ImageFiles::openPhoto(source);
        if (c.fittedWidth != c.width)
            expected = expected.resize(c.fittedWidth, c.fittedHeight, PillowImage::Filter::lanczos, std::nullopt, 2.0);
        EXPECT_EQ(fileContents(screen), imagesJpegOf(expected, 92)) << c.width << "x" << c.height;
    }
}

TEST(ShowImages, AScreenPhotoComesFromTheFirstSourceThatDecodesAndIsMadeOnce)
{
    ProjectFixture project(showSetup());
    const fs::path data = project.root() / "data";
    const std::string upload = ProjectFixture::uploadID;

    // The upload's own file is damaged: the screen photo is made from the preview.
    testing::writeBytes(data / "uploads" / (upload + ".jpg"), std::string("\xFF\xD8\xFF not quite a JPEG"));
    const fs::path screen = ShowData::screenPhoto(project.photo(upload), data);
    const fs::path preview = data / "previews" / (upload + ".jpg");
    EXPECT_EQ(screen.filename().string(), upload + "-" + sha256Hex(preview.string() + ":" + stampText(preview)).substr(0, 16) + ".jpg");
    EXPECT_EQ(fileContents(screen), imagesJpegOf(ImageFiles::openPhoto(preview), 92));

    // Asked again, the cached file is the answer, untouched.
    const auto made = fileStamp(screen);
    EXPECT_EQ(ShowData::screenPhoto(project.photo(upload), data), screen);
    EXPECT_EQ(fileStamp(screen), made);

    // A saved original comes first; a new stamp of the source makes a new file beside the old one.
    const fs::path original = data / "originals/photo-00/photo-00.jpg";
    const fs::path first = ShowData::screenPhoto(project.photo("photo-00"), data);
    EXPECT_EQ(fileContents(first), imagesJpegOf(ImageFiles::openPhoto(original), 92));
    touch(original);
    const fs::path second = ShowData::screenPhoto(project.photo("photo-00"), data);
    EXPECT_NE(second, first);
    EXPECT_TRUE(fs::exists(first));

    // The last photo has no source at all.
    EXPECT_EQ(engineErrorOf([&] { (void)ShowData::screenPhoto(project.photo("photo-05"), data); }), noLocalImage);
    EXPECT_EQ(testing::folderEntries(data / "show/photos").size(), 3u) << "no hidden file is left behind";
}

TEST(ShowImages, ADetailTileIsASquareOfItsBestTileAtLevel256Or512)
{
    testing::TemporaryProject project;
    const fs::path data = project.root() / "data";
    const auto tileName = [](const std::string& id, std::int64_t level, const fs::path& source) {
        const auto stamp = fileStamp(source).value();
        return id + "-" + std::to_string(level) + "-" + std::to_string(stamp.modified) + "-" + std::to_string(stamp.size) + ".jpg";
    };

    // Only a 400 × 300 thumbnail: the tile is cut from x = 50 to 350.
    const fs::path thumb = data / "thumbs/t.jpg";
    writePhoto(thumb, testing::sceneImage(4, 400, 300));
    const fs::path tile = ShowData::surfaceTile(record("t"), 256, data);
    EXPECT_EQ(tile, data / "show/detail" / tileName("t", 256, thumb));
    EXPECT_EQ(fileContents(tile),
              imagesJpegOf(ImageFiles::rawPixels(thumb).resize(256, 256, PillowImage::Filter::lanczos,
                                                         PillowImage::BoxF{50, 0, 350, 300}),
                     90));
    // The other level is a file of its own.
    const fs::path large = ShowData::surfaceTile(record("t"), 512, data);
    EXPECT_EQ(large, data / "show/detail" / tileName("t", 512, thumb));
    EXPECT_EQ(ImageFiles::rawPixels(large).width(), 512);

    // A 256 × 256 print tile wins over the tile and the thumbnail and is re-encoded as it is.
    writePhoto(data / "thumbs/p.jpg", testing::sceneImage(5, 400, 300));
    writePhoto(data / "tiles/p.jpg", testing::sceneImage(6, 300, 300));
    const fs::path printTile = data / "print_tiles/p.jpg";
    writePhoto(printTile, testing::sceneImage(7, 256, 256));
    const fs::path exact = ShowData::surfaceTile(record("p"), 256, data);
    EXPECT_EQ(exact.filename().string(), tileName("p", 256, printTile));
    EXPECT_EQ(fileContents(exact), imagesJpegOf(ImageFiles::rawPixels(printTile), 90));
    // Without the print tile, the tile.
    fs::remove(printTile);
    EXPECT_EQ(ShowData::surfaceTile(record("p"), 256, data).filename().string(), tileName("p", 256, data / "tiles/p.jpg"));

    // A record without an id looks for ".jpg" in the three folders.
    EXPECT_EQ(engineErrorOf([&] { (void)ShowData::surfaceTile(JSON::object(), 256, data); }), noLocalImage);
    writePhoto(data / "tiles/.jpg", testing::sceneImage(8, 300, 200));
    EXPECT_EQ(ShowData::surfaceTile(JSON::object({{"id", 7}}), 256, data).filename().string(),
              tileName("", 256, data / "tiles/.jpg"));

    // A level other than the two is refused before anything is looked at.
    for (const std::int64_t level : {300, 0, -256, 1024})
        EXPECT_EQ(engineErrorOf([&] { (void)ShowData::surfaceTile(record("t"), level, data); }), "Unsupported detail level.")
            << level;
    EXPECT_EQ(engineErrorOf([&] { (void)ShowData::surfaceTile(record("none"), 256, data); }), noLocalImage);
}

// The surface laid over a grey and white checkerboard, as a person would see it over the show's own
// background.
PillowImage overCheckerboard(const PillowImage& surface)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(surface.width() * surface.height() * 3));
    for (std::int64_t y = 0; y < surface.height(); ++y)
        for (std::int64_t x = 0; x < surface.width(); ++x) {
            const int checker = ((x / 24) + (y / 24)) % 2 == 0 ? 200 : 255;
            const int alpha = surface(x, y, 3);
            for (int band = 0; band < 3; ++band)
                pixels[static_cast<std::size_t>((y * surface.width() + x) * 3 + band)] =
                    static_cast<std::uint8_t>((surface(x, y, band) * alpha + checker * (255 - alpha) + 127) / 255);
        }
    return PillowImage(surface.width(), surface.height(), 3, std::move(pixels));
}

TEST(ShowImages, TheMosaicSurfaceIsThePreviewWithTheOccasionAsAlpha)
{
    ProjectFixture project(showSetup());
    const JSON layout = project.store().currentLayout();
    const fs::path preview = project.root() / "output" / ProjectFixture::showRun / "preview.jpg";

    const fs::path surface = ShowData::mosaicSurface(layout, project.store(), testing::assetsFolder());
    const std::string key = sha256Hex(compositionKey(layout) + ":" + stampText(preview)).substr(0, 20);
    EXPECT_EQ(surface, project.root() / "data/show" / ("mosaic-" + key + ".png"));

    const PillowImage rgba = testing::readPngRGBA(surface);
    const PillowImage rgb = ImageFiles::rawPixels(preview);
    const PillowImage mask = Layout::mask("40", "studio", testing::assetsFolder(), 1.0, std::nullopt, "A2", false);
    ASSERT_EQ(rgba.width(), mask.width());
    ASSERT_EQ(rgba.height(), mask.height());
    std::int64_t differing = 0, opaque = 0;
    for (std::int64_t y = 0; y < rgba.height(); ++y)
        for (std::int64_t x = 0; x < rgba.width(); ++x) {
            differing += rgba(x, y, 0) != rgb(x, y, 0) || rgba(x, y, 1) != rgb(x, y, 1) || rgba(x, y, 2) != rgb(x, y, 2) ||
                         rgba(x, y, 3) != mask(x, y, 0);
            opaque += rgba(x, y, 3) == 255;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(opaque, rgba.width() * rgba.height() / 20) << "the occasion shows";
    const auto surfaceBytes = fileContents(surface);
    EXPECT_NE(std::string(surfaceBytes.begin(), surfaceBytes.begin() + 64).find("sRGB"), std::string::npos);
    testing::saveScreen(overCheckerboard(rgba), "shows/mosaic-surface");

    // Asked again with the preview unchanged, the surface is answered without reading any image: the
    // preview's bytes no longer decode (same size and time) and the assets are gone.
    const auto time = fs::last_write_time(preview);
    testing::writeBytes(preview, std::string(static_cast<std::size_t>(fs::file_size(preview)), 'x'));
    fs::last_write_time(preview, time);
    EXPECT_EQ(ShowData::mosaicSurface(layout, project.store(), project.outside() / "no assets"), surface);

    // A touched preview is a new surface; the old one stays.
    writePhoto(preview, rgb);
    touch(preview);
    const fs::path touched = ShowData::mosaicSurface(layout, project.store(), testing::assetsFolder());
    EXPECT_NE(touched, surface);
    EXPECT_TRUE(fs::exists(surface));
}

TEST(ShowImages, TheSurfaceIsMaskedWithTheLayoutsOccasionOrTheDefaults)
{
    ProjectFixture project(showSetup());
    const JSON current = project.store().currentLayout();
    const struct {
        const char* name;
        JSON layout;
        const char* occasion;
    } cases[] = {
        {"no occasion, typography or paper", [&] {
             JSON layout = current;
             for (const char* key : {"occasion", "typography", "paper"})
                 layout.remove(key);
             layout.set("caption", "without");  // another composition key, another surface
             return layout;
         }(), "40"},
        {"members of another kind", [&] {
             JSON layout = current;
             layout.set("occasion", 7);
             layout.set("paper", JSON::array());
             return layout;
         }(), "40"},
        {"occasion 7", [&] {
             JSON layout = current;
             layout.set("occasion", "7");
             return layout;
         }(), "7"},
    };
    for (const auto& c : cases) {
        const auto surface = testing::readPngRGBA(ShowData::mosaicSurface(c.layout, project.store(), testing::assetsFolder()));
        const auto mask = Layout::mask(c.occasion, "studio", testing::assetsFolder(), 1.0, std::nullopt, "A2", false);
        std::int64_t differing = 0;
        for (std::int64_t y = 0; y < mask.height(); ++y)
            for (std::int64_t x = 0; x < mask.width(); ++x)
                differing += surface(x, y, 3) != mask(x, y, 0);
        EXPECT_EQ(differing, 0) << c.name;
    }
}

TEST(ShowImages, ASurfaceIsRefusedForAPreviewOutsideTheOutputFolderOrOfAnotherSize)
{
    ProjectFixture project(showSetup());
    const JSON current = project.store().currentLayout();
    // Files where the refused paths would lead.
    writePhoto(project.root() / "data/x.jpg", ImageFiles::rawPixels(project.root() / "output/show-run/preview.jpg"));
    fs::copy_file(project.root() / "output/show-run/preview.jpg", project.outside() / "preview.jpg");
    fs::create_symlink(project.outside() / "preview.jpg", project.root() / "output/show-run/linked.jpg");

    const auto withPreview = [&](JSON preview) {
        JSON layout = current;
        layout.set("preview", std::move(preview));
        return layout;
    };
    JSON portrait = current;
    portrait.set("orientation", "portrait");  // a 1697 × 2400 mask for a 2400 × 1697 preview
    JSON noPreview = current;
    noPreview.remove("preview");
    const struct {
        const char* name;
        JSON layout;
    } cases[] = {
        {"climbing out", withPreview("/output/../data/x.jpg")},
        {"no leading slash", withPreview("output/show-run/preview.jpg")},
        {"another folder", withPreview("/data/x.jpg")},
        {"a link out of the folder", withPreview("/output/show-run/linked.jpg")},
        {"the folder itself", withPreview("/output/")},
        {"a NUL inside", withPreview(std::string("/output/show-run/preview.jpg") + '\0' + "/../../../data/x.jpg")},
        {"missing file", withPreview("/output/show-run/none.jpg")},
        {"not a text", withPreview(JSON::array({"/output/show-run/preview.jpg"}))},
        {"no preview", noPreview},
        {"another size", portrait},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engineErrorOf([&] { (void)ShowData::mosaicSurface(c.layout, project.store(), testing::assetsFolder()); }),
                  mosaicUnreadable)
            << c.name;
    EXPECT_EQ(testing::folderEntries(project.root() / "data/show"), std::vector<std::string>{}) << "nothing was written";

    // A preview that climbs and comes back is still in the folder.
    EXPECT_EQ(engineErrorOf([&] {
                  (void)ShowData::mosaicSurface(withPreview("/output/show-run/../show-run/preview.jpg"), project.store(),
                                                testing::assetsFolder());
              }),
              "(no error)");
}

TEST(ShowImages, TwoBuildsOfOneSurfaceAtOnceBothSucceed)
{
    ProjectFixture project(showSetup());
    const JSON layout = project.store().currentLayout();
    std::vector<fs::path> made(4);
    std::vector<std::string> errors(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < made.size(); ++i)
        threads.emplace_back([&, i] {
            try {
                made[i] = ShowData::mosaicSurface(layout, project.store(), testing::assetsFolder());
            } catch (const std::exception& error) {
                errors[i] = error.what();
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(errors[i], "") << i;
        EXPECT_EQ(made[i], made[0]) << i;
    }
    EXPECT_EQ(testing::folderEntries(project.root() / "data/show"), std::vector<std::string>{made[0].filename().string()});
    EXPECT_EQ(testing::readPngRGBA(made[0]).height(), 1697);
}

}  // namespace
}  // namespace rirazovar
