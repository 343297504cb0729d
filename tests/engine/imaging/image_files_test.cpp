#include "engine/imaging/image_files.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_size_limit.h"
#include "tests/support/address_space.h"
#include "tests/support/image_containers.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::TemporaryFolder;
using RGB = std::array<int, 3>;

RGB colourAt(const PillowImage& image, std::int64_t x, std::int64_t y)
{
    return {image(x, y, 0), image(x, y, 1), image(x, y, 2)};
}

// Lossy files keep flat colours within a few steps.
::testing::AssertionResult near(RGB actual, RGB expected, int tolerance = 6)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(actual[static_cast<std::size_t>(c)] - expected[static_cast<std::size_t>(c)]) > tolerance)
            return ::testing::AssertionFailure() << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                                 << "), expected (" << expected[0] << ", " << expected[1] << ", "
                                                 << expected[2] << ")";
    return ::testing::AssertionSuccess();
}

constexpr RGB red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};

// The four corners, top left, top right, bottom left, bottom right.
std::array<RGB, 4> corners(const PillowImage& image)
{
    const auto w = image.width(), h = image.height();
    return {colourAt(image, 2, 2), colourAt(image, w - 3, 2), colourAt(image, 2, h - 3), colourAt(image, w - 3, h - 3)};
}

void expectCorners(const PillowImage& image, std::array<RGB, 4> expected, const std::string& label)
{
    const auto actual = corners(image);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(near(actual[i], expected[i], 40)) << label << " corner " << i;
}

std::string errorOf(auto read)
{
    try {
        read();
    } catch (const ImageFiles::ReadError& error) {
        return error.description;
    }
    return "(no error)";
}

TEST(ImageFiles, OpenPhotoTurnsByOrientationAndRawPixelsKeepsTheStoredLayout)
{
    TemporaryFolder folder;
    const auto stored = testing::quadrantImage(48, 32);
    const struct {
        int orientation;
        std::int64_t width, height;
        std::array<RGB, 4> corners;
    } cases[] = {
        {0, 48, 32, {red, green, blue, white}},
        {1, 48, 32, {red, green, blue, white}},
        {2, 48, 32, {green, red, white, blue}},
        {3, 48, 32, {white, blue, green, red}},
        {4, 48, 32, {blue, white, red, green}},
        {5, 32, 48, {red, blue, green, white}},
        {6, 32, 48, {blue, red, white, green}},
        {7, 32, 48, {white, green, blue, red}},
        {8, 32, 48, {green, white, red, blue}},
    };
    for (const auto& c : cases) {
        const auto path = folder / ("orientation-" + std::to_string(c.orientation) + ".jpg");
        testing::JpegOptions options;
        options.orientation = c.orientation;
        testing::writeJpeg(path, stored, options);
        const auto photo = ImageFiles::openPhoto(path);
        EXPECT_EQ(photo.width(), c.width) << c.orientation;
        EXPECT_EQ(photo.height(), c.height) << c.orientation;
        EXPECT_EQ(photo.bands(), 3);
        expectCorners(photo, c.corners, "orientation " + std::to_string(c.orientation));
        const auto raw = ImageFiles::rawPixels(path);
        EXPECT_EQ(raw.width(), 48);
        expectCorners(raw, {red, green, blue, white}, "raw, orientation " + std::to_string(c.orientation));
    }
}

TEST(ImageFiles, GreyPngIsOneBandAsStoredAndThreeEqualBandsAsPhoto)
{
    TemporaryFolder folder;
    const auto grey = testing::patternImage(1, 3, 13, 7, 1);
    testing::writePng(folder / "grey.png", grey);
    EXPECT_EQ(ImageFiles::rawPixels(folder / "grey.png"), grey);
    EXPECT_EQ(ImageFiles::openPhoto(folder / "grey.png"), grey.rgb());
}

TEST(ImageFiles, TransparencyLiesOverBlack)
{
    TemporaryFolder folder;
    testing::writePng(folder / "rgba.png", PillowImage(3, 1, 4, {200, 100, 50, 128, 9, 8, 7, 0, 1, 2, 3, 255}));
    const PillowImage expected(3, 1, 3, {100, 50, 25, 0, 0, 0, 1, 2, 3});
    EXPECT_EQ(ImageFiles::rawPixels(folder / "rgba.png"), expected);
    EXPECT_EQ(ImageFiles::openPhoto(folder / "rgba.png"), expected);
    testing::writePng(folder / "ga.png", PillowImage(2, 1, 2, {200, 128, 77, 255}));
    EXPECT_EQ(ImageFiles::rawPixels(folder / "ga.png"), PillowImage(2, 1, 1, {100, 77}));
}

TEST(ImageFiles, OpenPhotoConvertsEmbeddedProfilesToSrgb)
{
    TemporaryFolder folder;
    const auto path = folder / "p3.jpg";
    testing::JpegOptions p3;
    p3.iccProfile = testing::displayP3Profile();
    testing::writeJpeg(path, PillowImage(16, 16, {180, 60, 60}), p3);
    EXPECT_TRUE(near(colourAt(ImageFiles::rawPixels(path), 8, 8), {180, 60, 60}, 3));
    // Display P3's red lies outside sRGB's: the same numbers are a deeper red in sRGB terms.
    const auto shown = colourAt(ImageFiles::openPhoto(path), 8, 8);
    EXPECT_GT(shown[0], 190);
    EXPECT_LT(shown[1], 55);
    // White and grey stay put: both spaces share the white point and tone curve.
    testing::writeJpeg(path, PillowImage(16, 16, {128, 128, 128}), p3);
    EXPECT_TRUE(near(colourAt(ImageFiles::openPhoto(path), 8, 8), {128, 128, 128}, 2));
}

TEST(ImageFiles, CmykJpegComesOutAsRgb)
{
    TemporaryFolder folder;
    const auto path = folder / "cmyk.jpg";
    testing::JpegOptions cmyk;
    cmyk.cmyk = true;
    testing::writeJpeg(path, PillowImage(16, 16, {200, 30, 90}), cmyk);
    for (const auto& image : {ImageFiles::rawPixels(path), ImageFiles::openPhoto(path)}) {
        EXPECT_EQ(image.bands(), 3);
        EXPECT_TRUE(near(colourAt(image, 8, 8), {200, 30, 90}));
    }
}

TEST(ImageFiles, ReadsHeic)
{
    TemporaryFolder folder;
    testing::writeHeic(folder / "photo.heic", testing::quadrantImage(64, 48));
    for (const auto& image : {ImageFiles::rawPixels(folder / "photo.heic"), ImageFiles::openPhoto(folder / "photo.heic")}) {
        EXPECT_EQ(image.width(), 64);
        EXPECT_EQ(image.height(), 48);
        expectCorners(image, {red, green, blue, white}, "heic");
    }
}

TEST(ImageFiles, ReadsHeifOfTheGeneralBrand)
{
    // The same HEVC file under the major brand "mif1", which names no coding: libheif only says it may
    // read it.
    TemporaryFolder folder;
    testing::writeHeic(folder / "photo.heic", testing::quadrantImage(64, 48));
    std::string bytes = testing::readText(folder / "photo.heic");
    ASSERT_EQ(bytes.substr(4, 8), "ftypheic");
    bytes.replace(8, 4, "mif1");
    testing::writeBytes(folder / "general.heif", bytes);
    const auto image = ImageFiles::openPhoto(folder / "general.heif");
    EXPECT_EQ(image.width(), 64);
    expectCorners(image, {red, green, blue, white}, "mif1");
}

TEST(ImageFiles, ReadsWebpAndTiff)
{
    TemporaryFolder folder;
    const auto image = testing::patternImage(1, 6, 19, 11, 3);
    testing::writeWebp(folder / "photo.webp", image);
    EXPECT_EQ(ImageFiles::rawPixels(folder / "photo.webp"), image);
    EXPECT_EQ(ImageFiles::openPhoto(folder / "photo.webp"), image);
    testing::writeTiff(folder / "photo.tif", image);
    EXPECT_EQ(ImageFiles::rawPixels(folder / "photo.tif"), image);
    testing::writeTiff(folder / "grey.tif", image.gray());
    EXPECT_EQ(ImageFiles::rawPixels(folder / "grey.tif"), image.gray());
    EXPECT_EQ(ImageFiles::openPhoto(folder / "grey.tif"), image.gray().rgb());
    // A TIFF turned a quarter by its orientation tag is upright as a photo and as stored otherwise.
    testing::writeTiff(folder / "turned.tif", testing::quadrantImage(48, 32), 6);
    expectCorners(ImageFiles::rawPixels(folder / "turned.tif"), {red, green, blue, white}, "raw tiff");
    const auto upright = ImageFiles::openPhoto(folder / "turned.tif");
    EXPECT_EQ(upright.width(), 32);
    expectCorners(upright, {blue, red, white, green}, "tiff photo");
}

TEST(ImageFiles, BrokenFilesFailWithTheirPath)
{
    TemporaryFolder folder;
    const auto good = folder / "good.jpg";
    testing::writeJpeg(good, testing::patternImage(0, 1, 64, 64, 3));
    const std::string jpeg = testing::readText(good);
    // The frame header's height and width (big-endian) follow the SOF0 marker's length and precision.
    std::string lying = jpeg;
    const auto frame = lying.find("\xFF\xC0");
    lying.replace(frame + 5, 4, "\xFF\xFF\xFF\xFF");
    // Within the size bound, but with image data for 64 of its 4096 rows.
    std::string tall = jpeg;
    tall.replace(frame + 5, 2, std::string("\x10\x00", 2));

    const struct {
        const char* name;
        std::string bytes;
        const char* rawMessage;
        const char* photoMessage;
    } cases[] = {
        {"photo.jpg", "this is not a photo\n", "cannot identify image file '", "cannot identify image file '"},
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), "cannot identify image file '", "cannot decode image file '"},
        {"stub.jpg", jpeg.substr(0, 12), "cannot identify image file '", "cannot identify image file '"},
        {"lying.jpg", lying, "cannot identify image file '", "cannot identify image file '"},
        {"tall.jpg", tall, "cannot identify image file '", "cannot decode image file '"},
        {"empty.png", "", "cannot identify image file '", "cannot identify image file '"},
        {"cut.png", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", "cannot identify image file '", "cannot identify image file '"},
    };
    for (const auto& c : cases) {
        const auto path = folder / c.name;
        testing::writeBytes(path, c.bytes);
        EXPECT_EQ(errorOf([&] { (void)ImageFiles::rawPixels(path); }), c.rawMessage + path.string() + "'") << c.name;
        EXPECT_EQ(errorOf([&] { (void)ImageFiles::openPhoto(path); }), c.photoMessage + path.string() + "'") << c.name;
        EXPECT_EQ(errorOf([&] { (void)ImageFiles::rawPixelsResized(path, 20, 20, PillowImage::Filter::lanczos); }),
                  c.rawMessage + path.string() + "'")
            << c.name;
    }
    EXPECT_EQ(errorOf([&] { (void)ImageFiles::openPhoto(folder / "missing.jpg"); }),
              "cannot identify image file '" + (folder / "missing.jpg").string() + "'");
    EXPECT_EQ(errorOf([&] { (void)ImageFiles::openPhoto(folder.path()); }),
              "cannot identify image file '" + folder.path().string() + "'");
}

// A file that claims a huge image but holds none gets no room made for its pixels: every reader
// refuses it at once, before any canvas, and the process's memory hardly grows.
TEST(ImageFiles, AHugeClaimWithoutTheImageMakesNoCanvas)
{
    TemporaryFolder folder;
    const struct {
        const char* name;
        testing::Bytes bytes;
    } cases[] = {
        {"animation canvas.webp", testing::webpCanvas(61697, 3841, true)},
        {"canvas without its image.webp", testing::webpCanvas(61697, 3841, false)},
        {"long text chunk.png", testing::pngWithLongChunk("tEXt", 1'600'000'000)},
        {"long profile chunk.png", testing::pngWithLongChunk("zTXt", 1'600'000'000)},
    };
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> read;
    } readers[] = {
        {"openPhoto", [](const auto& path) { (void)ImageFiles::openPhoto(path); }},
        {"rawPixels", [](const auto& path) { (void)ImageFiles::rawPixels(path); }},
        {"rawPixelsResized",
         [](const auto& path) { (void)ImageFiles::rawPixelsResized(path, 20, 20, PillowImage::Filter::bicubic); }},
    };
    for (const auto& c : cases) {
        const auto path = folder / c.name;
        testing::writeBytes(path, c.bytes);
        for (const auto& reader : readers) {
            EXPECT_EQ(errorOf([&] { reader.read(path); }), "cannot identify image file '" + path.string() + "'")
                << c.name << ", " << reader.name;
            const std::int64_t growth = testing::addressSpaceGrowth([&] { reader.read(path); });
            EXPECT_GE(growth, 0) << c.name << ", " << reader.name;
            EXPECT_LT(growth, 64 * 1024) << c.name << ", " << reader.name << ": kilobytes reserved";
        }
    }
}

// A FIFO where a photo is expected would hold a reader until something writes to it.
TEST(ImageFiles, AFIFOInPlaceOfAPhotoIsRefusedAtOnce)
{
    TemporaryFolder folder;
    const auto path = folder / "photo.jpg";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            ::alarm(10);
            std::_Exit(errorOf([&] { (void)ImageFiles::openPhoto(path); }) ==
                               "cannot identify image file '" + path.string() + "'"
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// What the printer PDF reads of the saved print: the pixels as stored, always three bands, and the
// profile they are in only where it describes them.
TEST(ImageFiles, RawPixelsAndProfileKeepTheStoredRGBWithItsOwnProfile)
{
    TemporaryFolder folder;
    const auto p3Profile = testing::displayP3Profile();
    const auto write = [&](const std::string& name, const PillowImage& image, testing::JpegOptions options) {
        testing::writeJpeg(folder / name, image, options);
        return folder / name;
    };
    testing::JpegOptions p3, turned, cmykP3, broken;
    p3.iccProfile = p3Profile;
    turned.orientation = 6;
    cmykP3.cmyk = true;
    cmykP3.iccProfile = p3Profile;
    broken.iccProfile = std::vector<std::uint8_t>(300, 7);
    const auto pattern = testing::patternImage(1, 9, 33, 17, 3);
    const auto grey = testing::patternImage(1, 5, 13, 7, 1);
    testing::writePng(folder / "grey.png", grey);
    ImageFiles::save(pattern, folder / "print.png", ImageFiles::Dpi{300});

    const struct {
        const char* name;
        std::filesystem::path path;
        std::optional<std::vector<std::uint8_t>> profile;
    } cases[] = {
        {"RGB with Display P3", write("p3.jpg", pattern, p3), p3Profile},
        {"RGB without a profile", write("plain.jpg", pattern, {}), std::nullopt},
        {"RGB with a profile that does not parse", write("broken.jpg", pattern, broken), std::nullopt},
        {"CMYK with an RGB profile", write("cmyk.jpg", pattern, cmykP3), std::nullopt},
        {"grey", folder / "grey.png", std::nullopt},
        {"our own print", folder / "print.png", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = ImageFiles::rawPixelsAndProfile(c.path);
        EXPECT_EQ(read.image, ImageFiles::rawPixels(c.path).rgb()) << c.name;
        EXPECT_EQ(read.profile, c.profile) << c.name;
    }
    EXPECT_EQ(ImageFiles::rawPixelsAndProfile(folder / "print.png").image, pattern);
    EXPECT_EQ(ImageFiles::rawPixelsAndProfile(folder / "grey.png").image, grey.rgb());
    // As stored: an orientation tag is not applied.
    const auto sideways = ImageFiles::rawPixelsAndProfile(write("turned.jpg", testing::quadrantImage(48, 32), turned));
    EXPECT_EQ(sideways.image.width(), 48);
    expectCorners(sideways.image, {red, green, blue, white}, "turned");

    testing::writeBytes(folder / "notes.png", "this is not an image\n");
    for (const auto& path : {folder / "notes.png", folder / "missing.png"})
        EXPECT_EQ(errorOf([&] { (void)ImageFiles::rawPixelsAndProfile(path); }),
                  "cannot identify image file '" + path.string() + "'");
}

TEST(ImageFiles, RawPixelsResizedAreTheRawPixelsResized)
{
    TemporaryFolder folder;
    const auto photo = testing::sceneImage(3, 900, 700);
    testing::writeJpeg(folder / "photo.jpg", photo);
    testing::writeJpeg(folder / "grey.jpg", testing::patternImage(1, 4, 333, 250, 1));
    testing::JpegOptions cmyk;
    cmyk.cmyk = true;
    testing::writeJpeg(folder / "cmyk.jpg", photo, cmyk);
    testing::writePng(folder / "photo.png", testing::patternImage(1, 5, 200, 150, 3));
    const struct {
        const char* name;
        std::int64_t width, height;
    } cases[] = {
        {"photo.jpg", 170, 132}, {"photo.jpg", 900, 700}, {"photo.jpg", 900, 350}, {"photo.jpg", 1200, 700},
        {"grey.jpg", 61, 47},    {"cmyk.jpg", 90, 70},    {"photo.png", 71, 500},
    };
    for (const auto& c : cases) {
        const auto raw = ImageFiles::rawPixels(folder / c.name);
        const auto expected = raw.width() == c.width && raw.height() == c.height
                                  ? raw
                                  : raw.resize(c.width, c.height, PillowImage::Filter::lanczos);
        EXPECT_EQ(ImageFiles::rawPixelsResized(folder / c.name, c.width, c.height, PillowImage::Filter::lanczos), expected)
            << c.name << " to " << c.width << "x" << c.height;
    }
    EXPECT_EQ(errorOf([&] { (void)ImageFiles::rawPixelsResized(folder / "none.jpg", 9, 9, PillowImage::Filter::lanczos); }),
              "cannot identify image file '" + (folder / "none.jpg").string() + "'");

    // Several sizes from one decode: each the same as by itself, with the size the file stores.
    const std::vector<PillowImage::Size> sizes{{170, 132}, {900, 700}, {31, 40}};
    for (const char* name : {"photo.jpg", "photo.png"}) {
        const auto raw = ImageFiles::rawPixels(folder / name);
        const auto resized = ImageFiles::rawPixelsResized(folder / name, sizes, PillowImage::Filter::lanczos);
        EXPECT_EQ(resized.stored, (PillowImage::Size{raw.width(), raw.height()})) << name;
        ASSERT_EQ(resized.images.size(), sizes.size()) << name;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            EXPECT_EQ(resized.images[i], ImageFiles::rawPixelsResized(folder / name, sizes[i].width, sizes[i].height,
                                                                     PillowImage::Filter::lanczos))
                << name << " to " << sizes[i].width << "x" << sizes[i].height;
    }
}

TEST(ImageFiles, RawPixelsCoveringDecodeAJpegAtTheSmallestScaleThatCovers)
{
    TemporaryFolder folder;
    const auto photo = testing::sceneImage(5, 1000, 800);
    testing::writeJpeg(folder / "photo.jpg", photo);
    testing::writeJpeg(folder / "grey.jpg", testing::patternImage(1, 4, 333, 250, 1));
    testing::writePng(folder / "photo.png", photo);
    // Eighths of the stored size, each side rounded up: 1000 × 800 gives 125 × 100, 250 × 200, …
    const struct {
        const char* name;
        std::int64_t width, height;
        PillowImage::Size decoded;
    } cases[] = {
        {"photo.jpg", 90, 90, {125, 100}},    {"photo.jpg", 125, 100, {125, 100}}, {"photo.jpg", 126, 90, {250, 200}},
        {"photo.jpg", 10, 101, {250, 200}},   {"photo.jpg", 600, 10, {625, 500}},  {"photo.jpg", 876, 1, {1000, 800}},
        {"photo.jpg", 1000, 800, {1000, 800}}, {"photo.jpg", 4000, 9, {1000, 800}}, {"grey.jpg", 80, 60, {84, 63}},
        {"photo.png", 90, 90, {1000, 800}},
    };
    for (const auto& c : cases) {
        const auto image = ImageFiles::rawPixelsCovering(folder / c.name, c.width, c.height);
        EXPECT_EQ((PillowImage::Size{image.width(), image.height()}), c.decoded) << c.name << " for " << c.width << "x" << c.height;
        EXPECT_EQ(image.bands(), std::string(c.name) == "grey.jpg" ? 1 : 3) << c.name;
    }
    // At the stored size the pixels are those of the whole decode; smaller, the same picture.
    EXPECT_EQ(ImageFiles::rawPixelsCovering(folder / "photo.jpg", 1000, 800), ImageFiles::rawPixels(folder / "photo.jpg"));
    const auto small = ImageFiles::rawPixelsCovering(folder / "photo.jpg", 250, 200);
    const auto reduced = ImageFiles::rawPixels(folder / "photo.jpg").resize(250, 200, PillowImage::Filter::box);
    double difference = 0;
    for (std::size_t i = 0; i < small.pixels().size(); ++i)
        difference += std::abs(static_cast<int>(small.pixels()[i]) - static_cast<int>(reduced.pixels()[i]));
    EXPECT_LT(difference / static_cast<double>(small.pixels().size()), 1.5);
    for (const auto& path : {folder / "missing.jpg", folder / "photo.jpg" / "x"})
        EXPECT_EQ(errorOf([&] { (void)ImageFiles::rawPixelsCovering(path, 9, 9); }),
                  "cannot identify image file '" + path.string() + "'");
}

// A TIFF found by fuzzing: 188 strip offsets pointing far past the end of a 24 × 4 image.
TEST(ImageFiles, StripsPastTheEndOfATiffAreNoCrash)
{
    const auto path = testing::sourceData("engine/imaging/data/lying_strip_offsets.tif");
    EXPECT_EQ(errorOf([&] { (void)ImageFiles::openPhoto(path); }), "cannot decode image file '" + path.string() + "'");
    EXPECT_EQ(errorOf([&] { (void)ImageFiles::rawPixels(path); }), "cannot identify image file '" + path.string() + "'");
}

TEST(ImageFiles, SaveChoosesTheFormatByExtension)
{
    TemporaryFolder folder;
    const auto image = testing::patternImage(1, 4, 21, 9, 3);
    const struct {
        const char* name;
        const char* magic;
    } cases[] = {
        {"picture.JPEG", "\xFF\xD8\xFF"}, {"picture.jpg", "\xFF\xD8\xFF"}, {"picture.tiff", "\x89PNG"},
        {"picture", "\x89PNG"},           {"new/deeper/picture.png", "\x89PNG"},
    };
    for (const auto& c : cases) {
        ImageFiles::save(image, folder / c.name);
        EXPECT_EQ(testing::readText(folder / c.name).substr(0, std::string(c.magic).size()), c.magic) << c.name;
    }
    // PNG keeps every byte; nothing but the targets is left in the folder.
    EXPECT_EQ(ImageFiles::rawPixels(folder / "picture.tiff"), image);
    const auto gray = image.gray();
    ImageFiles::save(gray, folder / "gray.png");
    EXPECT_EQ(ImageFiles::rawPixels(folder / "gray.png"), gray);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST(ImageFiles, SaveReplacesTheTargetAndHonoursQuality)
{
    TemporaryFolder folder;
    const auto image = testing::patternImage(0, 9, 64, 64, 3);
    ImageFiles::save(image, folder / "q.jpg", 100);
    const auto best = std::filesystem::file_size(folder / "q.jpg");
    ImageFiles::save(image, folder / "q.jpg", 0);
    EXPECT_LT(std::filesystem::file_size(folder / "q.jpg"), best / 4);
    ImageFiles::save(image, folder / "q.jpg");
    const auto standard = std::filesystem::file_size(folder / "q.jpg");
    ImageFiles::save(image, folder / "q.jpg", 75);
    EXPECT_EQ(std::filesystem::file_size(folder / "q.jpg"), standard);
}

TEST(ImageFiles, AWriteTheFileSystemRefusesSaysWhyAndLeavesTheTarget)
{
    TemporaryFolder folder;
    const auto before = testing::patternImage(0, 2, 8, 8, 3);
    const auto image = testing::patternImage(1, 9, 300, 200, 3);
    const std::string reason = std::generic_category().message(EFBIG);
    // A preview and a print file, the second written while it is drawn.
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
    } cases[] = {
        {"preview.jpg", [&](const std::filesystem::path& target) { ImageFiles::save(image, target, 94); }},
        {"print-a2.png", [&](const std::filesystem::path& target) { ImageFiles::save(image, target, ImageFiles::Dpi{300}); }},
    };
    for (const auto& c : cases) {
        const auto target = folder / c.name;
        ImageFiles::save(before, target, ImageFiles::Dpi{300});
        const std::string old = testing::readText(target);
        std::string error;
        {
            const testing::FileSizeLimit limit(old.size() + 16);
            error = errorOf([&] { c.write(target); });
        }
        EXPECT_EQ(error, "cannot write " + target.string() + ": " + reason) << c.name;
        EXPECT_EQ(testing::readText(target), old) << c.name;
    }
    EXPECT_EQ(testing::folderEntries(folder.path()), (std::vector<std::string>{"preview.jpg", "print-a2.png"}));
}

TEST(ImageFiles, SaveRefusesImagesWithoutAFileForm)
{
    TemporaryFolder folder;
    const auto error = errorOf([&] { ImageFiles::save(PillowImage(2, 2, 4, std::vector<std::uint8_t>(16)), folder / "a.png"); });
    EXPECT_EQ(error, "cannot encode image");
    EXPECT_FALSE(std::filesystem::exists(folder / "a.png"));
}

TEST(ImageFiles, JpegDataIsTheFileSaveWritesAndOnlyForGreyOrRGB)
{
    TemporaryFolder folder;
    const auto image = testing::patternImage(1, 7, 37, 23, 3);
    for (const int quality : {10, 92}) {
        const auto data = ImageFiles::jpegData(image, quality);
        ASSERT_TRUE(data) << quality;
        ImageFiles::save(image, folder / "saved.jpg", quality);
        const std::string saved = testing::readText(folder / "saved.jpg");
        EXPECT_EQ(std::string(data->begin(), data->end()), saved) << quality;
    }
    ASSERT_TRUE(ImageFiles::jpegData(image.gray(), 92));
    EXPECT_FALSE(ImageFiles::jpegData(PillowImage(2, 2, 4, std::vector<std::uint8_t>(16)), 92));
    EXPECT_FALSE(ImageFiles::jpegData(PillowImage(0, 0, 3, {}), 92));
}

TEST(ImageFiles, PrintSaveWritesPngWithResolutionAndReplacesTheTarget)
{
    TemporaryFolder folder;
    const auto first = testing::patternImage(1, 5, 40, 30, 3);
    const auto second = testing::patternImage(0, 6, 33, 17, 3);
    const auto target = folder / "run" / "print-a2.png";
    ImageFiles::save(first, target, ImageFiles::Dpi{300});
    EXPECT_EQ(ImageFiles::rawPixels(target), first);
    ImageFiles::save(second, target, ImageFiles::Dpi{300});
    EXPECT_EQ(ImageFiles::rawPixels(target), second);
    EXPECT_NE(testing::readText(target).find(std::string("pHYs\0\0\x2E\x23\0\0\x2E\x23\x01", 13)), std::string::npos);

    // Whatever the extension, the file is a PNG; nothing hidden is left behind.
    ImageFiles::save(second.gray(), folder / "print.jpg", ImageFiles::Dpi{300});
    EXPECT_EQ(testing::readText(folder / "print.jpg").substr(0, 4), "\x89PNG");
    EXPECT_EQ(ImageFiles::rawPixels(folder / "print.jpg"), second.gray());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();

    // Grey with alpha has no form here (RGB with alpha has: the show's surfaces).
    const auto error = errorOf(
        [&] { ImageFiles::save(PillowImage(2, 2, 2, std::vector<std::uint8_t>(8)), target, ImageFiles::Dpi{300}); });
    EXPECT_EQ(error, "cannot encode image");
    EXPECT_EQ(ImageFiles::rawPixels(target), second);
}

TEST(ImageFiles, APngWrittenWhileDrawnReplacesTheTargetOnlyOnCommit)
{
    TemporaryFolder folder;
    const auto target = folder / "run" / "print-a2.png";
    const auto before = testing::patternImage(0, 2, 50, 40, 3);
    ImageFiles::save(before, target, ImageFiles::Dpi{300});
    const auto image = testing::patternImage(1, 9, 3000, 900, 3);
    const auto hidden = [&] {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "run"))
            count += entry.path().filename().string().front() == '.' ? 1 : 0;
        return count;
    };

    // Dropped halfway: the target stays, the hidden sibling goes.
    {
        ImageFiles::PngWriting writing(target, image.width(), image.height(), 3, ImageFiles::Dpi{300});
        writing.rowsFinished(image, 400);
        EXPECT_EQ(hidden(), 1u);
    }
    EXPECT_EQ(hidden(), 0u);
    EXPECT_EQ(ImageFiles::rawPixels(target), before);

    // Handed over in uneven pieces, then committed: the same pixels as a save.
    ImageFiles::PngWriting writing(target, image.width(), image.height(), 3, ImageFiles::Dpi{300});
    for (const std::int64_t rows : {1, 2, 333, 334, 899})
        writing.rowsFinished(image, rows);
    EXPECT_EQ(ImageFiles::rawPixels(target), before);
    writing.commit(image);
    EXPECT_EQ(ImageFiles::rawPixels(target), image);
    EXPECT_EQ(hidden(), 0u);

    EXPECT_EQ(errorOf([&] { ImageFiles::PngWriting(target, 10, 10, 2, ImageFiles::Dpi{300}); }), "cannot encode image");
}

}  // namespace
}  // namespace rirazovar
