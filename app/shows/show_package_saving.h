#pragma once
// Saving the open project's show as a show package, optionally with a copy of the Ruvu Verero beside it:
// the save dialog, the export off the GUI thread with its progress in the session's job, the copy of the
// player, the notice that tells how it went, and the package shown in the file manager.
#include <QPointer>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/core/json.h"

class QWidget;

namespace rirazovar {

class StudioSession;

// What saving a package takes from the application; tests replace any of it.
struct ShowPackageSaving {
    // The user's answer to the save dialog.
    struct Choice {
        std::filesystem::path destination;
        bool withPlayer = true;
    };
    // Asks where the package goes, suggesting the name; none when the dialog is cancelled.
    std::function<std::optional<Choice>(QWidget* parent, const QString& suggestedName)> ask;
    // Copies the player's folder to a place where nothing is; throws when it cannot.
    std::function<void(const std::filesystem::path& player, const std::filesystem::path& target)> copyPlayer;
    // Shows the saved package in the file manager.
    std::function<void(const std::filesystem::path& package)> reveal;
    // The folder that holds Resources/app (the web assets) and SharedSupport (the player).
    std::filesystem::path contents;
    // The Photos library the show draws place names and live-photo movies from.
    std::filesystem::path library;
    // The build's version; empty when it has none.
    QString version;

    // The application's own: the dialog below, a recursive copy, the file manager, the resources
    // folder, the Photos library in use and this build's version.
    [[nodiscard]] static ShowPackageSaving standard();
};

// Asks for a destination and starts writing the package there; returns once the dialog is closed and
// the work has begun. The outcome shows in the session's job and notice. On the GUI thread.
void saveShowPackage(StudioSession& session, const ShowPackageSaving& saving = ShowPackageSaving::standard());

// --- Its steps, each on its own for the tests ---

// The save dialog: a non-native file dialog with the suggested name, the show package's extension added
// to a name without one, a line on what is saved and the checkbox for the player (on at first). An
// existing package is chosen as a whole, not opened as a folder.
[[nodiscard]] std::optional<ShowPackageSaving::Choice> askForShowPackage(QWidget* parent, const QString& suggestedName);

// "Rirazovar " and the build's version, or "?" for a build without one.
[[nodiscard]] QString showPackageMaker(const QString& version);

// The export's progress, from any thread: every 10th photo and the last change the session's job, on
// the GUI thread; the others are dropped.
void showPackageProgress(std::int64_t done, std::int64_t total, QPointer<StudioSession> session);

// The player beside the package: the first folder of contents/SharedSupport, by name, that holds the
// "ruvu-verero" program; none without one.
[[nodiscard]] std::optional<std::filesystem::path> playerAppInBundle(const std::filesystem::path& contents);

// Puts a copy of the player beside the package, replacing only an earlier copy (a folder holding
// "ruvu-verero"). True when the copy stands there.
bool copyPlayerBeside(const std::filesystem::path& destination, const ShowPackageSaving& saving);

// What the export gave: the package's info, or the error's text.
struct ShowPackageResult {
    std::optional<JSON> info;
    QString error;
    bool playerCopied = false;
};

// The end, on the GUI thread: the job is over, the notice says how it went, and a saved package is
// shown in the file manager.
void finishShowPackage(const ShowPackageResult& result, StudioSession& session,
                       const std::filesystem::path& destination, const ShowPackageSaving& saving);

}  // namespace rirazovar
