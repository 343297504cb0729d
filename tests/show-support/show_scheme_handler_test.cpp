#include "show-support/show_scheme_handler.h"

#include <QApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/file_contents.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "show-support/show_scheme_reply.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/page_script.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/resident_memory.h"
#include "tests/support/show_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::evaluate;
using testing::residentGrowth;
using testing::ShowPackageFixture;

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

QString hex(const std::vector<std::uint8_t>& bytes, std::size_t first, std::size_t count)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data() + first), static_cast<qsizetype>(count)).toHex();
}

// A member of the page's results, as the document it holds (null until it is there).
JSON result(QWebEnginePage& page, const QString& name)
{
    return JSON::parse(evaluate(page, "JSON.stringify(window.results ? results['" + name + "'] ?? null : null)").toString().toStdString());
}

JSON waitForResult(QWebEnginePage& page, const QString& name, int milliseconds = 15000)
{
    JSON value;
    if (!QTest::qWaitFor([&] { return !(value = result(page, name)).isNull(); }, milliseconds))
        qWarning("The page gave no %s", qPrintable(name));
    return value;
}

// Every request the web engine makes in the profile, with the origin that made it.
class RequestLog : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const std::lock_guard held(mutex_);
        requests_.push_back({info.requestUrl().toString(), info.initiator().toString()});
    }
    [[nodiscard]] QStringList initiatorsOf(const QString& url) const
    {
        const std::lock_guard held(mutex_);
        QStringList initiators;
        for (const auto& [requested, initiator] : requests_)
            if (requested == url)
                initiators << initiator;
        return initiators;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<QString, QString>> requests_;
};

// The show page in a view of its own profile, answered by a handler; an interceptor, when given, sees
// every request the web engine makes.
struct ShowPageView {
    explicit ShowPageView(ShowSchemeHandler& handler, QWebEngineUrlRequestInterceptor* interceptor = nullptr)
    {
        if (interceptor != nullptr)
            profile.setUrlRequestInterceptor(interceptor);
        profile.installUrlSchemeHandler(ShowSchemeHandler::scheme, &handler);
        page = new QWebEnginePage(&profile, &view);
        view.setPage(page);
        view.resize(800, 600);
        view.show();
        QObject::connect(page, &QWebEnginePage::loadFinished, page, [this](bool ok) { loaded = ok; });
        view.load(ShowSchemeHandler::showURL());
    }

    // The profile outlives the view, which takes its page with it.
    QWebEngineProfile profile;
    QWebEngineView view;
    QWebEnginePage* page = nullptr;
    bool loaded = false;
};

}  // namespace

class ShowSchemeHandlerTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ShowSchemeHandler::preferredLocalizations = [] { return QLocale().uiLanguages(); }; }

    void speaksThePreferredLanguage()
    {
        const struct {
            QStringList preferred;
            QString language;
        } cases[] = {
            {{"nl-NL", "en"}, "nl"}, {{"zh-Hans"}, "en"}, {{}, "en"}, {{"pt-BR", "de"}, "pt"},
            {{"de"}, "de"},          {{"e"}, "en"},       {{"it-IT"}, "it"},
        };
        for (const auto& c : cases) {
            ShowSchemeHandler::preferredLocalizations = [&] { return c.preferred; };
            QCOMPARE(ShowSchemeHandler::language(), c.language);
        }
    }

    void buildsTheEntryURLs()
    {
        ShowSchemeHandler::preferredLocalizations = [] { return QStringList{"de-DE"}; };
        QCOMPARE(ShowSchemeHandler::showURL().toString(QUrl::FullyEncoded), QString("studio://show/show?lang=de&scenes=classic"));
        ShowVideo::Options options;
        const QString base = "studio://show/show?render=1&lang=de&mode=classic&pace=14&gentle=0&dates=1&places=1";
        const struct {
            std::optional<std::int64_t> width;
            std::optional<double> dpr;
            QString tail;
        } cases[] = {
            {std::nullopt, std::nullopt, ""},
            {1920, 2.0, "&width=1920&dpr=2.0"},
            {std::nullopt, 1.5, "&dpr=1.5"},
            {640, std::nullopt, "&width=640"},
        };
        for (const auto& c : cases)
            QCOMPARE(ShowSchemeHandler::renderURL("classic", options, c.width, c.dpr).toString(QUrl::FullyEncoded), base + c.tail);
        options.featured = {"p 1", "p2"};
        QCOMPARE(ShowSchemeHandler::renderURL("journey", options).toString(QUrl::FullyEncoded),
                 QString("studio://show/show?render=1&lang=de&mode=journey&pace=14&gentle=0&dates=1&places=1&featured=p%201,p2"));
    }

    void mapsAnswersToReplies()
    {
        testing::TemporaryFolder folder;
        testing::writeBytes(folder / "movie.mp4", std::string(1000, 'm'));
        const auto answer = [](int status, const char* type, std::string body) {
            ShowServer::Response response;
            response.status = status;
            if (type != nullptr)
                response.headers["Content-Type"] = type;
            response.body.assign(body.begin(), body.end());
            return response;
        };
        using Error = QWebEngineUrlRequestJob::Error;
        const ShowServer::Response ranged = ShowServer::byteRange(folder / "movie.mp4", "bytes=100-199");
        const struct {
            ShowServer::Response response;
            std::optional<std::string> range;
            ShowSchemeReply reply;
        } cases[] = {
            {answer(200, "image/jpeg", "jpeg"), std::nullopt, {Error::NoError, "image/jpeg", bytesOf("jpeg"), std::nullopt}},
            {answer(200, nullptr, "raw"), std::nullopt, {Error::NoError, "application/octet-stream", bytesOf("raw"), std::nullopt}},
            {answer(400, "application/json", R"({"error": "No."})"), std::nullopt,
             {Error::NoError, "application/json", bytesOf(R"({"error": "No."})"), std::nullopt}},
            {answer(400, "text/plain; charset=utf-8", "Bad Request"), std::nullopt, {Error::RequestFailed, "", {}, std::nullopt}},
            {ShowServer::statusResponse(404), std::nullopt, {Error::UrlNotFound, "", {}, std::nullopt}},
            {answer(503, "text/plain; charset=utf-8", "This video could not be prepared."), std::nullopt,
             {Error::RequestAborted, "", {}, std::nullopt}},
            {ShowServer::byteRange(folder / "movie.mp4", "bytes=5000-"), "bytes=5000-", {Error::RequestFailed, "", {}, std::nullopt}},
            {ShowServer::statusResponse(500), std::nullopt, {Error::RequestFailed, "", {}, std::nullopt}},
            {ranged, "bytes=100-199",
             {Error::NoError, "video/mp4", {}, ShowServer::Response::FileSpan{folder / "movie.mp4", 1000, 100, 100}}},
            {ShowServer::byteRange(folder / "movie.mp4", std::nullopt), std::nullopt,
             {Error::NoError, "video/mp4", {}, ShowServer::Response::FileSpan{folder / "movie.mp4", 1000, 0, 1000}}},
            // A body asked for in a range: the web engine cuts it, so only a range the body can satisfy.
            {answer(200, "image/jpeg", "jpeg"), "bytes=1-2", {Error::NoError, "image/jpeg", bytesOf("jpeg"), std::nullopt}},
            {answer(200, "image/jpeg", "jpeg"), "bytes=4-", {Error::RequestFailed, "", {}, std::nullopt}},
            {answer(200, "image/jpeg", "jpeg"), "bytes= 9-", {Error::RequestFailed, "", {}, std::nullopt}},
            {answer(200, "image/jpeg", ""), "bytes=0-", {Error::RequestFailed, "", {}, std::nullopt}},
            // A first number too long for 64 bits makes a suffix range, which this body satisfies.
            {answer(200, "image/jpeg", "jpeg"), "bytes=99999999999999999999-5", {Error::NoError, "image/jpeg", bytesOf("jpeg"), std::nullopt}},
        };
        int index = 0;
        for (const auto& c : cases) {
            const ShowSchemeReply reply = showSchemeReply(c.response, c.range);
            QVERIFY2(reply == c.reply, qPrintable(QString("case %1: error %2, type %3").arg(index).arg(reply.error).arg(QString(reply.contentType))));
            ++index;
        }
    }

    void handsTheBodyOnWithoutACopy()
    {
        ShowServer::Response response;
        response.headers["Content-Type"] = "image/jpeg";
        response.body = bytesOf("0123456789");
        const std::uint8_t* held = response.body.data();
        ShowSchemeReply reply = showSchemeReply(std::move(response), std::nullopt);
        QCOMPARE(reply.error, QWebEngineUrlRequestJob::NoError);
        QCOMPARE(static_cast<const void*>(reply.body.data()), static_cast<const void*>(held));

        ShowReplyBody device(std::move(reply.body));
        QCOMPARE(static_cast<const void*>(device.bytes().data()), static_cast<const void*>(held));
        QVERIFY(device.isOpen() && device.isReadable() && !device.isWritable() && !device.isSequential());
        QCOMPARE(device.size(), qint64{10});
        QCOMPARE(device.read(4), QByteArray("0123"));
        QVERIFY(device.seek(7));
        QCOMPARE(device.readAll(), QByteArray("789"));
        QVERIFY(device.atEnd());
        QVERIFY(device.seek(2));
        QCOMPARE(device.read(100), QByteArray("23456789"));
        QCOMPARE(device.write("x"), qint64{-1});
    }

    // A package of a few kilobytes whose atlas and photo claim 2 GiB each: the page's requests for them
    // fail, and the process's memory stays where it was. A photo at the limit of its kind reaches the
    // page, held once on the way.
    void refusesAHostilePackageAtFlatMemory()
    {
        testing::TemporaryFolder folder;
        const ShowPackageFixture fixture(folder.path());
        const testing::ShowAppFolder app;
        testing::writeSparse(fixture.file("atlas.jpg"), "\xFF\xD8\xFF", std::uintmax_t{1} << 31);
        testing::writeSparse(fixture.file("photos/p1.jpg"), "\xFF\xD8\xFF", std::uintmax_t{1} << 31);
        // The preview keeps its own picture first, whose header the server reads, then a hole.
        const std::vector<std::uint8_t> picture = fileContents(fixture.file("previews/p1.jpg"));
        testing::writeSparse(fixture.file("previews/p1.jpg"), std::string(picture.begin(), picture.end()), ShowServer::maxPhotoBytes);
        ShowSchemeHandler handler(std::make_shared<const ShowServer>(fixture.package, app.web()));
        ShowPageView shown(handler);
        QWebEnginePage* page = shown.page;
        QTRY_VERIFY_WITH_TIMEOUT(shown.loaded, 20000);
        QCOMPARE(waitForResult(*page, "module"), JSON("loaded"));

        const struct {
            const char* name;
            const char* path;
        } refused[] = {
            {"atlas", "/data/show/atlas-0f.jpg"}, {"photo", "/api/show/photo/p1.jpg"}, {"model", "/api/show/pontoon/p1.glb"},
        };
        for (const auto& r : refused) {
            JSON answer;
            const std::int64_t growth = residentGrowth([&] {
                evaluate(*page, QString("loadSize('%1', '%2')").arg(r.name, r.path));
                answer = waitForResult(*page, r.name, 60000);
            });
            QVERIFY2(answer["error"] == JSON(true), qPrintable(QString::fromStdString(answer.pythonCompactText())));
            QVERIFY2(growth < 128 * 1024, qPrintable(QString("%1: the process grew by %2 kB").arg(r.path).arg(growth)));
        }

        JSON preview;
        const std::int64_t growth = residentGrowth([&] {
            evaluate(*page, "loadSize('preview', '/data/previews/p1.jpg')");
            preview = waitForResult(*page, "preview", 60000);
        });
        QCOMPARE(integerMember(preview, "size"), std::optional(ShowServer::maxPhotoBytes));
        qInfo("A photo of %lld kB raised the process by %lld kB", static_cast<long long>(ShowServer::maxPhotoBytes / 1024),
              static_cast<long long>(growth));
        // The answer is held once in this process, and once more by the web engine's pipe to the page
        // (in Qt 6.4 as large as the answer); a copy on the way would add a third.
        QVERIFY2(growth < ShowServer::maxPhotoBytes / 1024 * 5 / 2,
                 qPrintable(QString("the process grew by %1 kB for a photo of %2 kB").arg(growth).arg(ShowServer::maxPhotoBytes / 1024)));
    }

    void showPageCarriesTheShowPolicy()
    {
        // A meta element cannot hold frame-ancestors; everything else of the policy is the page's own.
        const std::optional<std::string> policy = testing::metaPolicy(testing::sourceData("support/show_web/show.html"));
        QVERIFY(policy);
        QCOMPARE(QString::fromStdString(*policy),
                 QString::fromStdString(testing::withoutFrameAncestors(ShowServer::showCSP)));
    }

    void playsAPackageOverTheScheme()
    {
        testing::TemporaryFolder folder;
        const ShowPackageFixture fixture(folder.path());
        const testing::ShowAppFolder app;
        ShowSchemeHandler handler(std::make_shared<const ShowServer>(fixture.package, app.web()));
        RequestLog log;
        ShowPageView shown(handler, &log);
        QWebEnginePage* page = shown.page;
        QTRY_VERIFY_WITH_TIMEOUT(shown.loaded, 20000);
        // The module and the module it imports through the page's import map.
        QCOMPARE(waitForResult(*page, "module"), JSON("loaded"));

        evaluate(*page, "load('manifest', '/api/show', 'json')");
        const JSON manifest = waitForResult(*page, "manifest");
        QCOMPARE(integerMember(manifest, "status"), std::int64_t{200});
        QCOMPARE(manifest["body"]->pythonDumpsText(), JSON::parse(fixture.bytes("show.json")).pythonDumpsText());

        evaluate(*page, "load('model', '/api/show/pontoon/p1.glb', 'arraybuffer')");
        QVERIFY(stringMember(waitForResult(*page, "model"), "body")->starts_with("676c5446"));  // "glTF"
        evaluate(*page, "showPhoto('/api/show/photo/p1.jpg')");
        QCOMPARE(waitForResult(*page, "photo"), JSON::object({{"width", 64}, {"height", 48}}));

        // Ranges of the video, as the page's own requests ask them.
        const std::string video = "/api/show/video/" + std::string(ShowPackageFixture::videoName) + ".mp4";
        const std::vector<std::uint8_t> movie = fixture.bytes("videos/" + std::string(ShowPackageFixture::videoName) + ".mp4");
        evaluate(*page, QString("load('range', '%1', 'arraybuffer', {Range: 'bytes=100-199'})").arg(QString::fromStdString(video)));
        const JSON range = waitForResult(*page, "range");
        QCOMPARE(integerMember(range, "status"), std::int64_t{206});
        QCOMPARE(QString::fromStdString(*stringMember(range, "body")), hex(movie, 100, 100));
        QCOMPARE(stringMember(range, "range"), "bytes 100-199/" + std::to_string(movie.size()));
        evaluate(*page, QString("load('unsatisfiable', '%1', 'arraybuffer', {Range: 'bytes=99999999-'})").arg(QString::fromStdString(video)));
        QCOMPARE(waitForResult(*page, "unsatisfiable")["error"], JSON(true));
        // A body asked for in a range: the part the web engine cuts, or a failure for one it cannot hold.
        evaluate(*page, "load('photoRange', '/api/show/photo/p1.jpg', 'arraybuffer', {Range: 'bytes=2-11'})");
        const JSON photoRange = waitForResult(*page, "photoRange");
        QCOMPARE(integerMember(photoRange, "status"), std::int64_t{206});
        const std::vector<std::uint8_t> photo = fixture.bytes("photos/p1.jpg");
        QCOMPARE(QString::fromStdString(*stringMember(photoRange, "body")), hex(photo, 2, 10));
        evaluate(*page, "load('photoBeyond', '/api/show/photo/p1.jpg', 'arraybuffer', {Range: 'bytes=999999-'})");
        QCOMPARE(waitForResult(*page, "photoBeyond")["error"], JSON(true));
        evaluate(*page, "load('missing', '/api/show/photo/p9.jpg', 'text')");
        QCOMPARE(waitForResult(*page, "missing"), JSON::object({{"status", 0}, {"error", true}}));

        evaluate(*page, QString("playVideo('%1')").arg(QString::fromStdString(video)));
        const JSON played = waitForResult(*page, "video", 30000);
        QVERIFY2(played["ended"] == JSON(true), played.pythonCompactText().c_str());
        QVERIFY2(played["seeked"] == JSON(true), played.pythonCompactText().c_str());
        QVERIFY2(played["playing"] == JSON(true), played.pythonCompactText().c_str());
        QCOMPARE(integerMember(played, "width"), std::int64_t{320});
        QVERIFY(std::abs(*played["seekedTo"]->asDouble() - 0.5) < 0.05);
        QTest::qWait(200);
        fs::create_directories(RIRAZOVAR_SCREENS_DIR);
        shown.view.grab().save(QString(RIRAZOVAR_SCREENS_DIR) + "/show-support-package-page.png");

        // A frame of another origin asks for a photo: the request reaches the handler, which refuses it.
        evaluate(*page, "askFromFrame('studio://show/api/show/photo/p1.jpg?frame')");
        QCOMPARE(waitForResult(*page, "frame"), JSON("refused"));
        QCOMPARE(log.initiatorsOf("studio://show/api/show/photo/p1.jpg?frame").size(), 1);

        // A request that the page stops while the server's work waits: its answer is dropped.
        const int threads = handler.requestPool().maxThreadCount();
        QSemaphore gate;
        for (int i = 0; i < threads; ++i)
            handler.requestPool().start([&gate] { testing::passGate(gate); });
        evaluate(*page, "startHeld('/api/show/photo/p1.jpg?held')");
        QTRY_COMPARE_WITH_TIMEOUT(handler.activeCount(), 1, 10000);
        evaluate(*page, "stopHeld()");
        QTRY_COMPARE_WITH_TIMEOUT(handler.activeCount(), 0, 10000);
        gate.release(threads);
        testing::waitForPool(handler.requestPool());
        QTest::qWait(300);
        QCOMPARE(handler.activeCount(), 0);
        QCOMPARE(result(*page, "held"), JSON::array({"abort"}));
    }
};

}  // namespace rirazovar

int main(int argc, char** argv)
{
    rirazovar::registerShowScheme();
    QApplication application(argc, argv);
    rirazovar::ShowSchemeHandlerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "show_scheme_handler_test.moc"
