#include "app/shell/root_content.h"

#include <QTest>

#include "app/session/design_choice.h"
#include "tests/app/shell/root_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

using Step = StudioModel::FirstRunStep;
using Phase = StudioModel::Phase;

std::shared_ptr<DesignChoice> openChoice() { return DesignChoice::make(); }

}  // namespace

class RootContentTest : public QObject {
    Q_OBJECT
private slots:
    void theContentAndTheStripFollowTheState_data();
    void theContentAndTheStripFollowTheState();
    void onlyThePersonStepOfAProjectHasAHint();
    void aLiveModelIsReadWithItsMakerAndSession();
    void choosingAFirstRunStepMovesTheFirstRun();
    void choosingOccasionChangesNothing();
    void choosingAStepOfAProjectClosesTheDesignIdeas();
    void choosingPersonInAProjectStartsANewArtwork();
};

void RootContentTest::theContentAndTheStripFollowTheState_data()
{
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("makerStep");  // 0: no maker
    QTest::addColumn<JourneyStep>("sessionStep");
    QTest::addColumn<bool>("completion");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("strip");

    const Step anna = Step::occasion(testing::person("uuid-a", "Anna"));
    const auto none = Phase::noProject;
    const auto mosaic = JourneyStep::mosaic;
    // clang-format off
    QTest::newRow("access") << none << Step::access() << 0 << mosaic << false << "access"
        << "current=photos reachable=photos,person hints=- position=-";
    QTest::newRow("access with a maker") << none << Step::access() << 4 << mosaic << false << "access"
        << "current=photos reachable=photos,person,occasion hints=- position=-";
    QTest::newRow("people") << none << Step::people() << 0 << mosaic << false << "makerWho"
        << "current=person reachable=photos,person hints=- position=1/7";
    QTest::newRow("people with a maker at size") << none << Step::people() << 4 << mosaic << false << "makerWho"
        << "current=person reachable=photos,person,occasion hints=- position=1/7";
    QTest::newRow("occasion without a maker") << none << anna << 0 << mosaic << false << "makerWho"
        << "current=occasion reachable=photos,person hints=- position=-";
    QTest::newRow("maker at photos") << none << anna << 1 << mosaic << false << "maker"
        << "current=occasion reachable=photos,person,occasion hints=- position=1/7";
    QTest::newRow("maker at occasion") << none << anna << 2 << mosaic << false << "maker"
        << "current=occasion reachable=photos,person,occasion hints=- position=2/7";
    QTest::newRow("maker at look") << none << anna << 5 << mosaic << false << "maker"
        << "current=occasion reachable=photos,person,occasion hints=- position=5/7";
    QTest::newRow("maker at caption") << none << anna << 7 << mosaic << false << "maker"
        << "current=occasion reachable=photos,person,occasion hints=- position=7/7";
    QTest::newRow("building") << none << Step::building("Anna") << 0 << mosaic << false << "building"
        << "current=occasion reachable=- hints=- position=-";
    QTest::newRow("building with a maker") << none << Step::building("Anna") << 7 << mosaic << false << "building"
        << "current=occasion reachable=- hints=- position=7/7";
    QTest::newRow("project at mosaic") << Phase::studio << Step::access() << 0 << mosaic << false << "session"
        << "current=mosaic reachable=person,mosaic,choose hints=person position=-";
    QTest::newRow("project at choose") << Phase::studio << Step::people() << 0 << JourneyStep::choose << false
        << "session" << "current=choose reachable=person,mosaic,choose hints=person position=-";
    QTest::newRow("project with a completion") << Phase::studio << Step::access() << 0 << JourneyStep::order << true
        << "session" << "current=order reachable=person,mosaic,choose,order hints=person position=-";
    QTest::newRow("project beside a maker") << Phase::studio << anna << 3 << mosaic << false << "session"
        << "current=mosaic reachable=person,mosaic,choose hints=person position=-";
    QTest::newRow("project beside a build") << Phase::studio << Step::building("Anna") << 7 << mosaic << true
        << "session" << "current=mosaic reachable=person,mosaic,choose,order hints=person position=-";
    // clang-format on
}

void RootContentTest::theContentAndTheStripFollowTheState()
{
    QFETCH(Phase, phase);
    QFETCH(Step, step);
    QFETCH(int, makerStep);
    QFETCH(JourneyStep, sessionStep);
    QFETCH(bool, completion);
    QFETCH(QString, content);
    QFETCH(QString, strip);

    RootState state;
    state.phase = phase;
    state.firstRunStep = step;
    if (makerStep != 0)
        state.makerStep = MakerStep::fromRawValue(makerStep);
    state.sessionStep = sessionStep;
    state.completion = completion;
    QCOMPARE(rootContentName(rootContent(state)), content);
    QCOMPARE(describe(journeyStripInputs(state)), strip);
}

void RootContentTest::onlyThePersonStepOfAProjectHasAHint()
{
    installInterfaceLanguage("en");
    RootState state;
    state.phase = Phase::studio;
    const JourneyStripInputs inputs = journeyStripInputs(state);
    QCOMPARE(inputs.hint(JourneyStep::person),
             std::optional<QString>("Make an artwork for someone or something else (this one stays)"));
    for (const auto step : {JourneyStep::photos, JourneyStep::occasion, JourneyStep::mosaic, JourneyStep::choose,
                            JourneyStep::order})
        QVERIFY2(!inputs.hint(step), qPrintable(journeyStepName(step)));
    QVERIFY(inputs.canChoose(JourneyStep::mosaic));
    QVERIFY(!inputs.canChoose(JourneyStep::photos));
}

void RootContentTest::aLiveModelIsReadWithItsMakerAndSession()
{
    testing::RootFixture fixture;
    StudioModel& studio = *fixture.model;
    RootState state = RootState::of(studio);
    QCOMPARE(state.phase, Phase::noProject);
    QCOMPARE(state.firstRunStep, Step::access());
    QCOMPARE(state.makerStep, std::nullopt);

    studio.setFirstRunStep(Step::occasion(testing::person("uuid-a", "Anna")));
    QVERIFY(studio.maker());
    studio.maker()->go(MakerStep::size);
    state = RootState::of(studio);
    QCOMPARE(state.makerStep, std::optional<MakerStep>(MakerStep::size));

    studio.openRecent(fixture.project);
    QCOMPARE(studio.phase(), Phase::studio);
    studio.session()->setStep(JourneyStep::choose);
    studio.session()->setCompletion(Completion{"A2", "none", {}, {}, {}});
    state = RootState::of(studio);
    QCOMPARE(state.phase, Phase::studio);
    QCOMPARE(state.sessionStep, JourneyStep::choose);
    QVERIFY(state.completion);
}

void RootContentTest::choosingAFirstRunStepMovesTheFirstRun()
{
    testing::RootFixture fixture;
    StudioModel& studio = *fixture.model;
    const ChosenSubject anna = testing::person("uuid-a", "Anna");
    studio.setFirstRunStep(Step::occasion(anna));
    MakerModel* maker = studio.maker();
    QVERIFY(maker);

    // Person from the maker: back to the choice of subject, the maker kept.
    chooseFirstRunStep(studio, JourneyStep::person);
    QCOMPARE(studio.firstRunStep(), Step::people());
    QCOMPARE(studio.maker(), maker);
    QCOMPARE(rootContent(RootState::of(studio)), RootContent::makerWho);

    chooseFirstRunStep(studio, JourneyStep::photos);
    QCOMPARE(studio.firstRunStep(), Step::access());
    QCOMPARE(studio.maker(), maker);

    // The later steps are not the first run's.
    for (const auto step : {JourneyStep::mosaic, JourneyStep::choose, JourneyStep::order}) {
        chooseFirstRunStep(studio, step);
        QCOMPARE(studio.firstRunStep(), Step::access());
    }
}

void RootContentTest::choosingOccasionChangesNothing()
{
    testing::RootFixture fixture;
    StudioModel& studio = *fixture.model;
    const ChosenSubject anna = testing::person("uuid-a", "Anna");
    studio.setFirstRunStep(Step::occasion(anna));
    MakerModel* maker = studio.maker();
    QVERIFY(maker);
    maker->go(MakerStep::look);

    // Neither from the maker itself, nor from the choice of subject, nor without a maker.
    chooseFirstRunStep(studio, JourneyStep::occasion);
    QCOMPARE(maker->step(), MakerStep::look);
    QCOMPARE(studio.firstRunStep(), Step::occasion(anna));
    chooseFirstRunStep(studio, JourneyStep::person);
    chooseFirstRunStep(studio, JourneyStep::occasion);
    QCOMPARE(studio.firstRunStep(), Step::people());
    QCOMPARE(studio.maker(), maker);
    QCOMPARE(maker->step(), MakerStep::look);
    studio.leaveMaker();
    chooseFirstRunStep(studio, JourneyStep::occasion);
    QCOMPARE(studio.firstRunStep(), Step::people());
}

void RootContentTest::choosingAStepOfAProjectClosesTheDesignIdeas()
{
    testing::RootFixture fixture;
    StudioModel& studio = *fixture.model;
    studio.openRecent(fixture.project);
    StudioSession& session = *studio.session();

    session.setDesignChoice(openChoice());
    chooseSessionStep(studio, session, JourneyStep::mosaic);
    QCOMPARE(session.designChoice(), nullptr);
    QCOMPARE(session.step(), JourneyStep::mosaic);

    session.setDesignChoice(openChoice());
    chooseSessionStep(studio, session, JourneyStep::choose);
    QCOMPARE(session.designChoice(), nullptr);
    QCOMPARE(session.step(), JourneyStep::choose);

    // Without a choice open only the step changes.
    chooseSessionStep(studio, session, JourneyStep::order);
    QCOMPARE(session.step(), JourneyStep::order);
    QCOMPARE(studio.phase(), Phase::studio);
}

void RootContentTest::choosingPersonInAProjectStartsANewArtwork()
{
    testing::RootFixture fixture;
    StudioModel& studio = *fixture.model;
    studio.openRecent(fixture.project);
    QCOMPARE(studio.returnProject(), std::nullopt);
    chooseSessionStep(studio, *studio.session(), JourneyStep::person);
    QCOMPARE(studio.phase(), Phase::noProject);
    QCOMPARE(studio.returnProject(), std::optional(fixture.project));
    testing::RootFixture::release();
}

RIRAZOVAR_QT_TEST(RootContentTest)

}  // namespace rirazovar

Q_DECLARE_METATYPE(rirazovar::StudioModel::FirstRunStep)

#include "root_content_test.moc"
