#include "app/maker/maker_year_filter.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
#include <atomic>

#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_occasion_step.h"
#include "tests/app/maker/maker_page_fixture.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace {

using testing::MakerPageFixture;
using testing::PageHost;
using testing::PhotosLibraryFixture;

// Seconds since 2001-01-01, as the Photos library keeps dates: mid-June of the year.
double midYear(int year)
{
    const QDateTime date(QDate(year, 6, 15), QTime(12, 0), Qt::UTC);
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return static_cast<double>(date.toSecsSinceEpoch() - reference.toSecsSinceEpoch());
}

// A library with Anna's photos: 12 of 2019 and 30 of 2020.
class AnnasLibrary {
public:
    AnnasLibrary()
    {
        PhotosLibraryFixture fixture;
        const auto anna = fixture.add(PhotosLibraryFixture::Person{.fullName = "Anna"});
        for (const auto& [year, photos] : {std::pair{2019, 12}, std::pair{2020, 30}}) {
            for (int index = 0; index < photos; ++index) {
                const auto asset = fixture.add(PhotosLibraryFixture::Asset{.created = midYear(year) + index * 60.0});
                fixture.add(PhotosLibraryFixture::Face{.asset = asset, .person = anna});
            }
        }
        library_ = fixture.write(folder_.path());
        subject_ = MakerPageFixture::person("Anna", PhotosLibraryFixture::personUUID(anna));
    }
    [[nodiscard]] const ChosenSubject& subject() const { return subject_; }
    // The library's place, counting how often a count asks for it.
    [[nodiscard]] std::function<std::filesystem::path()> location()
    {
        return [this] {
            ++asked_;
            return library_;
        };
    }
    [[nodiscard]] int asked() const { return asked_; }

private:
    testing::TemporaryFolder folder_;
    std::filesystem::path library_;
    ChosenSubject subject_ = MakerPageFixture::person();
    int asked_ = 0;
};

void chooseYear(MakerModel& maker, std::string year, bool onlyThatYear = true)
{
    maker.changeChoices([&](MakerChoices& choices) {
        choices.setKind(MakerKind::year);
        choices.occasion = std::move(year);
        choices.onlyThatYear = onlyThatYear;
    });
}

QString noteOf(const MakerYearFilter& filter)
{
    return filter.note().isVisibleTo(&filter) ? filter.note().text() : QStringLiteral("(none)");
}

}  // namespace

class MakerYearFilterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerAppFonts();
        installStudioPalette();
    }
    void statusLinesAndNotesFollowTheCount();
    void theCountArrivesAfterAQuarterSecond();
    void onlyTheLastTypedYearIsCounted();
    void anotherKindDropsTheFilterAndKeepsTheCount();
    void aCountIsNotRepeatedAndLeavingDropsIt();
    void anUnreadableLibraryGivesNoCount();
    void screenshotOfAYearWithItsNote();
};

void MakerYearFilterTest::statusLinesAndNotesFollowTheCount()
{
    const std::int64_t target = balancedTarget("50x70");
    const QString fewer = QStringLiteral("With 30 photos the mosaic has fewer, larger photos than a full "
                                         "50 × 70 cm one (%1). For a fuller mosaic, use photos from every year.")
                              .arg(target);
    const QString tooFew =
        "A mosaic needs at least 20 photos; 2019 has 12. Use photos from every year, or another year.";
    const struct {
        const char* name;
        bool onlyThatYear;
        std::optional<YearFilter::Count> count;
        std::optional<std::int64_t> counting;
        bool refused;  // Next was pressed, so the model's reason stands
        std::string paper;
        QString status;
        QString link;
        QString note;
    } cases[] = {
        {"every year", false, YearFilter::Count{2019, 12, 14}, std::nullopt, false, "50x70", "Photos from every year",
         "Only photos from 2019", "(none)"},
        {"counting", true, std::nullopt, 2019, false, "50x70", "Only photos from 2019 (counting…)",
         "Use photos from every year", "(none)"},
        {"no count", true, std::nullopt, std::nullopt, false, "50x70", "Only photos from 2019",
         "Use photos from every year", "(none)"},
        {"another year's count", true, YearFilter::Count{2018, 5, 5}, std::nullopt, false, "50x70",
         "Only photos from 2019", "Use photos from every year", "(none)"},
        {"too few, no reason yet", true, YearFilter::Count{2019, 12, 14}, std::nullopt, false, "50x70",
         "Only photos from 2019 (12 found)", "Use photos from every year", tooFew},
        {"too few, the reason says it", true, YearFilter::Count{2019, 12, 14}, std::nullopt, true, "50x70",
         "Only photos from 2019 (12 found)", "Use photos from every year", "(none)"},
        {"fewer than the paper's mosaic", true, YearFilter::Count{2019, 30, 31}, std::nullopt, false, "50x70",
         "Only photos from 2019 (30 found)", "Use photos from every year", fewer},
        {"as many as the paper's mosaic", true, YearFilter::Count{2019, target, target}, std::nullopt, false, "50x70",
         QStringLiteral("Only photos from 2019 (%1 found)").arg(target), "Use photos from every year", "(none)"},
        {"a count of every year's photos says nothing", false, YearFilter::Count{2019, 30, 31}, std::nullopt, false,
         "50x70", "Photos from every year", "Only photos from 2019", "(none)"},
        {"an unknown paper counts as 240 tiles", true, YearFilter::Count{2019, 30, 31}, std::nullopt, false, "B1",
         "Only photos from 2019 (30 found)", "Use photos from every year",
         "With 30 photos the mosaic has fewer, larger photos than a full B1 one (240). For a fuller mosaic, use "
         "photos from every year."},
        {"thousands without grouping", true, YearFilter::Count{2019, 1500, 1600}, std::nullopt, false, "B1",
         "Only photos from 2019 (1500 found)", "Use photos from every year", "(none)"},
    };
    for (const auto& c : cases) {
        MakerPageFixture fixture;
        MakerModel& maker = fixture.maker();
        chooseYear(maker, "2019", c.onlyThatYear);
        maker.changeChoices([&](MakerChoices& choices) { choices.paper = c.paper; });
        maker.setYearCount(c.count);
        if (c.refused) {
            maker.next();
            QVERIFY2(maker.reason() == tooFew, c.name);
        }
        MakerYearFilter filter(maker);
        maker.setCountingYear(c.counting);
        QVERIFY2(!filter.isHidden(), c.name);
        QVERIFY2(filter.status().text() == c.status, qPrintable(QString(c.name) + ": " + filter.status().text()));
        QVERIFY2(filter.switchLink().text() == c.link, qPrintable(QString(c.name) + ": " + filter.switchLink().text()));
        QVERIFY2(noteOf(filter) == c.note, qPrintable(QString(c.name) + ": " + noteOf(filter)));
    }

    // No year, no filter; the link turns the filter over.
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    chooseYear(maker, "19");
    MakerYearFilter filter(maker);
    QVERIFY(filter.isHidden());
    chooseYear(maker, "2019");
    QVERIFY(!filter.isHidden());
    filter.switchLink().click();
    QCOMPARE(maker.choices().onlyThatYear, false);
    QCOMPARE(filter.status().text(), QString("Photos from every year"));
    filter.switchLink().click();
    QCOMPARE(maker.choices().onlyThatYear, true);
}

void MakerYearFilterTest::theCountArrivesAfterAQuarterSecond()
{
    AnnasLibrary library;
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker(library.subject());
    maker.setPhotosLibrary(library.location());
    chooseYear(maker, "2019", false);
    PageHost host;
    MakerOccasionStep& page = host.hold(std::make_unique<MakerOccasionStep>(maker));
    QCOMPARE(library.asked(), 0);  // every year's photos are not counted

    // What the page said, and how long after the switch, when the count began to read the library.
    QElapsedTimer clock;
    std::optional<qint64> askedAfter;
    QString statusWhenAsked;
    maker.setPhotosLibrary([&, location = library.location()] {
        askedAfter = clock.elapsed();
        statusWhenAsked = page.yearFilter()->status().text();
        return location();
    });
    clock.start();
    page.yearFilter()->switchLink().click();
    QCOMPARE(maker.countingYear(), std::optional<std::int64_t>(2019));
    QCOMPARE(page.yearFilter()->status().text(), QString("Only photos from 2019 (counting…)"));
    QTRY_COMPARE_WITH_TIMEOUT(page.yearFilter()->status().text(), QString("Only photos from 2019 (12 found)"), 10000);
    QVERIFY(askedAfter.has_value() && *askedAfter >= 250);
    QCOMPARE(statusWhenAsked, QString("Only photos from 2019 (counting…)"));
    QCOMPARE(maker.yearCount(), (std::optional<YearFilter::Count>(YearFilter::Count{2019, 12, 12})));
    QCOMPARE(maker.countingYear(), std::nullopt);
    QCOMPARE(library.asked(), 1);
    QCOMPARE(noteOf(*page.yearFilter()),
             QString("A mosaic needs at least 20 photos; 2019 has 12. Use photos from every year, or another year."));
}

void MakerYearFilterTest::onlyTheLastTypedYearIsCounted()
{
    AnnasLibrary library;
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker(library.subject());
    maker.setPhotosLibrary(library.location());
    chooseYear(maker, "19");  // no year yet, so nothing is counted while the window opens
    std::vector<std::int64_t> counted;
    connect(&maker, &MakerModel::yearCountChanged, &maker, [&] {
        if (maker.yearCount())
            counted.push_back(maker.yearCount()->year);
    });
    PageHost host;
    MakerOccasionStep& page = host.hold(std::make_unique<MakerOccasionStep>(maker));
    QCOMPARE(maker.countingYear(), std::nullopt);
    page.numberField()->selectAll();
    QTest::keyClicks(page.numberField(), "2018");
    QCOMPARE(maker.countingYear(), std::optional<std::int64_t>(2018));
    page.numberField()->selectAll();
    QTest::keyClicks(page.numberField(), "2020");
    QCOMPARE(maker.countingYear(), std::optional<std::int64_t>(2020));
    QTRY_COMPARE_WITH_TIMEOUT(maker.yearCount(), (std::optional<YearFilter::Count>(YearFilter::Count{2020, 30, 30})),
                              10000);
    QCOMPARE(maker.countingYear(), std::nullopt);
    QTest::qWait(400);
    QCOMPARE(counted, (std::vector<std::int64_t>{2020}));
    QCOMPARE(library.asked(), 1);
    QCOMPARE(page.yearFilter()->status().text(), QString("Only photos from 2020 (30 found)"));
    const std::int64_t target = balancedTarget(maker.choices().paper);
    QCOMPARE(noteOf(*page.yearFilter()),
             QStringLiteral("With 30 photos the mosaic has fewer, larger photos than a full 50 × 70 cm one (%1). For a "
                            "fuller mosaic, use photos from every year.")
                 .arg(target));
}

void MakerYearFilterTest::anotherKindDropsTheFilterAndKeepsTheCount()
{
    AnnasLibrary library;
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker(library.subject());
    maker.setPhotosLibrary(library.location());
    chooseYear(maker, "2020");
    PageHost host;
    MakerOccasionStep& page = host.hold(std::make_unique<MakerOccasionStep>(maker));
    QTRY_COMPARE_WITH_TIMEOUT(maker.yearCount().has_value(), true, 10000);

    QTest::mouseClick(page.kindTile(MakerKind::birthday), Qt::LeftButton);
    QCOMPARE(page.yearFilter(), nullptr);
    QCOMPARE(MakerOccasionStep::countedYear(maker.choices()), std::nullopt);
    QTest::qWait(300);
    QCOMPARE(maker.yearCount(), (std::optional<YearFilter::Count>(YearFilter::Count{2020, 30, 30})));
    QCOMPARE(maker.countingYear(), std::nullopt);
    QCOMPARE(library.asked(), 1);
}

void MakerYearFilterTest::aCountIsNotRepeatedAndLeavingDropsIt()
{
    AnnasLibrary library;
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker(library.subject());
    maker.setPhotosLibrary(library.location());
    chooseYear(maker, "2019");
    {
        // Left before the quarter second is over: nothing is counted, and nothing stays counting.
        auto page = std::make_unique<MakerOccasionStep>(maker);
        QCOMPARE(maker.countingYear(), std::optional<std::int64_t>(2019));
        page.reset();
        QCOMPARE(maker.countingYear(), std::nullopt);
        QTest::qWait(400);
        QCOMPARE(library.asked(), 0);
        QCOMPARE(maker.yearCount(), std::nullopt);
    }
    {
        // Left as the library is read: the count that comes back is dropped.
        std::unique_ptr<MakerOccasionStep> page;
        maker.setPhotosLibrary([&page, location = library.location()] {
            page.reset();
            return location();
        });
        page = std::make_unique<MakerOccasionStep>(maker);
        QTRY_COMPARE_WITH_TIMEOUT(library.asked(), 1, 10000);
        QTest::qWait(400);
        QCOMPARE(maker.yearCount(), std::nullopt);
        QCOMPARE(maker.countingYear(), std::nullopt);
        maker.setPhotosLibrary(library.location());
    }
    {
        auto page = std::make_unique<MakerOccasionStep>(maker);
        QTRY_COMPARE_WITH_TIMEOUT(maker.yearCount().has_value(), true, 10000);
        QCOMPARE(library.asked(), 2);
    }
    // Shown again: the count of the year is there at once and not made again.
    MakerOccasionStep again(maker);
    QCOMPARE(maker.countingYear(), std::nullopt);
    QCOMPARE(again.yearFilter()->status().text(), QString("Only photos from 2019 (12 found)"));
    QTest::qWait(300);
    QCOMPARE(library.asked(), 2);
}

void MakerYearFilterTest::anUnreadableLibraryGivesNoCount()
{
    testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder / "Broken.photoslibrary" / "database");
    testing::writeFile(folder / "Broken.photoslibrary" / "database" / "Photos.sqlite", "not a database");
    for (const auto& library : {folder / "Missing.photoslibrary", folder / "Broken.photoslibrary"}) {
        MakerPageFixture fixture;
        MakerModel& maker = fixture.maker();
        maker.setPhotosLibrary([library] { return library; });
        chooseYear(maker, "2019");
        MakerOccasionStep page(maker);
        QCOMPARE(page.yearFilter()->status().text(), QString("Only photos from 2019 (counting…)"));
        QTRY_COMPARE_WITH_TIMEOUT(maker.countingYear(), std::nullopt, 10000);
        QCOMPARE(maker.yearCount(), std::nullopt);
        QCOMPARE(page.yearFilter()->status().text(), QString("Only photos from 2019"));
        QCOMPARE(noteOf(*page.yearFilter()), QString("(none)"));
    }
}

void MakerYearFilterTest::screenshotOfAYearWithItsNote()
{
    AnnasLibrary library;
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker(library.subject());
    maker.setPhotosLibrary(library.location());
    chooseYear(maker, "2020");
    PageHost host;
    MakerOccasionStep& page = host.hold(std::make_unique<MakerOccasionStep>(maker));
    QTRY_COMPARE_WITH_TIMEOUT(page.yearFilter()->status().text(), QString("Only photos from 2020 (30 found)"), 10000);
    host.shoot("maker-occasion-year");
}

RIRAZOVAR_QT_TEST(MakerYearFilterTest)

}  // namespace rirazovar

#include "maker_year_filter_test.moc"
