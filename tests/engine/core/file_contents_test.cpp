#include "engine/core/file_contents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;

TEST(FileContents, WriteAllWritesEveryByteOrGivesTheErrno)
{
    const testing::TemporaryFolder folder;
    const fs::path file = folder / "bytes";
    std::vector<std::uint8_t> bytes((3 << 20) + 5);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);

    const int writable = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(writable, 0);
    EXPECT_EQ(writeAll(writable, bytes), 0);
    EXPECT_EQ(writeAll(writable, {}), 0);
    ::close(writable);
    EXPECT_EQ(fileContents(file), bytes);

    const int readOnly = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    EXPECT_EQ(writeAll(readOnly, bytes), EBADF);
    ::close(readOnly);
    EXPECT_EQ(fileContents(file), bytes) << "the descriptor opened for reading wrote nothing";
}

TEST(FileContents, AFileSystemErrorNamesWhatFailedThePathAndTheErrno)
{
    const auto error = fileSystemError("cannot write the file", "/projects/a/removed.json", ENOSPC);
    EXPECT_EQ(error.code(), std::error_code(ENOSPC, std::generic_category()));
    EXPECT_EQ(error.path1(), fs::path("/projects/a/removed.json"));
    EXPECT_NE(std::string(error.what()).find("cannot write the file"), std::string::npos) << error.what();
}

}  // namespace
}  // namespace rirazovar
