#include "app/session/journey_step.h"

#include <QTest>

#include "app/base/interface_language.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class JourneyStepTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { installInterfaceLanguage("en"); }
    void rawValuesCountFromOneInOrder();
    void onlyTheirRawValuesMakeCases();
    void stagesGroupTheSteps();
    void textsAreAskedInTheLanguageOfTheMoment();
};

void JourneyStepTest::rawValuesCountFromOneInOrder()
{
    const struct {
        JourneyStep step;
        int raw;
        JourneyStage stage;
        const char* title;
    } steps[] = {
        {JourneyStep::photos, 1, JourneyStage::make, "Photos"},
        {JourneyStep::person, 2, JourneyStage::make, "Who"},
        {JourneyStep::occasion, 3, JourneyStage::make, "Occasion"},
        {JourneyStep::mosaic, 4, JourneyStage::fineTune, "Fine-tune"},
        {JourneyStep::choose, 5, JourneyStage::choose, "Choose"},
        {JourneyStep::order, 6, JourneyStage::order, "Order"},
    };
    QCOMPARE(Journey::allSteps.size(), std::size(steps));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& c = steps[i];
        QCOMPARE(Journey::allSteps.at(i), c.step);
        QCOMPARE(Journey::rawValue(c.step), c.raw);
        QCOMPARE(Journey::stepFromRawValue(c.raw), std::optional(c.step));
        QCOMPARE(Journey::stage(c.step), c.stage);
        QCOMPARE(Journey::title(c.step), QString(c.title));
        QVERIFY2(Journey::detail(c.step).endsWith(u'.'), c.title);
    }

    const struct {
        JourneyStage stage;
        int raw;
        const char* title;
    } stages[] = {
        {JourneyStage::make, 1, "Make"},
        {JourneyStage::fineTune, 2, "Fine-tune"},
        {JourneyStage::choose, 3, "Choose"},
        {JourneyStage::order, 4, "Order"},
    };
    QCOMPARE(Journey::allStages.size(), std::size(stages));
    for (std::size_t i = 0; i < std::size(stages); ++i) {
        const auto& c = stages[i];
        QCOMPARE(Journey::allStages.at(i), c.stage);
        QCOMPARE(Journey::rawValue(c.stage), c.raw);
        QCOMPARE(Journey::stageFromRawValue(c.raw), std::optional(c.stage));
        QCOMPARE(Journey::title(c.stage), QString(c.title));
    }
}

void JourneyStepTest::onlyTheirRawValuesMakeCases()
{
    for (const std::int64_t raw : {std::int64_t{0}, std::int64_t{7}, std::int64_t{-1}, std::int64_t{256},
                                   std::int64_t{1} << 40})
        QVERIFY2(!Journey::stepFromRawValue(raw), QByteArray::number(static_cast<qlonglong>(raw)));
    for (const std::int64_t raw : {std::int64_t{0}, std::int64_t{5}, std::int64_t{-4}, std::int64_t{260}})
        QVERIFY2(!Journey::stageFromRawValue(raw), QByteArray::number(static_cast<qlonglong>(raw)));
}

void JourneyStepTest::stagesGroupTheSteps()
{
    using S = JourneyStep;
    QCOMPARE(Journey::steps(JourneyStage::make), (std::vector{S::photos, S::person, S::occasion}));
    QCOMPARE(Journey::steps(JourneyStage::fineTune), (std::vector{S::mosaic}));
    QCOMPARE(Journey::steps(JourneyStage::choose), (std::vector{S::choose}));
    QCOMPARE(Journey::steps(JourneyStage::order), (std::vector{S::order}));
}

void JourneyStepTest::textsAreAskedInTheLanguageOfTheMoment()
{
    // The Linux words for the computer, and the order step's sentence.
    QCOMPARE(Journey::detail(JourneyStep::photos),
             QString("Let Rirazovar read your Photos library. Your photos never leave your computer."));
    QCOMPARE(Journey::detail(JourneyStep::order),
             QString("Pay on Stripe’s secure page, right here in the app. Printed and framed artwork comes to your "
                     "door."));

    installInterfaceLanguage("de");
    QCOMPARE(Journey::title(JourneyStep::person), QString("Wer"));
    QCOMPARE(Journey::title(JourneyStage::make), QString("Gestalten"));
    QCOMPARE(Journey::detail(JourneyStep::photos),
             QString("Lass Rirazovar deine Fotos-Mediathek lesen. Deine Fotos verlassen nie deinen Computer."));
    installInterfaceLanguage("en");
    QCOMPARE(Journey::title(JourneyStep::person), QString("Who"));
}

RIRAZOVAR_QT_TEST(JourneyStepTest)

}  // namespace rirazovar

#include "journey_step_test.moc"
