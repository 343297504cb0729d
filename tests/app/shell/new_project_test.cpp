#include "app/shell/new_project.h"

#include <QTest>
#include <cstdlib>
#include <ctime>

#include "app/base/interface_language.h"
#include "app/maker/maker_previews.h"
#include "engine/core/json.h"
#include "engine/project/poster_tables.h"
#include "engine/project/project_store.h"
#include "engine/project/shapes.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/assets.h"
#include "tests/support/import_library.h"

namespace rirazovar {

namespace {

using Clock = std::chrono::system_clock;

// 2025-03-01 12:00:30 UTC.
Clock::time_point noon() { return Clock::time_point(std::chrono::seconds(1740830430)); }

ChosenSubject chosen(Subject subject, std::string name = "Anna")
{
    return ChosenSubject{std::move(subject), std::move(name), 120, std::nullopt};
}

std::vector<std::string> entries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

class NewProjectTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aFolderIsNamedAfterTheSubjectAndTheMinute();
    void everyGatheringMakesAFolderOfItsOwn();
    void aYearPosterGathersOnlyItsYearWhenAsked();
    void theRequestCarriesTheSubjectAsTheBuilderWantsIt();
    void theFirstPosterTakesTheMakersChoices();
    void aFailedFirstPosterKeepsTheMarker();

private:
    std::optional<testing::TemporaryHome> home_;
};

void NewProjectTest::init()
{
    home_.emplace();
    home_->setVariable("TZ", "UTC");
    tzset();
    installInterfaceLanguage("en");
}

void NewProjectTest::cleanup()
{
    home_.reset();
    tzset();
}

void NewProjectTest::aFolderIsNamedAfterTheSubjectAndTheMinute()
{
    const struct {
        const char* name;
        const char* folder;
    } cases[] = {
        {"Anna", "Anna 2025-03-01 12:00"},
        {"Mum/Dad: ours", "Mum-Dad- ours 2025-03-01 12:00"},
        {"", "Rirazovar 2025-03-01 12:00"},
        {"/", "- 2025-03-01 12:00"},
        {"Zoë & Jürgen", "Zoë & Jürgen 2025-03-01 12:00"},
        {"..", ".. 2025-03-01 12:00"},
    };
    for (const auto& c : cases)
        QCOMPARE(newProjectFolderName(c.name, noon()), QString(c.folder));
    // A name from the library that holds a NUL.
    QCOMPARE(newProjectFolderName(std::string("Anna\0Maria", 10), noon()), QString("Anna-Maria 2025-03-01 12:00"));

    // The minute in the POSIX form whatever the language.
    installInterfaceLanguage("de");
    QCOMPARE(newProjectFolderName("Anna", noon() + std::chrono::hours(12)), QString("Anna 2025-03-02 00:00"));
}

void NewProjectTest::everyGatheringMakesAFolderOfItsOwn()
{
    const auto projects = home_->path() / "Projects";
    const QString name = newProjectFolderName("Anna", noon());

    // The projects folder is made when missing; the folder holds its marker.
    const auto first = makeNewProjectFolder(projects, name);
    QCOMPARE(first, projects / "Anna 2025-03-01 12:00");
    QVERIFY(std::filesystem::is_regular_file(first / "maker-gathering"));
    QCOMPARE(std::filesystem::file_size(first / "maker-gathering"), std::uintmax_t(0));

    // The same minute again: a number follows, also past a file that holds a name.
    testing::writeFile(projects / "Anna 2025-03-01 12:00 2", "");
    const auto second = makeNewProjectFolder(projects, name);
    QCOMPARE(second, projects / "Anna 2025-03-01 12:00 3");
    const auto third = makeNewProjectFolder(projects, name);
    QCOMPARE(third, projects / "Anna 2025-03-01 12:00 4");
    QVERIFY(std::filesystem::exists(third / "maker-gathering"));
    QCOMPARE(entries(projects), (std::vector<std::string>{"Anna 2025-03-01 12:00", "Anna 2025-03-01 12:00 2",
                                                          "Anna 2025-03-01 12:00 3", "Anna 2025-03-01 12:00 4"}));

    // A folder that cannot be made: the first name, for the builder to report.
    const auto blocked = home_->path() / "blocked";
    testing::writeFile(blocked, "not a folder");
    QCOMPARE(makeNewProjectFolder(blocked, name), blocked / "Anna 2025-03-01 12:00");
}

void NewProjectTest::aYearPosterGathersOnlyItsYearWhenAsked()
{
    const struct {
        const char* name;
        MakerKind kind;
        const char* occasion;
        bool onlyThatYear;
        std::optional<std::int64_t> year;
    } cases[] = {
        {"that year only", MakerKind::year, "2019", true, 2019},
        {"that year only, spaced", MakerKind::year, " 2019 ", true, 2019},
        {"every year", MakerKind::year, "2019", false, std::nullopt},
        {"no year typed", MakerKind::year, "SUMMER", true, std::nullopt},
        {"a birthday", MakerKind::birthday, "2019", true, std::nullopt},
    };
    for (const auto& c : cases) {
        MakerChoices choices;
        choices.setKind(c.kind);
        choices.occasion = c.occasion;
        choices.onlyThatYear = c.onlyThatYear;
        QVERIFY2(gatheringPhotoYear(choices) == c.year, c.name);
    }
}

void NewProjectTest::theRequestCarriesTheSubjectAsTheBuilderWantsIt()
{
    MakerChoices choices;
    choices.setKind(MakerKind::birthday);
    choices.occasion = "40";
    GatheringPlan plan{"/p/Anna", "/lib", "/assets", chosen(Subject(Subject::Person{"P-A"})), choices, 459, std::nullopt};

    auto request = gatheringRequest(plan);
    QCOMPARE(request.project, std::filesystem::path("/p/Anna"));
    QCOMPARE(request.library, std::filesystem::path("/lib"));
    QCOMPARE(request.assets, std::filesystem::path("/assets"));
    QCOMPARE(request.personUUID, std::string("P-A"));
    QVERIFY(!request.subject);
    QCOMPARE(request.displayName, std::optional<std::string>("Anna"));
    QCOMPARE(request.occasion, std::optional<std::string>("40"));
    QCOMPARE(request.limit, 459);
    QCOMPARE(request.tiles, Engine::targetForDensity(choices.paper, "balanced"));
    QCOMPARE(request.paper, choices.paper);
    QCOMPARE(request.orientation, std::nullopt);
    QCOMPARE(request.photoYear, std::nullopt);
    QCOMPARE(request.occasionKind, std::optional<std::string>("birthday"));
    QVERIFY(request.removeProjectOnCancel);
    // Left as the builder has them.
    QCOMPARE(request.caption, std::nullopt);
    QCOMPARE(request.footer, std::nullopt);
    QCOMPARE(request.typography, std::nullopt);
    QVERIFY(request.groupMoments);

    const Subject two(Subject::People{{"P-A", "P-B"}, false});
    const Subject album(Subject::Album{"A-1", "Summer"});
    const struct {
        const char* name;
        Subject subject;
        const char* person;
        bool subjectSent;
    } subjects[] = {
        {"two people", two, "P-A", true},
        {"an album", album, "", true},
    };
    for (const auto& c : subjects) {
        plan.subject = chosen(c.subject);
        request = gatheringRequest(plan);
        QVERIFY2(request.personUUID == c.person, c.name);
        QVERIFY2(request.subject == std::optional<Subject>(c.subject), c.name);
    }

    // A shape's occasion stands upright; an unknown paper aims for 240 tiles; the year travels.
    plan.choices.setKind(MakerKind::star);
    QVERIFY(Shapes::shape(plan.choices.occasionWord()));
    plan.choices.paper = "B1";
    plan.photoYear = 2019;
    request = gatheringRequest(plan);
    QCOMPARE(request.orientation, std::optional<std::string>("portrait"));
    QCOMPARE(request.tiles, 240);
    QCOMPARE(request.paper, std::string("B1"));
    QCOMPARE(request.photoYear, std::optional<std::int64_t>(2019));
    QCOMPARE(request.occasionKind, std::optional<std::string>("star"));
}

void NewProjectTest::theFirstPosterTakesTheMakersChoices()
{
    // A project as the builder leaves it, with the maker's preview renders and the marker.
    const auto library = testing::ImportLibrary::write(home_->path(), [] {
        testing::ImportLibrary::Setup setup;
        setup.photos = 30;
        setup.previewWidth = 160;
        setup.previewHeight = 120;
        return setup;
    }());
    const auto folder = home_->path() / "Projects" / "Anna 2025-03-01 12:00";
    {
        ProjectBuilder::Request request(folder, library.folder, testing::assetsFolder(), library.anna);
        request.tiles = 20;
        auto stream = ProjectBuilder::build(request, Clock::now);
        while (stream.next()) {
        }
    }
    testing::markGathering(folder);
    testing::writeFile(folder / "output" / "maker-preview" / "layout.json", "{}");

    FirstPoster poster{folder, testing::assetsFolder(), MakerChoices(), "Anna Berg", "Happy birthday, Anna", "#3a5f7d"};
    poster.choices.setKind(MakerKind::birthday);
    poster.choices.occasion = " 40 ";
    poster.choices.paper = "A3";
    poster.choices.footer = " \tSummer 2025\t ";
    poster.choices.mosaicStyle = "open";
    poster.choices.ground = "photos";
    poster.choices.textStyle = "classic";
    QCOMPARE(buildFirstPoster(poster), std::nullopt);

    const JSON settings = JSON::parseFile(folder / "data" / "project.json");
    QCOMPARE(settings["display_name"]->asString(), std::optional<std::string_view>("Anna Berg"));
    QCOMPARE(settings["occasion"]->asString(), std::optional<std::string_view>("40"));
    QCOMPARE(settings["caption"]->asString(), std::optional<std::string_view>("Happy birthday, Anna"));
    QCOMPARE(settings["footer"]->asString(), std::optional<std::string_view>("Summer 2025"));
    QCOMPARE(settings["occasion_kind"]->asString(), std::optional<std::string_view>("birthday"));

    // The poster in the chosen design, on the chosen paper, made current.
    const JSON layout = JSON::parseFile(folder / "output" / "current.json");
    QCOMPARE(layout["paper"]->asString(), std::optional<std::string_view>("A3"));
    QCOMPARE(layout["mosaic_style"]->asString(), std::optional<std::string_view>("open"));
    QCOMPARE(layout["text_style"]->asString(), std::optional<std::string_view>("classic"));
    QCOMPARE(layout["background"]->asString(), std::optional<std::string_view>("#3a5f7d"));
    QCOMPARE(layout["occasion"]->asString(), std::optional<std::string_view>("40"));
    QVERIFY(std::filesystem::exists(folder / "output" / "trial" / "preview.jpg"));
    // The maker's renders and the marker are gone: the project is finished.
    QVERIFY(!std::filesystem::exists(folder / "output" / "maker-preview"));
    QVERIFY(!std::filesystem::exists(folder / "maker-gathering"));
}

void NewProjectTest::aFailedFirstPosterKeepsTheMarker()
{
    const auto folder = home_->path() / "Projects" / "Anna 2025-03-01 12:00";
    testing::markGathering(folder);
    FirstPoster poster{folder, testing::assetsFolder(), MakerChoices(), "Anna", "", std::nullopt};
    const auto error = buildFirstPoster(poster);
    QVERIFY(error);
    QVERIFY2(error->contains("manifest.json"), qPrintable(*error));
    QVERIFY(std::filesystem::exists(folder / "maker-gathering"));

    // Too few photos for a mosaic: the renderer's own words.
    testing::makeProject(folder, "Anna");
    QCOMPARE(buildFirstPoster(poster), std::optional<QString>("At least 20 available photos are needed for the mosaic."));
    QVERIFY(std::filesystem::exists(folder / "maker-gathering"));
}

RIRAZOVAR_QT_TEST(NewProjectTest)

}  // namespace rirazovar

#include "new_project_test.moc"
