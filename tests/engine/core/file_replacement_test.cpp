#include "engine/core/file_replacement.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/bounded_wait.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/programs.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

void writeText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

TEST(FileReplacement, TheTargetIsReplacedWholeAndNoLinkIsFollowed)
{
    // What lies in the folder before the write, beside the target "current.json" ("old") and a file
    // outside the folder ("kept") that nothing may change.
    const struct {
        const char* name;
        void (*plant)(const fs::path& folder, const fs::path& outside);
        Names after;
    } cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}, {"current.json"}},
        {"a temporary a stopped write left",
         [](const fs::path& folder, const fs::path&) { writeText(folder / "current.json.tmp", "half"); },
         {"current.json", "current.json.tmp"}},
        {"a folder under the old fixed name",
         [](const fs::path& folder, const fs::path&) { fs::create_directory(folder / "current.json.tmp"); },
         {"current.json", "current.json.tmp"}},
        {"a link under the old fixed name",
         [](const fs::path& folder, const fs::path& outside) {
             fs::create_symlink(outside, folder / "current.json.tmp");
         },
         {"current.json", "current.json.tmp"}},
        {"a link in place of the target",
         [](const fs::path& folder, const fs::path& outside) {
             fs::remove(folder / "current.json");
             fs::create_symlink(outside, folder / "current.json");
         },
         {"current.json"}},
    };
    for (const auto& c : cases) {
        const testing::TemporaryFolder scratch;
        const fs::path folder = scratch / "output";
        const fs::path outside = scratch / "kept.json";
        fs::create_directory(folder);
        writeText(folder / "current.json", "old");
        writeText(outside, "kept");
        c.plant(folder, outside);

        replaceFile(folder / "current.json", std::string_view("new"));
        EXPECT_EQ(testing::readText(folder / "current.json"), "new") << c.name;
        EXPECT_FALSE(fs::is_symlink(folder / "current.json")) << c.name;
        EXPECT_EQ(testing::readText(outside), "kept") << c.name;
        EXPECT_EQ(testing::folderEntries(folder), c.after) << c.name;
    }
}

TEST(FileReplacement, ARefusedWriteLeavesTheTargetAndSaysWhy)
{
    const testing::TemporaryFolder scratch;
    const fs::path target = scratch / "preview.jpg";
    writeText(target, "old");
    const std::string reason = std::generic_category().message(EFBIG);

    std::string message;
    {
        const testing::FileSizeLimit limit(4);
        try {
            replaceFile(target, std::string_view("longer than the limit"));
        } catch (const fs::filesystem_error& error) {
            message = error.what();
        }
    }
    EXPECT_NE(message.find(reason), std::string::npos) << message;
    EXPECT_NE(message.find(target.string()), std::string::npos) << message;
    EXPECT_EQ(testing::readText(target), "old");
    EXPECT_EQ(testing::folderEntries(scratch.path()), Names{"preview.jpg"});
}

TEST(FileReplacement, AReplacementDroppedBeforeItsCommitLeavesNothing)
{
    const testing::TemporaryFolder scratch;
    const fs::path target = scratch / "print" / "print-a2.png";
    {
        FileReplacement file(target);
        file.write(std::string_view("part of a print"));
        // A hidden name of its own in the target's folder, made with the folder.
        EXPECT_EQ(file.temporary().parent_path(), target.parent_path());
        EXPECT_TRUE(file.temporary().filename().string().starts_with("."));
        EXPECT_EQ(testing::readText(file.temporary()), "part of a print");
    }
    EXPECT_EQ(testing::folderEntries(scratch / "print"), Names{});

    // Each replacement has a temporary of its own: two at once do not meet.
    FileReplacement first(target);
    FileReplacement second(target);
    EXPECT_NE(first.temporary(), second.temporary());
    first.write(std::string_view("first"));
    second.write(std::string_view("second"));
    second.commit();
    first.commit();
    EXPECT_EQ(testing::readText(target), "first");
    EXPECT_EQ(testing::folderEntries(scratch / "print"), Names{"print-a2.png"});
}

TEST(FileReplacement, OnlyATemporaryFileNoOneHoldsOpenIsRemovedAsAbandoned)
{
    using Plant = void (*)(const fs::path& file, const fs::path& outside);
    const Plant halfWritten = [](const fs::path& file, const fs::path&) { writeText(file, "half"); };
    const struct {
        const char* name;
        Plant plant;
        bool removed;
    } cases[] = {
        {".0123456789abcdef.tmp", halfWritten, true},
        {".0123456789ABCDEF.tmp", halfWritten, false},
        {".0123456789abcde.tmp", halfWritten, false},
        {".0123456789abcdef0.tmp", halfWritten, false},
        {".0123456789abcdeg.tmp", halfWritten, false},
        {"0123456789abcdef.tmp", halfWritten, false},
        {".0123456789abcdef.TMP", halfWritten, false},
        {".0123456789abcdef.tmp.bak", halfWritten, false},
        {"current.json.tmp", halfWritten, false},
        {".0123456789abcdef.tmp", [](const fs::path& file, const fs::path&) { fs::create_directory(file); }, false},
        {".0123456789abcdef.tmp", [](const fs::path& file, const fs::path& outside) { fs::create_symlink(outside, file); },
         false},
    };
    for (const auto& c : cases) {
        const testing::TemporaryFolder scratch;
        const fs::path outside = scratch / "kept.json";
        writeText(outside, "kept");
        fs::create_directory(scratch / "data");
        const fs::path file = scratch / "data" / c.name;
        c.plant(file, outside);
        EXPECT_EQ(removeAbandonedTemporary(file), c.removed) << c.name;
        EXPECT_EQ(fs::exists(fs::symlink_status(file)), !c.removed) << c.name;
        EXPECT_EQ(testing::readText(outside), "kept") << c.name;
    }

    // A writer at work holds its temporary file open: it stays while the writer does, and the writer's
    // commit goes ahead. Someone reading a leftover keeps nothing: what they read stays theirs.
    const testing::TemporaryFolder scratch;
    const fs::path target = scratch / "manifest.json";
    FileReplacement writer(target);
    writer.write(std::string_view("{}"));
    EXPECT_TRUE(isReplacementTemporaryName(writer.temporary().filename().string()));
    EXPECT_FALSE(removeAbandonedTemporary(writer.temporary()));
    EXPECT_TRUE(fs::exists(writer.temporary()));
    writer.commit();
    EXPECT_EQ(testing::readText(target), "{}");

    const fs::path left = scratch / ".fedcba9876543210.tmp";
    writeText(left, "half");
    {
        std::ifstream reader(left);
        EXPECT_TRUE(removeAbandonedTemporary(left));
        std::string read;
        reader >> read;
        EXPECT_EQ(read, "half");
    }
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(testing::folderEntries(scratch.path()), Names{"manifest.json"});
}

// What became of a process, for a failure message.
std::string howItEnded(int status)
{
    if (WIFSIGNALED(status))
        return std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + " (" + ::strsignal(WTERMSIG(status)) + ")";
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "wait status " + std::to_string(status);
}

TEST(FileReplacement, AnotherProcessOpeningALeftoverWhileItIsLookedAtEndsNothingAndAWriterKeepsIt)
{
    // Another process opens the leftover while the sweep holds its read lease: first without waiting
    // (as a process that must not hang would), then, a writer, waiting for it and holding it.
    const struct {
        const char* name;
        int access;
        bool removed;
    } cases[] = {
        {"a reader", O_RDONLY, true},
        {"a writer", O_WRONLY, false},
        {"a reader and writer", O_RDWR, false},
    };
    for (const auto& c : cases) {
        const testing::TemporaryFolder scratch;
        const fs::path file = scratch / ".0123456789abcdef.tmp";
        writeText(file, "half");
        int channel[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel), 0) << std::strerror(errno);

        // The opening's sweep runs in a process of its own, so that a signal that ends it fails the test
        // instead of ending the test program; it says "leased" and waits for the other process's open.
        const pid_t opening = ::fork();
        ASSERT_GE(opening, 0) << std::strerror(errno);
        if (opening == 0) {
            ::close(channel[0]);
            const bool removed = removeAbandonedTemporary(file, [&] {
                char byte = 'l';
                (void)::send(channel[1], &byte, 1, MSG_NOSIGNAL);
                (void)::recv(channel[1], &byte, 1, 0);
            });
            ::_exit(removed ? 0 : 1);
        }
        ::close(channel[1]);
        char byte = 0;
        const bool leased = ::recv(channel[0], &byte, 1, 0) == 1;
        int held = -1;
        if (leased) {
            held = ::open(file.c_str(), c.access | O_NONBLOCK | O_CLOEXEC);
            if (held < 0) {
                EXPECT_EQ(errno, EWOULDBLOCK) << c.name;
                byte = 'g';
                (void)::send(channel[0], &byte, 1, MSG_NOSIGNAL);
                // Waits until the sweep lets the file go (or the kernel takes its lease).
                held = ::open(file.c_str(), c.access | O_CLOEXEC);
            } else {
                byte = 'g';
                (void)::send(channel[0], &byte, 1, MSG_NOSIGNAL);
            }
        }
        ::close(channel[0]);
        const int status = testing::waitForChild(opening, testing::longestWait);
        EXPECT_TRUE(leased) << c.name << ": the sweep took no lease";
        EXPECT_TRUE(WIFEXITED(status)) << c.name << ": the opening " << howItEnded(status);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status) == 0, c.removed) << c.name;
        }
        EXPECT_EQ(fs::exists(file), !c.removed) << c.name;
        // Whoever opened the file has it whole: a writer's bytes land in the file of that name.
        EXPECT_GE(held, 0) << c.name << ": " << std::strerror(errno);
        if (held < 0)
            continue;
        if (c.access == O_RDONLY) {
            char read[8] = {};
            EXPECT_EQ(::read(held, read, sizeof read), 4) << c.name;
            EXPECT_STREQ(read, "half") << c.name;
        } else {
            EXPECT_EQ(::pwrite(held, "whole", 5, 0), 5) << c.name;
            EXPECT_EQ(fs::exists(file) ? testing::readText(file) : "(no file of that name)", "whole") << c.name;
        }
        ::close(held);
    }
}

TEST(FileReplacement, APrivateFileIsTheOwnersAloneFromItsFirstByte)
{
    const testing::TemporaryFolder scratch;
    const fs::path shared = scratch / "shared.json";
    const fs::path report = scratch / "report.json";
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    replaceFile(shared, std::string_view("{}"));
    writeText(report, "an older report anyone could read");
    fs::permissions(report, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

    FileReplacement file(report, ownerOnly);
    EXPECT_EQ(fs::status(file.temporary()).permissions() & fs::perms::mask, ownerOnly);
    file.write(std::string_view("{\"id\":\"a\"}"));
    file.commit();

    EXPECT_EQ(fs::status(report).permissions() & fs::perms::mask, ownerOnly);
    EXPECT_EQ(testing::readText(report), "{\"id\":\"a\"}");
    // Without a word about it a file is made as before: readable by everyone, less the umask's bits.
    const mode_t umask = ::umask(0);
    ::umask(umask);
    EXPECT_EQ(fs::status(shared).permissions() & fs::perms::mask,
              sharedFilePermissions & ~static_cast<fs::perms>(umask));
}

}  // namespace
}  // namespace rirazovar
