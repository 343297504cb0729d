#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/file_stamp.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

TEST(FileStamp, SizeAndModificationTimeInNanoseconds)
{
    testing::TemporaryFolder folder;
    const auto file = folder / "tile.jpg";
    std::ofstream(file) << "12345";
    // A known time with a nanosecond part, so whole seconds and nanoseconds must both be kept.
    const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'123, 456'789'012}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    const auto stamp = fileStamp(file);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->size, 5);
    EXPECT_EQ(stamp->modified, 1'700'000'123'456'789'012);
}

TEST(FileStamp, NoneForAMissingFile)
{
    testing::TemporaryFolder folder;
    EXPECT_EQ(fileStamp(folder / "missing.jpg"), std::nullopt);
    EXPECT_EQ(fileStamp(folder / "missing" / "deeper.jpg"), std::nullopt);
}

}  // namespace
}  // namespace rirazovar
