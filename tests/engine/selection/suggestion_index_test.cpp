#include "engine/selection/suggestion_index.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include <sys/stat.h>

#include "engine/core/sha256.h"
#include "engine/imaging/image_files.h"
#include "engine/selection/feature_print.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

std::vector<float> counting(std::size_t count)
{
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = static_cast<float>(i) * 0.25F - 3.0F;
    return values;
}

std::string bytesOf(const fs::path& file) { return testing::readText(file); }

// A project data folder whose previews are distinct seeded patterns.
struct Project {
    TemporaryFolder folder;
    fs::path data = folder / "data";

    void addPreview(const std::string& id, std::uint32_t seed = 1) const
    {
        ImageFiles::save(testing::patternImage(1, seed, 120, 80, 3), data / "previews" / (id + ".jpg"));
    }
    void addBrokenPreview(const std::string& id) const
    {
        fs::create_directories(data / "previews");
        testing::writeBytes(data / "previews" / (id + ".jpg"), "not a picture");
    }
    [[nodiscard]] static JSON record(const std::string& id) { return JSON::object({{"id", id}}); }
};

TEST(SuggestionIndex, WritesTheVectorFileByteForByte)
{
    const TemporaryFolder folder;
    const auto values = counting(768);
    SuggestionIndex::writeVectorFile(values, folder / "v.npy");
    const std::string bytes = bytesOf(folder / "v.npy");
    ASSERT_EQ(bytes.size(), 3200U);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x93NUMPY\x01\x00", 8));
    EXPECT_EQ(static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8), 118);
    EXPECT_EQ(bytes.substr(10, 118),
              "{'descr': '<f4', 'fortran_order': False, 'shape': (768,), }" + std::string(58, ' ') + "\n");
    float third = 0;
    std::memcpy(&third, bytes.data() + 128 + 8, 4);
    EXPECT_EQ(third, values[2]);
    EXPECT_EQ(SuggestionIndex::readVectorFile(folder / "v.npy"), values);
    EXPECT_FALSE(fs::exists(folder / "v.tmp"));

    // Other counts pad to the next 64-byte boundary too.
    for (const std::size_t count : {0U, 1U, 10000U}) {
        SuggestionIndex::writeVectorFile(counting(count), folder / "w.npy");
        const std::string other = bytesOf(folder / "w.npy");
        EXPECT_EQ((other.size() - 4 * count) % 64, 0U) << count;
        EXPECT_EQ(SuggestionIndex::readVectorFile(folder / "w.npy"), counting(count)) << count;
    }
}

TEST(SuggestionIndex, UnreadableVectorFilesGiveNoVector)
{
    const TemporaryFolder folder;
    SuggestionIndex::writeVectorFile(counting(4), folder / "v.npy");
    const std::string good = bytesOf(folder / "v.npy");
    // The header of a short vector is padded to 118 bytes too: the values start at 128.
    std::string version2 = good.substr(0, 8) + std::string("\x76\x00\x00\x00", 4) + good.substr(10, 118) + good.substr(128);
    version2[6] = 2;
    std::string fortran = good;
    fortran.replace(fortran.find("False"), 5, "True ");
    std::string bigEndian = good;
    bigEndian.replace(bigEndian.find("<f4"), 3, ">f4");
    std::string tooLongHeader = good;
    tooLongHeader[8] = '\xff';
    tooLongHeader[9] = '\x7f';
    const struct {
        const char* name;
        std::string bytes;
        bool readable;
    } cases[] = {
        {"whole", good, true},
        {"major version 2, 4-byte header length", version2, true},
        {"Fortran order", fortran, false},
        {"big-endian values", bigEndian, false},
        {"10 bytes", good.substr(0, 10), false},
        {"11 bytes of version 2", std::string("\x93NUMPY\x02\x00\x10\x00\x00", 11), false},
        {"wrong magic", "\x92" + good.substr(1), false},
        {"header past the end", tooLongHeader, false},
        {"body not whole floats", good + "xy", false},
        {"empty body", good.substr(0, 128), true},
    };
    for (const auto& c : cases) {
        testing::writeBytes(folder / "case.npy", c.bytes);
        EXPECT_EQ(SuggestionIndex::readVectorFile(folder / "case.npy").has_value(), c.readable) << c.name;
    }
    EXPECT_EQ(SuggestionIndex::readVectorFile(folder / "version2.npy"), std::nullopt);  // missing file
    testing::writeBytes(folder / "version2.npy", version2);
    EXPECT_EQ(SuggestionIndex::readVectorFile(folder / "version2.npy"), counting(4));
}

TEST(SuggestionIndex, CacheKeyCoversModelPathSizeAndTime)
{
    const Project project;
    project.addPreview("p1");
    const SuggestionIndex index(project.data);
    const auto preview = project.data / "previews" / "p1.jpg";
    struct stat status{};
    ASSERT_EQ(::stat(preview.c_str(), &status), 0);
    const std::string text = SuggestionIndex::model + ":" + fs::canonical(preview).string() + ":" +
                             std::to_string(status.st_size) + ":" +
                             std::to_string(status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec);
    EXPECT_EQ(index.cacheKey("p1"), std::pair(sha256Hex(text), preview));
    EXPECT_EQ(SuggestionIndex::model, FeaturePrint::model);
    EXPECT_EQ(index.cacheKey("missing"), std::nullopt);
    EXPECT_EQ(index.cacheKey("../data/previews/p1"), std::nullopt);  // ids never name other files
    EXPECT_EQ(index.cacheKey(""), std::nullopt);
}

TEST(SuggestionIndex, IndexesInTheBackgroundAndServesStoredVectors)
{
    const Project project;
    project.addPreview("a", 1);
    project.addPreview("b", 2);
    project.addBrokenPreview("broken");
    const std::vector<JSON> photos = {Project::record("a"), Project::record("b"), Project::record("broken"),
                                      Project::record("nopreview"), JSON::object({{"id", 7}})};
    SuggestionIndex index(project.data);
    EXPECT_EQ(index.status(), JSON::parse(R"({"busy": false, "done": 0, "total": 0, "error": null})"));
    EXPECT_EQ(index.vector("a"), std::nullopt);

    const JSON started = index.ensureIndex(photos);
    EXPECT_EQ(started["total"], JSON::fromInt(3));
    index.waitUntilIdle(30);
    EXPECT_EQ(index.status(), JSON::parse(R"({"busy": false, "done": 3, "total": 3, "error": null})"));

    const auto a = index.vector("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, SuggestionIndex::featurePrint(project.data / "previews" / "a.jpg"));
    EXPECT_EQ(fs::file_size(project.data / "similarity" / (index.cacheKey("a")->first + ".npy")), 3200U);
    EXPECT_EQ(index.vector("broken"), std::nullopt);

    // Everything indexed (the broken preview failed once and for all): nothing starts, nothing changes.
    EXPECT_EQ(index.ensureIndex(photos), JSON::parse(R"({"busy": false, "done": 3, "total": 3, "error": null})"));

    // A new index object reads the stored files; it tries the broken preview again.
    SuggestionIndex later(project.data);
    EXPECT_EQ(later.vector("b"), index.vector("b"));
    EXPECT_EQ(later.ensureIndex(photos)["total"], JSON::fromInt(1));
    later.waitUntilIdle(30);
}

TEST(SuggestionIndex, InvalidOrOutdatedFilesAreIndexedAgain)
{
    const Project project;
    project.addPreview("a");
    SuggestionIndex index(project.data);
    const auto key = index.cacheKey("a")->first;
    fs::create_directories(project.data / "similarity");
    auto withNaN = counting(768);
    withNaN[5] = std::numeric_limits<float>::quiet_NaN();
    for (const auto& invalid : {counting(767), withNaN}) {
        SuggestionIndex::writeVectorFile(invalid, project.data / "similarity" / (key + ".npy"));
        EXPECT_EQ(index.vector("a"), std::nullopt) << invalid.size();
    }
    EXPECT_EQ(index.ensureIndex(std::vector{Project::record("a")})["total"], JSON::fromInt(1));
    index.waitUntilIdle(30);
    ASSERT_TRUE(index.vector("a"));

    // A touched preview has a new key: no vector until indexed again.
    const auto preview = project.data / "previews" / "a.jpg";
    fs::last_write_time(preview, fs::last_write_time(preview) + std::chrono::seconds(5));
    EXPECT_EQ(index.vector("a"), std::nullopt);
}

TEST(SuggestionIndex, ARunningJobQueuesNothingMore)
{
    const Project project;
    std::vector<JSON> photos;
    for (int i = 0; i < 60; ++i) {
        project.addPreview("p" + std::to_string(i), static_cast<std::uint32_t>(i));
        photos.push_back(Project::record("p" + std::to_string(i)));
    }
    SuggestionIndex index(project.data);
    // Overlapping calls from many threads start exactly one job.
    std::vector<std::thread> callers;
    std::atomic<int> started = 0;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            const JSON status = index.ensureIndex(photos);
            if (status["busy"] == JSON(true) && status["total"] == JSON::fromInt(60))
                ++started;
        });
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(started, 4);
    const JSON again = index.ensureIndex(std::vector{Project::record("p0")});
    if (again["busy"] == JSON(true)) {
        EXPECT_EQ(again["total"], JSON::fromInt(60));
    }
    index.waitUntilIdle(0);  // returns at once
    index.waitUntilIdle(60);
    EXPECT_EQ(index.status(), JSON::parse(R"({"busy": false, "done": 60, "total": 60, "error": null})"));
}

TEST(SuggestionIndex, ComputesMissingVectorsInParallel)
{
    const Project project;
    project.addPreview("a", 1);
    project.addPreview("b", 2);
    project.addBrokenPreview("broken");
    SuggestionIndex index(project.data);
    const std::vector<std::string> ids = {"a", "b", "broken", "missing"};

    EXPECT_TRUE(index.vectors(ids, [] { return true; }).empty());
    const auto vectors = index.vectors(ids, [] { return false; });
    ASSERT_EQ(vectors.size(), 2U);
    EXPECT_EQ(vectors.at("b"), SuggestionIndex::featurePrint(project.data / "previews" / "b.jpg"));
    // Stored on disk, so served now without computing, also when cancelled.
    EXPECT_EQ(index.vector("a"), vectors.at("a"));
    EXPECT_EQ(index.vectors(ids, [] { return true; }), vectors);

    // A failed background print is tried again by the parallel computation.
    project.addBrokenPreview("late");
    index.ensureIndex(std::vector{Project::record("late")});
    index.waitUntilIdle(30);
    project.addPreview("late", 3);
    EXPECT_EQ(index.ensureIndex(std::vector{Project::record("late")})["busy"], JSON(true));  // new key
    index.waitUntilIdle(30);
    EXPECT_TRUE(index.vectors(std::vector<std::string>{"late"}, [] { return false; }).contains("late"));
}

}  // namespace
}  // namespace rirazovar
