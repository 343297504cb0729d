#include <QLocale>
#include <QTest>
#include <string>

#include "app/studio/choice_style.h"
#include "app/studio/sidebar/accessible_value.h"
#include "app/studio/sidebar/number_of_photos.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "engine/project/poster_tables.h"
#include "tests/app/studio/sidebar/sidebar_fixture.h"
#include "tests/support/app/icu_defaults.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using testing::SidebarProject;

namespace {

JSON layoutWith(std::initializer_list<std::pair<std::string, JSON>> members)
{
    JSON layout = JSON::object();
    for (const auto& [key, value] : members)
        layout.set(key, value);
    return layout;
}

bool isChosen(const QAbstractButton& button)
{
    const auto* look = dynamic_cast<const ChoiceStyle*>(ButtonLook::of(button));
    return look != nullptr && look->isChosen();
}

}  // namespace

class NumberOfPhotosTest : public QObject {
    Q_OBJECT
private slots:
    void writesTheCountLineWithTheTileWidth();
    void tellsWhetherTheLayoutMatchesItsDensity();
    void choosesTheDensityInUseOnlyWhenTheLayoutMatches();
    void offersToLayOutAgainWhenTheTargetCannotBeComputed();
};

void NumberOfPhotosTest::writesTheCountLineWithTheTileWidth()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        const char* locale;
        JSON layout;
        QString line;
    } cases[] = {
        {"en_US", layoutWith({{"tile_mm", 23}, {"paper", "50x70"}, {"count", 480}}), "480 photos, each about 2.3 cm wide"},
        {"en_US", layoutWith({{"tile_mm", 25.4}, {"paper", "US18x24"}, {"count", 480}}), "480 photos, each about 1.0 in wide"},
        {"en_US", layoutWith({{"tile_mm", 0}, {"paper", "50x70"}, {"count", 480}}), "480 photos"},
        {"en_US", layoutWith({{"paper", "50x70"}, {"count", 480}}), "480 photos"},
        {"en_US", layoutWith({{"tile_mm", -3}, {"count", 480}}), "480 photos"},
        {"en_US", layoutWith({{"tile_mm", "23"}, {"count", 480}}), "480 photos"},
        {"en_US", layoutWith({{"tile_mm", 23.04}}), "0 photos, each about 2.3 cm wide"},
        {"en_US", layoutWith({{"tile_mm", 17.78}, {"paper", "US24x36"}, {"count", 240}}), "240 photos, each about 0.7 in wide"},
        {"en_US", layoutWith({{"tile_mm", 23}, {"paper", 7}, {"count", 480}}), "480 photos, each about 2.3 cm wide"},
        {"de_DE", layoutWith({{"tile_mm", 23}, {"paper", "50x70"}, {"count", 480}}), "480 photos, each about 2,3 cm wide"},
        // The unit's symbol in the locale's words: French inches are "po" (pouces).
        {"fr_FR", layoutWith({{"tile_mm", 25.4}, {"paper", "US18x24"}, {"count", 480}}),
         QString::fromUtf8("480 photos, each about 1,0\u202fpo wide")},
    };
    for (const auto& c : cases) {
        const testing::IcuDefaults locale(c.locale);
        QCOMPARE(StudioSidebar::photoCountLine(c.layout), c.line);
    }
    QLocale::setDefault(QLocale::system());
}

void NumberOfPhotosTest::tellsWhetherTheLayoutMatchesItsDensity()
{
    const std::int64_t target = Engine::targetForDensity("A2", "balanced");
    const struct {
        const char* name;
        JSON layout;
        bool matches;
    } cases[] = {
        {"no requested", layoutWith({{"paper", "A2"}, {"density", "balanced"}}), true},
        {"the target", layoutWith({{"paper", "A2"}, {"density", "balanced"}, {"requested", target}}), true},
        {"the target as 240.0", layoutWith({{"requested", JSON::number(std::to_string(target) + ".0")}}), true},
        {"another number", layoutWith({{"paper", "A2"}, {"density", "balanced"}, {"requested", target + 20}}), false},
        {"defaults A2 and balanced", layoutWith({{"requested", target}}), true},
        {"another density's target", layoutWith({{"density", "detailed"}, {"requested", target}}), false},
        {"requested as text", layoutWith({{"requested", "100"}}), true},
        {"requested 2.5", layoutWith({{"requested", 2.5}}), true},
        {"unknown paper", layoutWith({{"paper", "B5"}, {"requested", target}}), false},
        {"unknown density asking for none", layoutWith({{"density", "dense"}, {"requested", 0}}), true},
    };
    for (const auto& c : cases)
        QVERIFY2(StudioSidebar::layoutMatchesDensity(c.layout) == c.matches, c.name);
}

void NumberOfPhotosTest::choosesTheDensityInUseOnlyWhenTheLayoutMatches()
{
    SidebarProject project;
    const std::int64_t target = Engine::targetForDensity("A2", "detailed");
    project.setLayout({{"paper", "A2"}, {"density", "detailed"}, {"requested", target}});
    NumberOfPhotos footer(*project.session);
    QCOMPARE(footer.heading()->text(), QString("Number of photos"));
    const QString titles[] = {"Fewer", "Balanced", "More"};
    const QString help[] = {"Fewer, larger photos: every face easy to see", "Between the two",
                            "More, smaller photos: more memories, each one smaller"};
    for (std::size_t i = 0; i < 3; ++i) {
        QCOMPARE(footer.tile(i).accessibleName(), titles[i]);
        QVERIFY(footer.tile(i).toolTip().contains(help[i]));
        QCOMPARE(isChosen(footer.tile(i)), i == 2);
        QCOMPARE(accessibleValue(footer.tile(i)), i == 2 ? QString("chosen") : QString());
    }
    QVERIFY(footer.layOutAgain().isHidden());

    // Made for another number: nothing looks chosen, the density in use is still "chosen" to assistive
    // technology, and the poster can be laid out again.
    project.setLayout({{"requested", target + 20}});
    for (std::size_t i = 0; i < 3; ++i) {
        QVERIFY(!isChosen(footer.tile(i)));
        QCOMPARE(accessibleValue(footer.tile(i)), i == 2 ? QString("chosen") : QString());
    }
    QVERIFY(!footer.layOutAgain().isHidden());
    QCOMPARE(footer.layOutAgain().text(), QString("Lay out again for %1").arg(QString::fromStdString(Engine::paperLabel("A2"))));
    QVERIFY(footer.layOutAgain().toolTip().contains(
        QString("Fits about %1 photos to the paper. Keeps your replacements and exclusions.").arg(target)));

    project.setLayout({{"paper", "50x70"}});
    QCOMPARE(footer.layOutAgain().text(), QString::fromUtf8("Lay out again for 50 \u00d7 70 cm"));
}

void NumberOfPhotosTest::offersToLayOutAgainWhenTheTargetCannotBeComputed()
{
    SidebarProject project;
    project.setLayout({{"paper", "B5"}, {"density", "balanced"}, {"requested", 100}, {"count", 100}, {"tile_mm", nullptr}});
    NumberOfPhotos footer(*project.session);
    QVERIFY(!footer.layOutAgain().isHidden());
    QCOMPARE(footer.layOutAgain().text(), QString("Lay out again for B5"));
    QVERIFY(footer.layOutAgain().toolTip().contains("Fits about 0 photos to the paper."));
    QCOMPARE(footer.countLine().text(), QString("100 photos"));
    QVERIFY(!isChosen(footer.tile(1)));
    QCOMPARE(accessibleValue(footer.tile(1)), QString("chosen"));
}

RIRAZOVAR_QT_TEST(NumberOfPhotosTest)

}  // namespace rirazovar

#include "number_of_photos_test.moc"
