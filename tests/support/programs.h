#pragma once
// Running an outside checker (qpdf, for one) on a file a test wrote.
#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace rirazovar::testing {

struct ProgramRun {
    int exitStatus = -1;  // the program's exit status; -1 when it did not exit normally
    std::string output;   // standard output and standard error, interleaved as written
};

// The longest an outside checker may run before it is stopped.
inline constexpr std::chrono::minutes longestProgramRun{5};

// Runs the program named by the first argument, looked up on PATH, with exactly these arguments (no
// shell), and waits for it. A program that cannot be started exits with 127, as a shell would report; one
// still running after longestProgramRun is killed (exit status -1, its output ending in a line that says
// so).
[[nodiscard]] ProgramRun runProgram(const std::vector<std::string>& arguments);

// Waits for the child to end and gives its waitpid status; a child still running after the limit is
// killed (SIGKILL) first, so that the status says it was.
[[nodiscard]] int waitForChild(pid_t child, std::chrono::milliseconds limit);

}  // namespace rirazovar::testing
