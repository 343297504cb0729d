#include "app/look/cache_progress_line.h"

#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

#include "app/base/interface_language.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using Progress = PhotoCache::Progress;
using Step = Progress::Step;

class CacheProgressLineTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup()
    {
        installInterfaceLanguage("en");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void stepTexts();
    void countsTexts();
    void percentagesRoundToTheNearestWhole();
    void theLineFollowsTheStatus();
};

void CacheProgressLineTest::stepTexts()
{
    const struct {
        Step step;
        const char* text;
    } cases[] = {
        {Step::photos, "Step 1 of 5 · Your photos"},   {Step::events, "Step 2 of 5 · Trips and days"},
        {Step::albums, "Step 3 of 5 · Albums"},        {Step::people, "Step 4 of 5 · People"},
        {Step::saving, "Step 5 of 5 · Saving for next time"},
    };
    for (const auto& c : cases)
        QCOMPARE(CacheProgressLine::stepText(c.step), QString::fromUtf8(c.text));
    installInterfaceLanguage("de");
    QCOMPARE(CacheProgressLine::stepText(Step::events), QString::fromUtf8("Schritt 2 von 5 · Reisen und Tage"));
}

void CacheProgressLineTest::countsTexts()
{
    const auto progress = [](Step step, std::optional<std::int64_t> photos, std::optional<std::int64_t> trips,
                             std::optional<std::int64_t> days, std::optional<std::int64_t> albums,
                             std::optional<std::int64_t> people, std::int64_t saved) {
        Progress p;
        p.step = step;
        p.photos = photos;
        p.trips = trips;
        p.days = days;
        p.albums = albums;
        p.people = people;
        p.saved = saved;
        return p;
    };
    const std::nullopt_t none = std::nullopt;
    const struct {
        Progress progress;
        const char* text;
    } cases[] = {
        {progress(Step::photos, none, none, none, none, none, 0), ""},
        {progress(Step::photos, 5000, none, none, none, none, 0), "5,000 photos"},
        {progress(Step::albums, 12000, 40, 310, none, none, 0), "12,000 photos · 40 trips · 310 days"},
        {progress(Step::people, 12000, 40, 310, 25, none, 500), "12,000 photos · 40 trips · 310 days · 25 albums"},
        {progress(Step::saving, 12000, 40, 310, 25, 12, 3000),
         "12,000 photos · 40 trips · 310 days · 25 albums · 12 people · saved 3,000 of 12,000"},
        {progress(Step::saving, none, none, 1, none, 3, 3000), "1 day · 3 people"},
    };
    for (const auto& c : cases)
        QCOMPARE(CacheProgressLine::countsText(c.progress), QString::fromUtf8(c.text));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    installInterfaceLanguage("de");
    QCOMPARE(CacheProgressLine::countsText(cases[4].progress),
             QString::fromUtf8("12.000 Fotos · 40 Reisen · 310 Tage · 25 Alben · 12 Personen · 3.000 von 12.000 gespeichert"));
}

void CacheProgressLineTest::percentagesRoundToTheNearestWhole()
{
    const struct {
        double fraction;
        const char* text;
    } cases[] = {{0.996, "100 %"}, {0.004, "0 %"}, {0.005, "1 %"}, {0.125, "13 %"}, {0.5, "50 %"}, {1, "100 %"}, {0, "0 %"}};
    for (const auto& c : cases)
        QCOMPARE(CacheProgressLine::percentText(c.fraction), QString(c.text));
}

void CacheProgressLineTest::theLineFollowsTheStatus()
{
    CacheStatus status;
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* line = new CacheProgressLine(status);
    layout->addWidget(line);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QVERIFY(!line->isVisible());
    QCOMPARE(line->title(), QString("Reading what Photos knows"));
    QVERIFY(line->toolTip().contains("nothing leaves this computer"));
    QVERIFY(line->maximumWidth() == 520);

    // The first step, nothing counted yet: the fraction of the moment each redraw shows.
    Progress progress;
    const auto moment = progress.started + std::chrono::seconds(6);
    line->setClock([moment] { return moment; });
    status.warmProgress(progress);
    QTRY_VERIFY(line->isVisible());
    QCOMPARE(line->step(), QString::fromUtf8("Step 1 of 5 · Your photos"));
    QCOMPARE(line->counts(), QString());
    QCOMPARE(line->fraction(), progress.fraction(moment));
    QCOMPARE(line->percent(), CacheProgressLine::percentText(progress.fraction(moment)));
    QVERIFY(line->accessibleName().startsWith("Reading what Photos knows, Step 1 of 5"));

    // Between reports the line moves on with the clock.
    const auto later = moment + std::chrono::seconds(6);
    line->setClock([later] { return later; });
    QTRY_COMPARE(line->fraction(), progress.fraction(later));
    QVERIFY(line->fraction() > progress.fraction(moment));

    progress.step = Step::saving;
    progress.photos = 12000;
    progress.saved = 3000;
    status.warmProgress(progress);
    QTRY_COMPARE(line->step(), QString::fromUtf8("Step 5 of 5 · Saving for next time"));
    QCOMPARE(line->counts(), QString::fromUtf8("12,000 photos · saved 3,000 of 12,000"));

    // A reported none hides the line in every screen at once.
    CacheProgressLine second(status, &screen);
    QVERIFY(second.isVisibleTo(&screen));
    status.warmProgress(std::nullopt);
    QTRY_VERIFY(!line->isVisible());
    QVERIFY(!second.isVisibleTo(&screen));
}

RIRAZOVAR_QT_TEST(CacheProgressLineTest)

}  // namespace rirazovar

#include "cache_progress_line_test.moc"
