#include "app/shell/self_test.h"

#include <QTest>
#include <fstream>
#include <unistd.h>

#include "engine/core/json.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/assets.h"
#include "tests/support/environment.h"
#include "tests/support/show_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A user's temporary folder of the test's own, links resolved, as TMPDIR for the life of the value.
struct UserTemporary {
    testing::TemporaryFolder folder;
    fs::path path = fs::canonical(folder.path());
    testing::ScopedVariable variable{"TMPDIR", path.string()};
};

// The record's members in order, as "key=value" texts with the seconds left out.
QStringList recordTexts(const JSON& record)
{
    QStringList texts;
    for (const auto& [key, value] : *record.asObject())
        if (key != "seconds")
            texts << QString::fromStdString(key + "=" + value.pythonCompactText());
    return texts;
}

// Each step as "name: ok" or "name: error".
QStringList stepResults(const JSON& report)
{
    QStringList results;
    for (const JSON& step : *report["steps"]->asArray())
        results << QString::fromStdString(step["step"]->asString().value_or("") + ": " +
                                          (step["error"] ? step["error"]->asString().value_or("") : "ok"));
    return results;
}

}  // namespace

class SelfTestTest : public QObject {
    Q_OBJECT
private slots:
    void switchesChooseTheTest();
    void pathRuleTakesOnlyNewPathsInTheTemporaryFolders();
    void stepRecordsRoundTheirSecondsAndKeepTheirOrder();
    void missingResourceFailsOneStepAndTheOthersRun();
    void withoutTheShowApplicationTheShowStepsSayWhatTheServerAnswered();
    void failedMemoryTestReportsOnlyItsError();
    void noiseIsTheSameEveryTime();
    void reportNeverReplacesWhatTookThePath();
};

void SelfTestTest::switchesChooseTheTest()
{
    const UserTemporary temporary;
    const std::string report = (temporary.path / "r.json").string(), other = (temporary.path / "m.json").string();
    const std::string refused = "/nowhere/r.json";
    using Mode = SelfTest::Request::Mode;
    const struct {
        std::vector<std::string> arguments;
        Mode mode;
        std::string report;
    } cases[] = {
        {{}, Mode::start, ""},
        {{"rirazovar"}, Mode::start, ""},
        {{"rirazovar", "--self-test", report}, Mode::selfTest, report},
        {{"rirazovar", "--self-test", report, "--memory-test", other}, Mode::memoryTest, other},
        // A switch that ends the line has no value and asks for nothing: the application starts, or a
        // --self-test with its value runs.
        {{"rirazovar", "--self-test"}, Mode::start, ""},
        {{"rirazovar", "--memory-test"}, Mode::start, ""},
        {{"rirazovar", "--self-test", report, "--memory-test"}, Mode::selfTest, report},
        {{"rirazovar", "--memory-test", other, "--self-test"}, Mode::memoryTest, other},
        // A refused value is bad use, whatever else is asked.
        {{"rirazovar", "--memory-test", refused, "--self-test", report}, Mode::badUse, ""},
        {{"rirazovar", "--self-test", refused}, Mode::badUse, ""},
        {{"rirazovar", "--self-test", refused, "--memory-test"}, Mode::badUse, ""},
        // A kept package without its path is only the self-test's option: its step says so.
        {{"rirazovar", "--self-test", report, "--keep-package"}, Mode::selfTest, report},
        // A value is taken as it stands, also when it reads as a switch: a path in the current folder.
        {{"rirazovar", "--memory-test", "--self-test", report}, Mode::memoryTest, (temporary.path / "--self-test").string()},
        {{"rirazovar", "--self-test", "--memory-test"}, Mode::selfTest, (temporary.path / "--memory-test").string()},
        {{"rirazovar", "--keep-package", "--self-test"}, Mode::start, ""},
    };
    const testing::WorkingFolder working(temporary.path);
    for (const auto& c : cases) {
        const auto asked = SelfTest::request(c.arguments);
        QString name;
        for (const auto& argument : c.arguments)
            name += QString::fromStdString(argument) + " ";
        QVERIFY2(asked.mode == c.mode, qPrintable(name));
        QCOMPARE(asked.report, fs::path(c.report));
    }
}

void SelfTestTest::pathRuleTakesOnlyNewPathsInTheTemporaryFolders()
{
    struct Case {
        std::string text;
        std::optional<fs::path> result;
    };
    const std::string name = std::to_string(::getpid()) + "-self-test-r.json";

    // The user's temporary folder is one of the test's own, wherever the clone and the system's temporary
    // folder lie; the folder, the variable and the working folder come back whatever the test meets.
    {
        const UserTemporary temporary;
        const fs::path& root = temporary.path;
        fs::create_directories(root / "sub");
        writeFile(root / "taken.json", "{}");
        fs::create_symlink(root / "gone", root / "dangling.json");
        const testing::WorkingFolder working(root / "sub");
        const Case cases[] = {
            {(root / "r.json").string(), root / "r.json"},
            {(root / "sub/r.json").string(), root / "sub/r.json"},
            {(root / "sub/../r.json").string(), root / "r.json"},
            {"r.json", root / "sub/r.json"},
            {"/tmp/" + name, fs::canonical("/tmp") / name},
            {"/tmp-sibling/r.json", std::nullopt},
            {"/tmp/../r.json", std::nullopt},
            {"/nowhere/r.json", std::nullopt},
            {(root / "taken.json").string(), std::nullopt},
            {(root / "sub").string(), std::nullopt},
            {(root / "dangling.json").string(), std::nullopt},
            {"", std::nullopt},
        };
        for (const auto& c : cases)
            QVERIFY2(SelfTest::newPathInTemporaryFolder(c.text) == c.result, c.text.c_str());
    }

    // A user's temporary folder outside the system's, where a folder beside it lies outside both. It is only
    // named: nothing is written there.
    const fs::path other = "/var/tmp";
    if (!fs::is_directory(other))
        QSKIP("This system has no /var/tmp to name as the user's temporary folder.");
    const testing::ScopedVariable variable("TMPDIR", other.string());
    const Case cases[] = {
        {(other / name).string(), fs::canonical(other) / name},
        {other.string() + "-sibling/r.json", std::nullopt},
        {(other / "../r.json").string(), std::nullopt},
    };
    for (const auto& c : cases)
        QVERIFY2(SelfTest::newPathInTemporaryFolder(c.text) == c.result, c.text.c_str());
}

void SelfTestTest::stepRecordsRoundTheirSecondsAndKeepTheirOrder()
{
    QCOMPARE(SelfTest::rounded(0.125, 2), 0.13);
    QCOMPARE(SelfTest::rounded(0.004, 2), 0.0);
    QCOMPARE(SelfTest::rounded(-0.125, 2), -0.13);
    QCOMPARE(SelfTest::rounded(29.45, 1), 29.5);

    const struct {
        double seconds;
        bool fails;
        QStringList members;
        std::string secondsText;
    } cases[] = {
        {0.125, false, {"step=\"s\"", "ok=true", "detail=\"done\""}, "0.13"},
        {0.004, false, {"step=\"s\"", "ok=true", "detail=\"done\""}, "0.0"},
        {1.0, true, {"step=\"s\"", "ok=false", "error=\"broke\""}, "1.0"},
    };
    for (const auto& c : cases) {
        bool passed = true;
        JSON::Array steps{JSON::object({{"step", "earlier"}})};
        double now = 100.0;
        const auto clock = [&] { return now; };
        SelfTest::runStep(
            "s",
            [&]() -> std::string {
                now += c.seconds;
                if (c.fails)
                    throw std::runtime_error("broke");
                return "done";
            },
            passed, steps, clock);
        QCOMPARE(passed, !c.fails);
        QCOMPARE(steps.size(), std::size_t(2));
        QCOMPARE(recordTexts(steps[1]), c.members);
        QCOMPARE(steps[1].keys().back(), std::string("seconds"));
        QCOMPARE((*steps[1]["seconds"]).numberText().value_or(""), c.secondsText);
    }
}

void SelfTestTest::missingResourceFailsOneStepAndTheOthersRun()
{
    // The test page stands in for the show web application; the earth's picture is left out.
    const testing::ShowAppFolder app;
    const UserTemporary temporary;
    writeFile(app.web() / "show.js", "export {};\n");
    writeFile(app.web() / "vendor/three.module.min.js", "export {};\n");
    const std::vector<std::string> arguments{"rirazovar", "--keep-package", "/nowhere/Show.plendeck"};

    const auto outcome = SelfTest::runSelfTest({app.scratch() / "app"}, arguments);

    QCOMPARE(outcome.passed, false);
    QCOMPARE(outcome.report.keys(), (std::vector<std::string>{"passed", "steps"}));
    QCOMPARE(*outcome.report["passed"], JSON(false));
    QCOMPARE(stepResults(outcome.report), (QStringList{"bundled resources: missing web/earth/day.jpg", "project renders: ok",
                                   "studio actions: ok", "vision feature print: ok",
                                   "video import and screen copy: ok", "show server: ok",
                                   "show package: --keep-package must be a new path in the temporary folder",
                                   "print and printer PDF: ok"}));
    // The test folder went; nothing else was made in the temporary folder.
    QCOMPARE(testing::folderEntries(temporary.path), std::vector<std::string>{});
}

void SelfTestTest::withoutTheShowApplicationTheShowStepsSayWhatTheServerAnswered()
{
    const testing::ShowAppFolder app;
    const UserTemporary temporary;
    fs::remove_all(app.web());

    const auto outcome = SelfTest::runSelfTest({app.scratch() / "app"}, std::vector<std::string>{"rirazovar"});

    QCOMPARE(outcome.passed, false);
    QCOMPARE(stepResults(outcome.report),
             (QStringList{"bundled resources: missing web/show.html", "project renders: ok", "studio actions: ok",
                          "vision feature print: ok", "video import and screen copy: ok",
                          "show server: /show answered 404", "show package: /show not served from the package",
                          "print and printer PDF: ok"}));
    QCOMPARE(testing::folderEntries(temporary.path), std::vector<std::string>{});
}

void SelfTestTest::failedMemoryTestReportsOnlyItsError()
{
    const testing::TemporaryFolder noAssets;
    const UserTemporary temporary;
    const auto outcome = SelfTest::runMemoryTest(SelfTest::memoryLimitGB, noAssets.path());
    QCOMPARE(outcome.passed, false);
    QCOMPARE(outcome.report.keys(), (std::vector<std::string>{"passed", "error"}));
    QCOMPARE(*outcome.report["passed"], JSON(false));
    QVERIFY(!outcome.report["error"]->asString().value_or("").empty());
    QCOMPARE(testing::folderEntries(temporary.path), std::vector<std::string>{});
}

void SelfTestTest::noiseIsTheSameEveryTime()
{
    const testing::TemporaryFolder folder;
    SelfTest::writeNoiseJPEG(folder / "a.jpg", 64);
    SelfTest::writeNoiseJPEG(folder / "b.jpg", 64);
    SelfTest::writeNoiseJPEG(folder / "c.jpg", 65);
    QVERIFY(!testing::readText(folder / "a.jpg").empty());
    QCOMPARE(testing::readText(folder / "a.jpg"), testing::readText(folder / "b.jpg"));
    QVERIFY(testing::readText(folder / "a.jpg") != testing::readText(folder / "c.jpg"));
}

void SelfTestTest::reportNeverReplacesWhatTookThePath()
{
    const testing::TemporaryFolder folder;
    const JSON report = JSON::object({{"passed", true}, {"steps", JSON::array()}});
    QVERIFY(SelfTest::writeReport(report, folder / "r.json"));
    QCOMPARE(testing::readText(folder / "r.json"), report.pythonFileText());

    // A path taken after the check keeps what is there, and no sibling stays behind.
    writeFile(folder / "taken.json", "mine");
    QVERIFY(!SelfTest::writeReport(report, folder / "taken.json"));
    QCOMPARE(testing::readText(folder / "taken.json"), std::string("mine"));
    QCOMPARE(testing::folderEntries(folder.path()), (std::vector<std::string>{"r.json", "taken.json"}));
    QVERIFY(!SelfTest::writeReport(report, folder / "missing/r.json"));
}

RIRAZOVAR_QT_TEST(SelfTestTest)

}  // namespace rirazovar

#include "self_test_test.moc"
