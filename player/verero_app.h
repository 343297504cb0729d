#pragma once
// The Ruvu Verero, the system's second program: it plays a saved show package in a show window or a video
// of a show in a video window. This is its start and its one road for opening anything: the start window
// with "Open…", the package beside the player's folder and those named on its command line, the desktop's
// open requests (org.freedesktop.Application on the session bus, or the files after --open), the open
// panel, the list of open player windows, and keeping the display awake while any of them is open.
// Everything here runs on the GUI thread.
#include <QDBusAbstractAdaptor>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/json.h"

class QApplication;
class QWidget;

namespace rirazovar {

class PlayerWindow;

// The last path component's extension: what follows its last dot, when the dot is not its first
// character ("Trip.mp4" gives "mp4", ".old.plendeck" "plendeck", ".hidden" nothing). A trailing slash
// is ignored.
[[nodiscard]] QString pathExtension(const QUrl& url);
// The last path component without that extension ("Trip.mp4" gives "Trip").
[[nodiscard]] QString fileNameWithoutExtension(const QUrl& url);

// The title of a package's window: its info document's "title" when that is a text (even an empty
// one), else the package's file name without its extension.
[[nodiscard]] QString showTitle(const JSON& info, const QUrl& url);

// One open player window and the file it plays.
struct OpenWindow {
    QPointer<PlayerWindow> window;
    QUrl url;
};
// The open show and video windows, in the order they were opened; the list keeps them until they close.
[[nodiscard]] std::vector<OpenWindow>& openWindows();

// What the player asks of the user and the windows it makes, replaceable by tests: an alert with its
// message and its informative text, the open panel's choice, and the makers of show and video windows
// (VereroWindow::makeWindow and makeVideoWindow).
struct PlayerPrompts {
    std::function<void(const QString& message, const QString& informative)> alert;
    std::function<std::optional<QUrl>(QWidget* parent)> openPanel;
    std::function<PlayerWindow*(const std::filesystem::path& package, const QString& title)> makeShowWindow;
    std::function<PlayerWindow*(const QUrl& url)> makeVideoWindow;
};
[[nodiscard]] PlayerPrompts& playerPrompts();

// Opens a package or a video: brings its window to the front when it is open already; else a package
// that this version can play opens in a show window (one it cannot play gives the alert), anything else
// in a video window, which is then registered, shown, kept awake and noted in the recent documents.
void openShowOrVideo(const QUrl& url);
// The open panel: a show package (a folder, chosen as one item) or a video; its choice is opened.
void presentOpenPanel(QWidget* parent = nullptr);
// Keeps the display awake from the first open player window to the last (the start window not counted).
void updateKeepAwake();
// A player window is closing: it leaves the list, and the display may sleep again.
void forgetClosedWindow(PlayerWindow* window);

// The switch the desktop entry puts before the files it hands over when a launcher starts the program
// itself rather than asking it over D-Bus: every argument after it is an open request (packages and
// videos alike), as the desktop's Open call would make.
inline constexpr const char* desktopOpenSwitch = "--open";

// What the program is given at launch. Before the desktop's switch, each argument that ends with
// ".plendeck" names a package (a relative one taken from the working folder) and every other argument is
// ignored; after it, every argument is a file the desktop hands over.
struct LaunchRequests {
    QList<QUrl> packages;
    QList<QUrl> handedOver;
};
[[nodiscard]] LaunchRequests launchRequests(const QStringList& arguments, const QString& workingFolder);

// The player's own bundle: the program's folder when that folder holds the player's resources (the
// player's folder as the application copies it beside a show package), else the program itself (an
// installed player in <prefix>/bin, or one in a build tree).
[[nodiscard]] std::filesystem::path playerBundle(const std::filesystem::path& program);

// The program's start and its answers to the desktop.
class PlayerDelegate {
public:
    // At launch: the first show package in the folder that holds the player's bundle (in the folder's own
    // order, hidden entries included), then the packages named on the command line, then what the desktop
    // handed over (launchRequests).
    static void applicationDidFinishLaunching(const std::filesystem::path& bundleFolder, const QStringList& arguments);
    // The desktop's open request: each file, in order.
    static void open(const QList<QUrl>& urls);
};

// org.freedesktop.Application: the desktop's open and activate requests for the player's application id.
class PlayerApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    // `activate` brings the start window back.
    PlayerApplicationAdaptor(QObject* parent, std::function<void()> activate);

public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& name, const QVariantList& parameter, const QVariantMap& platformData);

private:
    std::function<void()> activate_;
};

// The program: the start window, the desktop's requests, the launch opening; ends when its last window
// closes. A second start hands its files (or an activation) to the player already running and ends.
class VereroApp {
public:
    static constexpr int startWidth = 560;
    static constexpr int startHeight = 380;

    // The start window (title, "Open…" with Ctrl+O), not yet shown.
    [[nodiscard]] static PlayerWindow* makeStartWindow();
    // Light or dark colours for the player's windows, following the desktop's appearance.
    static void applyAppearance();
    static int run(QApplication& application);
};

}  // namespace rirazovar
