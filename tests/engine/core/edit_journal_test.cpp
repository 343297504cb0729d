#include "engine/core/edit_journal.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/file_replacement.h"
#include "engine/core/project_lock.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A project folder holding data/removed.json ("old list") and output/current.json ("old layout"),
// with data/manifest.json missing.
struct JournalProject {
    JournalProject()
    {
        fs::create_directories(root / "data");
        fs::create_directories(root / "output");
        replaceFile(removed, std::string_view("old list"));
        replaceFile(current, std::string_view("old layout"));
    }

    [[nodiscard]] std::string text(const fs::path& file) const
    {
        return fs::exists(file) ? testing::readText(file) : "(missing)";
    }
    [[nodiscard]] Names state() const { return {text(removed), text(manifest), text(current)}; }
    // The state as a reader without the lock reads it.
    [[nodiscard]] Names settledState() const
    {
        Names seen;
        EditJournal::readSettled(root, [&](const EditJournal::Locate& locate) {
            seen.clear();
            for (const fs::path& file : {removed, manifest, current}) {
                const auto path = locate(file);
                seen.push_back(path ? text(*path) : "(missing)");
            }
        });
        return seen;
    }
    [[nodiscard]] EditJournal journal() const { return EditJournal(root, {removed, manifest}, current); }

    testing::TemporaryFolder scratch;
    fs::path root = scratch / "project";
    fs::path removed = root / "data" / "removed.json";
    fs::path manifest = root / "data" / "manifest.json";
    fs::path current = root / "output" / "current.json";
};

const Names oldState{"old list", "(missing)", "old layout"};
const Names newState{"new list", "new manifest", "new layout"};

// Runs the edit in a child process that ends without any cleaning up, as a process killed there.
void runAndStop(const std::function<void()>& edit)
{
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            edit();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(EditJournal, AFinishedEditKeepsItsFilesAndLeavesNoJournal)
{
    // Committed by replacing the commit file, or, for an edit that leaves it alone, by finishing.
    for (const bool replacesCommitFile : {true, false}) {
        JournalProject project;
        {
            EditJournal edit = project.journal();
            replaceFile(project.removed, std::string_view("new list"));
            replaceFile(project.manifest, std::string_view("new manifest"));
            if (replacesCommitFile)
                replaceFile(project.current, std::string_view("new layout"));
            edit.finish();
        }
        EXPECT_EQ(project.state(), (Names{"new list", "new manifest", replacesCommitFile ? "new layout" : "old layout"}))
            << replacesCommitFile;
        EXPECT_EQ(testing::folderEntries(project.root), (Names{"data", "output"})) << replacesCommitFile;
    }
}

TEST(EditJournal, AnEditThatFailsBeforeItsCommitIsUndoneAtOnce)
{
    JournalProject project;
    // A link that leads out of the project is kept as the link it is, never followed.
    const fs::path elsewhere = project.scratch / "elsewhere.json";
    fs::create_symlink(elsewhere, project.root / "data" / "linked.json");
    try {
        const EditJournal edit(project.root, {project.removed, project.manifest, project.root / "data" / "linked.json"},
                               project.current);
        replaceFile(project.removed, std::string_view("new list"));
        replaceFile(project.manifest, std::string_view("new manifest"));
        replaceFile(project.root / "data" / "linked.json", std::string_view("new"));
        throw std::runtime_error("the render failed");
    } catch (const std::runtime_error&) {
    }
    // The file that was there is back, the one that was missing is gone again, a link is a link again.
    EXPECT_EQ(project.state(), oldState);
    EXPECT_EQ(fs::read_symlink(project.root / "data" / "linked.json"), elsewhere);
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_EQ(testing::folderEntries(project.root), (Names{"data", "output"}));

    // Once the commit file is replaced, a failure after it keeps the edit.
    try {
        const EditJournal edit = project.journal();
        replaceFile(project.removed, std::string_view("new list"));
        replaceFile(project.current, std::string_view("new layout"));
        throw std::runtime_error("a failure after the commit");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(project.state(), (Names{"new list", "(missing)", "new layout"}));
    EXPECT_EQ(testing::folderEntries(project.root), (Names{"data", "output"}));
}

TEST(EditJournal, TheNextHolderOfTheLockSettlesAnEditThatWasCutShort)
{
    const struct {
        const char* name;
        int filesWritten;         // of removed, manifest
        bool commitFileReplaced;  // current
        Names settled;
    } cases[] = {
        {"stopped before any write", 0, false, oldState},
        {"stopped between two files", 1, false, oldState},
        {"stopped before its commit", 2, false, oldState},
        {"stopped after its commit", 2, true, newState},
    };
    for (const auto& c : cases) {
        JournalProject project;
        runAndStop([&] {
            // Left on purpose, as a process killed here leaves it.
            auto* edit = new EditJournal(project.journal());
            static_cast<void>(edit);
            if (c.filesWritten >= 1)
                replaceFile(project.removed, std::string_view("new list"));
            if (c.filesWritten >= 2)
                replaceFile(project.manifest, std::string_view("new manifest"));
            if (c.commitFileReplaced)
                replaceFile(project.current, std::string_view("new layout"));
        });
        EXPECT_TRUE(fs::is_directory(project.root / ".edit-journal")) << c.name;

        // A reader that cannot take the lock reads now what the settling will leave.
        EXPECT_EQ(project.settledState(), c.settled) << c.name;
        { const ProjectLock lock = ProjectLock::acquire(project.root); }
        EXPECT_EQ(project.state(), c.settled) << c.name;
        EXPECT_EQ(testing::folderEntries(project.root), (Names{"data", "output"})) << c.name;
    }
}

// A writer whose edit commits, or ends, while a reader reads: the reader reads again, and what it keeps
// comes from one state, never the old list beside the new layout.
TEST(EditJournal, AReaderThatMeetsAnEditCommittingReadsAgain)
{
    JournalProject project;
    EditJournal edit = project.journal();
    replaceFile(project.removed, std::string_view("new list"));
    replaceFile(project.manifest, std::string_view("new manifest"));
    EXPECT_EQ(project.settledState(), oldState);

    int reads = 0;
    Names seen;
    EditJournal::readSettled(project.root, [&](const EditJournal::Locate& locate) {
        ++reads;
        seen.clear();
        for (const fs::path& file : {project.removed, project.manifest, project.current}) {
            const auto path = locate(file);
            seen.push_back(path ? project.text(*path) : "(missing)");
            // The writer commits between the reader's first two files, and ends its journal.
            if (reads == 1 && file == project.removed) {
                replaceFile(project.current, std::string_view("new layout"));
                edit.finish();
            }
        }
    });
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(seen, newState);
}

TEST(EditJournal, RemainsAndStrangersAreClearedAndNothingOutsideIsTouched)
{
    JournalProject project;
    const fs::path outside = project.scratch / "outside.json";
    replaceFile(outside, std::string_view("outside"));
    // A journal being made when its process stopped, and a settled one not yet removed.
    fs::create_directories(project.root / ".edit-journal-0a1b2c3d4e5f6a7b");
    replaceFile(project.root / ".edit-journal-0a1b2c3d4e5f6a7b" / "0", std::string_view("old"));
    fs::create_directories(project.root / ".edit-journal-ffffffffffffffff");
    { const ProjectLock lock = ProjectLock::acquire(project.root); }
    EXPECT_EQ(testing::folderEntries(project.root), (Names{"data", "output"}));

    // A journal that names a file outside the folder, or keeps a version outside the journal, puts
    // nothing back there.
    fs::create_directories(project.root / ".edit-journal");
    replaceFile(project.root / ".edit-journal" / "journal.json",
                std::string_view(R"({"commit": {"file": "output/current.json", "kept": "0"},
                                    "files": [{"file": "../outside.json", "kept": null},
                                              {"file": "data/removed.json", "kept": "../../outside.json"}]})"));
    fs::create_hard_link(project.current, project.root / ".edit-journal" / "0");
    { const ProjectLock lock = ProjectLock::acquire(project.root); }
    EXPECT_EQ(testing::readText(outside), "outside");
    EXPECT_EQ(project.state(), oldState);
    EXPECT_EQ(testing::folderEntries(project.root), (Names{"data", "output"}));

    // A link planted under the journal's name is no journal: it goes, and its target stays.
    fs::create_symlink(outside, project.root / ".edit-journal");
    {
        const EditJournal edit = project.journal();
        replaceFile(project.removed, std::string_view("new list"));
        replaceFile(project.current, std::string_view("new layout"));
    }
    EXPECT_EQ(testing::readText(outside), "outside");
    EXPECT_EQ(project.state(), (Names{"new list", "(missing)", "new layout"}));
}

}  // namespace
}  // namespace rirazovar
