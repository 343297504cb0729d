#pragma once
// What the player's tests share: windows made without a web view or a video (their maker and title
// recorded), alerts and open-panel answers recorded and given, and a minimal show package.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "player/player_window.h"
#include "player/verero_app.h"
#include "tests/support/test_files.h"

namespace rirazovar::testing {

// Replaces the player's prompts and window makers while it lives; closes every window left open after.
class PlayerStandIns {
public:
    struct Made {
        QString kind;  // "show" or "video"
        QString title;
        std::filesystem::path package;  // the show's
        QUrl url;                        // the video's
    };

    PlayerStandIns();
    ~PlayerStandIns();
    PlayerStandIns(const PlayerStandIns&) = delete;
    PlayerStandIns& operator=(const PlayerStandIns&) = delete;

    std::vector<Made> made;
    std::vector<std::pair<QString, QString>> alerts;
    std::optional<QUrl> panelAnswer;
    int panelsShown = 0;

private:
    PlayerPrompts saved_;
};

// <folder>/<name>: Contents/info.json holding the document (or none for a package without one).
std::filesystem::path writePackage(const std::filesystem::path& folder, const std::string& name, const std::optional<JSON>& info);
// The playable info document, with the members given besides.
[[nodiscard]] JSON playableInfo(std::initializer_list<JSON::Member> members = {});

// The player's desktop entry's Exec line expanded for the files as a launcher expands it (its %F the
// files, each one argument), the program's name first as the entry writes it.
[[nodiscard]] QStringList expandedDesktopExec(const QStringList& files);

// The titles of the windows that are mapped on this test's X display, of every program, in the
// display's stacking order; none without an X display.
[[nodiscard]] QStringList displayWindowTitles();

// A player program started from its folder as a user starts it, on this test's display, with its
// resources its own (no contents folder of the tests), away from any desktop bus (no player already
// running takes its files) and with a home of its own; ended when the value goes.
class PlayerProgram {
public:
    PlayerProgram(const std::filesystem::path& program, const QStringList& arguments,
                  const std::vector<std::pair<QString, std::optional<QString>>>& environment = {});
    ~PlayerProgram();
    PlayerProgram(const PlayerProgram&) = delete;
    PlayerProgram& operator=(const PlayerProgram&) = delete;

    [[nodiscard]] QProcess& process() { return process_; }
    // Whether a window of this title shows within the time, the program still running.
    [[nodiscard]] bool showsWindow(const QString& title, int milliseconds);

private:
    TemporaryFolder home_;
    QProcess process_;
};

}  // namespace rirazovar::testing
