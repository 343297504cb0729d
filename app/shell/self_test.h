#pragma once
// The installation's own tests, run from the command line instead of the window: `--self-test <report>`
// drives the installed resources and the engine end to end on a small made-up project in eight steps,
// `--memory-test <report>` renders a 1000-photo A0 print and measures the process's peak memory. Each
// writes a JSON report and ends the process: 0 passed, 1 failed, 2 bad use (a report path the path rule
// refuses). Nothing here needs a display or a Qt application, and a run prints nothing, also on bad use:
// the status is its only answer.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/json.h"

namespace rirazovar::SelfTest {

// What the command line asks for. The report is the path the path rule gave.
struct Request {
    enum class Mode { start, selfTest, memoryTest, badUse };
    Mode mode = Mode::start;
    std::filesystem::path report;
    friend bool operator==(const Request&, const Request&) = default;
};

// A test's report and whether it passed.
struct Outcome {
    JSON report;
    bool passed = false;
};

// The folders a run reads: Resources/app of the installation ("assets" and "web" are below it).
struct Resources {
    std::filesystem::path app;
    [[nodiscard]] std::filesystem::path assets() const { return app / "assets"; }
    [[nodiscard]] std::filesystem::path web() const { return app / "web"; }
};

// The memory test's limit of peak resident memory, in GiB.
inline constexpr double memoryLimitGB = 4.0;

// The decision alone (the first argument is the program): the first --memory-test followed by a value
// wins, and a refused value is bad use whatever follows; else the first --self-test followed by a value,
// and a refused one is bad use; else (no switch, or only switches that end the line) the application
// starts. A value is taken unchanged even when it looks like a switch.
[[nodiscard]] Request request(std::span<const std::string> arguments);

// The path rule for a report or a kept package: the path (relative ones taken against the current
// folder) must name nothing yet, not even a dangling link, and its folder, links resolved, must be the
// user's temporary folder or the system's (/tmp) or lie below one. Gives the folder, links resolved,
// with the last component appended; none when refused.
[[nodiscard]] std::optional<std::filesystem::path> newPathInTemporaryFolder(std::string_view text);

// The installation's Resources/app, found from the running program without Qt.
[[nodiscard]] Resources installedResources();

// Acts on the switches: returns when the application is to start normally; otherwise runs the test,
// writes its report and ends the process with its status.
void handleLaunchArguments(int argc, char** argv);

// The eight steps on a new test folder in the user's temporary folder, always removed at the end.
// arguments are the command line's (for --keep-package).
[[nodiscard]] Outcome runSelfTest(const Resources& resources, std::span<const std::string> arguments);

// Runs one step and appends its record {"step", "ok", "detail" or "error", "seconds"} to steps; a
// failure clears passed. clock gives seconds and is asked before and after the step.
void runStep(std::string_view name, const std::function<std::string()>& step, bool& passed, JSON::Array& steps,
             const std::function<double()>& clock);

// Half away from zero, to the given number of decimals.
[[nodiscard]] double rounded(double value, int decimals);

// A one-second H.264 MPEG-4 clip of 320 × 180 pixels at 25 frames per second, each frame shaded by its
// number. Throws the encoder's and the file's errors.
void writeTestClip(const std::filesystem::path& file);

// Removes a folder and everything in it; every error is ignored.
void removeTestFolder(const std::filesystem::path& folder);

// Builds the 1000-photo project in a new test folder, renders its A0 layout and then its 300 ppi print,
// and compares the process's peak resident memory with the limit. Never throws: a failure is the report
// {"passed": false, "error": …}. The test folder is always removed.
[[nodiscard]] Outcome runMemoryTest(double limitGB, const std::filesystem::path& assets);

// A side × side RGB image of the same pseudo-random noise every time, as JPEG at quality 90.
void writeNoiseJPEG(const std::filesystem::path& file, std::int64_t side);

// Writes the report's text next to the path and moves it there only when nothing took the path in the
// meantime; gives whether the report is there. The file is never written through a predictable name.
bool writeReport(const JSON& report, const std::filesystem::path& path);

}  // namespace rirazovar::SelfTest
