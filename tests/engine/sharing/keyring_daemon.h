#pragma once
// A real GNOME Keyring daemon for the keyring tests, on the private session bus that ctest's keyring
// entries start (dbus-run-session with tests/engine/sharing/data/private-session-bus.conf, which starts
// no service on demand). Its home is a temporary folder, its login keyring made new with a known password
// and unlocked, so the user's own keyring is never touched.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/programs.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace rirazovar::testing {

// Set by the ctest entries that run the keyring tests on their own bus; never set on the desktop's.
inline constexpr const char* privateSessionBusVariable = "RIRAZOVAR_PRIVATE_SESSION_BUS";

[[nodiscard]] inline bool onPrivateSessionBus() { return std::getenv(privateSessionBusVariable) != nullptr; }

// Whether a name has an owner on the session bus.
[[nodiscard]] inline bool busNameOwned(const std::string& name)
{
    const ProgramRun run = runProgram({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                       "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name});
    return run.exitStatus == 0 && run.output.find("boolean true") != std::string::npos;
}

class KeyringDaemon {
public:
    static constexpr const char* serviceName = "org.freedesktop.secrets";
    static constexpr const char* loginCollection = "/org/freedesktop/secrets/collection/login";

    explicit KeyringDaemon(const std::string& password = "correct horse")
    {
        std::filesystem::create_directories(folder_ / "run");
        std::filesystem::permissions(folder_ / "run", std::filesystem::perms::owner_all);
        int input[2];
        if (::pipe(input) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        std::vector<std::string> arguments{"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets",
                                           "--control-directory=" + (folder_ / "run" / "keyring").string()};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        // The daemon reads the login keyring's password from its input until it ends.
        [[maybe_unused]] const auto written = ::write(input[1], password.data(), password.size());
        ::close(input[1]);

        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pid_ > 0 && !busNameOwned(serviceName) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    ~KeyringDaemon()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

    KeyringDaemon(const KeyringDaemon&) = delete;
    KeyringDaemon& operator=(const KeyringDaemon&) = delete;

    [[nodiscard]] bool running() const { return pid_ > 0 && busNameOwned(serviceName); }

    // Locks the login keyring, as the desktop does when the screen locks; gnome-keyring asks nobody.
    [[nodiscard]] bool lock() const
    {
        return runProgram({"dbus-send", "--session", "--print-reply", std::string("--dest=") + serviceName,
                           "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                           std::string("array:objpath:") + loginCollection})
                   .exitStatus == 0;
    }

private:
    TemporaryFolder folder_;
    // The daemon keeps its keyrings and its control socket in its own home.
    ScopedVariable home_{"HOME", folder_.path().string()};
    ScopedVariable data_{"XDG_DATA_HOME", (folder_ / "share").string()};
    ScopedVariable config_{"XDG_CONFIG_HOME", (folder_ / "config").string()};
    ScopedVariable cache_{"XDG_CACHE_HOME", (folder_ / "cache").string()};
    ScopedVariable runtime_{"XDG_RUNTIME_DIR", (folder_ / "run").string()};
    pid_t pid_ = -1;
};

}  // namespace rirazovar::testing
