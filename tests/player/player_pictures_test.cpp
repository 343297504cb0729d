// A show package is someone else's file, opened as a user opens it, on a real (virtual) display: its
// pictures may hold far more pixels than their bytes tell, its show.json what costs a reader many times
// its size, and its texts control characters. The player and its web processes stay within a few
// hundred megabytes, and the window and the page show the texts without them. The offscreen run of the
// program skips it.
#include <QGuiApplication>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/json.h"
#include "engine/shows/show_server.h"
#include "player/player_window.h"
#include "player/verero_app.h"
#include "tests/support/app/page_script.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/resident_memory.h"
#include "tests/support/show_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::evaluate;

namespace {

// The web engine is prepared for the show once for the whole program, before its QApplication exists,
// beside the show window's tests (player_web_test.cpp).

bool picturesDisplayReachable() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

// The most memory the player, and each of its web processes, may have held at once while a show plays:
// with pictures to refuse, and with a show.json to read and clean.
constexpr std::int64_t playerMegabytes = 700;
constexpr std::int64_t webProcessMegabytes = 500;
constexpr std::int64_t showDocumentMegabytes = 500;
// How long the page may take to load, and for a script, on busy cores, its scene drawn in software.
constexpr int pageWait = 180000;
constexpr int scriptWait = 90000;

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The processes that descend from the one given, however deep (the web engine's zygote starts the
// renderers), by their ids.
std::vector<std::string> descendants(const std::string& pid)
{
    std::vector<std::pair<std::string, std::string>> parents;  // (process, its parent)
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // "pid (comm) state ppid …": the name may hold blanks and parentheses, so read after the last ")".
        const std::string stat = firstLine(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state, parent;
        rest >> state >> parent;
        parents.emplace_back(name, parent);
    }
    std::vector<std::string> found{pid};
    for (std::size_t at = 0; at < found.size(); ++at)
        for (const auto& [process, parent] : parents)
            if (parent == found[at])
                found.push_back(process);
    found.erase(found.begin());
    return found;
}

// The megabytes each process held at most: the player's own, and every one of its web processes'.
struct Peaks {
    std::int64_t player = 0;
    std::vector<std::pair<std::string, std::int64_t>> web;  // (process name, megabytes)
};

Peaks peaks()
{
    Peaks result;
    result.player = testing::statusKilobytes("self", "VmHWM") / 1024;
    for (const std::string& pid : descendants(std::to_string(::getpid())))
        result.web.emplace_back(firstLine(fs::path("/proc") / pid / "comm") + " " + pid, testing::statusKilobytes(pid, "VmHWM") / 1024);
    return result;
}

QString described(const Peaks& peaks)
{
    QString text = QString("player %1 MB").arg(peaks.player);
    for (const auto& [name, megabytes] : peaks.web)
        text += QString(", %1 %2 MB").arg(QString::fromStdString(name)).arg(megabytes);
    return text;
}

// A text the way a package's maker may write it: a bell, an escape sequence that colours a terminal,
// a line break and the override that turns "evil" into "live" on the screen.
const std::string hostileTitle = "Our day\a\x1b[31m\r\n\u202Eevil";
const QString shownTitle = QString::fromUtf8("Our day  [31m   evil");

// The package's info.json, with the hostile title.
void writeHostileInfo(const testing::ShowPackageFixture& fixture)
{
    JSON::object({{"format", "plendeck"}, {"version", 1}, {"title", hostileTitle}, {"memories", 1}})
        .writePythonFile(fixture.file("info.json"));
}

// A show of the one memory, its texts the hostile title.
JSON hostileShow(const std::string& photo)
{
    return JSON::object({
        {"title", hostileTitle},
        {"texts", JSON::object({{"name", hostileTitle}})},
        {"atlas", "/data/show/atlas-0f.jpg"},
        {"columns", 1},
        {"cell", 96},
        {"atlas_size", 96},
        {"videos", JSON::array()},
        {"photos", JSON::array({JSON::object({{"id", photo},
                                              {"x", 0},
                                              {"y", 0},
                                              {"w", 2400},
                                              {"h", 1697},
                                              {"index", 0},
                                              {"date", "2020-01-01T00:00:00"},
                                              {"location", hostileTitle},
                                              {"image", "/api/show/photo/" + photo + ".jpg"},
                                              {"fallback", "/data/previews/" + photo + ".jpg"}})})},
        {"mosaic_surface", "/data/show/mosaic-0f.png"},
        {"canvas", JSON::array({2400, 1697})},
    });
}

// The one window's show page, once the page says it is ready; the window is made small: the scene is
// drawn in software, and on two busy cores a large one leaves the page little time for the test's
// scripts (what the package weighs is the same at any size). Absent, with the page's failure in
// `failure`, when no window opened or the page never became ready.
QWebEnginePage* readyShowPage(QString& failure)
{
    if (openWindows().size() != 1) {
        failure = QString("%1 windows opened").arg(openWindows().size());
        return nullptr;
    }
    PlayerWindow* window = openWindows()[0].window;
    window->resize(480, 300);
    auto* view = window->findChild<QWebEngineView*>("showView");
    if (view == nullptr) {
        failure = "no show view";
        return nullptr;
    }
    QWebEnginePage& page = *view->page();
    if (!QTest::qWaitFor([&] { return evaluate(page, "document.documentElement?.className ?? ''", scriptWait).toString().contains("ready"); },
                         pageWait)) {
        failure = evaluate(page, "document.documentElement.className + ' ' + document.getElementById('loadError').textContent",
                           scriptWait).toString();
        return nullptr;
    }
    return &page;
}

// The processes that held more than they may, described; empty when none did.
QString overLimits(const Peaks& measured, std::int64_t playerLimit, std::int64_t webLimit)
{
    bool over = measured.player >= playerLimit || measured.web.empty();
    for (const auto& [name, megabytes] : measured.web)
        over = over || megabytes >= webLimit;
    return over ? described(measured) : QString();
}

}  // namespace

class PlayerPicturesWebTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!picturesDisplayReachable())
            QSKIP("needs a display: runs under xvfb-run as player_pictures");
    }

    // A case that failed leaves its window open: the next one starts with none.
    void cleanup()
    {
        while (!openWindows().empty()) {
            const std::size_t count = openWindows().size();
            if (PlayerWindow* window = openWindows().back().window)
                window->close();
            QTRY_VERIFY(openWindows().size() < count);
        }
    }

    // The package of one memory whose atlas, photo, preview and mosaic each hold 20000 × 20000 pixels,
    // and its detail tiles 12000 × 12000, each in a few megabytes, opened through the player's own road:
    // the window and the page come, and the player and its web processes stay within a few hundred
    // megabytes, every picture refused. The window and the page show the title without its controls.
    void hostilePicturesAndTextsReachNeitherMemoryNorScreen()
    {
        const testing::TemporaryHome home;
        const testing::TemporaryFolder folder;
        const testing::ShowPackageFixture fixture(folder.path());
        const std::string photo = testing::ShowPackageFixture::photoID;
        writeHostileInfo(fixture);
        const JSON show = hostileShow(photo);
        testing::writeBytes(fixture.file("show.json"), show.pythonDumpsText());
        testing::writeFlatJpeg(folder / "huge.jpg", 20'000, 20'000);
        for (const std::string& picture : {std::string("atlas.jpg"), "photos/" + photo + ".jpg", "previews/" + photo + ".jpg"})
            fs::copy_file(folder / "huge.jpg", fixture.file(picture), fs::copy_options::overwrite_existing);
        // The detail tiles within their few megabytes: 12000 × 12000 pixels in about 2 MB.
        testing::writeFlatJpeg(fixture.file("detail/" + photo + "-256.jpg"), 12'000, 12'000);
        fs::copy_file(fixture.file("detail/" + photo + "-256.jpg"), fixture.file("detail/" + photo + "-512.jpg"),
                      fs::copy_options::overwrite_existing);
        QVERIFY(fs::file_size(fixture.file("detail/" + photo + "-512.jpg")) < std::uintmax_t(ShowServer::maxTileBytes));
        testing::writeFlatPng(fixture.file("mosaic.png"), 20'000, 20'000);

        // Only what the show takes counts: the most this process has held so far is forgotten.
        testing::resetPeakMemory();
        openShowOrVideo(QUrl::fromLocalFile(QString::fromStdString(fixture.package.string())));
        QString failure;
        QWebEnginePage* opened = readyShowPage(failure);
        QVERIFY2(opened != nullptr, qPrintable(failure));
        QWebEnginePage& page = *opened;
        PlayerWindow* window = openWindows()[0].window;
        QCOMPARE(window->windowTitle(), shownTitle);
        QCOMPARE(evaluate(page, "document.getElementById('titleName').textContent", scriptWait).toString(), shownTitle);

        // Each picture asked for once more, as the page asks for it, and settled (drawn or refused); then
        // two frames drawn with whatever the page holds.
        evaluate(page, QString(R"(
            window.picturesSettled = null;
            Promise.all(['/data/show/atlas-0f.jpg', '/data/show/mosaic-0f.png', '/api/show/photo/%1.jpg',
                         '/data/previews/%1.jpg', '/api/show/tile/%1/256.jpg', '/api/show/tile/%1/512.jpg'].map(
              path => new Promise(resolve => {
                const image = new Image();
                image.onload = () => image.decode().then(() => resolve('drawn'), () => resolve('drawn'));
                image.onerror = () => resolve('refused');
                image.src = path;
              })))
              .then(answers => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(() => resolve(answers)))))
              .then(answers => { window.picturesSettled = answers.join(' '); });
            true)").arg(QString::fromStdString(photo)), scriptWait);
        QString settled;
        QVERIFY(QTest::qWaitFor([&] {
            settled = evaluate(page, "window.picturesSettled", scriptWait).toString();
            return !settled.isEmpty();
        }, pageWait));
        const Peaks measured = peaks();
        qInfo("%s; the pictures: %s", qPrintable(described(measured)), qPrintable(settled));
        QVERIFY2(overLimits(measured, playerMegabytes, webProcessMegabytes).isEmpty(), qPrintable(described(measured)));
        QCOMPARE(settled, QString("refused refused refused refused refused refused"));

        window->close();
        QTRY_VERIFY(openWindows().empty());
    }

    void hostileShowDocumentsReachNeitherMemoryNorScreen_data()
    {
        QTest::addColumn<testing::ShowPadding>("padding");
        QTest::newRow("numbers") << testing::ShowPadding::numbers;
        QTest::newRow("short texts") << testing::ShowPadding::shortStrings;
        QTest::newRow("texts of control characters") << testing::ShowPadding::controlStrings;
    }

    // The package of one memory whose show.json has the largest size the player reads, filled with what
    // costs a reader that builds the document many times its size, opened through the player's own road:
    // the page comes and shows the title without its controls, and the player and each of its web
    // processes stay within a few hundred megabytes.
    void hostileShowDocumentsReachNeitherMemoryNorScreen()
    {
        QFETCH(testing::ShowPadding, padding);
        const testing::TemporaryHome home;
        const testing::TemporaryFolder folder;
        const testing::ShowPackageFixture fixture(folder.path());
        writeHostileInfo(fixture);
        const std::string show = hostileShow(testing::ShowPackageFixture::photoID).pythonDumpsText();
        testing::writeBytes(fixture.file("show.json"),
                            testing::paddedShowText(show, padding, static_cast<std::size_t>(ShowServer::maxShowBytes)));
        QCOMPARE(fs::file_size(fixture.file("show.json")), std::uintmax_t(ShowServer::maxShowBytes));

        testing::resetPeakMemory();
        openShowOrVideo(QUrl::fromLocalFile(QString::fromStdString(fixture.package.string())));
        QString failure;
        QWebEnginePage* page = readyShowPage(failure);
        QVERIFY2(page != nullptr, qPrintable(failure));
        QCOMPARE(evaluate(*page, "document.getElementById('titleName').textContent", scriptWait).toString(), shownTitle);
        const Peaks measured = peaks();
        qInfo("%s", qPrintable(described(measured)));
        QVERIFY2(overLimits(measured, showDocumentMegabytes, showDocumentMegabytes).isEmpty(), qPrintable(described(measured)));

        openWindows()[0].window->close();
        QTRY_VERIFY(openWindows().empty());
    }
};
RIRAZOVAR_QT_TEST(PlayerPicturesWebTest)

}  // namespace rirazovar

#include "player_pictures_test.moc"
