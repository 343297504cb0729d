#include "app/maker/maker_lettering_step.h"

#include <QTest>

#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "tests/app/maker/maker_page_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

using testing::MakerPageFixture;
using testing::PageHost;
using Strings = std::vector<std::string>;

const TextStyle& styleNamed(std::string_view id)
{
    for (const TextStyle& style : TextStyle::all())
        if (style.id == id)
            return style;
    throw std::logic_error("no such style");
}

}  // namespace

class MakerLetteringStepTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerAppFonts();
        installStudioPalette();
    }
    void aMemoryOffersThreeQuietStyles();
    void samplesShowThePosterNameInEachStylesFace();
    void theSliderStoresRoundedSizes();
    void storedScalesAndPercentages();
    void screenshots();
};

void MakerLetteringStepTest::aMemoryOffersThreeQuietStyles()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    MakerLetteringStep page(maker);
    QCOMPARE(page.shownStyles(), (Strings{"modern", "classic", "quiet", "festive", "light", "editorial"}));
    QCOMPARE(page.styleTiles()[0]->accessibleName(), QStringLiteral("Modern"));
    QVERIFY(page.styleTiles()[0]->isChosen());
    QVERIFY(page.styleTiles()[0]->isChecked());

    maker.changeChoices([](MakerChoices& choices) { choices.setKind(MakerKind::memory); });
    QCOMPARE(page.shownStyles(), (Strings{"quiet", "classic", "light"}));
    QStringList names;
    for (const MakerTile* tile : page.styleTiles())
        names << tile->accessibleName();
    QCOMPARE(names, (QStringList{"Quiet", "Classic", "Light"}));
    QVERIFY(page.styleTiles()[0]->isChosen());  // a memorial starts quiet

    (void)fixture.takeChanges();
    QTest::mouseClick(page.styleTiles()[2], Qt::LeftButton);
    QCOMPARE(maker.choices().textStyle, std::string("light"));
    QCOMPARE(fixture.takeChanges(), 1);
    QVERIFY(page.styleTiles()[2]->isChosen());
    QVERIFY(!page.styleTiles()[0]->isChosen());
    QCOMPARE(fixture.applicationRequests(), 0);
}

void MakerLetteringStepTest::samplesShowThePosterNameInEachStylesFace()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker(MakerPageFixture::person("Anna Bo"));
    MakerLetteringStep page(maker);
    // No name typed: the subject's, in capitals where the style sets its name so.
    QCOMPARE(page.sampleTexts(),
             (QStringList{"ANNA BO", "Anna Bo", "ANNA BO", "ANNA BO", "ANNA BO", "Anna Bo"}));
    maker.changeChoices([](MakerChoices& choices) { choices.name = "  Wil "; });
    QCOMPARE(page.sampleTexts()[1], QStringLiteral("Wil"));

    // Every style's face comes from the assets, once, at the name's size × 20 ÷ 70.
    const struct {
        const char* style;
        double size;
    } sizes[] = {{"modern", 20}, {"classic", 30}, {"quiet", 17}, {"festive", 19}, {"light", 17}, {"editorial", 29}};
    const auto& fonts = MakerLetteringStep::sampleFonts();
    QCOMPARE(&fonts, &MakerLetteringStep::sampleFonts());
    for (const auto& c : sizes) {
        const MakerSampleFont font = MakerLetteringStep::sampleFont(styleNamed(c.style));
        QVERIFY2(font.size == c.size, c.style);
        QVERIFY2(font.face.has_value(), c.style);
        QVERIFY2(font.face->size() == c.size, c.style);
        QVERIFY2(fonts.contains(std::string_view(c.style)), c.style);
    }
    // A style without its face falls back to the desktop's font, semibold, at the same size.
    TextStyle missing = styleNamed("classic");
    missing.id = "missing";
    const MakerSampleFont fallback = MakerLetteringStep::sampleFont(missing);
    QVERIFY(!fallback.face);
    QCOMPARE(fallback.size, 30.0);
    QCOMPARE(fallback.fallback.weight(), QFont::DemiBold);
    QVERIFY(std::abs(PlatformText::pixels(fallback.fallback) - 30) < 0.01);
}

void MakerLetteringStepTest::theSliderStoresRoundedSizes()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker();
    MakerLetteringStep page(maker);
    QSlider& slider = page.sizeSlider();
    QCOMPARE(slider.accessibleName(), QStringLiteral("The name's size"));
    QCOMPARE(slider.value(), 100);
    QCOMPARE(page.percentLabel().text(), QStringLiteral("100 %"));

    const struct {
        int percent;
        std::optional<double> stored;
        int shown;
        QString text;
    } cases[] = {
        {113, 1.15, 115, QStringLiteral("115 %")}, {115, 1.15, 115, QStringLiteral("115 %")},
        {102, std::nullopt, 100, QStringLiteral("100 %")}, {62, 0.6, 60, QStringLiteral("60 %")},
        {160, 1.6, 160, QStringLiteral("160 %")}, {98, std::nullopt, 100, QStringLiteral("100 %")},
    };
    for (const auto& c : cases) {
        slider.setValue(c.percent);
        const QByteArray name = QByteArray::number(c.percent);
        QVERIFY2(maker.choices().textScale == c.stored, name);
        QVERIFY2(slider.value() == c.shown, name);
        QVERIFY2(page.percentLabel().text() == c.text, name);
    }
    // The size follows the choices written elsewhere (a design idea).
    maker.changeChoices([](MakerChoices& choices) { choices.textScale = 0.85; });
    QCOMPARE(slider.value(), 85);
    QCOMPARE(page.percentLabel().text(), QStringLiteral("85 %"));
}

void MakerLetteringStepTest::storedScalesAndPercentages()
{
    const struct {
        double value;
        std::optional<double> stored;
    } scales[] = {{1.0, std::nullopt}, {1.02, std::nullopt}, {0.9999, std::nullopt}, {1.13, 1.15},
                  {1.15, 1.15},        {0.62, 0.6},          {1.6, 1.6},            {0.97, 0.95}, {0.98, std::nullopt}};
    for (const auto& c : scales) {
        const auto stored = MakerLetteringStep::storedScale(c.value);
        QVERIFY2(stored.has_value() == c.stored.has_value(), QByteArray::number(c.value));
        if (stored)
            QVERIFY2(std::abs(*stored - *c.stored) < 1e-12, QByteArray::number(c.value));
    }
    QCOMPARE(MakerLetteringStep::percentText(std::nullopt), QStringLiteral("100 %"));
    QCOMPARE(MakerLetteringStep::percentText(1.15), QStringLiteral("115 %"));
    QCOMPARE(MakerLetteringStep::percentText(0.6), QStringLiteral("60 %"));
}

void MakerLetteringStepTest::screenshots()
{
    MakerPageFixture fixture;
    MakerModel& maker = fixture.maker(MakerPageFixture::person("Wrenna"));
    PageHost host;
    MakerLetteringStep& page = host.hold(std::make_unique<MakerLetteringStep>(maker));
    page.sizeSlider().setValue(115);
    maker.changeChoices([](MakerChoices& choices) { choices.textStyle = "classic"; });
    host.shoot(QStringLiteral("maker-lettering"));
    maker.changeChoices([](MakerChoices& choices) { choices.setKind(MakerKind::memory); });
    host.shoot(QStringLiteral("maker-lettering-memory"));
}

RIRAZOVAR_QT_TEST(MakerLetteringStepTest)

}  // namespace rirazovar

#include "maker_lettering_step_test.moc"
