#include "app/base/recent_projects.h"

#include <QFileInfo>
#include <QLocale>
#include <QTest>

#include "app/base/app_folders.h"
#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "engine/project/shapes.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

using testing::makeOlder;
using testing::makeProject;

QString text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

QString heartSymbol()
{
    for (const auto& shape : Shapes::all())
        if (shape.id == "heart")
            return QString::fromUtf8(shape.symbol.data(), static_cast<qsizetype>(shape.symbol.size()));
    return {};
}

QStringList titles(const RecentProjects& projects)
{
    QStringList list;
    for (const auto& project : projects)
        list << project.title;
    return list;
}

std::vector<std::filesystem::path> urls(const RecentProjects& projects)
{
    std::vector<std::filesystem::path> list;
    for (const auto& project : projects)
        list.push_back(project.url);
    return list;
}

QStringList remembered() { return appSettings()->value("recentProjects").toStringList(); }

}  // namespace

class RecentProjectsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void standardizedPathsAreAbsoluteAndPlain();
    void titlesComeFromTheSettings();
    void equalTitlesAreToldApartByTheirDates();
    void rememberedProjectsComeFirstAndEachFolderOnce();
    void unfinishedAndMissingProjectsAreNeverListed();
    void rememberingMovesAProjectToTheFrontAndKeepsTwelve();
    void theListShowsTwelveAtMost();
    void forgettingLeavesTheProjectsFolder();
    void aRememberedPathWithACommaReadsBack();
    void projectDatesFallBackToTheFolder();

private:
    std::optional<testing::TemporaryHome> home_;
    std::filesystem::path projects_;
    std::filesystem::path elsewhere_;
};

void RecentProjectsTest::init()
{
    home_.emplace();
    installInterfaceLanguage("en");
    projects_ = projectsFolder();
    elsewhere_ = home_->path() / "Documents";
    std::filesystem::create_directories(projects_);
    std::filesystem::create_directories(elsewhere_);
}

void RecentProjectsTest::cleanup()
{
    installInterfaceLanguage("en");
    home_.reset();
}

void RecentProjectsTest::standardizedPathsAreAbsoluteAndPlain()
{
    const auto here = std::filesystem::current_path();
    const struct {
        std::filesystem::path given;
        std::filesystem::path expected;
    } cases[] = {
        {"/a/b", "/a/b"},
        {"/a/b/", "/a/b"},
        {"/a/./b/../c", "/a/c"},
        {"/a//b", "/a/b"},
        {"/", "/"},
        {"/..", "/"},
        {"rel/x/..", here / "rel"},
    };
    for (const auto& c : cases)
        QVERIFY2(standardizedPath(c.given) == c.expected, c.given.c_str());

    // Links are not followed: a link keeps its own path.
    std::filesystem::create_directory_symlink(elsewhere_, home_->path() / "link");
    QCOMPARE(standardizedPath(home_->path() / "link" / "."), home_->path() / "link");
}

void RecentProjectsTest::titlesComeFromTheSettings()
{
    const struct {
        const char* folder;
        const char* settings;  // data/project.json; none for no file
        const char* title;
    } cases[] = {
        {"a", R"({"display_name": "Anna", "occasion": "40"})", "Anna \u00B7 40"},
        {"b", R"({"display_name": "Anna"})", "Anna"},
        {"c", R"({"display_name": "Anna", "occasion": ""})", "Anna"},
        {"d", R"({"occasion": "40"})", "d"},
        {"e", R"({"display_name": "", "occasion": "40"})", "e"},
        {"f", R"({"display_name": 12, "occasion": "40"})", "f"},
        {"g", R"({"display_name": "Anna", "occasion": 40})", "Anna"},
        {"h", R"({"display_name": "Anna", )", "h"},
        {"i", R"(["Anna"])", "i"},
        {"j", nullptr, "j"},
    };
    for (const auto& c : cases) {
        const auto folder = elsewhere_ / c.folder;
        testing::writeFile(folder / "data" / "manifest.json", "{}");
        if (c.settings != nullptr)
            testing::writeFile(folder / "data" / "project.json", c.settings);
        QVERIFY2(projectTitle(folder) == QString::fromUtf8(c.title), c.folder);
        // A folder named with a trailing slash is still named by its last component.
        QVERIFY2(projectTitle(text(folder).append('/').toStdString()) == QString::fromUtf8(c.title), c.folder);
    }

    // A background shape's symbol reads as the shape's word in the interface language.
    makeProject(elsewhere_ / "love", "Anna", heartSymbol());
    QCOMPARE(projectTitle(elsewhere_ / "love"), QString("Anna \u00B7 heart"));
    installInterfaceLanguage("fr");
    QCOMPARE(projectTitle(elsewhere_ / "love"), QString("Anna \u00B7 c\u0153ur"));
}

void RecentProjectsTest::equalTitlesAreToldApartByTheirDates()
{
    const auto first = makeProject(projects_ / "family-1", "Family", "25");
    const auto second = makeProject(projects_ / "family-2", "Family", "25");
    makeProject(projects_ / "holidays", "Holidays");
    makeOlder(first, std::chrono::hours(48));

    const auto projects = loadRecentProjects();
    QCOMPARE(projects.size(), std::size_t(3));
    const QLocale locale;
    for (const auto& project : projects) {
        if (project.url.filename() == "holidays") {
            QCOMPARE(project.title, QString("Holidays"));
            continue;
        }
        const QString date = locale.toString(projectDate(project.url), QLocale::ShortFormat);
        QVERIFY(!date.isEmpty());
        QCOMPARE(project.title, QString("Family \u00B7 25 \u00B7 ") + date);
    }
    // Newest first: the first family project was made older.
    QCOMPARE(urls(projects).back(), first);
    QVERIFY(first != second);
}

void RecentProjectsTest::rememberedProjectsComeFirstAndEachFolderOnce()
{
    const auto older = makeProject(projects_ / "older", "Older");
    const auto newer = makeProject(projects_ / "newer", "Newer");
    const auto inside = makeProject(projects_ / "inside", "Inside");
    const auto outside = makeProject(elsewhere_ / "outside", "Outside");
    makeOlder(older, std::chrono::hours(72));
    makeOlder(inside, std::chrono::hours(48));
    makeOlder(newer, std::chrono::hours(24));

    rememberRecentProject(inside);
    rememberRecentProject(outside);
    // The remembered paths are the standardized ones, most recent first.
    QCOMPARE(remembered(), (QStringList{text(outside), text(inside)}));

    const auto projects = loadRecentProjects();
    QCOMPARE(titles(projects), (QStringList{"Outside", "Inside", "Newer", "Older"}));

    // A remembered path written another way is still the same folder, found where it was remembered.
    appSettings()->setValue("recentProjects", QStringList{text(projects_ / "." / "inside" / ""), text(outside)});
    const auto again = loadRecentProjects();
    QCOMPARE(titles(again), (QStringList{"Inside", "Outside", "Newer", "Older"}));
    QCOMPARE(again.front().url, projects_ / "." / "inside" / "");
}

void RecentProjectsTest::unfinishedAndMissingProjectsAreNeverListed()
{
    const auto gathering = makeProject(projects_ / "gathering", "Gathering");
    testing::markGathering(gathering);
    const auto rememberedGathering = makeProject(elsewhere_ / "remembered-gathering", "Remembered");
    testing::markGathering(rememberedGathering);
    const auto noManifest = elsewhere_ / "no-manifest";
    testing::writeFile(noManifest / "data" / "project.json", R"({"display_name": "Nothing"})");
    std::filesystem::create_directories(projects_ / "empty-folder");
    testing::writeFile(projects_ / "stray-file.txt", "");
    const auto kept = makeProject(projects_ / "kept", "Kept");

    for (const auto& folder : {gathering, rememberedGathering, noManifest, elsewhere_ / "gone", kept})
        rememberRecentProject(folder);
    QCOMPARE(titles(loadRecentProjects()), QStringList{"Kept"});
    // The remembered list still holds them: it only shows what is a project now.
    QCOMPARE(remembered().size(), 5);
}

void RecentProjectsTest::rememberingMovesAProjectToTheFrontAndKeepsTwelve()
{
    for (int index = 0; index < 13; ++index)
        rememberRecentProject(elsewhere_ / ("p" + std::to_string(index)));
    QStringList paths = remembered();
    QCOMPARE(paths.size(), 12);
    QCOMPARE(paths.front(), text(elsewhere_ / "p12"));
    QCOMPARE(paths.back(), text(elsewhere_ / "p1"));

    // Again, written another way: to the front, once.
    rememberRecentProject(elsewhere_ / "x" / ".." / "p5" / "");
    paths = remembered();
    QCOMPARE(paths.size(), 12);
    QCOMPARE(paths.front(), text(elsewhere_ / "p5"));
    QCOMPARE(paths.count(text(elsewhere_ / "p5")), 1);
    QCOMPARE(paths.at(1), text(elsewhere_ / "p12"));
}

void RecentProjectsTest::theListShowsTwelveAtMost()
{
    for (int index = 0; index < 8; ++index)
        rememberRecentProject(makeProject(elsewhere_ / ("r" + std::to_string(index)), QString("R%1").arg(index)));
    for (int index = 0; index < 8; ++index)
        makeProject(projects_ / ("s" + std::to_string(index)), QString("S%1").arg(index));
    const auto projects = loadRecentProjects();
    QCOMPARE(projects.size(), maxRecentProjects);
    QCOMPARE(projects.front().title, QString("R7"));
    QCOMPARE(projects.at(7).title, QString("R0"));
}

void RecentProjectsTest::forgettingLeavesTheProjectsFolder()
{
    makeProject(projects_ / "inside", "Inside");
    rememberRecentProject(makeProject(elsewhere_ / "outside", "Outside"));
    QCOMPARE(titles(loadRecentProjects()), (QStringList{"Outside", "Inside"}));
    forgetRecentProjects();
    QVERIFY(!appSettings()->contains("recentProjects"));
    QCOMPARE(titles(loadRecentProjects()), QStringList{"Inside"});
}

void RecentProjectsTest::aRememberedPathWithACommaReadsBack()
{
    const auto comma = makeProject(elsewhere_ / "Holidays, 2024", "Holidays");
    const auto quote = makeProject(elsewhere_ / "Anna \"40\"", "Anna");
    // One path alone is written as a plain text; it reads back as a list of one.
    rememberRecentProject(comma);
    QCOMPARE(titles(loadRecentProjects()), QStringList{"Holidays"});
    rememberRecentProject(quote);
    QCOMPARE(titles(loadRecentProjects()), (QStringList{"Anna", "Holidays"}));
    QCOMPARE(urls(loadRecentProjects()), (std::vector<std::filesystem::path>{quote, comma}));

    // A value that is no list of texts counts as no remembered project.
    appSettings()->setValue("recentProjects", 12);
    QCOMPARE(loadRecentProjects().size(), std::size_t(0));
    rememberRecentProject(comma);
    QCOMPARE(remembered(), QStringList{text(comma)});
}

void RecentProjectsTest::projectDatesFallBackToTheFolder()
{
    const auto project = makeProject(elsewhere_ / "dated", "Dated");
    const QDateTime born = QFileInfo(text(project / "data" / "manifest.json")).birthTime();
    if (born.isValid())
        QCOMPARE(projectDate(project), born);

    // Without a manifest: the folder's own modification date.
    const auto bare = elsewhere_ / "bare";
    std::filesystem::create_directories(bare);
    makeOlder(bare, std::chrono::hours(24 * 30));
    QCOMPARE(projectDate(bare), QFileInfo(text(bare)).lastModified());
    QVERIFY(projectDate(bare) < QDateTime::currentDateTime().addDays(-29));

    // Nothing to read: the distant past.
    QCOMPARE(modificationDate(elsewhere_ / "gone"), distantPast());
    QCOMPARE(projectDate(elsewhere_ / "gone"), distantPast());
    QCOMPARE(distantPast().date(), QDate(1, 1, 1));
}

RIRAZOVAR_QT_TEST(RecentProjectsTest)

}  // namespace rirazovar

#include "recent_projects_test.moc"
