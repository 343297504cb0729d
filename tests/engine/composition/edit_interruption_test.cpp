// Edits stopped or failing at each rename in turn, the way a crash, a kill or a full disk meets them:
// a child process runs the edit on a copy of a project and is held, then killed (or sees a failure)
// at its nth rename. While it is held, a reader that cannot take the project's lock must read the
// state the edit will settle to; once it is killed, the project must open as the studio opens it in
// the state before the edit or in the state after it (or, for the settings, in the new settings beside
// the poster before), whole, with undo doing from there what it does from that poster.
//
// Only child processes render: the test process itself never starts the renderer's threads, so every
// child starts from a process that had none.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "tests/engine/composition/removal_fixture.h"
#include "tests/support/assets.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/interruption/rename_interruption.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::RemovalProject;

// Starts the body in a child process. The body's own objects go when it returns.
pid_t startChild(const std::function<void()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            body();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    if (child < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    return child;
}

// The child's wait status once it ends (or, with WUNTRACED, stops), within two minutes: a child that
// takes longer is killed and the test fails.
int waitFor(pid_t child, int options = 0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        int status = 0;
        const pid_t changed = ::waitpid(child, &status, options | WNOHANG);
        if (changed == child)
            return status;
        if (changed < 0)
            throw std::system_error(errno, std::generic_category(), "waitpid");
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            throw std::runtime_error("a child process did not finish within two minutes");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs the body in a child process; its wait status.
int inChild(const std::function<void()>& body) { return waitFor(startChild(body)); }

bool exitedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

void copyProject(const fs::path& from, const fs::path& to)
{
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

std::string textOrMissing(const fs::path& file)
{
    return fs::exists(file) ? testing::readText(file) : "(missing)";
}

// The documents that make a project's state, as the studio reads them.
struct Documents {
    std::string manifest;
    std::string removed;
    std::string current;
    std::string settings;

    explicit Documents(const fs::path& root)
        : manifest(textOrMissing(root / "data" / "manifest.json")),
          removed(textOrMissing(root / "data" / "removed.json")),
          current(textOrMissing(root / "output" / "current.json")),
          settings(textOrMissing(root / "data" / "project.json"))
    {
    }

    // The same poster, whatever the settings: undo leaves them as they are.
    [[nodiscard]] bool samePoster(const Documents& other) const
    {
        return manifest == other.manifest && removed == other.removed && current == other.current;
    }
    [[nodiscard]] bool operator==(const Documents& other) const = default;
};

// An interpreter on a project folder as the session makes one, with a fixed run id and clock.
StudioActions actionsOn(const fs::path& root, const std::string& run)
{
    StudioActions actions(ProjectStore(root), testing::assetsFolder(),
                          testing::assetsFolder() / "color" / "ISOcoated_v2_eci.icc");
    actions.newRunID = [run] { return run; };
    actions.now = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1748779200)); };
    return actions;
}

// Opens the project as the studio does: as its writer when no other writer holds it; true then.
bool openAsTheStudio(const fs::path& root) { return actionsOn(root, "open-run").tryOpenProject(); }

// Two readings of a project, as a reader that cannot take the project's lock reads it, whole and alike.
bool sameSettledDocuments(const ProjectStore::Documents& a, const ProjectStore::Documents& b)
{
    return !a.failure && !b.failure && a.manifest == b.manifest && a.removed == b.removed &&
           a.settings == b.settings && a.current == b.current;
}

// What "undo" does from a project: the documents after it, or its refusal. Runs on the folder itself.
struct UndoOutcome {
    std::string refusal;
    std::optional<Documents> documents;
    // The same refusal, or the same poster.
    [[nodiscard]] bool operator==(const UndoOutcome& other) const
    {
        return refusal == other.refusal && documents->samePoster(*other.documents);
    }
};

UndoOutcome undoOn(const fs::path& root)
{
    const fs::path refusalFile = root.parent_path() / (root.filename().string() + "-refusal");
    const int status = inChild([&] {
        try {
            actionsOn(root, "undo-run").run("undo", JSON::object());
        } catch (const std::exception& error) {
            std::ofstream(refusalFile) << error.what();
        }
    });
    EXPECT_TRUE(exitedWell(status)) << root;
    UndoOutcome outcome;
    outcome.refusal = textOrMissing(refusalFile);
    outcome.documents.emplace(root);
    return outcome;
}

// A project opened as whole: the current layout is its run's layout with its preview, its parent
// can be read, no journal and no writer's temporary file is left, and no photo hidden as removed is
// on the poster.
void expectWhole(const fs::path& root, const std::string& where)
{
    const JSON current = JSON::parseFile(root / "output" / "current.json");
    const std::string id = stringMember(current, "id").value_or("");
    EXPECT_EQ(JSON::parseFile(root / "output" / id / "layout.json"), current) << where;
    EXPECT_TRUE(fs::is_regular_file(root / "output" / id / "preview.jpg")) << where;
    if (const auto parent = stringMember(current, "parent"); parent && !parent->empty()) {
        EXPECT_TRUE(fs::is_regular_file(root / "output" / *parent / "layout.json")) << where;
    }
    for (const auto& entry : fs::directory_iterator(root))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".edit-journal")) << where << entry.path();
    EXPECT_EQ(testing::temporaryFilesBelow(root), std::vector<fs::path>{}) << where;
    const JSON removed = ProjectStore(root).removedPhotos();
    const auto onPoster = testing::tileIDs(current);
    for (const JSON& record : *removed.asArray()) {
        const std::string photo = stringMember(*record.find("photo"), "id").value_or("");
        EXPECT_EQ(std::count(onPoster.begin(), onPoster.end(), photo), 0) << where << ": " << photo;
    }
}

struct Scenario {
    // The edits that make the state the edit starts from, on the studio fixture.
    std::function<void(RemovalProject& project)> before;
    std::string action;
    // The payload, drawn from the current layout of the state it starts from.
    std::function<JSON(const JSON& current)> payload;
    // Photos restored stay back when the earlier layout cannot then be opened: a failure may leave
    // the photos of the state after the edit with the layout of the state before it.
    bool photosStayBack = false;
    // Settings are saved before the render that shows them and stay saved when it does not finish: a
    // stop or a failure may leave the settings of the state after the edit beside the poster of the
    // state before it.
    bool settingsStaySaved = false;
};

// The new settings beside the poster before the edit, for an edit that saves them first.
bool settingsSavedAlone(const Scenario& scenario, const Documents& left, const Documents& before,
                        const Documents& after)
{
    return scenario.settingsStaySaved && left.settings == after.settings && left.samePoster(before);
}

// What a failing edit may leave besides the state before it: the photos back for an edit that keeps
// them so, the settings saved for one that saves them first.
bool partlyDone(const Scenario& scenario, const Documents& left, const Documents& before, const Documents& after)
{
    const bool photosBack = scenario.photosStayBack && left.manifest == after.manifest &&
                            left.removed == after.removed && left.current == before.current;
    return photosBack || settingsSavedAlone(scenario, left, before, after);
}

// The photo of a tile in the middle of the poster: removing it changes a tile.
std::string tilePhoto(const JSON& current) { return testing::tileIDs(current).at(3); }

void checkEveryRename(const Scenario& scenario)
{
    const testing::TemporaryFolder scratch;
    const fs::path start = scratch / "start";
    ASSERT_TRUE(exitedWell(inChild([&] {
        RemovalProject project;
        if (scenario.before)
            scenario.before(project);
        copyProject(project.root(), start);
    })));
    const JSON payload = scenario.payload(JSON::parseFile(start / "output" / "current.json"));

    // The edit whole, and the renames it makes.
    const fs::path finished = scratch / "finished";
    copyProject(start, finished);
    const fs::path countFile = scratch / "renames";
    ASSERT_TRUE(exitedWell(inChild([&] {
        testing::countRenames();
        actionsOn(finished, "edit-run").run(scenario.action, payload);
        std::ofstream(countFile) << testing::renamesCounted();
    })));
    const int renameCount = std::stoi(testing::readText(countFile));
    ASSERT_GE(renameCount, 1);
    // Both states as the studio opens them, which writes what a project may lack (its settings file).
    ASSERT_TRUE(openAsTheStudio(start));
    ASSERT_TRUE(openAsTheStudio(finished));
    const Documents before(start), after(finished);
    ASSERT_FALSE(before.samePoster(after));
    expectWhole(start, "before");
    expectWhole(finished, "after");

    // What undo does from each whole state.
    const auto undoFrom = [&](const fs::path& state, const std::string& name) {
        const fs::path copy = scratch / name;
        copyProject(state, copy);
        return undoOn(copy);
    };
    const UndoOutcome undoBefore = undoFrom(start, "undo-before");
    const UndoOutcome undoAfter = undoFrom(finished, "undo-after");

    bool settingsLeftSaved = false;
    bool leftBehind = false;
    for (int nth = 1; nth <= renameCount; ++nth) {
        const std::string where = scenario.action + " stopped at rename " + std::to_string(nth);
        const fs::path trial = scratch / ("stopped-" + std::to_string(nth));
        copyProject(start, trial);
        const pid_t child = startChild([&] {
            testing::pauseAtRename(nth);
            actionsOn(trial, "edit-run").run(scenario.action, payload);
        });
        const int held = waitFor(child, WUNTRACED);
        ASSERT_TRUE(WIFSTOPPED(held)) << where;
        // A writer busy in the middle of the edit: the studio cannot open the project as its writer,
        // and reads it as the journal keeps it; the writer's files stay as they are.
        const std::vector<fs::path> written = testing::temporaryFilesBelow(trial);
        leftBehind = leftBehind || !written.empty();
        EXPECT_FALSE(openAsTheStudio(trial)) << where;
        EXPECT_EQ(testing::temporaryFilesBelow(trial), written) << where;
        const ProjectStore::Documents seen = ProjectStore(trial).settledDocuments();
        ::kill(child, SIGKILL);
        const int status = waitFor(child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;

        // Opening the project settles what the edit left, to what the reader saw, and clears the files
        // it left unfinished.
        EXPECT_TRUE(openAsTheStudio(trial)) << where;
        const Documents opened(trial);
        // Undo goes from the poster before the edit when the edit stopped short of it.
        const bool settingsSaved = settingsSavedAlone(scenario, opened, before, after);
        const bool old = opened == before || settingsSaved;
        settingsLeftSaved = settingsLeftSaved || settingsSaved;
        EXPECT_TRUE(old || opened == after) << where;
        EXPECT_TRUE(sameSettledDocuments(seen, ProjectStore(trial).settledDocuments())) << where;
        expectWhole(trial, where);
        EXPECT_EQ(undoOn(trial), old ? undoBefore : undoAfter) << where;
        fs::remove_all(trial);
    }
    // An edit that saves its settings first leaves them saved when it is stopped after their write.
    EXPECT_EQ(settingsLeftSaved, scenario.settingsStaySaved) << scenario.action;
    // Stopped before a file's rename, the edit left the file's temporary behind; the opening took it.
    EXPECT_TRUE(leftBehind) << scenario.action;

    // A rename that fails, as on a full disk, ends the edit with the reason before its commit, or
    // leaves the edit whole once it is committed.
    const std::string diskFull = std::generic_category().message(ENOSPC);
    for (int nth = 1; nth <= renameCount; ++nth) {
        const std::string where = scenario.action + " failing at rename " + std::to_string(nth);
        const fs::path trial = scratch / ("failing-" + std::to_string(nth));
        const fs::path failureFile = scratch / ("failure-" + std::to_string(nth));
        copyProject(start, trial);
        ASSERT_TRUE(exitedWell(inChild([&] {
            testing::failRename(nth, ENOSPC);
            try {
                actionsOn(trial, "edit-run").run(scenario.action, payload);
            } catch (const std::exception& error) {
                std::ofstream(failureFile) << error.what();
            }
        }))) << where;
        const Documents left(trial);
        if (fs::exists(failureFile)) {
            EXPECT_NE(testing::readText(failureFile).find(diskFull), std::string::npos) << where;
            EXPECT_TRUE(left == before || partlyDone(scenario, left, before, after)) << where;
        } else {
            EXPECT_EQ(left, after) << where;
        }
        EXPECT_TRUE(openAsTheStudio(trial)) << where;
        expectWhole(trial, where);
        fs::remove_all(trial);
    }

    // A disk that fills while the edit writes: every write past a size fails, as the last bytes free
    // would, at sizes from the journal's record up to the run's preview.
    for (const rlim_t level : {rlim_t{256}, rlim_t{2048}, rlim_t{16384}, rlim_t{131072}, rlim_t{1} << 20, rlim_t{8} << 20}) {
        const std::string where = scenario.action + " with writes past " + std::to_string(level) + " bytes failing";
        const fs::path trial = scratch / ("filling-" + std::to_string(level));
        copyProject(start, trial);
        ASSERT_TRUE(exitedWell(inChild([&] {
            const testing::FileSizeLimit limit(level);
            try {
                actionsOn(trial, "edit-run").run(scenario.action, payload);
            } catch (const std::exception&) {
                // The edit ends with the reason; what it leaves is what counts here.
            }
        }))) << where;
        EXPECT_TRUE(openAsTheStudio(trial)) << where;
        const Documents left(trial);
        EXPECT_TRUE(left == before || left == after || partlyDone(scenario, left, before, after)) << where;
        expectWhole(trial, where);
        fs::remove_all(trial);
    }
}

TEST(EditInterruption, RemovingAPhoto)
{
    checkEveryRename({{}, "remove-photo", [](const JSON& current) {
                          return JSON::object({{"id", tilePhoto(current)}});
                      }});
}

TEST(EditInterruption, RestoringARemovedPhoto)
{
    checkEveryRename({[](RemovalProject& project) {
                          project.run("remove-photo", JSON::object({{"id", tilePhoto(project.current())}}));
                      },
                      "restore-photo",
                      [](const JSON& current) { return JSON::object({{"id", *current["removed_photo_id"]}}); },
                      true});
}

TEST(EditInterruption, ReplacingATile)
{
    checkEveryRename({{}, "replace", [](const JSON&) { return JSON::object({{"slot", 3}}); }});
}

TEST(EditInterruption, ChangingTheSettings)
{
    checkEveryRename({{},
                      "settings",
                      [](const JSON&) { return JSON::object({{"caption", "Fifty years of rain"}}); },
                      false,
                      true});
}

TEST(EditInterruption, UndoingARemovalAndAReplacement)
{
    for (const char* edit : {"remove-photo", "replace"}) {
        SCOPED_TRACE(edit);
        checkEveryRename({[edit](RemovalProject& project) {
                              const JSON current = project.current();
                              project.run(edit, std::string_view(edit) == "replace"
                                                    ? JSON::object({{"slot", 3}})
                                                    : JSON::object({{"id", tilePhoto(current)}}));
                          },
                          "undo", [](const JSON&) { return JSON::object(); }, true});
    }
}

}  // namespace
}  // namespace rirazovar
