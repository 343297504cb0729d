#include "app/maker/maker_size_step.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include "app/base/paper_system.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "engine/core/json.h"
#include "engine/project/poster_tables.h"
#include "tests/app/maker/maker_page_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

using testing::MakerPageFixture;
using testing::PageHost;
using Strings = std::vector<std::string>;

// Every size of both systems, delivered to the Netherlands (and so, as the first delivery country, to
// wherever the user lives).
constexpr const char* bothSystems = R"({"countries": ["NL"], "print": {
    "sizes": ["A0", "70x100", "50x70", "US24x36", "US18x24", "US11x17"]}})";
// Centimetre sizes only: asked for US sizes, the shop offers the same ones.
constexpr const char* centimetresOnly = R"({"countries": ["NL"], "print": {"sizes": ["A0", "70x100", "50x70"]}})";

void useCatalogue(const char* document) { Catalog::setRaw(JSON::parse(document)); }

QStringList chosenTiles(const MakerSizeStep& page)
{
    QStringList chosen;
    for (const MakerTile* tile : page.sizeTiles())
        if (tile->isChosen())
            chosen << tile->objectName();
    return chosen;
}

QString photos(std::string_view paper) { return QString::number(Engine::targetForDensity(paper, "balanced")); }

}  // namespace

class MakerSizeStepTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerAppFonts();
        installStudioPalette();
    }
    void theListFollowsTheStoredSystem();
    void theLocaleDecidesWithoutAStoredSystem();
    void theSwitchStoresTheSystemAndMatchesThePaper();
    void fallbackListsAndNoSwitchWhenTheListsAreEqual();
    void aPaperNotOfferedMarksNoTile();
    void paperDetailsNameCentimetresAndPhotos();
    void screenshotsInBothSystems();
};

void MakerSizeStepTest::theListFollowsTheStoredSystem()
{
    const struct {
        const char* stored;
        Strings sizes;
        const char* recommended;
        QString switchText;
        QString recommendation;
    } cases[] = {
        {"iso", {"50x70", "70x100", "A0"}, "50x70", "US sizes instead",
         "50 × 70 cm fits most walls. You can change it later; another size lays the photos out again."},
        {"us", {"US11x17", "US18x24", "US24x36"}, "US18x24", "Centimetre sizes instead",
         "18 × 24 in fits most walls. You can change it later; another size lays the photos out again."},
    };
    for (const auto& c : cases) {
        MakerPageFixture fixture;
        setStudioPref("studio.paperSystem", c.stored);
        useCatalogue(bothSystems);
        MakerModel& maker = fixture.maker();
        QCOMPARE(maker.choices().paper, std::string(c.recommended));
        MakerSizeStep page(maker);
        QCOMPARE(page.shownSizes(), c.sizes);
        QCOMPARE(chosenTiles(page), QStringList{c.recommended});
        QCOMPARE(page.systemSwitch().text(), c.switchText);
        QVERIFY(!page.systemSwitch().isHidden());
        QCOMPARE(page.recommendation().text(), c.recommendation);
        QCOMPARE(page.sizeNote().text(), QString("Fits above a desk or a sideboard."));
        for (const MakerTile* tile : page.sizeTiles()) {
            const std::string paper = tile->objectName().toStdString();
            const bool recommended = paper == c.recommended;
            // The badge shows on the recommended size only; what a screen reader hears says so too.
            QCOMPARE(tile->accessibleName().contains("Recommended"), recommended);
            QVERIFY(tile->accessibleName().startsWith(QString::fromStdString(Engine::paperLabel(paper))));
            QVERIFY(tile->minimumHeight() >= 54);
            // The label in the tile's colour (coral when chosen), the detail line in the quiet one.
            const QColor labelColour =
                (recommended ? StudioPalette::coral : StudioPalette::primaryLabel).resolved();
            for (const QLabel* label : tile->findChildren<QLabel*>()) {
                const QColor drawn = label->palette().color(label->foregroundRole());
                if (label->text() == QString::fromStdString(Engine::paperLabel(paper)))
                    QCOMPARE(drawn, labelColour);
                else
                    QCOMPARE(drawn, StudioPalette::secondaryInk.resolved());
            }
        }

        // Choosing a size writes it; the chosen one again changes nothing.
        page.sizeTiles().last()->click();
        QCOMPARE(maker.choices().paper, c.sizes.back());
        QCOMPARE(chosenTiles(page), QStringList{QString::fromStdString(c.sizes.back())});
        (void)fixture.takeChanges();
        page.sizeTiles().last()->click();
        QCOMPARE(fixture.takeChanges(), 0);
        QCOMPARE(chosenTiles(page), QStringList{QString::fromStdString(c.sizes.back())});
        QCOMPARE(page.sizeNote().text(), PaperSystem::sizeNote(c.sizes.back()).value_or(QString()));
    }
}

void MakerSizeStepTest::theLocaleDecidesWithoutAStoredSystem()
{
    // Qt reads the measurement system from the environment once: each locale is checked in a program of
    // its own, this test run again with LC_MEASUREMENT set and the expected system named.
    const QByteArray expected = qgetenv("RIRAZOVAR_MAKER_SIZE_LOCALE");
    if (!expected.isEmpty()) {
        MakerPageFixture fixture;
        setStudioPref("studio.paperSystem", "metric");  // no system: a text that names none
        useCatalogue(bothSystems);
        MakerModel& maker = fixture.maker();
        MakerSizeStep page(maker);
        const bool us = expected == "us";
        const Strings sizes = us ? Strings{"US11x17", "US18x24", "US24x36"} : Strings{"50x70", "70x100", "A0"};
        QCOMPARE(page.shownSizes(), sizes);
        QCOMPARE(page.systemSwitch().text(), QString(us ? "Centimetre sizes instead" : "US sizes instead"));
        QCOMPARE(maker.choices().paper, std::string(us ? "US18x24" : "50x70"));
        return;
    }
    const struct {
        const char* locale;
        const char* system;
    } cases[] = {{"en_US.UTF-8", "us"}, {"nl_NL.UTF-8", "iso"}, {"en_GB.UTF-8", "iso"}, {"de_DE.UTF-8", "iso"}};
    for (const auto& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("LC_ALL");
        environment.insert("LC_MEASUREMENT", c.locale);
        environment.insert("RIRAZOVAR_MAKER_SIZE_LOCALE", c.system);
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {"MakerSizeStepTest", "theLocaleDecidesWithoutAStoredSystem"});
        QVERIFY2(run.waitForFinished(60000), c.locale);
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
                 qPrintable(QString(c.locale) + ":\n" + QString::fromUtf8(run.readAll())));
    }
}

void MakerSizeStepTest::theSwitchStoresTheSystemAndMatchesThePaper()
{
    MakerPageFixture fixture;
    useCatalogue(bothSystems);
    MakerModel& maker = fixture.maker();
    MakerSizeStep page(maker);
    const struct {
        const char* from;
        const char* stored;
        const char* to;
        Strings sizes;
    } steps[] = {
        {"50x70", "us", "US18x24", {"US11x17", "US18x24", "US24x36"}},
        {"US18x24", "iso", "50x70", {"50x70", "70x100", "A0"}},
        {"A0", "us", "US24x36", {"US11x17", "US18x24", "US24x36"}},
        {"US24x36", "iso", "70x100", {"50x70", "70x100", "A0"}},
        {"A2", "us", "US18x24", {"US11x17", "US18x24", "US24x36"}},
    };
    for (const auto& s : steps) {
        maker.changeChoices([&](MakerChoices& choices) { choices.paper = s.from; });
        page.systemSwitch().click();
        QCOMPARE(studioPref("studio.paperSystem"), std::optional<QString>(s.stored));
        QCOMPARE(maker.choices().paper, std::string(s.to));
        QCOMPARE(page.shownSizes(), s.sizes);
        QCOMPARE(chosenTiles(page), QStringList{s.to});
    }
    QCOMPARE(fixture.applicationRequests(), 0);
}

void MakerSizeStepTest::fallbackListsAndNoSwitchWhenTheListsAreEqual()
{
    const struct {
        const char* name;
        const char* catalogue;  // none: no catalogue at all
        const char* stored;
        Strings sizes;
    } cases[] = {
        {"no catalogue, centimetres", nullptr, "iso", {"A0", "70x100", "50x70", "A2", "A3"}},
        {"no catalogue, inches", nullptr, "us", {"US24x36", "US18x24", "US11x17"}},
        {"centimetres only, asked for centimetres", centimetresOnly, "iso", {"50x70", "70x100", "A0"}},
        {"centimetres only, asked for inches", centimetresOnly, "us", {"50x70", "70x100", "A0"}},
    };
    for (const auto& c : cases) {
        MakerPageFixture fixture;
        setStudioPref("studio.paperSystem", c.stored);
        if (c.catalogue != nullptr)
            useCatalogue(c.catalogue);
        MakerModel& maker = fixture.maker();
        MakerSizeStep page(maker);
        QVERIFY2(page.shownSizes() == c.sizes, c.name);
        QVERIFY2(page.systemSwitch().isHidden(), c.name);
        QVERIFY2(chosenTiles(page) == QStringList{QString::fromStdString(maker.choices().paper)}, c.name);
    }
}

void MakerSizeStepTest::aPaperNotOfferedMarksNoTile()
{
    MakerPageFixture fixture;
    useCatalogue(bothSystems);
    MakerModel& maker = fixture.maker();
    maker.changeChoices([](MakerChoices& choices) { choices.paper = "A2"; });
    MakerSizeStep page(maker);
    QCOMPARE(chosenTiles(page), QStringList());
    QCOMPARE(page.sizeNote().text(), QString("Four sheets of printer paper. Fits above a desk or a sideboard."));
    QVERIFY(page.recommendation().text().startsWith("50 × 70 cm fits most walls."));
    maker.changeChoices([](MakerChoices& choices) { choices.paper = "B1"; });
    QCOMPARE(chosenTiles(page), QStringList());
    QCOMPARE(page.sizeNote().text(), QString());
}

void MakerSizeStepTest::paperDetailsNameCentimetresAndPhotos()
{
    const struct {
        const char* paper;
        bool portrait;
        QString detail;
    } cases[] = {
        {"A0", false, "84 × 119 cm · about " + photos("A0") + " photos · the big party print"},
        {"A0", true, "84 × 119 cm · about " + photos("A0") + " photos · the big party print"},
        {"US24x36", false, "61 × 91 cm · about " + photos("US24x36") + " photos · the big party print"},
        {"A2", false, "42 × 59 cm · about " + photos("A2") + " photos"},
        {"A3", false, "30 × 42 cm · about " + photos("A3") + " photos"},
        {"US18x24", false, "46 × 61 cm · about " + photos("US18x24") + " photos"},
        {"US18x24", true, "46 × 61 cm · about " + photos("US18x24") + " photos"},
        {"US11x17", false, "28 × 43 cm · about " + photos("US11x17") + " photos"},
        {"50x70", false, "about " + photos("50x70") + " photos"},
        {"70x100", true, "about " + photos("70x100") + " photos"},
        {"B1", false, "about 240 photos"},
    };
    for (const auto& c : cases) {
        const QString detail = paperDetail(c.paper, c.portrait);
        QVERIFY2(detail == c.detail, qPrintable(QString(c.paper) + ": " + detail));
    }
    // The A series is always measured upright; another paper only for a poster with a shape. (The engine's
    // tables measure named sizes the same way in both orientations.)
    for (const char* paper : {"A0", "A2", "A3"})
        QVERIFY(paperDetail(paper, false).startsWith(QString::fromStdString(*Engine::centimetreLabel(paper, true))));
    for (const char* paper : {"US24x36", "US18x24", "US11x17"}) {
        QVERIFY(paperDetail(paper, true).startsWith(QString::fromStdString(*Engine::centimetreLabel(paper, true))));
        QVERIFY(paperDetail(paper, false).startsWith(QString::fromStdString(*Engine::centimetreLabel(paper, false))));
    }

    // The page's details follow the poster: a star is a shape, a birthday is not.
    MakerPageFixture fixture;
    setStudioPref("studio.paperSystem", "us");
    MakerModel& maker = fixture.maker();
    MakerSizeStep page(maker);
    const auto details = [&page] {
        QStringList texts;
        for (const MakerTile* tile : page.sizeTiles())
            texts << tile->accessibleName();
        return texts;
    };
    QVERIFY(details().first().endsWith(paperDetail("US24x36", false)));
    maker.changeChoices([](MakerChoices& choices) { choices.setKind(MakerKind::star); });
    QVERIFY(details().first().endsWith(paperDetail("US24x36", true)));
}

void MakerSizeStepTest::screenshotsInBothSystems()
{
    for (const char* system : {"iso", "us"}) {
        MakerPageFixture fixture;
        setStudioPref("studio.paperSystem", system);
        useCatalogue(bothSystems);
        MakerModel& maker = fixture.maker();
        PageHost host;
        host.hold(std::make_unique<MakerSizeStep>(maker));
        host.shoot(QStringLiteral("maker-size-%1").arg(system));
    }
}

RIRAZOVAR_QT_TEST(MakerSizeStepTest)

}  // namespace rirazovar

#include "maker_size_step_test.moc"
