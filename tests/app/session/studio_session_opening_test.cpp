// Opening a project that an edit left half made: the edit runs in a program of its own and is killed,
// or held as a writer busy in the middle of it, at each of its renames in turn; the session opened then
// shows the project as it was before the edit or as the edit left it, whole, never a mix of the two
// (but for the settings, which are saved before the poster is rendered and may stand beside the poster
// before).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/session/studio_session.h"
#include "engine/core/json_members.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace rirazovar {

namespace fs = std::filesystem;
using testing::SessionProject;

namespace {

// The program built beside this test that runs one edit and is interrupted at a rename.
fs::path editProgram() { return fs::read_symlink("/proc/self/exe").parent_path() / "interrupted_edit_program"; }

// One run of the edit program; killed, if it still runs, when the value goes.
class EditRun {
public:
    // Rename 0 runs the edit whole; its output (the renames it made) goes to the file.
    EditRun(const fs::path& project, const std::string& action, const JSON& payload, int rename,
            const std::string& how, const fs::path& output)
    {
        const std::string program = editProgram().string();
        const std::vector<std::string> arguments{program, project.string(), action, payload.pythonCanonicalText(),
                                                 std::to_string(rename), how};
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            throw std::system_error(spawned, std::generic_category(), program);
    }
    ~EditRun()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    EditRun(const EditRun&) = delete;
    EditRun& operator=(const EditRun&) = delete;

    // The wait status once the program ends (or, with WUNTRACED, stops), within two minutes.
    int wait(int options = 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (;;) {
            int status = 0;
            const pid_t changed = ::waitpid(pid_, &status, options | WNOHANG);
            if (changed == pid_) {
                if (!WIFSTOPPED(status))
                    pid_ = -1;
                return status;
            }
            if (changed < 0)
                throw std::system_error(errno, std::generic_category(), "waitpid");
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("the edit program did not finish within two minutes");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void kill() const { ::kill(pid_, SIGKILL); }

private:
    pid_t pid_ = -1;
};

void copyProject(const fs::path& from, const fs::path& to)
{
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// What the session shows of a project's documents.
struct Shown {
    JSON manifest;
    JSON settings;
    JSON layout;
    StudioSession::Documents removed;

    explicit Shown(const StudioSession& session)
        : manifest(session.manifest()), settings(session.settings()), layout(session.layout()),
          removed(session.removed())
    {
    }
    [[nodiscard]] bool operator==(const Shown& other) const = default;
    // The settings of one state beside the poster and photos of another.
    [[nodiscard]] bool settingsOfWithPosterOf(const Shown& settingsState, const Shown& posterState) const
    {
        return settings == settingsState.settings && manifest == posterState.manifest &&
               layout == posterState.layout && removed == posterState.removed;
    }
};

// The photo of a tile in the middle of the poster.
std::string tilePhoto(const JSON& current) { return stringMember((*current["tiles"]->asArray())[3], "id").value_or(""); }

struct Edit {
    std::string action;
    JSON payload;
    // The edit saves its settings before it renders them.
    bool savesSettingsFirst = false;

    // What a session may show of a project this edit left: the state before it, the one after it, or
    // the new settings beside the poster before.
    [[nodiscard]] bool mayLeave(const Shown& shown, const Shown& before, const Shown& after) const
    {
        return shown == before || shown == after || (savesSettingsFirst && shown.settingsOfWithPosterOf(after, before));
    }
};

}  // namespace

class StudioSessionOpeningTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testing::settle(); }

    void opensAnEditKilledAtEveryRenameOldOrNewWhole();
};

void StudioSessionOpeningTest::opensAnEditKilledAtEveryRenameOldOrNewWhole()
{
    testing::TemporaryHome home;
    SessionProject project;
    const testing::TemporaryFolder scratch;
    const std::vector<Edit> edits{
        {"remove-photo", JSON::object({{"id", tilePhoto(project.current())}})},
        {"settings", JSON::object({{"caption", "Fifty years of rain"}}), true},
    };
    for (const Edit& edit : edits) {
        // The state before the edit, and after it whole, as sessions show them.
        const fs::path start = scratch / (edit.action + "-start");
        copyProject(project.root(), start);
        std::optional<Shown> before;
        {
            StudioSession session(start);
            QVERIFY(testing::waitUntilIdle(session));
            QCOMPARE(session.loadError(), std::optional<QString>());
            before.emplace(session);
        }
        const fs::path finished = scratch / (edit.action + "-finished");
        copyProject(start, finished);
        const fs::path countFile = scratch / "renames";
        {
            EditRun whole(finished, edit.action, edit.payload, 0, "kill", countFile);
            const int status = whole.wait();
            QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, edit.action.c_str());
        }
        const int renameCount = std::stoi(testing::readText(countFile));
        QVERIFY(renameCount >= 1);
        std::optional<Shown> after;
        {
            StudioSession session(finished);
            QVERIFY(testing::waitUntilIdle(session));
            after.emplace(session);
        }
        QVERIFY(!(*before == *after));

        bool leftBehind = false;
        for (int nth = 1; nth <= renameCount; ++nth) {
            const QByteArray where = QByteArray::fromStdString(edit.action + " at rename " + std::to_string(nth));

            // Killed there: the session opens what the edit left as the old state or the new one, and
            // clears the files it left unfinished.
            const fs::path killed = scratch / (edit.action + "-killed-" + std::to_string(nth));
            copyProject(start, killed);
            {
                EditRun run(killed, edit.action, edit.payload, nth, "kill", scratch / "output");
                const int status = run.wait();
                QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, where);
            }
            leftBehind = leftBehind || !testing::temporaryFilesBelow(killed).empty();
            {
                StudioSession session(killed);
                QVERIFY2(testing::waitUntilIdle(session), where);
                QCOMPARE(session.loadError(), std::optional<QString>());
                const Shown shown(session);
                QVERIFY2(edit.mayLeave(shown, *before, *after), where);
                QVERIFY2(testing::temporaryFilesBelow(killed).empty(), where);
            }

            // Held there, the project's lock with it: the session opens at once with the state the
            // edit's journal keeps, and shows the same once the writer is gone and the project settled.
            const fs::path held = scratch / (edit.action + "-held-" + std::to_string(nth));
            copyProject(start, held);
            EditRun run(held, edit.action, edit.payload, nth, "hold", scratch / "output");
            QVERIFY2(WIFSTOPPED(run.wait(WUNTRACED)), where);
            const std::vector<fs::path> written = testing::temporaryFilesBelow(held);
            StudioSession session(held);
            QVERIFY2(session.job().busy, where);
            QVERIFY2(testing::temporaryFilesBelow(held) == written, where);
            QCOMPARE(session.loadError(), std::optional<QString>());
            const Shown seen(session);
            QVERIFY2(edit.mayLeave(seen, *before, *after), where);
            run.kill();
            const int status = run.wait();
            QVERIFY2(WIFSIGNALED(status), where);
            QVERIFY2(testing::waitUntilIdle(session), where);
            QVERIFY2(Shown(session) == seen, where);
            QVERIFY2(testing::temporaryFilesBelow(held).empty(), where);
        }
        // Stopped before a file's rename, the edit left the file's temporary behind.
        QVERIFY2(leftBehind, edit.action.c_str());
    }
}

RIRAZOVAR_QT_TEST(StudioSessionOpeningTest)

}  // namespace rirazovar

#include "studio_session_opening_test.moc"
