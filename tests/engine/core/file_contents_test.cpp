#include "engine/core/file_contents.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/address_space.h"
#include "tests/support/image_fixtures.h"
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

// What stands where a file is expected but is none is refused at once: a FIFO without a writer would
// otherwise hold the reader for ever.
TEST(FileContents, ReadsOnlyRegularFilesAndRefusesOthersAtOnce)
{
    const testing::TemporaryFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    fs::create_directory(folder / "folder");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    const struct {
        fs::path path;
        int error;
    } cases[] = {
        {folder / "fifo", EINVAL}, {folder / "folder", EISDIR}, {"/dev/zero", EINVAL}, {folder / "socket", ENXIO},
    };
    for (const auto& c : cases) {
        // In a child with an alarm, so that a reader that waits fails the test instead of hanging it.
        EXPECT_EXIT(
            {
                ::alarm(10);
                try {
                    (void)fileContents(c.path);
                } catch (const fs::filesystem_error& error) {
                    std::_Exit(error.code().value() == c.error ? 0 : 2);
                }
                std::_Exit(1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.path;
    }
    ::close(listening);
}

// A file from outside claims what it likes: a bounded read takes a file up to its limit and refuses a
// larger one, by its size without reading it, or by what the reads find (a file whose size says
// nothing, as those under /proc), never holding more than one byte past the limit.
TEST(FileContents, ReadsUpToALimitAndNoFurther)
{
    const testing::TemporaryFolder folder;
    testing::writeBytes(folder / "ten", std::string("0123456789"));
    testing::writeBytes(folder / "empty", std::string());
    testing::writeSparse(folder / "claims-2GiB", "\xFF\xD8", std::uintmax_t{1} << 31);
    const struct {
        fs::path path;
        std::int64_t limit;
        std::optional<std::string> read;
    } cases[] = {
        {folder / "ten", 10, "0123456789"}, {folder / "ten", 100, "0123456789"}, {folder / "ten", 9, std::nullopt},
        {folder / "ten", 0, std::nullopt},  {folder / "empty", 0, ""},           {folder / "claims-2GiB", 1 << 20, std::nullopt},
        // Measured as 0 bytes, read as more.
        {"/proc/self/status", 16, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto bytes = fileContentsUpTo(c.path, c.limit);
        EXPECT_EQ(bytes ? std::optional(std::string(bytes->begin(), bytes->end())) : std::nullopt, c.read)
            << c.path << " up to " << c.limit;
    }
    EXPECT_TRUE(fileContentsUpTo("/proc/self/status", 1 << 20).has_value());
    EXPECT_THROW((void)fileContentsUpTo(folder / "missing", 10), fs::filesystem_error);
    EXPECT_THROW((void)fileContentsUpTo(folder.path(), 10), fs::filesystem_error);

    const std::int64_t growth =
        testing::addressSpaceGrowth([&] { (void)fileContentsUpTo(folder / "claims-2GiB", std::int64_t{1} << 30); });
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, 16 * 1024) << "kilobytes reserved for a file above the limit";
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
