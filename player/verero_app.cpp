#include "player/verero_app.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileDialog>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

#include "engine/core/json.h"
#include "engine/shows/show_package.h"
#include "player/keep_awake.h"
#include "player/player_window.h"
#include "player/recent_documents.h"
#include "player/start_view.h"
#include "player/verero_window.h"
#include "player/video_window.h"
#include "show-support/appearance.h"
#include "show-support/localized.h"

namespace rirazovar {

namespace {

const QString packageExtension = QString::fromUtf8(ShowPackage::fileExtension.data(),
                                                   static_cast<qsizetype>(ShowPackage::fileExtension.size()));
// The videos the open panel offers, by extension.
const QStringList videoPatterns = {"*.mp4", "*.m4v", "*.mov", "*.mkv", "*.webm", "*.avi", "*.mpg", "*.mpeg", "*.ogv"};

QString lastComponent(const QUrl& url)
{
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

std::filesystem::path localPath(const QUrl& url) { return std::filesystem::path(url.toLocalFile().toStdString()); }

std::optional<QUrl> runOpenPanel(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowTitle(ui::localized("Choose a show package (.plendeck) or a video of the show."));
    dialog.setNameFilter(ui::localized("Show packages and videos") + QStringLiteral(" (*.") + packageExtension + u' '
                         + videoPatterns.join(u' ') + u')');
    // A package is a folder: entering it chooses it.
    std::optional<QUrl> package;
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&](const QString& folder) {
        if (pathExtension(QUrl::fromLocalFile(folder)) == packageExtension) {
            package = QUrl::fromLocalFile(QDir::cleanPath(folder));
            static_cast<QDialog&>(dialog).done(QDialog::Accepted);
        }
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (package)
        return package;
    const QList<QUrl> chosen = dialog.selectedUrls();
    return chosen.isEmpty() ? std::nullopt : std::optional<QUrl>(chosen.first());
}

void registerWindow(PlayerWindow* window, const QUrl& url)
{
    window->setWindowFilePath(url.toLocalFile());
    openWindows().push_back({window, url});
    window->show();
    window->raise();
    window->activateWindow();
    updateKeepAwake();
    QObject::connect(window, &PlayerWindow::willClose, window, [window] { forgetClosedWindow(window); },
                     Qt::SingleShotConnection);
    noteRecentDocument(url);
}

}  // namespace

QString pathExtension(const QUrl& url)
{
    const QString name = lastComponent(url);
    const auto dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString fileNameWithoutExtension(const QUrl& url)
{
    const QString name = lastComponent(url);
    const auto dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString showTitle(const JSON& info, const QUrl& url)
{
    if (const JSON* title = info.find("title"); title != nullptr)
        if (const auto text = title->asString())
            return QString::fromStdString(*text);
    return fileNameWithoutExtension(url);
}

std::vector<OpenWindow>& openWindows()
{
    static std::vector<OpenWindow> windows;
    return windows;
}

PlayerPrompts& playerPrompts()
{
    static PlayerPrompts prompts{
        [](const QString& message, const QString& informative) {
            const std::unique_ptr<QMessageBox> box(makePlayerAlert(QMessageBox::Warning, message, informative));
            box->exec();
        },
        runOpenPanel,
        VereroWindow::makeWindow,
        makeVideoWindow,
    };
    return prompts;
}

void openShowOrVideo(const QUrl& url)
{
    for (const OpenWindow& open : openWindows()) {
        if (open.window != nullptr && open.url == url) {
            open.window->raise();
            open.window->activateWindow();
            return;
        }
    }
    PlayerWindow* window = nullptr;
    if (pathExtension(url) == packageExtension) {
        const auto info = ShowPackage::info(localPath(url));
        if (!info) {
            playerPrompts().alert(ui::localized("This show can’t be played"),
                                  ui::localized("It was made by a newer Rirazovar, or it is incomplete. Update the "
                                                "Ruvu Verero and try again."));
            return;
        }
        window = playerPrompts().makeShowWindow(localPath(url), showTitle(*info, url));
    } else {
        window = playerPrompts().makeVideoWindow(url);
    }
    registerWindow(window, url);
}

void presentOpenPanel(QWidget* parent)
{
    if (const auto url = playerPrompts().openPanel(parent))
        openShowOrVideo(*url);
}

void updateKeepAwake()
{
    KeepAwake& keepAwake = KeepAwake::shared();
    if (openWindows().empty() && keepAwake.isHeld())
        keepAwake.end();
    else if (!openWindows().empty() && !keepAwake.isHeld())
        keepAwake.begin(ui::localized("Playing the show"));
}

void forgetClosedWindow(PlayerWindow* window)
{
    auto& windows = openWindows();
    std::erase_if(windows, [window](const OpenWindow& open) { return open.window == window || open.window == nullptr; });
    updateKeepAwake();
    window->deleteLater();
}

LaunchRequests launchRequests(const QStringList& arguments, const QString& workingFolder)
{
    const QDir working(workingFolder);
    const QString suffix = u'.' + packageExtension;
    LaunchRequests requests;
    bool handedOver = false;
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (handedOver)
            requests.handedOver << QUrl::fromLocalFile(working.absoluteFilePath(argument));
        else if (argument == QLatin1String(desktopOpenSwitch))
            handedOver = true;
        else if (argument.endsWith(suffix))
            requests.packages << QUrl::fromLocalFile(working.absoluteFilePath(argument));
    }
    return requests;
}

std::filesystem::path playerBundle(const std::filesystem::path& program)
{
    std::error_code error;
    if (std::filesystem::is_directory(program.parent_path() / "Resources" / "app", error))
        return program.parent_path();
    return program;
}

void PlayerDelegate::applicationDidFinishLaunching(const std::filesystem::path& bundleFolder, const QStringList& arguments)
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry(bundleFolder, error), end; !error && entry != end; entry.increment(error)) {
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(entry->path().string()));
        if (pathExtension(url) == packageExtension) {
            openShowOrVideo(url);
            break;
        }
    }
    const LaunchRequests requests = launchRequests(arguments, QDir::currentPath());
    for (const QUrl& package : requests.packages)
        openShowOrVideo(package);
    open(requests.handedOver);
}

void PlayerDelegate::open(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            openShowOrVideo(url);
}

PlayerApplicationAdaptor::PlayerApplicationAdaptor(QObject* parent, std::function<void()> activate)
    : QDBusAbstractAdaptor(parent), activate_(std::move(activate))
{
}

void PlayerApplicationAdaptor::Activate(const QVariantMap&) { activate_(); }

void PlayerApplicationAdaptor::Open(const QStringList& uris, const QVariantMap&)
{
    QList<QUrl> urls;
    for (const QString& uri : uris)
        urls << QUrl(uri);
    PlayerDelegate::open(urls);
}

void PlayerApplicationAdaptor::ActivateAction(const QString&, const QVariantList&, const QVariantMap&) { activate_(); }

PlayerWindow* VereroApp::makeStartWindow()
{
    auto* window = new PlayerWindow;
    window->setObjectName(QStringLiteral("startWindow"));
    window->setWindowTitle(QString::fromUtf8(playerName));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new StartView(window));
    window->setMinimumSize(startWidth, startHeight);
    window->resize(window->minimumSize());
    window->centre();
    return window;
}

void VereroApp::applyAppearance()
{
    const bool dark = Appearance::shared().isDark();
    QPalette colours = QApplication::style()->standardPalette();
    if (dark) {
        colours.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
        colours.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf2));
        colours.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        colours.setColor(QPalette::AlternateBase, QColor(0x32, 0x32, 0x32));
        colours.setColor(QPalette::Text, QColor(0xf2, 0xf2, 0xf2));
        colours.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
        colours.setColor(QPalette::ButtonText, QColor(0xf2, 0xf2, 0xf2));
        colours.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3c));
        colours.setColor(QPalette::ToolTipText, QColor(0xf2, 0xf2, 0xf2));
        colours.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
        colours.setColor(QPalette::HighlightedText, Qt::white);
        colours.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
        colours.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
        colours.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    }
    QApplication::setPalette(colours);
}

int VereroApp::run(QApplication& application)
{
    application.setApplicationName(QStringLiteral("ruvu-verero"));
    application.setApplicationDisplayName(QString::fromUtf8(playerName));
    application.setDesktopFileName(QString::fromLatin1(playerApplicationID));
    application.setStyle(QStringLiteral("Fusion"));
    installPlayerLanguage();

    // One player per session: a second start hands its packages (or an activation) to the first.
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QString::fromLatin1(playerApplicationID);
    if (bus.isConnected() && bus.interface()->isServiceRegistered(service)) {
        const LaunchRequests requests = launchRequests(application.arguments(), QDir::currentPath());
        QStringList uris;
        for (const QUrl& url : requests.packages + requests.handedOver)
            uris << url.toString();
        QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(playerObjectPath),
                                                           QStringLiteral("org.freedesktop.Application"),
                                                           uris.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
        if (!uris.isEmpty())
            call << uris;
        call << QVariantMap();
        if (bus.call(call).type() == QDBusMessage::ReplyMessage)
            return 0;
    }

    applyAppearance();
    QObject::connect(&Appearance::shared(), &Appearance::changed, &application, &VereroApp::applyAppearance);
    PlayerWindow* start = makeStartWindow();
    QObject requests;
    new PlayerApplicationAdaptor(&requests, [start] {
        start->show();
        start->raise();
        start->activateWindow();
    });
    if (bus.isConnected()) {
        bus.registerObject(QString::fromLatin1(playerObjectPath), &requests);
        bus.registerService(service);
    }
    start->show();
    const std::filesystem::path program = QCoreApplication::applicationFilePath().toStdString();
    PlayerDelegate::applicationDidFinishLaunching(playerBundle(program).parent_path(), application.arguments());
    const int status = application.exec();
    delete start;
    return status;
}

}  // namespace rirazovar
