#include "app/access/people_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <ctime>

#include "app/access/photos_access.h"
#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "app/base/paper_system.h"
#include "app/base/poster_tiles.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/busy_spinner.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/error_text_view.h"
#include "engine/photos/photo_cache.h"
#include "engine/print/catalog.h"
#include "engine/project/poster_tables.h"
#include "tests/app/access/fake_access_platform.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/search_index_fixture.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace {

using testing::PhotosLibraryFixture;
using testing::SearchIndexFixture;
using Mode = PeopleView::Mode;
using ViewState = PeopleView::State;
using Person = PeopleModel::Person;
using Album = PeopleModel::Album;
using Event = PeopleModel::Event;
using Search = PeopleModel::Search;
using Counts = PeopleModel::Counts;
using Look = PeopleView::StatusLine::Look;

QString q(const char* text) { return QString::fromUtf8(text); }

double libraryNoon(int year, int month, int day) { return PhotosLibraryFixture::libraryTime(year, month, day); }

std::vector<std::string> photoIds(std::int64_t first, std::int64_t last)
{
    return PhotosLibraryFixture::assetUUIDs(first, last);
}

std::vector<std::int64_t> keys(std::int64_t first, std::int64_t last)
{
    std::vector<std::int64_t> made;
    for (std::int64_t key = first; key <= last; ++key)
        made.push_back(key);
    return made;
}

// A library of 262 photos, one a day: 1 to 40 in 2019, 41 to 80 in 2021, 81 to 120 in 2023, 121 to 160 in
// 2020 (the trip "Italy" to Rome), 161 to 200 in 2022 (the "Road trip", no place), 201 to 240 in 2018 (the
// featured day "Birthday" in Utrecht) and 241 to 262 in 2017 without any preview.
// People, each with a count of their own so that their order is fixed: Ann on 1 to 26, Joanne on 30 to 54,
// Bob on 1 to 5 and 41 to 57 (5 with Ann, 43 with either),
// Cid on 60 to 64 (too few), three people without a name on 100 to 125, 130 to 152 and 170 to 190, and on
// the photos without preview Éloïse and one more without a name (no portrait can be made for either).
// Albums: "Summer in Spain" (1 to 60), "Wedding" (81 to 120), "Small" (1 to 10, too small).
// The search index: "beach" (a scene) on every photo with a preview, "Anna" (a person) on 1 to 26,
// "concert" (a venue) on 81 to 92.
struct FamilyLibrary {
    PhotosLibraryFixture fixture;
    SearchIndexFixture index;
    std::int64_t ann = 0, joanne = 0, bob = 0, eloise = 0;

    FamilyLibrary()
    {
        const auto italy = fixture.add(PhotosLibraryFixture::Highlight{
            .kind = 3, .title = "Italy", .subtitle = "Rome", .start = libraryNoon(2020, 1, 1), .end = libraryNoon(2020, 2, 9),
            .dayGroupKeyAsset = 121});
        const auto road = fixture.add(PhotosLibraryFixture::Highlight{
            .kind = 3, .title = "Road trip", .subtitle = "", .start = libraryNoon(2022, 1, 1), .end = libraryNoon(2022, 2, 9),
            .dayGroupKeyAsset = 165});
        const auto birthday = fixture.add(PhotosLibraryFixture::Highlight{
            .kind = 0, .title = "Birthday", .subtitle = "Utrecht", .start = libraryNoon(2018, 1, 1), .end = libraryNoon(2018, 2, 9),
            .visibility = 3, .keyAsset = 201});
        const auto yearOf = [](std::int64_t key) {
            return key <= 40 ? 2019 : key <= 80 ? 2021 : key <= 120 ? 2023 : key <= 160 ? 2020 : key <= 200 ? 2022
                                                                        : key <= 240   ? 2018
                                                                                       : 2017;
        };
        for (std::int64_t key = 1; key <= 262; ++key) {
            const std::int64_t day = (key - 1) % 40;
            PhotosLibraryFixture::Asset asset{.created = libraryNoon(yearOf(key), 1, 1) + static_cast<double>(day) * 86400.0,
                                              .preview = key <= 240};
            asset.previewWidth = 120;
            asset.previewHeight = 90;
            asset.scene = true;
            if (key >= 121 && key <= 160)
                asset.dayGroupHighlight = italy;
            if (key >= 161 && key <= 200)
                asset.dayGroupHighlight = road;
            if (key >= 201 && key <= 240)
                asset.highlight = birthday;
            fixture.add(asset);
        }
        ann = fixture.add(PhotosLibraryFixture::Person{.fullName = "Ann"});
        joanne = fixture.add(PhotosLibraryFixture::Person{.fullName = "Joanne"});
        bob = fixture.add(PhotosLibraryFixture::Person{.fullName = "Bob"});
        const auto cid = fixture.add(PhotosLibraryFixture::Person{.fullName = "Cid"});
        const auto first = fixture.add(PhotosLibraryFixture::Person{});
        const auto second = fixture.add(PhotosLibraryFixture::Person{});
        const auto third = fixture.add(PhotosLibraryFixture::Person{});
        eloise = fixture.add(PhotosLibraryFixture::Person{.fullName = "Éloïse"});
        const auto hidden = fixture.add(PhotosLibraryFixture::Person{});
        const auto face = [this](std::int64_t person, std::int64_t from, std::int64_t to) {
            for (std::int64_t key = from; key <= to; ++key)
                fixture.add(PhotosLibraryFixture::Face{.asset = key, .person = person});
        };
        face(ann, 1, 26);
        face(joanne, 30, 54);
        face(bob, 1, 5);
        face(bob, 41, 57);
        face(cid, 60, 64);
        face(first, 100, 125);
        face(second, 130, 152);
        face(third, 170, 190);
        face(eloise, 242, 262);
        face(hidden, 241, 262);

        fixture.add(PhotosLibraryFixture::Album{.title = "Summer in Spain", .assets = keys(1, 60), .keyAsset = 3});
        fixture.add(PhotosLibraryFixture::Album{.title = "Wedding", .assets = keys(81, 120), .keyAsset = 90});
        fixture.add(PhotosLibraryFixture::Album{.title = "Small", .assets = keys(1, 10)});

        index.add(SearchIndexFixture::Group{.category = 1500, .content = "beach", .assets = photoIds(1, 240)});
        index.add(SearchIndexFixture::Group{.category = 1400, .content = "Anna", .assets = photoIds(1, 26)});
        index.add(SearchIndexFixture::Group{.category = 1700, .content = "concert", .assets = photoIds(81, 92)});
    }
};

// A small library: Dan on 30 photos, all of them a featured day, no album and no trip.
struct SmallLibrary {
    PhotosLibraryFixture fixture;

    SmallLibrary()
    {
        const auto day = fixture.add(PhotosLibraryFixture::Highlight{
            .kind = 0, .title = "Picnic", .subtitle = "Delft", .start = libraryNoon(2024, 5, 1), .end = libraryNoon(2024, 5, 1),
            .visibility = 3});
        for (std::int64_t key = 1; key <= 30; ++key)
            fixture.add(PhotosLibraryFixture::Asset{.created = libraryNoon(2024, 5, 1) + static_cast<double>(key) * 60.0,
                                                    .highlight = day});
        const auto dan = fixture.add(PhotosLibraryFixture::Person{.fullName = "Dan"});
        for (std::int64_t key = 1; key <= 30; ++key)
            fixture.add(PhotosLibraryFixture::Face{.asset = key, .person = dan});
    }
};

Person person(const char* uuid, std::optional<std::string> name, std::int64_t photos,
              std::optional<std::filesystem::path> thumb = std::nullopt)
{
    return {uuid, std::move(name), photos, std::move(thumb)};
}

const Person ann = person("A", "Ann", 120, "/faces/a.jpg");
const Person bob = person("B", "Bob", 40);
const Person cid = person("C", "Cid", 12);
const Person nameless = person("N", std::nullopt, 30, "/faces/n.jpg");
const Album spain{"S", "Summer in Spain", 60, "/covers/s.jpg", "2019 \u2013 2021", "2021"};
const Event italy{"I", "trip", "Italy", "Rome", 40, "/covers/i.jpg", "2020", 600000000.0, 603000000.0};
const Event roadTrip{"R", "trip", "Road trip", "", 35, std::nullopt, "2022", 650000000.0, 651000000.0};

// A loaded search of `count` photos.
PeopleModel::SearchState found(std::string query, std::int64_t count, std::vector<std::int64_t> years = {},
                               std::vector<PhotosSearchIndex::Term> terms = {}, std::vector<std::string> unmatched = {})
{
    Search search;
    search.query = std::move(query);
    search.result.count = count;
    for (std::int64_t i = 0; i < std::min<std::int64_t>(count, PhotosSearchIndex::cap); ++i)
        search.result.ids.push_back("P" + std::to_string(i));
    search.result.years = std::move(years);
    search.result.terms = std::move(terms);
    search.result.unmatched = std::move(unmatched);
    return PeopleModel::SearchState::loaded(std::move(search));
}

ViewState inMode(Mode mode)
{
    ViewState state;
    state.mode = mode;
    return state;
}

ViewState choosing(std::vector<Person> people, std::optional<Counts> counts = std::nullopt, bool together = true)
{
    ViewState state;
    state.chosenPeople = std::move(people);
    state.counts = std::move(counts);
    state.togetherOnly = together;
    return state;
}

QString describe(const std::optional<QString>& text) { return text ? *text : QStringLiteral("(none)"); }
QString describe(const std::optional<std::int64_t>& number)
{
    return number ? QString::number(*number) : QStringLiteral("(none)");
}

// What a person sees in a widget: the texts of its visible labels, in order.
QStringList viewTextsIn(const QWidget& root)
{
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&root) && !label->text().trimmed().isEmpty())
            texts << label->text();
    }
    return texts;
}

// The subjects a screen handed on, in order (a chosen subject has no empty value for a signal spy).
class Handed {
public:
    explicit Handed(PeopleView& screen)
        : connection_(QObject::connect(&screen, &PeopleView::subjectChosen, &screen,
                                       [this](const ChosenSubject& subject) { subjects_.push_back(subject); }))
    {
    }
    ~Handed() { QObject::disconnect(connection_); }
    Handed(const Handed&) = delete;
    Handed& operator=(const Handed&) = delete;
    [[nodiscard]] qsizetype count() const { return static_cast<qsizetype>(subjects_.size()); }
    [[nodiscard]] const ChosenSubject& at(std::size_t i) const { return subjects_.at(i); }
    ChosenSubject takeFirst()
    {
        ChosenSubject first = subjects_.front();
        subjects_.erase(subjects_.begin());
        return first;
    }

private:
    QMetaObject::Connection connection_;
    std::vector<ChosenSubject> subjects_;
};

}  // namespace

class PeopleViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The derived values, as tables.
    void theModesAndTheirNames();
    void theDefaultPosterNameByModeAndChoice();
    void theCountsThePhotosAndTheShortfall();
    void theChosenSubject();
    void theNameField();
    void theStatusLine();
    void theSearchHeadline();
    void theSizeNote();
    void theCards();
    void theFiltersOfPeopleAndAlbums();
    void theAdaptiveColumns();

    // The screen over the synthetic library.
    void aFreshScreenLoadsOnlyThePeople();
    void theCurrentModesChipChangesNothing();
    void aModeChangeClearsTheSearchAndSuggestsTheNameAnew();
    void tappingPeopleChoosesThemInOrderAndAsksForCounts();
    void theNameFilterAndTheFacesNotNamedYet();
    void theAlbumsAndTheirMessages();
    void theTripsAndDays();
    void aSearchTypedLetterByLetterRunsOnce();
    void theSearchResults();
    void leavingEventModeWhileASearchWaitsSearchesNothing();
    void aFailedListAndTryAgain();
    void aDamagedLibraryIsNamedAsDamaged();
    void aFailedSearchAndTryAgain();
    void showingTheScreenAgainRestartsALoadingList();
    void theTogetherBoxInItsStates();
    void nextHandsOnPeople();
    void nextHandsOnAnAlbumATripAndASearch();
    void returnPressesNext();

private:
    // A screen over the library (none: the family library), its work held in tasks_; shown unless told.
    PeopleView& view(std::optional<std::filesystem::path> library = std::nullopt, bool show = true);
    // Runs the waiting task at that place and publishes what it brings.
    void finish(std::size_t task = 0);
    void finishAll();
    [[nodiscard]] std::size_t waiting() const { return tasks_.size(); }
    // Presses a card as a person does.
    void click(CardGrid& grid, int row);
    // Lets the cards' images arrive, then writes the screen to screens/<name>.png.
    void screenshot(const QString& name);

    std::unique_ptr<testing::TemporaryFolder> libraries_;
    std::filesystem::path family_;
    std::filesystem::path small_;
    std::optional<testing::TemporaryHome> home_;
    std::optional<testing::FakeAccessPlatform> platform_;
    std::unique_ptr<PhotosAccess> access_;
    std::unique_ptr<PeopleView> view_;
    std::vector<std::function<void()>> tasks_;
};

void PeopleViewTest::initTestCase()
{
    registerAppFonts();
    installStudioPalette();
    // The readers go to the libraries themselves.
    PhotoCache::setDirectory(std::nullopt);
    libraries_ = std::make_unique<testing::TemporaryFolder>();
    const FamilyLibrary family;
    family_ = family.fixture.write(libraries_->path(), "Family.photoslibrary");
    family.index.write(family_);
    small_ = SmallLibrary().fixture.write(libraries_->path(), "Small.photoslibrary");
}

void PeopleViewTest::init()
{
    home_.emplace();
    installInterfaceLanguage("en");
    Appearance::shared().setOverride(false);
    platform_.emplace(home_->path());
    tasks_.clear();
}

void PeopleViewTest::cleanup()
{
    view_.reset();
    access_.reset();
    platform_.reset();
    home_.reset();
    Appearance::shared().setOverride(std::nullopt);
}

PeopleView& PeopleViewTest::view(std::optional<std::filesystem::path> library, bool show)
{
    appSettings()->setValue("photosLibraryPath", QString::fromStdString(library.value_or(family_).string()));
    access_ = std::make_unique<PhotosAccess>(platform_->platform());
    view_ = std::make_unique<PeopleView>(access_.get());
    view_->model().runner = [this](std::function<void()> task) { tasks_.push_back(std::move(task)); };
    view_->model().warmer = [](const std::filesystem::path&, std::function<void(bool)>) {};
    view_->resize(1040, 720);
    if (show) {
        view_->show();
        if (!QTest::qWaitForWindowExposed(view_.get()))
            qWarning("The screen was not exposed.");
    }
    return *view_;
}

void PeopleViewTest::finish(std::size_t task)
{
    QVERIFY(task < tasks_.size());
    const auto run = tasks_[task];
    tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(task));
    run();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void PeopleViewTest::finishAll()
{
    while (!tasks_.empty())
        finish();
}

void PeopleViewTest::click(CardGrid& grid, int row)
{
    QVERIFY2(grid.isVisible(), qPrintable(grid.objectName()));
    const QRect cell = grid.visualRect(grid.model()->index(row, 0));
    QVERIFY2(cell.isValid(), qPrintable(grid.objectName() + QStringLiteral(" row %1").arg(row)));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
}

void PeopleViewTest::screenshot(const QString& name)
{
    QVERIFY(view_ != nullptr);
    // The first picture asks for the visible cards' images; they come from the cache off the GUI thread.
    view_->grab();
    QTest::qWait(50);
    QElapsedTimer waited;
    waited.start();
    const auto pending = [this] {
        for (CardGrid* grid : view_->findChildren<CardGrid*>()) {
            if (!grid->isVisible())
                continue;
            for (const SubjectCard& card : grid->cards().cards()) {
                if (card.image && std::filesystem::exists(*card.image) && !StudioSession::imageCache().image(*card.image))
                    return true;
            }
        }
        return false;
    };
    while (pending() && waited.elapsed() < 5000) {
        view_->grab();
        QTest::qWait(20);
    }
    QTest::qWait(200);
    testing::saveScreenshot(*view_, name);
}

// ---- The derived values ----

void PeopleViewTest::theModesAndTheirNames()
{
    for (const auto& [mode, raw, title] : {std::tuple{Mode::people, "people", "People"},
                                           std::tuple{Mode::album, "album", "An album"},
                                           std::tuple{Mode::event, "event", "An event"}}) {
        QCOMPARE(PeopleView::rawValue(mode), q(raw));
        QCOMPARE(PeopleView::modeFromRawValue(q(raw)), std::optional(mode));
        QCOMPARE(PeopleView::title(mode), q(title));
    }
    for (const char* other : {"", "People", "events", " album"})
        QVERIFY2(!PeopleView::modeFromRawValue(q(other)), other);
    const ViewState fresh;
    QCOMPARE(fresh.mode, Mode::people);
    QVERIFY(fresh.togetherOnly);
    QVERIFY(!fresh.explaining && !fresh.showUnnamed && fresh.posterName.isEmpty());
}

void PeopleViewTest::theDefaultPosterNameByModeAndChoice()
{
    const Person dana = person("D", "Dana", 50);
    const Person spaced = person("S", "  ", 50);
    ViewState album = inMode(Mode::album);
    album.album = spain;
    ViewState trip = inMode(Mode::event);
    trip.event = italy;
    ViewState road = inMode(Mode::event);
    road.event = roadTrip;
    ViewState searched = trip;
    searched.search = q(" \tbeach ");
    searched.found = found("beach 2019", 40, {2019}, {{1500, "beach", 240}});
    ViewState searching = trip;
    searching.search = q("beach");
    searching.found = PeopleModel::SearchState::loading();
    ViewState spacesOnly = trip;
    spacesOnly.search = q(" \t ");
    ViewState peopleWithAlbum = choosing({ann});
    peopleWithAlbum.album = spain;

    const struct {
        const char* name;
        ViewState state;
        const char* expected;
    } cases[] = {
        {"nobody", ViewState{}, ""},
        {"one person", choosing({ann}), "Ann"},
        {"two people", choosing({ann, bob}), "Ann & Bob"},
        {"three people in the order chosen", choosing({cid, ann, bob}), "Cid, Ann & Bob"},
        {"a person without a name is left out", choosing({ann, nameless, bob}), "Ann & Bob"},
        {"only a person without a name", choosing({nameless}), ""},
        {"four, one of them spaces", choosing({ann, spaced, bob, dana}), "Ann, Bob & Dana"},
        {"people mode ignores the album", peopleWithAlbum, "Ann"},
        {"no album", inMode(Mode::album), ""},
        {"an album", album, "Summer in Spain"},
        {"no trip", inMode(Mode::event), ""},
        {"a trip's place", trip, "Rome"},
        {"a trip without a place: its title", road, "Road trip"},
        {"spaces only are no search", spacesOnly, "Rome"},
        {"a search's title", searched, "beach 2019"},
        {"a search still running", searching, ""},
    };
    for (const auto& c : cases)
        QVERIFY2(PeopleView::defaultPosterName(c.state) == q(c.expected),
                 qPrintable(q(c.name) + QStringLiteral(": ") + PeopleView::defaultPosterName(c.state)));
}

void PeopleViewTest::theCountsThePhotosAndTheShortfall()
{
    const QString untick = q("Too few for a poster, which needs at least 20. Untick the box to use the photos of each of "
                             "them.");
    const QString more = q("Too few photos for a poster, which needs at least 20. Choose more people.");
    const Counts twoCounts{{"A", "B"}, 12, 85};
    const Counts threeCounts{{"A", "B", "C"}, 15, 18};
    ViewState albumMode = choosing({cid});
    albumMode.mode = Mode::album;

    const struct {
        const char* name;
        ViewState state;
        bool counted;
        std::optional<std::int64_t> photos;
        std::optional<QString> shortfall;
    } cases[] = {
        {"nobody", ViewState{}, false, std::nullopt, std::nullopt},
        {"one person of 120", choosing({ann}), false, 120, std::nullopt},
        {"one person of 12", choosing({cid}), false, 12, more},
        {"one person of 12, album mode", albumMode, false, 12, std::nullopt},
        {"two, no counts yet", choosing({ann, bob}), false, std::nullopt, std::nullopt},
        {"two, counts of an older choice", choosing({ann, bob}, Counts{{"A", "C"}, 30, 40}), false, std::nullopt,
         std::nullopt},
        {"two, counts in another order", choosing({ann, bob}, Counts{{"B", "A"}, 30, 40}), false, std::nullopt,
         std::nullopt},
        {"two, 12 together, 85 any, ticked", choosing({ann, bob}, twoCounts), true, 12, untick},
        {"two, 12 together, 85 any, unticked", choosing({ann, bob}, twoCounts, false), true, 85, std::nullopt},
        {"three, 15 together, 18 any, ticked", choosing({ann, bob, cid}, threeCounts), true, 15, more},
        {"three, 15 together, 18 any, unticked", choosing({ann, bob, cid}, threeCounts, false), true, 18, more},
        {"two, 20 together", choosing({ann, bob}, Counts{{"A", "B"}, 20, 85}), true, 20, std::nullopt},
        {"two, a count that failed", choosing({ann, bob}, Counts{{"A", "B"}, 0, 0}), true, 0, more},
    };
    for (const auto& c : cases) {
        const QString name = q(c.name);
        QVERIFY2(PeopleView::chosenCounts(c.state).has_value() == c.counted, qPrintable(name));
        if (c.counted)
            QVERIFY2(PeopleView::chosenCounts(c.state) == c.state.counts, qPrintable(name));
        QVERIFY2(PeopleView::peoplePhotoCount(c.state) == c.photos,
                 qPrintable(name + QStringLiteral(": ") + describe(PeopleView::peoplePhotoCount(c.state))));
        QVERIFY2(PeopleView::shortfallMessage(c.state) == c.shortfall,
                 qPrintable(name + QStringLiteral(": ") + describe(PeopleView::shortfallMessage(c.state))));
    }
}

void PeopleViewTest::theChosenSubject()
{
    const auto named = [](ViewState state, const char* name) {
        state.posterName = q(name);
        return state;
    };
    ViewState album = named(inMode(Mode::album), "Summer in Spain");
    album.album = spain;
    ViewState trip = named(inMode(Mode::event), "Rome");
    trip.event = italy;
    ViewState road = named(inMode(Mode::event), "Road trip");
    road.event = roadTrip;
    ViewState big = named(inMode(Mode::event), "beach 2019 2021");
    big.event = italy;
    big.search = q("beach 2019 2021");
    big.found = found("beach 2019 2021", 7500, {2019, 2021}, {{1500, "beach", 7500}});
    ViewState twelve = big;
    twelve.found = found("concert", 12);
    ViewState twenty = big;
    twenty.found = found("beach", 20);
    ViewState loading = big;
    loading.found = PeopleModel::SearchState::loading();
    ViewState failed = big;
    failed.found = PeopleModel::SearchState::failed(q("no index"));
    ViewState unnamedSearch = big;
    unnamedSearch.posterName = q(" \t ");
    ViewState peopleInAlbum = album;
    peopleInAlbum.chosenPeople = {ann};

    std::vector<std::string> bigIds;
    for (std::int64_t i = 0; i < PhotosSearchIndex::cap; ++i)
        bigIds.push_back("P" + std::to_string(i));
    std::vector<std::string> twentyIds;
    for (std::int64_t i = 0; i < 20; ++i)
        twentyIds.push_back("P" + std::to_string(i));

    const struct {
        const char* name;
        ViewState state;
        std::optional<ChosenSubject> expected;
    } cases[] = {
        {"one person, the name trimmed of spaces and tabs", named(choosing({ann}), " \tAnn "),
         ChosenSubject{Subject::Person{"A"}, "Ann", 120, std::nullopt}},
        {"one person, no name", named(choosing({ann}), " \t"), std::nullopt},
        {"one person of 12", named(choosing({cid}), "Cid"), std::nullopt},
        {"nobody", named(ViewState{}, "Ann"), std::nullopt},
        {"two, counts not in", named(choosing({ann, bob}), "Ann & Bob"), std::nullopt},
        {"two, 12 together", named(choosing({ann, bob}, Counts{{"A", "B"}, 12, 85}), "Ann & Bob"), std::nullopt},
        {"two, unticked, 85 any", named(choosing({ann, bob}, Counts{{"A", "B"}, 12, 85}, false), "Ann & Bob"),
         ChosenSubject{Subject::People{{"A", "B"}, false}, "Ann & Bob", 85, std::nullopt}},
        {"two, 30 together", named(choosing({ann, bob}, Counts{{"A", "B"}, 30, 85}), "Ann & Bob"),
         ChosenSubject{Subject::People{{"A", "B"}, true}, "Ann & Bob", 30, std::nullopt}},
        {"an album, no minimum", album,
         ChosenSubject{Subject::Album{"S", "Summer in Spain"}, "Summer in Spain", 60, "2021"}},
        {"album mode without an album", named(inMode(Mode::album), "Spain"), std::nullopt},
        {"album mode ignores the people", peopleInAlbum,
         ChosenSubject{Subject::Album{"S", "Summer in Spain"}, "Summer in Spain", 60, "2021"}},
        {"a trip", trip,
         ChosenSubject{Subject::Event{"I", "trip", "Italy", 600000000.0, 603000000.0}, "Rome", 40, "2020"}},
        {"a trip without a place carries its title", road,
         ChosenSubject{Subject::Event{"R", "trip", "Road trip", 650000000.0, 651000000.0}, "Road trip", 35, "2022"}},
        {"event mode without a trip", named(inMode(Mode::event), "Rome"), std::nullopt},
        {"a search of 7500: every match counted, at most 6000 ids, the latest year", big,
         ChosenSubject{Subject::Search{"beach 2019 2021", "beach 2019 2021", bigIds}, "beach 2019 2021", 7500, "2021"}},
        {"a search of 20 without years", twenty,
         ChosenSubject{Subject::Search{"beach", "beach", twentyIds}, "beach 2019 2021", 20, std::nullopt}},
        {"a search of 12", twelve, std::nullopt},
        {"a search still running", loading, std::nullopt},
        {"a failed search", failed, std::nullopt},
        {"a search without a name", unnamedSearch, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto subject = PeopleView::chosenSubject(c.state);
        QVERIFY2(subject.has_value() == c.expected.has_value(), c.name);
        if (subject) {
            QVERIFY2(subject->subject == c.expected->subject, c.name);
            QVERIFY2(subject->name == c.expected->name, (std::string(c.name) + ": " + subject->name).c_str());
            QVERIFY2(subject->photos == c.expected->photos, c.name);
            QVERIFY2(subject->lastYear == c.expected->lastYear, c.name);
        }
    }
}

void PeopleViewTest::theNameField()
{
    ViewState search = inMode(Mode::event);
    search.search = q("beach");
    search.found = found("beach", 40);
    search.posterName = q("beach");
    ViewState small = search;
    small.found = found("concert", 12);
    ViewState emptied = search;
    emptied.posterName = q("  ");
    ViewState album = inMode(Mode::album);
    album.album = spain;
    ViewState trip = inMode(Mode::event);
    trip.event = italy;

    const struct {
        const char* name;
        ViewState state;
        bool shown;
    } cases[] = {
        {"nobody", ViewState{}, false},
        {"named people", choosing({ann, bob}), false},
        {"someone without a name", choosing({ann, nameless}), true},
        {"only someone without a name", choosing({nameless}), true},
        {"an album", album, false},
        {"a trip", trip, false},
        {"a search of 40 with a name", search, true},
        {"a search of 12", small, false},
        {"a search whose name was emptied", emptied, false},
    };
    for (const auto& c : cases)
        QVERIFY2(PeopleView::showsNameField(c.state) == c.shown, c.name);
}

void PeopleViewTest::theStatusLine()
{
    ViewState explaining = choosing({nameless});
    explaining.explaining = true;
    ViewState explainingNamed = explaining;
    explainingNamed.posterName = q("Grandpa");
    ViewState notExplaining = choosing({nameless});
    ViewState album = inMode(Mode::album);
    album.album = spain;
    ViewState trip = inMode(Mode::event);
    trip.event = italy;
    ViewState road = inMode(Mode::event);
    road.event = roadTrip;
    const auto searching = [](std::optional<PeopleModel::SearchState> state) {
        ViewState searched = inMode(Mode::event);
        searched.event = italy;
        searched.search = q("beach");
        searched.found = std::move(state);
        return searched;
    };

    const struct {
        const char* name;
        ViewState state;
        PeopleView::StatusLine expected;
    } cases[] = {
        {"nobody", ViewState{}, {Look::plain, q("Choose one or more people")}},
        {"one named person", choosing({ann}), {Look::plain, q("120 photos of Ann")}},
        {"two people", choosing({ann, bob}), {}},
        {"someone without a name", notExplaining, {}},
        {"explaining without a name", explaining, {Look::prominent, q("Type the name on the poster")}},
        {"explaining with a name", explainingNamed, {}},
        {"no album", inMode(Mode::album), {Look::plain, q("Choose an album")}},
        {"an album", album, {Look::plain, q("60 photos in Summer in Spain"), true}},
        {"no trip", inMode(Mode::event), {Look::plain, q("Choose a trip or a day, or type what you remember")}},
        {"a trip", trip, {Look::plain, q("40 photos in Rome"), true}},
        {"a trip without a place", road, {Look::plain, q("35 photos in Road trip"), true}},
        {"a search of 12", searching(found("concert", 12)), {Look::plain, q("Not enough photos yet")}},
        {"a search of 0", searching(found("zebra", 0)), {Look::plain, q("Not enough photos yet")}},
        {"a search of 1500", searching(found("beach", 1500)), {Look::plain, q("1500 photos")}},
        {"a failed search", searching(PeopleModel::SearchState::failed(q("broken"))),
         {Look::plain, q("The search could not run")}},
        {"a search running", searching(PeopleModel::SearchState::loading()), {Look::progress, QString()}},
        {"no search yet", searching(std::nullopt), {Look::progress, QString()}},
    };
    for (const auto& c : cases) {
        const auto status = PeopleView::statusLine(c.state);
        QVERIFY2(status == c.expected, qPrintable(q(c.name) + QStringLiteral(": ") + status.text));
    }
}

void PeopleViewTest::theSearchHeadline()
{
    const auto search = [](std::int64_t count, std::vector<PhotosSearchIndex::Term> terms, std::vector<std::int64_t> years) {
        return *found("beach <b>2019</b>", count, std::move(years), std::move(terms)).value();
    };
    const struct {
        const char* name;
        Search search;
        const char* expected;
    } cases[] = {
        {"nothing found", search(0, {{1500, "beach", 0}}, {2019}), "No photos for “beach <b>2019</b>”."},
        {"a scene and a year", search(1500, {{1500, "beach", 1500}}, {2019}), "1500 photos: beach (scene), 2019."},
        {"a term without a kind, a place, two years",
         search(12, {{9999, "Blue Note", 3}, {1, "Paris", 9}}, {2019, 2021}),
         "12 photos: Blue Note, Paris (place), 2019, 2021."},
        {"years only", search(40, {}, {2019}), "40 photos: 2019."},
    };
    for (const auto& c : cases)
        QVERIFY2(PeopleView::searchHeadline(c.search) == q(c.expected),
                 qPrintable(q(c.name) + QStringLiteral(": ") + PeopleView::searchHeadline(c.search)));
}

void PeopleViewTest::theSizeNote()
{
    const QString note = q("Fewer than the 480 photos a poster holds, so the tiles get larger. Untick the box for more.");
    const struct {
        const char* name;
        ViewState state;
        std::optional<QString> expected;
    } cases[] = {
        {"below the tiles and below any", choosing({ann, bob}, Counts{{"A", "B"}, 100, 300}), note},
        {"unticked", choosing({ann, bob}, Counts{{"A", "B"}, 100, 300}, false), std::nullopt},
        {"a shortfall", choosing({ann, bob}, Counts{{"A", "B"}, 12, 300}), std::nullopt},
        {"at the tiles", choosing({ann, bob}, Counts{{"A", "B"}, 480, 900}), std::nullopt},
        {"together is everyone", choosing({ann, bob}, Counts{{"A", "B"}, 100, 100}), std::nullopt},
        {"counts not in", choosing({ann, bob}), std::nullopt},
        {"one person", choosing({ann}), std::nullopt},
    };
    for (const auto& c : cases)
        QVERIFY2(PeopleView::sizeNote(c.state, 480) == c.expected,
                 qPrintable(q(c.name) + QStringLiteral(": ") + describe(PeopleView::sizeNote(c.state, 480))));

    // The poster's tiles: the recommended paper at balanced density; 240 when the engine knows no such paper.
    const std::string paper = Catalog::recommendedSize(PaperSystem::current() == PaperSystem::us);
    QCOMPARE(PeopleView::posterTiles(), Engine::targetForDensity(paper, "balanced"));
    QCOMPARE(firstPosterTiles("no such paper"), PeopleView::fallbackTiles);
    QCOMPARE(PeopleView::sizeNote(choosing({ann, bob}, Counts{{"A", "B"}, 100, 300}), firstPosterTiles("no such paper")),
             std::optional(q("Fewer than the 240 photos a poster holds, so the tiles get larger. Untick the box for more.")));
}

void PeopleViewTest::theCards()
{
    const SubjectCard named = PeopleView::personCard(ann);
    QCOMPARE(named.kind, SubjectCard::Kind::person);
    QCOMPARE(named.title, q("Ann"));
    QVERIFY(!named.quietTitle);
    QCOMPARE(named.detail, q("120 photos"));
    QCOMPARE(named.initial, q("A"));
    QCOMPARE(named.image, ann.thumb);
    QCOMPARE(named.accessibleName, q("Ann, 120 photos"));
    const SubjectCard accented = PeopleView::personCard(person("E", "Éloïse", 22));
    QCOMPARE(accented.initial, q("É"));
    const SubjectCard unnamed = PeopleView::personCard(nameless);
    QCOMPARE(unnamed.title, q("Not named yet"));
    QVERIFY(unnamed.quietTitle);
    QCOMPARE(unnamed.initial, q("?"));
    QCOMPARE(unnamed.accessibleName, q("Unnamed person, 30 photos"));
    // Names are shown as written, never as markup.
    QCOMPARE(PeopleView::personCard(person("M", "<b>Mo</b>", 20)).title, q("<b>Mo</b>"));

    const SubjectCard album = PeopleView::albumCard(spain);
    QCOMPARE(album.kind, SubjectCard::Kind::cover);
    QCOMPARE(album.title, q("Summer in Spain"));
    QCOMPARE(album.detail, q("60 photos \u00B7 2019 \u2013 2021"));
    QCOMPARE(album.symbol, std::string("photo.on.rectangle"));
    QCOMPARE(album.accessibleName, q("Summer in Spain, 60 photos"));
    Album yearless = spain;
    yearless.years.clear();
    QCOMPARE(PeopleView::albumCard(yearless).detail, q("60 photos"));

    const SubjectCard trip = PeopleView::eventCard(italy);
    QCOMPARE(trip.title, q("Rome"));
    QCOMPARE(trip.detail, q("Italy \u00B7 40 photos"));
    QCOMPARE(trip.symbol, std::string("airplane"));
    QCOMPARE(trip.accessibleName, q("Rome Italy, 40 photos"));
    // A trip with an empty place: the title row carries its title, the detail only the count.
    const SubjectCard road = PeopleView::eventCard(roadTrip);
    QCOMPARE(road.title, q("Road trip"));
    QCOMPARE(road.detail, q("35 photos"));
    QCOMPARE(road.accessibleName, q("Road trip, 35 photos"));
    Event day = italy;
    day.scope = "day";
    QCOMPARE(PeopleView::eventCard(day).symbol, std::string("calendar"));
}

void PeopleViewTest::theFiltersOfPeopleAndAlbums()
{
    const Person joanne = person("J", "Joanne", 30, "/faces/j.jpg");
    const Person ANNA = person("X", "ANNA", 25);
    const Person faceless = person("F", std::nullopt, 25);
    const Person nameless2 = person("M", std::nullopt, 22, "/faces/m.jpg");
    const std::vector<Person> people{ann, joanne, bob, nameless, ANNA, faceless, nameless2};
    const auto uuids = [](const std::vector<Person>& listed) {
        QStringList made;
        for (const Person& person : listed)
            made << QString::fromStdString(person.uuid);
        return made.join(QLatin1Char(' '));
    };
    const struct {
        const char* search;
        const char* named;
        const char* nameless;
    } cases[] = {
        {"", "A J B X", "N M"},
        {" \t ", "A J B X", "N M"},
        {"ann", "A J X", ""},
        {" ANN\t", "A J X", ""},
        {"xyz", "", ""},
    };
    for (const auto& c : cases) {
        const auto shown = PeopleView::shownPeople(people, q(c.search));
        QVERIFY2(uuids(shown.named) == q(c.named), c.search);
        QVERIFY2(uuids(shown.nameless) == q(c.nameless), c.search);
    }
    const Album wedding{"W", "Wedding", 40, std::nullopt, "2023", "2023"};
    const std::vector<Album> albums{spain, wedding};
    QCOMPARE(PeopleView::shownAlbums(albums, q("")).size(), std::size_t(2));
    QCOMPARE(PeopleView::shownAlbums(albums, q(" wED ")).size(), std::size_t(1));
    QCOMPARE(PeopleView::shownAlbums(albums, q("qq")).size(), std::size_t(0));
}

void PeopleViewTest::theAdaptiveColumns()
{
    using Layout = CardGrid::Layout;
    const struct {
        int width;
        CardGrid::Columns columns;
        Layout expected;
    } cases[] = {
        // People: at least 118, at most 150, 18 apart; what whole points leave over is shared either side.
        {968, CardGrid::peopleColumns, {7, 122, 3}},
        {1100, CardGrid::peopleColumns, {8, 121, 3}},
        {118, CardGrid::peopleColumns, {1, 118, 0}},
        {300, CardGrid::peopleColumns, {2, 141, 0}},
        {340, CardGrid::peopleColumns, {2, 150, 11}},
        {80, CardGrid::peopleColumns, {1, 80, 0}},
        // Albums, trips and days: at least 170, at most 210.
        {968, CardGrid::albumColumns, {5, 179, 0.5}},
        {400, CardGrid::albumColumns, {2, 191, 0}},
        {500, CardGrid::albumColumns, {2, 210, 31}},
    };
    for (const auto& c : cases) {
        const Layout layout = CardGrid::layoutFor(c.width, c.columns);
        QVERIFY2(layout == c.expected, qPrintable(QStringLiteral("%1 wide: %2 columns of %3 after %4")
                                                      .arg(c.width)
                                                      .arg(layout.count)
                                                      .arg(layout.width)
                                                      .arg(layout.margin)));
    }
}

// ---- The screen ----

void PeopleViewTest::aFreshScreenLoadsOnlyThePeople()
{
    PeopleView& screen = view(std::nullopt, false);
    QCOMPARE(waiting(), std::size_t(0));
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QCOMPARE(screen.state().mode, Mode::people);
    QVERIFY(screen.modeChip(Mode::people)->isChecked());
    QVERIFY(!screen.modeChip(Mode::album)->isChecked());
    QCOMPARE(screen.content(), PeopleView::Content::loading);
    QCOMPARE(screen.panelTitle(), q("Finding the people in your photos…"));
    QCOMPARE(screen.panelDetail(), q("The first time can take a minute while face thumbnails are made."));
    // Only the people: the albums, trips and days wait for their modes.
    QCOMPARE(waiting(), std::size_t(1));
    QVERIFY(screen.model().albums().isLoading() && screen.model().events().isLoading());
    QCOMPARE(screen.statusLine().text, q("Choose one or more people"));
    QVERIFY(!screen.nextButton()->isEnabled());
    QVERIFY(!screen.togetherBox());
    QVERIFY(!screen.nameField()->isVisible());
    screenshot(QStringLiteral("subject-people-loading"));

    finish();
    QCOMPARE(screen.content(), PeopleView::Content::people);
    QCOMPARE(waiting(), std::size_t(0));
    QStringList names;
    for (const SubjectCard& card : screen.namedGrid().cards().cards())
        names << card.title;
    // Most photographed first; Cid has too few photos; Éloïse without a portrait.
    QCOMPARE(names, QStringList({q("Ann"), q("Joanne"), q("Bob"), q("Éloïse")}));
    QCOMPARE(screen.namedGrid().model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), q("Ann, 26 photos"));
    QCOMPARE(screen.unnamedToggle()->text(), q("Show 3 faces not named yet in Photos"));
    QVERIFY(!screen.namelessGrid().isVisible());
    QVERIFY(screen.listMessage().isEmpty());
    screenshot(QStringLiteral("subject-people"));

    click(screen.namedGrid(), 0);
    QCOMPARE(screen.state().chosenPeople.size(), std::size_t(1));
    QCOMPARE(screen.namedGrid().chosenRows(), std::vector<int>{0});
    QVERIFY(screen.namedGrid().selectionModel()->isSelected(screen.namedGrid().model()->index(0, 0)));
    QCOMPARE(screen.state().posterName, q("Ann"));
    QCOMPARE(screen.statusLine().text, q("26 photos of Ann"));
    QVERIFY(screen.nextButton()->isEnabled());
    screenshot(QStringLiteral("subject-people-chosen"));
    Appearance::shared().setOverride(true);
    screenshot(QStringLiteral("subject-people-chosen-dark"));
}

void PeopleViewTest::theCurrentModesChipChangesNothing()
{
    PeopleView& screen = view();
    finishAll();
    click(screen.namedGrid(), 0);
    screen.setPosterName(q("Grandma Ann"));
    QTest::keyClicks(screen.searchField(), q("an"));
    QCOMPARE(screen.state().search, q("an"));
    screen.modeChip(Mode::people)->click();
    QCOMPARE(screen.state().mode, Mode::people);
    QCOMPARE(screen.state().search, q("an"));
    QCOMPARE(screen.searchField()->text(), q("an"));
    QCOMPARE(screen.state().posterName, q("Grandma Ann"));
    QVERIFY(screen.modeChip(Mode::people)->isChecked());
    QCOMPARE(waiting(), std::size_t(0));
}

void PeopleViewTest::aModeChangeClearsTheSearchAndSuggestsTheNameAnew()
{
    PeopleView& screen = view();
    finishAll();
    click(screen.namedGrid(), 0);  // Ann
    click(screen.namedGrid(), 2);  // Bob
    screen.setShowUnnamed(true);
    click(screen.namelessGrid(), 0);
    QCOMPARE(screen.state().posterName, q("Ann & Bob"));
    finishAll();  // the counts of the people
    QTest::keyClicks(screen.searchField(), q("o"));

    screen.modeChip(Mode::album)->click();
    QCOMPARE(screen.state().mode, Mode::album);
    QVERIFY(screen.state().search.isEmpty());
    QVERIFY(screen.searchField()->text().isEmpty());
    QCOMPARE(screen.state().posterName, QString());
    QCOMPARE(screen.searchField()->placeholderText(), q("Search albums"));
    QCOMPARE(screen.content(), PeopleView::Content::loading);
    QCOMPARE(screen.panelTitle(), q("Reading your albums…"));
    // The albums are asked for once; a list that is loaded is not asked for again.
    QCOMPARE(waiting(), std::size_t(1));
    finishAll();
    screen.modeChip(Mode::people)->click();
    screen.modeChip(Mode::album)->click();
    QCOMPARE(waiting(), std::size_t(0));

    screen.modeChip(Mode::people)->click();
    QCOMPARE(screen.state().posterName, q("Ann & Bob"));
    QCOMPARE(screen.state().chosenPeople.size(), std::size_t(3));
    QCOMPARE(screen.namedGrid().chosenRows(), (std::vector<int>{0, 2}));
    QCOMPARE(screen.namelessGrid().chosenRows(), std::vector<int>{0});
    QVERIFY(screen.state().showUnnamed);
}

void PeopleViewTest::tappingPeopleChoosesThemInOrderAndAsksForCounts()
{
    PeopleView& screen = view();
    finishAll();
    const std::vector<Person> people = *screen.model().state().value();
    const auto named = [&people](const char* name) {
        return *std::find_if(people.begin(), people.end(), [name](const Person& p) { return p.name == name; });
    };
    // The named grid: Ann, Joanne, Bob, Éloïse.
    const Person a = named("Ann");
    const Person b = named("Bob");

    click(screen.namedGrid(), 0);
    QCOMPARE(screen.state().chosenPeople, std::vector<Person>{a});
    QCOMPARE(waiting(), std::size_t(0));  // one person is not counted
    QVERIFY(!screen.model().counts());

    click(screen.namedGrid(), 2);
    QCOMPARE(screen.state().chosenPeople, (std::vector<Person>{a, b}));
    QCOMPARE(screen.state().posterName, q("Ann & Bob"));
    QCOMPARE(waiting(), std::size_t(1));
    finish();
    QVERIFY(screen.model().counts());
    QCOMPARE(screen.model().counts()->uuids, (std::vector<std::string>{a.uuid, b.uuid}));
    QCOMPARE(screen.model().counts()->together, std::int64_t(5));
    QCOMPARE(screen.model().counts()->any, std::int64_t(43));

    click(screen.namedGrid(), 0);
    QCOMPARE(screen.state().chosenPeople, std::vector<Person>{b});
    QCOMPARE(screen.state().posterName, q("Bob"));
    // The counts were asked for anew: the older ones are gone and nothing is counted for one person.
    QVERIFY(!screen.model().counts());
    QCOMPARE(waiting(), std::size_t(0));
    QCOMPARE(screen.namedGrid().chosenRows(), std::vector<int>{2});

    // Space on the current card presses it too.
    screen.namedGrid().setFocus();
    screen.namedGrid().setCurrentIndex(screen.namedGrid().model()->index(1, 0));
    QTest::keyClick(&screen.namedGrid(), Qt::Key_Space);
    QCOMPARE(screen.state().chosenPeople.size(), std::size_t(2));
    QCOMPARE(screen.state().chosenPeople.back().name, std::optional<std::string>("Joanne"));
}

void PeopleViewTest::theNameFilterAndTheFacesNotNamedYet()
{
    PeopleView& screen = view();
    finishAll();
    const auto shownNames = [&screen] {
        QStringList names;
        for (const SubjectCard& card : screen.namedGrid().cards().cards())
            names << card.title;
        return names;
    };
    QVERIFY(screen.unnamedToggle()->isVisible());

    screen.unnamedToggle()->click();
    QVERIFY(screen.state().showUnnamed);
    QCOMPARE(screen.unnamedToggle()->text(), q("Hide faces not named yet"));
    QTRY_VERIFY(screen.namelessGrid().isVisible() && screen.namelessGrid().height() > 0);
    QCOMPARE(screen.namelessGrid().cards().cards().size(), std::size_t(3));
    for (const SubjectCard& card : screen.namelessGrid().cards().cards())
        QCOMPARE(card.title, q("Not named yet"));
    screenshot(QStringLiteral("subject-people-unnamed"));

    QTest::keyClicks(screen.searchField(), q("ann"));
    QCOMPARE(shownNames(), QStringList({q("Ann"), q("Joanne")}));
    QVERIFY(!screen.unnamedToggle()->isVisible());
    QVERIFY(screen.listMessage().isEmpty());
    // Filtering asks nothing of the model and leaves the name alone.
    QCOMPARE(waiting(), std::size_t(0));
    QVERIFY(screen.state().posterName.isEmpty());

    screen.setSearch(q(" \t "));
    QCOMPARE(shownNames().size(), 4);
    QVERIFY(screen.unnamedToggle()->isVisible());

    screen.setSearch(q(" xyz "));
    QVERIFY(shownNames().isEmpty());
    QCOMPARE(screen.listMessage(), q("No one named “ xyz ” in your People album."));
    screen.setSearch(q("<i>x</i>"));
    QCOMPARE(screen.listMessage(), q("No one named “<i>x</i>” in your People album."));
    // Typed text is shown as typed, never as markup.
    auto* message = screen.contentWidget()->findChild<QLabel*>(QStringLiteral("listMessage"));
    QVERIFY(message != nullptr && message->isVisible());
    QCOMPARE(message->textFormat(), Qt::PlainText);
    screenshot(QStringLiteral("subject-people-no-one"));

    screen.setSearch(QString());
    screen.unnamedToggle()->click();
    QVERIFY(!screen.state().showUnnamed);
    QCOMPARE(screen.unnamedToggle()->text(), q("Show 3 faces not named yet in Photos"));
    QTRY_VERIFY(!screen.namelessGrid().isVisible());
}

void PeopleViewTest::theAlbumsAndTheirMessages()
{
    PeopleView& screen = view();
    finishAll();
    screen.modeChip(Mode::album)->click();
    finishAll();
    QCOMPARE(screen.content(), PeopleView::Content::albums);
    const auto& cards = screen.albumGrid().cards().cards();
    QCOMPARE(cards.size(), std::size_t(2));
    QCOMPARE(cards[0].title, q("Summer in Spain"));
    QCOMPARE(cards[0].detail, q("60 photos \u00B7 2019 \u2013 2021"));
    QCOMPARE(cards[1].title, q("Wedding"));
    QCOMPARE(screen.statusLine().text, q("Choose an album"));
    QVERIFY(!screen.nextButton()->isEnabled());

    click(screen.albumGrid(), 1);
    QCOMPARE(screen.state().posterName, q("Wedding"));
    QCOMPARE(screen.albumGrid().chosenRows(), std::vector<int>{1});
    click(screen.albumGrid(), 0);
    QCOMPARE(screen.state().posterName, q("Summer in Spain"));
    QCOMPARE(screen.albumGrid().chosenRows(), std::vector<int>{0});
    QCOMPARE(screen.statusLine().text, q("60 photos in Summer in Spain"));
    QVERIFY(!screen.nameField()->isVisible());
    QVERIFY(screen.nextButton()->isEnabled());
    screenshot(QStringLiteral("subject-albums"));

    QTest::keyClicks(screen.searchField(), q("qq"));
    QCOMPARE(screen.listMessage(), q("No album called “qq”."));
    QVERIFY(screen.albumGrid().cards().cards().empty());
    // Typing keeps the name.
    QCOMPARE(screen.state().posterName, q("Summer in Spain"));

    // A library without albums says so, also while a text is typed.
    view(small_);
    finishAll();
    view_->modeChip(Mode::album)->click();
    finishAll();
    const QString none = q("No album with at least 30 photos yet. Make one in Photos (File › New Album), then come back.");
    QCOMPARE(view_->listMessage(), none);
    view_->setSearch(q("qq"));
    QCOMPARE(view_->listMessage(), none);
}

void PeopleViewTest::theTripsAndDays()
{
    PeopleView& screen = view();
    finishAll();
    screen.modeChip(Mode::event)->click();
    QCOMPARE(screen.panelTitle(), q("Reading the trips and days in your library…"));
    QCOMPARE(screen.searchField()->placeholderText(), q("Type what you remember: a place, a concert, a year, “beach”…"));
    QCOMPARE(screen.searchField()->maximumWidth(), 480);
    finishAll();
    QCOMPARE(screen.content(), PeopleView::Content::events);
    QCOMPARE(screen.eventSections(), QStringList({q("Trips"), q("Days")}));
    QCOMPARE(screen.tripGrid().cards().cards().size(), std::size_t(2));
    QCOMPARE(screen.dayGrid().cards().cards().size(), std::size_t(1));
    QCOMPARE(screen.dayGrid().cards().cards()[0].title, q("Utrecht"));
    QCOMPARE(screen.statusLine().text, q("Choose a trip or a day, or type what you remember"));

    // The trip without a place: its title stands for it.
    int road = -1;
    for (std::size_t i = 0; i < screen.tripGrid().cards().cards().size(); ++i) {
        if (screen.tripGrid().cards().cards()[i].title == q("Road trip"))
            road = static_cast<int>(i);
    }
    QVERIFY(road >= 0);
    QCOMPARE(screen.tripGrid().cards().cards()[static_cast<std::size_t>(road)].detail, q("40 photos"));
    click(screen.tripGrid(), road);
    QCOMPARE(screen.state().posterName, q("Road trip"));
    QCOMPARE(screen.statusLine().text, q("40 photos in Road trip"));
    QCOMPARE(screen.tripGrid().chosenRows(), std::vector<int>{road});
    screenshot(QStringLiteral("subject-events"));

    // A search changes the name to its title; emptying the field brings the trip's back.
    QTest::keyClicks(screen.searchField(), q("beach"));
    QTRY_COMPARE(waiting(), std::size_t(1));
    finish();
    QCOMPARE(screen.state().posterName, q("beach"));
    screen.searchField()->clear();
    QCOMPARE(screen.state().posterName, q("Road trip"));
    QCOMPARE(screen.content(), PeopleView::Content::events);

    // Only days: no "Trips" title.
    view(small_);
    finishAll();
    view_->modeChip(Mode::event)->click();
    finishAll();
    QCOMPARE(view_->eventSections(), QStringList({q("Days")}));
    QVERIFY(view_->listMessage().isEmpty());
}

void PeopleViewTest::aSearchTypedLetterByLetterRunsOnce()
{
    PeopleView& screen = view();
    finishAll();
    screen.modeChip(Mode::event)->click();
    finishAll();
    for (const QChar letter : q("beach")) {
        QTest::keyClick(screen.searchField(), letter.toLatin1());
        QVERIFY(screen.searchPending());
        QCOMPARE(waiting(), std::size_t(0));
        QTest::qWait(100);
    }
    QCOMPARE(screen.content(), PeopleView::Content::loading);
    QCOMPARE(screen.panelTitle(), q("Looking through what Photos knows…"));
    QCOMPARE(screen.statusLine().look, Look::progress);
    QTRY_VERIFY(!screen.searchPending());
    QCOMPARE(waiting(), std::size_t(1));
    QTest::qWait(PeopleView::searchPause + 50);
    QCOMPARE(waiting(), std::size_t(1));
    finish();
    QCOMPARE(screen.content(), PeopleView::Content::search);
    QVERIFY(screen.model().search() && screen.model().search()->value());
    QCOMPARE(screen.model().search()->value()->query, std::string("beach"));

    // Return in the field does nothing.
    QTest::keyClick(screen.searchField(), Qt::Key_Return);
    QVERIFY(!screen.searchPending());
    QCOMPARE(waiting(), std::size_t(0));

    // Emptying the field clears the model's search at once.
    screen.searchField()->clear();
    QVERIFY(!screen.searchPending());
    QVERIFY(!screen.model().search());
    QCOMPARE(screen.content(), PeopleView::Content::events);
    QCOMPARE(waiting(), std::size_t(0));
}

void PeopleViewTest::theSearchResults()
{
    PeopleView& screen = view();
    finishAll();
    screen.modeChip(Mode::event)->click();
    finishAll();

    screen.setSearch(q("beach"));
    QTRY_COMPARE(waiting(), std::size_t(1));
    finish();
    QWidget* results = screen.searchResults();
    QVERIFY(results != nullptr);
    QCOMPARE(results->findChild<QLabel*>(QStringLiteral("headline"))->text(), q("240 photos: beach (scene)."));
    QCOMPARE(results->findChild<QLabel*>(QStringLiteral("previewNote"))->text(),
             q("The first 48 of 240; the mosaic takes the best of them all."));
    QVERIFY(!results->findChild<QLabel*>(QStringLiteral("tooFew")));
    QCOMPARE(results->findChildren<ProjectImage*>().size(), 48);
    QCOMPARE(screen.statusLine().text, q("240 photos"));
    QVERIFY(screen.nameField()->isVisible());
    QCOMPARE(screen.nameField()->text(), q("beach"));
    QVERIFY(screen.nextButton()->isEnabled());
    QTRY_VERIFY(results->findChildren<ProjectImage*>().front()->shownImage().has_value());
    QTest::qWait(100);
    screenshot(QStringLiteral("subject-search"));

    // A word that matched nothing, and a year.
    screen.setSearch(q("beach zebra 2019"));
    QTRY_COMPARE(waiting(), std::size_t(1));
    finish();
    results = screen.searchResults();
    QCOMPARE(results->findChild<QLabel*>(QStringLiteral("headline"))->text(), q("40 photos: beach (scene), 2019."));
    QCOMPARE(results->findChild<QLabel*>(QStringLiteral("skipped"))->text(),
             q("Photos knows nothing called “zebra”; those words were skipped."));
    QCOMPARE(screen.chosenSubject()->lastYear, std::optional<std::string>("2019"));

    // Too few.
    screen.setSearch(q("concert"));
    QTRY_COMPARE(waiting(), std::size_t(1));
    finish();
    results = screen.searchResults();
    QCOMPARE(results->findChild<QLabel*>(QStringLiteral("headline"))->text(), q("12 photos: concert (venue)."));
    QCOMPARE(results->findChild<QLabel*>(QStringLiteral("tooFew"))->text(),
             q("A mosaic needs at least 20 photos. Try fewer words, or a wider one."));
    QCOMPARE(screen.statusLine().text, q("Not enough photos yet"));
    QVERIFY(!screen.nameField()->isVisible());
    QVERIFY(!screen.nextButton()->isEnabled());
    QTest::qWait(100);
    screenshot(QStringLiteral("subject-search-too-few"));

    // Nothing at all.
    screen.setSearch(q("zebra"));
    QTRY_COMPARE(waiting(), std::size_t(1));
    finish();
    results = screen.searchResults();
    QCOMPARE(results->findChild<QLabel*>(QStringLiteral("headline"))->text(), q("No photos for “zebra”."));
    QVERIFY(!results->findChild<QLabel*>(QStringLiteral("tooFew")));

    // Emptying the name hides the field and disables Next; a new result names it again.
    screen.setSearch(q("beach"));
    QTRY_COMPARE(waiting(), std::size_t(1));
    finish();
    QCOMPARE(screen.state().posterName, q("beach"));
    screen.setPosterName(QString());
    QVERIFY(!screen.chosenSubject());
    QVERIFY(!screen.nameField()->isVisible());
    QVERIFY(!screen.nextButton()->isEnabled());
    screen.setSearch(q("Anna"));
    QTRY_COMPARE(waiting(), std::size_t(1));
    finish();
    QCOMPARE(screen.state().posterName, q("Anna"));
    QVERIFY(screen.nameField()->isVisible());
}

void PeopleViewTest::leavingEventModeWhileASearchWaitsSearchesNothing()
{
    PeopleView& screen = view();
    finishAll();
    screen.modeChip(Mode::event)->click();
    finishAll();
    screen.setSearch(q("beach"));
    QVERIFY(screen.searchPending());
    screen.modeChip(Mode::people)->click();
    QVERIFY(!screen.searchPending());
    QTest::qWait(PeopleView::searchPause + 100);
    QCOMPARE(waiting(), std::size_t(0));

    // Back in event mode with an empty field, the model's search is cleared at once.
    screen.modeChip(Mode::event)->click();
    QVERIFY(!screen.model().search());
    QCOMPARE(waiting(), std::size_t(0));

    // Hiding the screen ends the pause too.
    screen.setSearch(q("beach"));
    QVERIFY(screen.searchPending());
    screen.hide();
    QVERIFY(!screen.searchPending());
    QTest::qWait(PeopleView::searchPause + 100);
    QCOMPARE(waiting(), std::size_t(0));
    // Shown again, the search starts anew.
    screen.show();
    QVERIFY(screen.searchPending());
    QTRY_COMPARE(waiting(), std::size_t(1));
}

void PeopleViewTest::aFailedListAndTryAgain()
{
    const auto missing = home_->path() / "Gone.photoslibrary";
    PeopleView& screen = view(missing);
    finishAll();
    QCOMPARE(screen.content(), PeopleView::Content::failure);
    QCOMPARE(screen.panelTitle(), q("Your People album could not be read."));
    const QString message = QString::fromStdString("Photos library not found: " + missing.string());
    QCOMPARE(screen.panelDetail(), message);
    auto* text = screen.contentWidget()->findChild<ErrorTextView*>();
    QVERIFY(text != nullptr && text->isVisible());
    QCOMPARE(text->raw(), message);
    screenshot(QStringLiteral("subject-people-failed"));

    // The other modes stay usable; each list fails on its own.
    screen.modeChip(Mode::album)->click();
    finishAll();
    QCOMPARE(screen.panelTitle(), q("Your albums could not be read."));
    screen.modeChip(Mode::event)->click();
    finishAll();
    QCOMPARE(screen.panelTitle(), q("Your trips and days could not be read."));

    screen.modeChip(Mode::people)->click();
    QCOMPARE(waiting(), std::size_t(0));  // nothing is retried without the user
    auto* retry = screen.contentWidget()->findChild<QAbstractButton*>(QStringLiteral("tryAgain"));
    QVERIFY(retry != nullptr);
    QCOMPARE(retry->text(), q("Try again"));
    retry->click();
    QCOMPARE(screen.content(), PeopleView::Content::loading);
    QCOMPARE(screen.panelTitle(), q("Finding the people in your photos…"));
    QCOMPARE(waiting(), std::size_t(1));
    // The library is there by the time the list is read again.
    std::filesystem::copy(family_, missing, std::filesystem::copy_options::recursive);
    finishAll();
    QCOMPARE(screen.content(), PeopleView::Content::people);
}

void PeopleViewTest::aDamagedLibraryIsNamedAsDamaged()
{
    // A library whose database lost its contents, as a copy cut short leaves it.
    const auto damaged = home_->path() / "Damaged.photoslibrary";
    std::filesystem::copy(family_, damaged, std::filesystem::copy_options::recursive);
    std::filesystem::resize_file(damaged / "database" / "Photos.sqlite", 0);
    const struct {
        const char* language;
        QString detail;
    } cases[] = {
        {"en", q("The database of this Photos library is damaged, or this folder is not a Photos library.")},
        {"de", q("Die Datenbank dieser Fotos-Mediathek ist beschädigt, oder dieser Ordner ist keine Fotos-Mediathek.")},
        {"fr", q("La base de données de cette photothèque est endommagée, ou ce dossier n’est pas une photothèque.")},
    };
    for (const auto& c : cases) {
        installInterfaceLanguage(c.language);
        PeopleView& screen = view(damaged);
        finishAll();
        QCOMPARE(screen.content(), PeopleView::Content::failure);
        QCOMPARE(screen.panelDetail(), c.detail);
        screenshot(QStringLiteral("subject-people-damaged-library-") + q(c.language));
    }
}

void PeopleViewTest::aFailedSearchAndTryAgain()
{
    // A library without a search index: the search fails with the model's text.
    PeopleView& screen = view(small_);
    finishAll();
    screen.modeChip(Mode::event)->click();
    finishAll();
    screen.setSearch(q("picnic"));
    QTRY_COMPARE(waiting(), std::size_t(1));
    finish();
    QCOMPARE(screen.content(), PeopleView::Content::failure);
    QCOMPARE(screen.panelTitle(), q("The search could not run."));
    QCOMPARE(screen.statusLine().text, q("The search could not run"));
    QVERIFY(!screen.chosenSubject());
    QVERIFY(screen.searchField()->isEnabled());
    auto* text = screen.contentWidget()->findChild<ErrorTextView*>();
    QVERIFY(text != nullptr);
    // The long text reads as "Something went wrong." with the details behind a disclosure.
    QVERIFY(text->hasDetails());
    QVERIFY(!text->detailsShown());
    text->setDetailsShown(true);
    screenshot(QStringLiteral("subject-search-failed"));

    screen.contentWidget()->findChild<QAbstractButton*>(QStringLiteral("tryAgain"))->click();
    QCOMPARE(waiting(), std::size_t(1));
    QCOMPARE(screen.content(), PeopleView::Content::loading);
}

void PeopleViewTest::showingTheScreenAgainRestartsALoadingList()
{
    PeopleView& screen = view();
    QCOMPARE(waiting(), std::size_t(1));
    screen.hide();
    screen.show();
    // The people are still loading: asked again.
    QCOMPARE(waiting(), std::size_t(2));
    finishAll();
    screen.modeChip(Mode::event)->click();
    QCOMPARE(waiting(), std::size_t(1));
    screen.hide();
    screen.show();
    QCOMPARE(waiting(), std::size_t(2));
    finishAll();
    screen.hide();
    screen.show();
    QCOMPARE(waiting(), std::size_t(0));
}

void PeopleViewTest::theTogetherBoxInItsStates()
{
    PeopleView& screen = view();
    finishAll();
    click(screen.namedGrid(), 0);  // Ann, 26
    click(screen.namedGrid(), 2);  // Bob, 22
    QWidget* box = screen.togetherBox();
    QVERIFY(box != nullptr);
    auto* together = box->findChild<QAbstractButton*>(QStringLiteral("togetherOnly"));
    QVERIFY(together->isChecked());
    QCOMPARE(together->text(), q("Only photos with everyone together"));
    QVERIFY(!box->findChild<QLabel*>(QStringLiteral("countLine"))->isVisible());
    QVERIFY(box->findChild<BusySpinner*>()->isVisible());
    QVERIFY(screen.nextButton()->isEnabled());
    screenshot(QStringLiteral("subject-together-counting"));
    // Pressing Next before the counts hands nothing on.
    Handed chosen(screen);
    screen.nextButton()->click();
    QCOMPARE(chosen.count(), 0);

    finish();
    QCOMPARE(viewTextsIn(*box), QStringList({q("5 photos with both of them"),
                                         q("Too few for a poster, which needs at least 20. Untick the box to use the "
                                           "photos of each of them.")}));
    QVERIFY(!box->findChild<BusySpinner*>()->isVisible());
    // The Next before the counts still explains; a change of the box ends that, as the next choice does.
    QVERIFY(screen.state().explaining);
    together->click();
    together->click();
    QVERIFY(!screen.state().explaining);
    QCOMPARE(box->findChild<QLabel*>(QStringLiteral("togetherMessage"))->font().weight(), QFont::Normal);
    screenshot(QStringLiteral("subject-together-too-few"));

    // "Next" made the message prominent; unticking clears that.
    screen.next();
    QVERIFY(screen.state().explaining);
    QTRY_COMPARE(screen.emphasis(), 1.0);
    QVERIFY(box->findChild<QLabel*>(QStringLiteral("togetherMessage"))->font().weight() == QFont::DemiBold);
    screenshot(QStringLiteral("subject-together-explaining"));
    together->click();
    QVERIFY(!screen.state().explaining);
    QVERIFY(!screen.state().togetherOnly);
    QCOMPARE(viewTextsIn(*box), QStringList({q("43 photos of these 2 people"),
                                         q("Each of them gets about an equal share of the poster; photos with several "
                                           "of them come first.")}));
    screenshot(QStringLiteral("subject-together-any"));
    screen.next();
    QCOMPARE(chosen.count(), 1);
    const auto subject = chosen.at(0);
    QCOMPARE(subject.subject, Subject(Subject::People{screen.model().counts()->uuids, false}));
    QCOMPARE(subject.photos, std::int64_t(43));
    QCOMPARE(subject.name, std::string("Ann & Bob"));

    // Three people: "with all 3 together".
    together->click();
    click(screen.namedGrid(), 1);  // Joanne
    finishAll();
    QCOMPARE(viewTextsIn(*box).front(), q("0 photos with all 3 together"));
    // None of the three together, but more than enough of any of them.
    QCOMPARE(viewTextsIn(*box).back(), q("Too few for a poster, which needs at least 20. Untick the box to use the photos "
                                     "of each of them."));

    // A size note: enough together, but fewer than a poster's tiles and than any of them. The family
    // library's counts are small, so the state is read from a table here: the box shows the note.
    ViewState noted = choosing({person("A", "Ann", 500), person("B", "Bob", 500)}, Counts{{"A", "B"}, 100, 300});
    QVERIFY(PeopleView::sizeNote(noted, PeopleView::posterTiles()));
}

void PeopleViewTest::nextHandsOnPeople()
{
    PeopleView& screen = view();
    finishAll();
    Handed chosen(screen);
    QVERIFY(!screen.nextButton()->isEnabled());

    // One named person, as the default name.
    click(screen.namedGrid(), 0);
    const Person ann = screen.state().chosenPeople.front();
    QVERIFY(!screen.nameField()->isVisible());
    screen.nextButton()->click();
    QCOMPARE(chosen.count(), 1);
    auto subject = chosen.takeFirst();
    QVERIFY(subject == (ChosenSubject{Subject::Person{ann.uuid}, "Ann", 26, std::nullopt}));
    // Nothing in the chooser changes when it hands on.
    QCOMPARE(screen.state().chosenPeople.size(), std::size_t(1));

    // A person without a name: the field is offered, empty; Next explains until a name is typed.
    click(screen.namedGrid(), 0);
    screen.setShowUnnamed(true);
    click(screen.namelessGrid(), 1);
    QVERIFY(screen.nameField()->isVisible());
    QVERIFY(screen.nameField()->text().isEmpty());
    QCOMPARE(screen.nameField()->placeholderText(), q("Name on the poster"));
    QVERIFY(screen.nextButton()->isEnabled());
    QVERIFY(screen.statusLine().text.isEmpty());
    screen.nextButton()->click();
    QCOMPARE(chosen.count(), 0);
    QVERIFY(screen.state().explaining);
    QCOMPARE(screen.statusLine(), (PeopleView::StatusLine{Look::prominent, q("Type the name on the poster")}));
    auto* status = screen.bottomBar()->findChild<QLabel*>(QStringLiteral("status"));
    QVERIFY(status->isVisible());
    QCOMPARE(status->font().weight(), QFont::DemiBold);
    QTRY_COMPARE(status->palette().color(QPalette::WindowText), StudioPalette::coral.resolved());
    screenshot(QStringLiteral("subject-people-explaining"));

    screen.nameField()->setFocus();
    QTest::keyClicks(screen.nameField(), q("  Grandpa "));
    screen.nextButton()->click();
    QCOMPARE(chosen.count(), 1);
    subject = chosen.takeFirst();
    QCOMPARE(subject.name, std::string("Grandpa"));
    QCOMPARE(subject.photos, std::int64_t(23));
    QVERIFY(subject.subject.isPerson());

    // Choosing someone clears the explaining.
    screen.setPosterName(QString());
    screen.next();
    QVERIFY(screen.state().explaining);
    click(screen.namelessGrid(), 0);
    QVERIFY(!screen.state().explaining);
}

void PeopleViewTest::nextHandsOnAnAlbumATripAndASearch()
{
    PeopleView& screen = view();
    finishAll();
    Handed chosen(screen);

    screen.modeChip(Mode::album)->click();
    finishAll();
    QVERIFY(!screen.nextButton()->isEnabled());
    click(screen.albumGrid(), 1);
    screen.nextButton()->click();
    QCOMPARE(chosen.count(), 1);
    auto subject = chosen.takeFirst();
    const Album wedding = *screen.state().album;
    QVERIFY(subject == (ChosenSubject{Subject::Album{wedding.uuid, "Wedding"}, "Wedding", 40, "2023"}));

    screen.modeChip(Mode::event)->click();
    finishAll();
    click(screen.tripGrid(), 0);
    const Event trip = *screen.state().event;
    screen.nextButton()->click();
    QCOMPARE(chosen.count(), 1);
    subject = chosen.takeFirst();
    QVERIFY(subject == (ChosenSubject{Subject::Event{trip.uuid, "trip", trip.title, trip.start, trip.end},
                                      trip.place.empty() ? trip.title : trip.place, 40, trip.lastYear}));

    screen.setSearch(q("Anna"));
    QTRY_COMPARE(waiting(), std::size_t(1));
    finish();
    screen.nextButton()->click();
    QCOMPARE(chosen.count(), 1);
    subject = chosen.takeFirst();
    QVERIFY(subject == (ChosenSubject{Subject::Search{"Anna", "Anna", photoIds(1, 26)}, "Anna", 26, std::nullopt}));
}

void PeopleViewTest::returnPressesNext()
{
    PeopleView& screen = view();
    finishAll();
    Handed chosen(screen);
    QTest::keyClick(&screen, Qt::Key_Return);
    QCOMPARE(chosen.count(), 0);
    click(screen.namedGrid(), 0);
    QTest::keyClick(&screen.namedGrid(), Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    // Also from the name field.
    screen.setShowUnnamed(true);
    click(screen.namelessGrid(), 0);
    finishAll();
    // Never together, so the photos of each of them.
    screen.setTogetherOnly(false);
    // The field holds the name that is known ("Ann"); typing replaces it.
    QCOMPARE(screen.nameField()->text(), q("Ann"));
    screen.nameField()->setFocus();
    screen.nameField()->selectAll();
    QTest::keyClicks(screen.nameField(), q("Ann and a friend"));
    QTest::keyClick(screen.nameField(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(chosen.at(1).name, std::string("Ann and a friend"));
}

RIRAZOVAR_QT_TEST(PeopleViewTest)

}  // namespace rirazovar

#include "people_view_test.moc"
