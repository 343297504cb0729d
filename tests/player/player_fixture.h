#pragma once
// What the player's tests share: windows made without a web view or a video (their maker and title
// recorded), alerts and open-panel answers recorded and given, and a minimal show package.
#include <QString>
#include <QUrl>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "player/player_window.h"
#include "player/verero_app.h"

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

}  // namespace rirazovar::testing
