#include "engine/core/project_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>

#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;

std::size_t entries(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ProjectLock, ASecondTryIsRefusedUntilTheFirstIsReleased)
{
    const testing::TemporaryFolder folder;
    {
        auto first = ProjectLock::tryAcquire(folder.path());
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->locked());
        EXPECT_FALSE(ProjectLock::tryAcquire(folder.path()));

        // Moving the lock keeps it held; only the last holder releases it.
        ProjectLock moved = std::move(*first);
        first.reset();
        EXPECT_FALSE(ProjectLock::tryAcquire(folder.path()));
        EXPECT_TRUE(moved.locked());
    }
    EXPECT_TRUE(ProjectLock::tryAcquire(folder.path()));
    // The lock lives on the folder itself: the project gains no file.
    EXPECT_EQ(entries(folder.path()), 0u);
}

TEST(ProjectLock, TheWaitingFormWaitsForTheHolder)
{
    const testing::TemporaryFolder folder;
    std::optional<ProjectLock> held = ProjectLock::acquire(folder.path());
    std::atomic<bool> acquired = false;
    std::thread waiter([&] {
        const ProjectLock lock = ProjectLock::acquire(folder.path());
        acquired = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(acquired);
    held.reset();
    waiter.join();
    EXPECT_TRUE(acquired);
}

TEST(ProjectLock, LocksAreFolderByFolder)
{
    const testing::TemporaryFolder folder;
    fs::create_directories(folder / "one");
    fs::create_directories(folder / "two");
    const ProjectLock one = ProjectLock::acquire(folder / "one");
    EXPECT_TRUE(ProjectLock::tryAcquire(folder / "two"));
    EXPECT_TRUE(ProjectLock::tryAcquire(folder.path()));
}

TEST(ProjectLock, AFolderThatCannotBeOpenedIsAFileError)
{
    const testing::TemporaryFolder folder;
    EXPECT_THROW((void)ProjectLock::acquire(folder / "missing"), fs::filesystem_error);
    EXPECT_THROW((void)ProjectLock::tryAcquire(folder / "missing"), fs::filesystem_error);
    testing::TemporaryFolder files;
    { std::ofstream(files / "plain") << "x"; }
    EXPECT_THROW((void)ProjectLock::acquire(files / "plain"), fs::filesystem_error);
}

}  // namespace
}  // namespace rirazovar
