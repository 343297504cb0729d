#include "tests/player/player_fixture.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

#include "tests/support/app/source_tree.h"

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

QStringList expandedDesktopExec(const QStringList& files)
{
    const std::string entry = readText(sourceFolder() / "player/com.tarnwhistle.RuvuVerero.desktop");
    const auto start = entry.find("\nExec=");
    if (start == std::string::npos)
        return {};
    const auto end = entry.find('\n', start + 1);
    const QString line = QString::fromStdString(entry.substr(start + 6, end - start - 6));
    // The line holds no quoted arguments: its arguments are its words.
    QStringList arguments;
    for (const QString& word : line.split(u' ', Qt::SkipEmptyParts)) {
        if (word == QLatin1String("%F") || word == QLatin1String("%U"))
            arguments << files;
        else if (word == QLatin1String("%f") || word == QLatin1String("%u"))
            arguments << files.mid(0, 1);
        else
            arguments << word;
    }
    return arguments;
}

QStringList displayWindowTitles()
{
    using Reply = std::unique_ptr<void, decltype(&std::free)>;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return {};
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return {};
    }
    const auto atom = [connection](const char* name) {
        const Reply reply(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
                          &std::free);
        return reply ? static_cast<xcb_intern_atom_reply_t*>(reply.get())->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t name = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    QStringList titles;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const Reply tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (tree) {
        auto* reply = static_cast<xcb_query_tree_reply_t*>(tree.get());
        const xcb_window_t* children = xcb_query_tree_children(reply);
        for (int index = 0; index < xcb_query_tree_children_length(reply); ++index) {
            const Reply attributes(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[index]), nullptr),
                                   &std::free);
            if (!attributes || static_cast<xcb_get_window_attributes_reply_t*>(attributes.get())->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            const Reply property(xcb_get_property_reply(connection, xcb_get_property(connection, 0, children[index], name, utf8, 0, 1024), nullptr),
                                 &std::free);
            if (!property)
                continue;
            auto* value = static_cast<xcb_get_property_reply_t*>(property.get());
            titles << QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(value)), xcb_get_property_value_length(value));
        }
    }
    xcb_disconnect(connection);
    return titles;
}

PlayerProgram::PlayerProgram(const std::filesystem::path& program, const QStringList& arguments,
                             const std::vector<std::pair<QString, std::optional<QString>>>& environment)
{
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.remove(QStringLiteral("RIRAZOVAR_CONTENTS_DIR"));
    // A bus that is not there: the program neither finds another player nor starts a bus of its own.
    variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    const QString home = QString::fromStdString(home_.path().string());
    variables.insert(QStringLiteral("HOME"), home);
    for (const char* folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        variables.insert(QString::fromLatin1(folder), home + u'/' + QString::fromLatin1(folder));
    for (const auto& [name, value] : environment) {
        if (value)
            variables.insert(name, *value);
        else
            variables.remove(name);
    }
    process_.setProcessEnvironment(variables);
    process_.setWorkingDirectory(QString::fromStdString(program.parent_path().string()));
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QString::fromStdString(program.string()), arguments.mid(1));
}

PlayerProgram::~PlayerProgram()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

bool PlayerProgram::showsWindow(const QString& title, int milliseconds)
{
    // The desktop shows the program's name after a window's own title.
    const QString named = title + QString::fromUtf8(" — ") + QString::fromUtf8(playerName);
    return QTest::qWaitFor(
        [&] {
            const QStringList titles = displayWindowTitles();
            return process_.state() == QProcess::Running && (titles.contains(title) || titles.contains(named));
        },
        milliseconds);
}

}  // namespace rirazovar::testing
