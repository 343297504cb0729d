#include "engine/feedback/crash_recorder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/iso_timestamp.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/programs.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace rirazovar {
namespace {

namespace fs = std::filesystem;

// The program built beside this test that keeps crash records and ends as told.
fs::path crashProgram() { return fs::read_symlink("/proc/self/exe").parent_path() / "feedback_crash_program"; }

// One run of the crash program, its input and output on pipes.
class CrashProgram {
public:
    CrashProgram(const std::string& mode, const fs::path& folder)
    {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        const std::string program = crashProgram().string();
        const std::string where = folder.string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(mode.c_str()),
                        const_cast<char*>(where.c_str()), nullptr};
        const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        input_ = input[1];
        output_ = output[0];
        if (spawned != 0)
            throw std::runtime_error(program + " cannot be started");
    }
    ~CrashProgram()
    {
        closeInput();
        ::close(output_);
        if (pid_ > 0)
            (void)wait();
    }

    // The first line it writes; what came when it wrote none within the longest wait.
    std::string line()
    {
        const auto deadline = std::chrono::steady_clock::now() + testing::longestWait;
        std::string text;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable{output_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
                return text;
            char c = 0;
            if (::read(output_, &c, 1) != 1 || c == '\n')
                return text;
            text += c;
        }
    }
    void closeInput()
    {
        if (input_ >= 0)
            ::close(std::exchange(input_, -1));
    }
    // Its end: the status of waitpid (killed by SIGKILL when it ran past the longest wait).
    int wait() { return testing::waitForChild(std::exchange(pid_, 0), testing::longestWait); }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    int output_ = -1;
};

std::vector<std::string> recordFiles(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& name : testing::folderEntries(folder))
        if (name.ends_with(".records"))
            names.push_back(name);
    return names;
}

TEST(CrashRecorder, ACrashLeavesOneDiagnosticsFileWithItsSignalAndNoPath)
{
    const struct {
        const char* mode;
        int signal;
        const char* name;
    } cases[] = {{"segv", SIGSEGV, "SIGSEGV"}, {"abort", SIGABRT, "SIGABRT"}};
    const std::string program = crashProgram().filename().string();
    for (const auto& c : cases) {
        const testing::TemporaryFolder scratch;
        const fs::path folder = scratch / "Rirazovar" / "Diagnostics";
        const auto before = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
        int status = 0;
        {
            CrashProgram crash(c.mode, folder);
            status = crash.wait();
        }
        // It died of its signal, as it would have without the records.
        ASSERT_TRUE(WIFSIGNALED(status)) << c.mode << ": status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.mode;
        EXPECT_EQ(recordFiles(folder).size(), 1u) << c.mode;

        const Diagnostics diagnostics(folder);
        diagnostics.save(CrashRecorder::collect(folder));
        EXPECT_TRUE(recordFiles(folder).empty()) << c.mode << ": the record file is collected";
        const auto saved = diagnostics.savedReports();
        ASSERT_EQ(saved.size(), 1u) << c.mode;
        const std::string text = testing::readText(saved.front());
        EXPECT_EQ(text.find('/'), std::string::npos) << c.mode << ": a path in\n" << text;

        const JSON record = JSON::parse(text);
        EXPECT_EQ(record["app_version"], JSON("9.9.9-test")) << c.mode;
        EXPECT_EQ(record["hangs"], JSON::array()) << c.mode;
        ASSERT_EQ(record["crashes"]->asArray()->size(), 1u) << c.mode;
        const JSON crash = *(*record["crashes"])[0];
        EXPECT_EQ(crash["signal"], JSON(c.signal)) << c.mode;
        EXPECT_EQ(crash["signal_name"], JSON(c.name)) << c.mode;
        // ISO texts of one form sort in time order.
        EXPECT_GE(crash["time"]->asString().value_or(""), isoTimestamp(before)) << c.mode;
        EXPECT_EQ(record["time_stamp_end"], crash["time"]) << c.mode << ": a crash's period ends with it";
        // The frames name their modules by file name, the program's own among them; a fault's first frame
        // is the faulting instruction, in the program.
        const auto frames = *crash["frames"]->asArray();
        ASSERT_FALSE(frames.empty()) << c.mode;
        bool inProgram = false;
        for (const JSON& frame : frames) {
            inProgram = inProgram || frame["module"] == JSON(program);
            EXPECT_TRUE(frame["offset"]->asString()->starts_with("0x")) << c.mode;
        }
        EXPECT_TRUE(inProgram) << c.mode << ":\n" << text;
        if (c.signal == SIGSEGV) {
            EXPECT_EQ(frames.front()["module"], JSON(program)) << text;
        }
    }
}

TEST(CrashRecorder, LeavesTheRecordsOfARunningProgramAlone)
{
    const testing::TemporaryFolder scratch;
    const fs::path folder = scratch.path();
    CrashProgram running("hold", folder);
    ASSERT_EQ(running.line(), "ready");
    ASSERT_EQ(recordFiles(folder).size(), 1u);
    EXPECT_TRUE(CrashRecorder::collect(folder).empty());
    EXPECT_EQ(recordFiles(folder).size(), 1u) << "a running program's file stays";

    // Ended normally: nothing to report, and the empty file goes.
    running.closeInput();
    const int status = running.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(CrashRecorder::collect(folder).empty());
    EXPECT_TRUE(recordFiles(folder).empty());
}

TEST(CrashRecorder, ReadsRecordsBackOnePayloadEach)
{
    const std::string records = "started 1712345600\n"
                                "crash\nsignal 11\ntime 1712345678\nversion 1.4\n"
                                "frame 0x1a2b rirazovar\nframe 0x99 libc.so.6\nnonsense line\nend\n"
                                // Cut short, after its signal and time: kept with what it holds.
                                "crash\nsignal 6\ntime 1712345690\nversion 1.4\nframe 0x10 libc.so.6\n"
                                // No time: not a record.
                                "crash\nsignal 7\nend\n";
    const auto payloads = CrashRecorder::payloads(records);
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(payloads[0].document().pythonCanonicalText(),
              JSON::parse(R"({"app_version": "1.4", "hangs": [],
                              "time_stamp_begin": "2024-04-05T19:33:20+00:00",
                              "time_stamp_end": "2024-04-05T19:34:38+00:00",
                              "crashes": [{"frames": [{"module": "rirazovar", "offset": "0x1a2b"},
                                                      {"module": "libc.so.6", "offset": "0x99"}],
                                           "signal": 11, "signal_name": "SIGSEGV",
                                           "time": "2024-04-05T19:34:38+00:00"}]})")
                  .pythonCanonicalText());
    const JSON second = *(*payloads[1].document()["crashes"])[0];
    EXPECT_EQ(second["signal_name"], JSON("SIGABRT"));
    EXPECT_EQ(second["frames"]->asArray()->size(), 1u);
    // Without its start, the period is the moment of the crash.
    EXPECT_EQ(CrashRecorder::payloads("crash\nsignal 4\ntime 5\n").front().begin,
              std::chrono::system_clock::time_point(std::chrono::seconds(5)));
    EXPECT_TRUE(CrashRecorder::payloads("").empty());
}

}  // namespace
}  // namespace rirazovar
