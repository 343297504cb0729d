#include "app/shell/studio_model_feedback.h"

#include <QTest>
#include <QThreadPool>

#include "app/access/photos_access.h"
#include "app/shell/studio_model.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

class StudioModelFeedbackTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheModelAsTheFeedbackCentreReadsIt();
};

void StudioModelFeedbackTest::showsTheModelAsTheFeedbackCentreReadsIt()
{
    testing::TemporaryHome home;
    PhotosAccess access;
    StudioModel model(&access);
    StudioModelFeedback studio(model);
    QObject follower;
    QStringList told;
    using Change = FeedbackStudio::Change;
    for (const auto& [change, name] : {std::pair{Change::phase, "phase"}, {Change::firstRunStep, "step"},
                                       {Change::maker, "maker"}, {Change::buildError, "buildError"},
                                       {Change::showingPricing, "pricing"}, {Change::showingHelp, "help"},
                                       {Change::reportingProblem, "problem"}})
        studio.whenChanged(change, &follower, [&told, name = QString(name)] { told << name; });

    QCOMPARE(studio.session(), nullptr);
    QCOMPARE(studio.maker(), nullptr);
    QCOMPARE(studio.firstRunStep().kind, FeedbackStudio::FirstRunStep::Kind::access);

    model.setFirstRunStep(StudioModel::FirstRunStep::building(QStringLiteral("Ida")));
    QCOMPARE(studio.firstRunStep(),
             (FeedbackStudio::FirstRunStep{FeedbackStudio::FirstRunStep::Kind::building, std::nullopt, "Ida"}));
    model.setFirstRunStep(StudioModel::FirstRunStep::people());
    QCOMPARE(studio.firstRunStep().kind, FeedbackStudio::FirstRunStep::Kind::people);
    model.setBuildError(QStringLiteral("Too few photos"));
    QCOMPARE(studio.buildError(), std::optional<QString>("Too few photos"));
    model.setShowingPricing(true);
    model.setShowingHelp(true);
    model.setReportingProblem(true);
    QVERIFY(studio.showingPricing() && studio.showingHelp() && studio.reportingProblem());
    QCOMPARE(told, (QStringList{"step", "step", "buildError", "pricing", "help", "problem"}));
    testing::waitForPool();
}

RIRAZOVAR_QT_TEST(StudioModelFeedbackTest)

}  // namespace rirazovar

#include "studio_model_feedback_test.moc"
