// The show page through the show window's real server and scheme handler, on a project made by the
// project fixture: ready to record, a pass over the distinct or featured photos whose index walks
// through them and which ends when the estimate says, its captions and texts in the page's language,
// what it shows when the show cannot play, and the pictures of an opening, a memory and an overview.
#include <QApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/base/interface_language.h"
#include "app/shows/show_window.h"
#include "engine/core/json_members.h"
#include "engine/shows/show_server.h"
#include "engine/shows/show_timing.h"
#include "show-support/show_scheme_handler.h"
#include "tests/app/shows/show_web_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/source_tree.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/image_containers.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/place_fixtures.h"
#include "tests/support/project_fixture.h"
#include "tests/support/show_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t photos = 24;  // and the upload: 25 distinct photos, each on many tiles

// The fixture's project with everything a show draws from; its upload (the newest photo, 20 July 2024)
// was taken in Lisbon, which the gazetteer knows.
struct ShowProject : testing::ProjectFixture {
    ShowProject() : testing::ProjectFixture(Setup{.photos = photos, .showFiles = true})
    {
        const fs::path data = root() / "data";
        const testing::GPSTags lisbon{testing::GPSTags::dms(38, 43, 20.28), "N", testing::GPSTags::dms(9, 8, 21.48), "W"};
        const testing::Bytes jpeg = testing::fileBytes([](const fs::path& path) {
            testing::writeJpeg(path, ProjectFixture::photoImage(photos, 900, 600));
        });
        testing::writeBytes(data / "uploads" / (std::string(uploadID) + ".jpg"),
                            testing::jpegWithExif(jpeg, testing::exifWithGPS(lisbon)));
        testing::writeTowns(data, {{"Lisbon", "PT", 38.7223, -9.1393}, {"Porto", "PT", 41.1579, -8.6291}});
        testing::writeCountries(data, {{"PT", "Portugal"}});
    }
};

// The classic pass of `count` memories at a pace, and its seconds worked out by hand: the page must last
// what the recorder estimates, and the estimate these.
struct PassCase {
    std::int64_t pace;
    std::vector<std::string> featured;  // none: every photo of the show
    std::int64_t count;
    double seconds;
};

std::vector<std::string> firstPhotos(std::int64_t count)
{
    std::vector<std::string> ids;
    for (std::int64_t index = 0; index < count; ++index)
        ids.push_back((index < 10 ? "photo-0" : "photo-") + std::to_string(index));
    return ids;
}

double number(const JSON& value, std::string_view key)
{
    const JSON* member = value.find(key);
    return member != nullptr ? member->asDouble().value_or(-1) : -1;
}

QString text(QWebEnginePage& page, const QString& id)
{
    return testing::evaluate(page, u"document.getElementById('%1').textContent"_s.arg(id)).toString();
}

// Whether the page's report on its pass says this (the seconds left compared as numbers: the page
// writes whole ones without a fraction).
bool reports(const JSON& at, bool done, std::int64_t index, std::int64_t total, double remaining)
{
    return at["done"] == JSON(done) && integerMember(at, "index") == index && integerMember(at, "total") == total &&
           std::abs(number(at, "remaining") - remaining) < 1e-9;
}

// The window's picture once the frame drawn last has reached it (the view's grab shows what the
// compositor had before, for a moment).
void saveScreenshot(ShowWindow& window, const QString& name)
{
    testing::settle(window.page(), u"new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))"_s);
    QTest::qWait(400);
    testing::saveScreenshot(window.window(), name);
}

double opacity(QWebEnginePage& page, const QString& id)
{
    return testing::evaluate(page, u"(e => e.hidden ? 0 : Number(e.style.opacity))(document.getElementById('%1'))"_s.arg(id))
        .toDouble();
}

}  // namespace

class ShowPageTest : public QObject {
    Q_OBJECT
private slots:
    void carriesTheShowPolicy();
};

void ShowPageTest::carriesTheShowPolicy()
{
    // A meta element cannot hold frame-ancestors; everything else of the policy is the page's own.
    const std::optional<std::string> policy = testing::metaPolicy(testing::sourceFolder() / "resources/web/show.html");
    QVERIFY(policy);
    QCOMPARE(QString::fromStdString(*policy),
             QString::fromStdString(testing::withoutFrameAncestors(ShowServer::showCSP)));
}

// In the browser, under Xvfb. The cases share one home and one project, and the project's show window
// stays open from case to case: the first case opens it and watches it play; the others load their
// recordings in its page.
class ShowPageWebTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!testing::hasBrowserDisplay())
            QSKIP("Runs in the browser under Xvfb (the app_shows_show_page test).");
        home_ = std::make_unique<testing::TemporaryHome>();
        project_ = std::make_unique<ShowProject>();
    }
    void init()
    {
        installInterfaceLanguage("en");
        speak(u"en"_s);
    }
    void cleanupTestCase()
    {
        ShowWindow::closeAll();
        QTest::qWait(100);
        project_.reset();
        home_.reset();
        ShowSchemeHandler::preferredLocalizations = [] { return QLocale().uiLanguages(); };
    }

    void playsInTheWindow();
    void recordsFrameByFrame();
    void lastsWhatTheEstimateSays();
    void stepsWithoutTheDisplaysFrames();
    void speaksThePageLanguage();
    void showsWhatStopsTheShow();

private:
    static void speak(const QString& language)
    {
        ShowSchemeHandler::preferredLocalizations = [language] { return QStringList{language}; };
    }
    // The project's show window, showing the page for recording with the options. A window still open
    // for the project from an earlier case loads it in its own page (a fresh document, as a new window's
    // would be), without starting a browser page and playing the show first. A case that looks at no
    // picture has the page draw a small one (`width` device pixels wide): the page times and words its
    // pass the same at any size.
    static ShowWindow& recording(const fs::path& project, const ShowVideo::Options& options, const QString& mode = u"classic"_s,
                                 std::optional<std::int64_t> width = std::nullopt)
    {
        ShowWindow& window = ShowWindow::open(project);
        // Its scripts are asked only once the recording's page has come (not the show it opened with).
        // The window is out of sight meanwhile: on a busy software renderer the playing show's frames
        // come back to back, and the web engine puts the new page's loading after them.
        const QUrl url = ShowSchemeHandler::renderURL(mode, options, width);
        QSignalSpy loaded(&window.page(), &QWebEnginePage::loadFinished);
        window.window().hide();
        window.page().load(url);
        if (!QTest::qWaitFor([&] { return !loaded.isEmpty() && window.page().url() == url; }, 90000))
            qWarning("The recording's page did not come");
        window.window().show();
        return window;
    }
    // What plenRender.ready() answers, once the page has made the object (as a recorder waits for it).
    static JSON readiness(QWebEnginePage& page)
    {
        if (!QTest::qWaitFor([&] { return testing::evaluate(page, u"!!window.plenRender"_s).toBool(); }, 20000))
            return JSON(u"missing: %1 %2"_s.arg(testing::evaluate(page, u"document.documentElement.className"_s).toString(),
                                                 testing::evaluate(page, u"document.getElementById('loadError')?.textContent"_s).toString())
                            .toStdString());
        return testing::settle(page, u"plenRender.ready()"_s);
    }
    // Whether the page is ready to record; the test fails with what it answered instead.
    [[nodiscard]] static bool ready(QWebEnginePage& page)
    {
        const JSON answer = readiness(page);
        if (answer == JSON(true))
            return true;
        qWarning("The page answered %s", answer.pythonCompactText().c_str());
        return false;
    }
    static JSON pass(QWebEnginePage& page) { return testing::settle(page, u"plenRender.pass()"_s); }
    static JSON step(QWebEnginePage& page, double seconds)
    {
        return testing::settle(page, u"plenRender.step(%1)"_s.arg(seconds, 0, 'g', 17));
    }

    static constexpr std::int64_t smallWidth = 320;

    std::unique_ptr<testing::TemporaryHome> home_;
    std::unique_ptr<ShowProject> project_;
};

void ShowPageWebTest::playsInTheWindow()
{
    // In every language the window's controls keep to the top-left corner, 18 pixels in (the Ruvu
    // Verero's TV buttons take the top-right one at the same address), above the title, the themes and the
    // captions, which are measured where they lie when shown. Each language has a window of its own: a
    // playing show's requests would hold up a new page in the same one.
    const struct {
        QString language;
        QString music;
        QString fullScreen;
    } cases[] = {
        {u"en"_s, u"Music"_s, u"Full screen"_s},
        {u"de"_s, u"Musik"_s, u"Vollbild"_s},
        {u"fr"_s, u"Musique"_s, u"Plein \u00e9cran"_s},
    };
    for (const auto& c : cases) {
        ShowWindow::closeAll();
        speak(c.language);
        ShowWindow& window = ShowWindow::open(project_->root());
        // Drawn smaller than it opens: at its full size a software renderer on two busy cores draws the
        // playing show so slowly that the web engine holds the test's scripts back behind its frames.
        // The cases after it find the window at the size it opened with.
        const QSize opened = window.window().size();
        const QScopeGuard restore([&window, opened] { window.window().resize(opened); });
        window.window().resize(1024, 640);
        QWebEnginePage& page = window.page();
        QVERIFY(ready(page));
        QVERIFY(testing::reaches(page, u"ready"_s));
        QCOMPARE(page.url(), ShowSchemeHandler::showURL());
        // It plays by itself (as fast as a busy software renderer draws), with the window's controls.
        const double first = number(pass(page), "remaining");
        QTRY_VERIFY_WITH_TIMEOUT(number(pass(page), "remaining") < first - 0.5, 15000);
        QCOMPARE(text(page, u"music"_s), c.music);
        QCOMPARE(text(page, u"fullScreen"_s), c.fullScreen);
        QVERIFY(!testing::evaluate(page, u"document.getElementById('controls').hidden"_s).toBool());
        QCOMPARE(testing::evaluate(page, u"document.getElementById('musicFile').accept"_s).toString(), u"audio/*"_s);

        // The pointer keeps moving over the page, so that the controls stay in sight for the picture; the
        // test moves it too, and the controls come at once rather than fading in, since on two cores the
        // page's timers and fades can lag by many seconds.
        testing::evaluate(page, u"document.getElementById('controls').style.transition = 'none'"_s);
        testing::evaluate(page, u"window.moving = setInterval(() => document.dispatchEvent(new PointerEvent('pointermove')), 500)"_s);
        QTRY_VERIFY2_WITH_TIMEOUT(
            testing::evaluate(page, u"document.dispatchEvent(new PointerEvent('pointermove')),"
                                    u"getComputedStyle(document.getElementById('controls')).opacity"_s).toDouble() == 1.0,
            qPrintable(c.language + u": the controls are not in sight"_s), 20000);
        const QVariantList boxes = testing::evaluate(page, uR"((() => {
            const box = element => (r => [r.left, r.top, r.right, r.bottom])(element.getBoundingClientRect());
            const shown = id => {
              const element = document.getElementById(id);
              const hidden = element.hidden;
              element.hidden = false;
              const measured = box(element);
              element.hidden = hidden;
              return measured;
            };
            return [box(document.getElementById('controls')), shown('title'), shown('theme'), shown('caption')];
          })())"_s).toList();
        QCOMPARE(boxes.size(), 4);
        const auto rect = [](const QVariant& box) {
            const QVariantList edges = box.toList();
            return QRectF(QPointF(edges[0].toDouble(), edges[1].toDouble()), QPointF(edges[2].toDouble(), edges[3].toDouble()));
        };
        const QRectF controls = rect(boxes[0]);
        QVERIFY2(controls.topLeft() == QPointF(18, 18),
                 qPrintable(u"%1: the controls lie at %2, %3"_s.arg(c.language).arg(controls.left()).arg(controls.top())));
        const char* texts[] = {"title", "theme", "caption"};
        for (int index = 0; index < 3; ++index)
            QVERIFY2(controls.bottom() < rect(boxes[index + 1]).top(),
                     qPrintable(u"%1: the controls reach down to the %2"_s.arg(c.language, QString::fromLatin1(texts[index]))));
        saveScreenshot(window, u"show-window-controls-"_s + c.language);
        testing::evaluate(page, u"clearInterval(window.moving)"_s);
    }
}

void ShowPageWebTest::recordsFrameByFrame()
{
    const ShowProject& project = *project_;
    for (const QString& language : {u"en"_s, u"de"_s}) {
        speak(language);
        ShowWindow& window = recording(project.root(), ShowVideo::Options());
        QWebEnginePage& page = window.page();
        QVERIFY(ready(page));
        QVERIFY(testing::reaches(page, u"ready"_s));
        QCOMPARE(testing::settle(page, u"plenRender.start()"_s), JSON(true));
        const QString suffix = language == u"en"_s ? QString() : u"-"_s + language;

        // The opening: the title while the tiles gather into the poster.
        QCOMPARE(step(page, 5), JSON(true));
        QCOMPARE(text(page, u"titleName"_s), u"Anna"_s);
        QVERIFY(opacity(page, u"title"_s) > 0.99);
        saveScreenshot(window, u"show-window-opening"_s + suffix);

        // The first overview, after twelve memories: the whole poster and a theme.
        QCOMPARE(step(page, 184 - 5), JSON(true));
        QVERIFY(reports(pass(page), false, 12, 25, 222));
        QVERIFY(opacity(page, u"theme"_s) > 0.99);
        QCOMPARE(text(page, u"themeTitle"_s), language == u"en"_s ? u"LOVE"_s : u"LIEBE"_s);
        QCOMPARE(opacity(page, u"caption"_s), 0.0);
        saveScreenshot(window, u"show-window-overview"_s + suffix);

        // The newest memory, forward with its date and place.
        QCOMPARE(step(page, 377 - 184), JSON(true));
        QCOMPARE(*integerMember(pass(page), "index"), std::int64_t{25});
        QVERIFY(opacity(page, u"caption"_s) > 0.99);
        QCOMPARE(text(page, u"captionDate"_s), language == u"en"_s ? u"July 20, 2024"_s : u"20. Juli 2024"_s);
        QCOMPARE(text(page, u"captionPlace"_s), u"Lisbon, Portugal"_s);
        saveScreenshot(window, u"show-window-memory"_s + suffix);
    }
}

void ShowPageWebTest::lastsWhatTheEstimateSays()
{
    const ShowProject& project = *project_;
    const PassCase cases[] = {
        {14, {}, 25, 406},
        {5, firstPhotos(3), 3, 40},
        {9, firstPhotos(12), 12, 136},
        {10, {"photo-07"}, 1, 42},
        {14, firstPhotos(13), 13, 226},
    };
    for (const auto& c : cases) {
        const QString name = u"pace %1, %2 photos"_s.arg(c.pace).arg(c.count);
        ShowVideo::Options options;
        options.pace = c.pace;
        options.featured = c.featured;
        ShowWindow& window = recording(project.root(), options, u"classic"_s, smallWidth);
        QWebEnginePage& page = window.page();
        QVERIFY2(ready(page), qPrintable(name));
        // A classic pass tells no stories.
        const auto seconds = static_cast<double>(ShowVideo::passSeconds("classic", c.count, 0, c.pace));
        QCOMPARE(seconds, c.seconds);
        QCOMPARE(testing::settle(page, u"plenRender.start()"_s), JSON(true));
        JSON at = pass(page);
        QVERIFY2(reports(at, false, 0, c.count, seconds),
                 qPrintable(name + u": "_s + QString::fromStdString(at.pythonCompactText())));

        // The index walks through the memories: one after the opening, one more a memory later.
        step(page, 10);
        QCOMPARE(*integerMember(pass(page), "index"), std::int64_t{1});
        const std::int64_t walked = std::min<std::int64_t>(c.count, 12);
        for (std::int64_t memory = 2; memory <= walked; ++memory) {
            step(page, static_cast<double>(c.pace));
            QVERIFY2(integerMember(pass(page), "index") == memory, qPrintable(name));
        }

        // Half a second before its end the pass runs on; at the estimate it is done.
        const double before = seconds - 0.5 - (10 + static_cast<double>(c.pace * (walked - 1)));
        step(page, before);
        at = pass(page);
        QVERIFY2(at["done"] == JSON(false) && std::abs(number(at, "remaining") - 0.5) < 1e-9,
                 qPrintable(name + u": "_s + QString::fromStdString(at.pythonCompactText())));
        step(page, 0.5);
        at = pass(page);
        QVERIFY2(reports(at, true, c.count, c.count, 0),
                 qPrintable(name + u": "_s + QString::fromStdString(at.pythonCompactText())));
    }
}

// A recorder steps the page at its own pace: a step answers once its frame is drawn into the page, also
// while the display gives the page no frames at all, as for a page nobody sees.
void ShowPageWebTest::stepsWithoutTheDisplaysFrames()
{
    const ShowProject project;
    ShowWindow& window = recording(project.root(), ShowVideo::Options());
    QWebEnginePage& page = window.page();
    QVERIFY(ready(page));
    QCOMPARE(testing::settle(page, u"plenRender.start()"_s), JSON(true));
    const double first = number(pass(page), "remaining");
    page.setVisible(false);
    QTRY_COMPARE_WITH_TIMEOUT(testing::evaluate(page, u"document.visibilityState"_s).toString(), u"hidden"_s, 5000);
    QCOMPARE(testing::settle(page, u"new Promise(r => { requestAnimationFrame(() => r('frame')); setTimeout(() => r('none'), 500); })"_s),
             JSON("none"));
    for (int i = 1; i <= 3; ++i)
        QVERIFY2(testing::settle(page, u"plenRender.step(0.5)"_s, 10000) == JSON(true), qPrintable(u"step %1"_s.arg(i)));
    QVERIFY(std::abs(number(pass(page), "remaining") - (first - 1.5)) < 1e-9);
    page.setVisible(true);
}

void ShowPageWebTest::speaksThePageLanguage()
{
    speak(u"nl-NL"_s);
    ShowWindow& window = recording(project_->root(), ShowVideo::Options(), u"classic"_s, smallWidth);
    QWebEnginePage& page = window.page();
    QVERIFY(ready(page));
    QCOMPARE(testing::evaluate(page, u"document.documentElement.lang"_s).toString(), u"nl"_s);
    testing::settle(page, u"plenRender.start()"_s);
    step(page, 3);
    QCOMPARE(text(page, u"titleEyebrow"_s), u"EEN UNIVERSUM VAN HERINNERINGEN \u00b7 40"_s);
    QCOMPARE(text(page, u"titleLine"_s), u"ELK MOMENT, IEDEREEN VAN WIE JE HOUDT"_s);
    // The first memory is the oldest photo, of 15 January 1985.
    step(page, 17 - 3);
    QCOMPARE(text(page, u"captionDate"_s), u"15 januari 1985"_s);
    // The closing counts the memories.
    step(page, 400 - 17);
    QCOMPARE(text(page, u"titleEyebrow"_s), u"25 herinneringen"_s);
}

void ShowPageWebTest::showsWhatStopsTheShow()
{
    ShowProject emptied;
    std::vector<std::string> everything = emptied.photoIDs();
    everything.emplace_back(testing::ProjectFixture::uploadID);
    emptied.removePhotos(everything);
    const ShowProject& project = *project_;
    const struct {
        const char* name;
        const fs::path* folder;
        QString mode;
        QString language;
        QString message;
    } cases[] = {
        {"no placed photos", &emptied.root(), u"classic"_s, u"en"_s,
         u"Add photos to the mosaic before playing the Immersive video."_s},
        {"another scene", &project.root(), u"journey"_s, u"en"_s, u"This scene cannot be played here."_s},
        {"another scene in Dutch", &project.root(), u"city"_s, u"nl"_s, u"Deze scène kan hier niet worden afgespeeld."_s},
    };
    for (const auto& c : cases) {
        speak(c.language);
        ShowWindow& window = recording(*c.folder, ShowVideo::Options(), c.mode);
        QWebEnginePage& page = window.page();
        QVERIFY2(readiness(page) == JSON(c.message.toStdString()), c.name);
        QVERIFY2(testing::reaches(page, u"failed"_s), c.name);
        QVERIFY2(!testing::evaluate(page, u"['loading', 'ready'].some(name => document.documentElement.classList.contains(name))"_s).toBool(),
                 c.name);
        QCOMPARE(text(page, u"loadError"_s), c.message);
        // A recorder that asks anyway draws nothing.
        QCOMPARE(testing::settle(page, u"plenRender.step(0.5)"_s), JSON(false));
        if (c.language == u"en"_s && c.mode == u"classic"_s)
            saveScreenshot(window, u"show-window-failed"_s);
    }
    ShowWindow::closeAll();  // before the emptied project goes
}

RIRAZOVAR_QT_TEST(ShowPageTest)
RIRAZOVAR_QT_TEST(ShowPageWebTest)

}  // namespace rirazovar

#include "show_page_test.moc"
