#pragma once
// Running an outside checker (qpdf, for one) on a file a test wrote.
#include <string>
#include <vector>

namespace rirazovar::testing {

struct ProgramRun {
    int exitStatus = -1;  // the program's exit status; -1 when it did not exit normally
    std::string output;   // standard output and standard error, interleaved as written
};

// Runs the program named by the first argument, looked up on PATH, with exactly these arguments (no
// shell), and waits for it. A program that cannot be started exits with 127, as a shell would report.
[[nodiscard]] ProgramRun runProgram(const std::vector<std::string>& arguments);

}  // namespace rirazovar::testing
