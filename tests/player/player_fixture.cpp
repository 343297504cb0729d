#include "tests/player/player_fixture.h"

#include <QApplication>

namespace rirazovar::testing {

PlayerStandIns::PlayerStandIns() : saved_(playerPrompts())
{
    PlayerPrompts& prompts = playerPrompts();
    prompts.alert = [this](const QString& message, const QString& informative) { alerts.emplace_back(message, informative); };
    prompts.openPanel = [this](QWidget*) {
        ++panelsShown;
        return panelAnswer;
    };
    prompts.makeShowWindow = [this](const std::filesystem::path& package, const QString& title) {
        made.push_back({QStringLiteral("show"), title, package, {}});
        auto* window = new PlayerWindow;
        window->setWindowTitle(title);
        return window;
    };
    prompts.makeVideoWindow = [this](const QUrl& url) {
        made.push_back({QStringLiteral("video"), fileNameWithoutExtension(url), {}, url});
        auto* window = new PlayerWindow;
        window->setWindowTitle(fileNameWithoutExtension(url));
        return window;
    };
}

PlayerStandIns::~PlayerStandIns()
{
    const auto windows = openWindows();
    for (const OpenWindow& open : windows)
        if (open.window != nullptr)
            open.window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    playerPrompts() = saved_;
}

std::filesystem::path writePackage(const std::filesystem::path& folder, const std::string& name, const std::optional<JSON>& info)
{
    const auto package = folder / name;
    std::filesystem::create_directories(package / "Contents");
    if (info)
        info->writePythonFile(package / "Contents" / "info.json");
    return package;
}

JSON playableInfo(std::initializer_list<JSON::Member> members)
{
    JSON info = JSON::object({{"format", "plendeck"}, {"version", 1}});
    for (const auto& [key, value] : members)
        info.set(key, value);
    return info;
}

}  // namespace rirazovar::testing
