#include "engine/selection/video_store.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/selection/live_photos.h"
#include "engine/selection/videos.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/project_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/text_shapes.h"

namespace rirazovar {
namespace {

using testing::TemporaryProject;
using Bytes = std::vector<std::uint8_t>;

class MemoryReader final : public ByteReader {
public:
    explicit MemoryReader(const Bytes& bytes) : bytes_(bytes) {}
    std::size_t read(std::span<std::uint8_t> buffer) override
    {
        const std::size_t count = std::min(buffer.size(), bytes_.size() - at_);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, buffer.begin());
        at_ += count;
        return count;
    }

private:
    const Bytes& bytes_;
    std::size_t at_ = 0;
};

TEST(VideoCatalog, TheImportAndTheLiveMoviesKeepEachOthersRecords)
{
    constexpr int imports = 6, movies = 3;
    const TemporaryProject project;
    const testing::TemporaryFolder library;
    std::vector<Bytes> clips;
    for (int n = 0; n < imports + movies; ++n)
        clips.push_back(testing::clipBytes({.width = 32 + 2 * n, .height = 32, .seconds = 0.1}));
    std::vector<JSON> photos;
    for (int n = 0; n < movies; ++n) {
        const std::string id = testing::PhotosLibraryFixture::uuid(n + 1);
        const auto path = library / ("originals/A/" + id + "_3.mov");
        std::filesystem::create_directories(path.parent_path());
        const Bytes& clip = clips[imports + n];
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(clip.data()), static_cast<std::streamsize>(clip.size()));
        photos.push_back(JSON::object({{"id", JSON(id)}, {"live", JSON(true)}, {"directory", JSON("A")}}));
    }

    std::vector<std::thread> writers;
    for (int n = 0; n < imports; ++n) {
        writers.emplace_back([&, n] {
            try {
                MemoryReader reader(clips[n]);
                (void)Videos::importVideo(project.store(), reader, static_cast<std::int64_t>(clips[n].size()),
                                          "clip " + std::to_string(n) + ".mp4");
            } catch (const std::exception& error) {
                ADD_FAILURE() << "import " << n << ": " << error.what();
            }
        });
    }
    // Each live movie on its own call, so that they interleave with the imports.
    for (int n = 0; n < movies; ++n) {
        writers.emplace_back([&, n] {
            (void)LivePhotos::add(project.store(), library.path(), std::span<const JSON>(photos).subspan(n, 1), 24);
        });
    }
    for (auto& writer : writers)
        writer.join();

    const auto records = Videos::load(project.store().data());
    std::set<std::string> ids;
    for (const JSON& record : records)
        ids.insert(record["id"]->asString().value_or(""));
    EXPECT_EQ(records.size(), static_cast<std::size_t>(imports + movies));
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(imports + movies));
}

TEST(VideoCatalog, EachUnusableCatalogueIsKeptUnderANameOfItsOwn)
{
    const TemporaryProject project;
    const auto folder = project.root() / "data" / "videos";
    for (const char* contents : {"first broken", "second broken", "third broken"}) {
        project.write("data/videos/catalog.json", contents);
        VideoCatalog catalog(project.store().data());
        EXPECT_TRUE(catalog.records.empty());
        catalog.records.push_back(JSON::object({{"id", JSON(contents)}}));
        catalog.save();
        catalog.save();  // kept aside once only
    }
    std::set<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "catalog.json") {
            EXPECT_TRUE(testing::hasShape(name, {"catalog.unreadable-########-######.json",
                                                 "catalog.unreadable-########-######-#.json"}))
                << name;
            kept.insert(testing::readText(entry.path()));
        }
    }
    EXPECT_EQ(kept, (std::set<std::string>{"first broken", "second broken", "third broken"}));
    EXPECT_EQ(JSON::parseFile(folder / "catalog.json"), JSON::array({JSON::object({{"id", JSON("third broken")}})}));
}

TEST(VideoCatalog, DurationsAndSidesOfRecords)
{
    const struct {
        double seconds;
        const char* text;
    } durations[] = {{3.0, "3.0"}, {2.345, "2.35"}, {0.125, "0.12"}, {0.004, "0.0"}, {1e-300, "0.0"},
                     {0.0, "null"}, {-1.0, "null"}, {std::numeric_limits<double>::infinity(), "null"},
                     {std::numeric_limits<double>::quiet_NaN(), "null"}};
    for (const auto& d : durations)
        EXPECT_EQ(recordDuration(d.seconds).pythonCanonicalText(), d.text) << d.seconds;
    EXPECT_EQ(recordSide(1919.5), JSON(1920));
    EXPECT_EQ(recordSide(1080.4), JSON(1080));
}

}  // namespace
}  // namespace rirazovar
