#include "app/feedback/feedback_center.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "app/base/studio_prefs.h"
#include "app/session/studio_session.h"
#include "engine/core/file_contents.h"
#include "engine/core/random_key.h"
#include "tests/app/feedback/feedback_fixture.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

using namespace std::chrono_literals;

// The report the outbox holds: the only pending file, read back.
FeedbackReport storedReport(const FeedbackCenter& center)
{
    const auto files = center.outbox().pending();
    if (files.size() != 1)
        qFatal("expected one pending report, found %zu", files.size());
    return *FeedbackReport::read(fileContents(files.front()));
}

QString rememberedSetting()
{
    return appSettings()->value(FeedbackCenter::emailKey, QStringLiteral("(none)")).toString();
}

// A session whose actions do nothing: the tests only publish its notices.
std::unique_ptr<StudioSession> openSession(const std::filesystem::path& folder)
{
    return std::make_unique<StudioSession>(folder, [](const StudioSession::ActionRequest&, const StudioActions::Progress&) {});
}

}  // namespace

class FeedbackCenterTest : public QObject {
    Q_OBJECT
private slots:
    void sendsOnlyWordsWithAnEmptyOrPlainAddress();
    void keepsTheReportAndRemembersTheTrimmedAddress();
    void closesAndClearsTheFormAfterTheThanks();
    void aReportThatCannotBeKeptKeepsTheWords();
    void deliversAtStartOnTheTimerAndOnActivation();
    void cuesTheButtonOnceForGood();
    void recordsTheLastErrorShown();
};

void FeedbackCenterTest::sendsOnlyWordsWithAnEmptyOrPlainAddress()
{
    testing::FeedbackPlace place;
    const auto center = place.center();
    const struct {
        QString words;
        QString email;
        bool canSend;
    } cases[] = {
        {"", "", false},
        {" \n\t ", "", false},
        {"a", "", true},
        {"a", "   ", true},                      // only spaces: no address
        {"a", " ada@example.org\t", true},       // spaces and tabs are trimmed
        {"a", "ada@example.org\n", false},       // a line break is not
        {"a", "ada@example", false},
        {"a", "ada@example.o", true},
        {"a", "ada lovelace@example.org", false},
    };
    QSignalSpy changes(center.get(), &FeedbackCenter::canSendChanged);
    for (const auto& c : cases) {
        center->setWords(c.words);
        center->setEmail(c.email);
        QVERIFY2(center->canSend() == c.canSend, qPrintable(c.words + " | " + c.email));
    }
    QVERIFY(changes.count() > 0);

    // A form that cannot send stores nothing.
    center->setWords(" ");
    center->setEmail({});
    center->send();
    QVERIFY(!center->thanked());
    QCOMPARE(center->outbox().pendingCount(), 0u);
}

void FeedbackCenterTest::keepsTheReportAndRemembersTheTrimmedAddress()
{
    testing::FeedbackPlace place;
    const auto center = place.center();
    QCOMPARE(FeedbackCenter::rememberedEmail(), QString());
    center->setTag(FeedbackTag::question);
    center->setWords("  How do I print in A1?\n");
    center->setEmail("  ada@example.org\t");
    center->setScreen("studio/choose");
    FeedbackContext context;
    context.set(FeedbackContext::Key::stage, "choose");
    center->setContext(context);
    center->setPictureJPEG(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xD9});

    // The picture goes only when it was chosen.
    const FeedbackReport withoutPicture = center->makeReport();
    QCOMPARE(withoutPicture.screenshot(), std::nullopt);
    center->setIncludePicture(true);
    const FeedbackReport report = center->makeReport();
    QCOMPARE(report.screenshot(), std::optional<std::string>("/9j/2Q=="));
    QVERIFY(looksLikeUUID(report.id()));
    QCOMPARE(QString::fromStdString(report.id()), QString::fromStdString(report.id()).toLower());
    QVERIFY(report.id() != withoutPicture.id());
    QCOMPARE(report.tag(), FeedbackTag::question);
    QCOMPARE(report.message(), std::string("How do I print in A1?"));
    QCOMPARE(report.createdAt(), std::string("2024-05-01T00:00:00Z"));
    QCOMPARE(report.screen(), std::string("studio/choose"));
    QCOMPARE(report.context(), context.values);
    QCOMPARE(report.app().platform, std::string("linux"));
    QCOMPARE(QString::fromStdString(report.app().language), appLanguageCode());

    center->send();
    QVERIFY(center->thanked());
    QCOMPARE(center->sendError(), std::nullopt);
    QCOMPARE(storedReport(*center).email(), std::optional<std::string>("ada@example.org"));
    QCOMPARE(rememberedSetting(), QString("ada@example.org"));
    QCOMPARE(FeedbackCenter::rememberedEmail(), QString("ada@example.org"));
    // Delivered in the background after the send.
    QTRY_COMPARE(place.delivered(), 1u);
    QTRY_COMPARE(center->outbox().pendingCount(), 0u);

    // While thanking, sending again does nothing.
    center->send();
    QCOMPARE(center->outbox().pendingCount(), 0u);

    // A send without an address forgets the remembered one, and a stored empty text counts as none.
    place.time.advance(FeedbackCenter::thanksShown);
    center->setWords("Another thing");
    center->setEmail(" ");
    center->send();
    QCOMPARE(rememberedSetting(), QString("(none)"));
    appSettings()->setValue(FeedbackCenter::emailKey, QString());
    QCOMPARE(FeedbackCenter::rememberedEmail(), QString());
}

void FeedbackCenterTest::closesAndClearsTheFormAfterTheThanks()
{
    testing::FeedbackPlace place;
    const auto center = place.center();
    const auto fill = [&] {
        center->setShowingPopover(true);
        center->setTag(FeedbackTag::idea);
        center->setWords("More sizes, please");
        center->setEmail("ada@example.org");
        center->setIncludePicture(true);
        center->setShowingDetails(true);
        center->setPicture(QImage(40, 30, QImage::Format_RGB32));
        center->setPictureJPEG(std::vector<std::uint8_t>{1, 2, 3});
        center->setScreen("studio/fine-tune");
    };
    fill();
    center->send();
    place.time.advance(FeedbackCenter::thanksShown - 1ms);
    QVERIFY(center->thanked());
    QVERIFY(center->showingPopover());
    place.time.advance(1ms);
    QVERIFY(!center->thanked());
    QVERIFY(!center->showingPopover());
    QCOMPARE(center->tag(), FeedbackTag::bug);
    QCOMPARE(center->words(), QString());
    QVERIFY(!center->includePicture());
    QVERIFY(!center->showingDetails());
    QVERIFY(center->picture().isNull());
    QCOMPARE(center->pictureJPEG(), std::nullopt);
    // The address and the description of the screen stay.
    QCOMPARE(center->email(), QString("ada@example.org"));
    QCOMPARE(center->screen(), QString("studio/fine-tune"));

    // Opening the form again during the thanks clears them: the pending close then leaves it alone.
    fill();
    center->send();
    center->setThanked(false);
    center->setWords("A second thought");
    place.time.advance(2s);
    QVERIFY(center->showingPopover());
    QCOMPARE(center->words(), QString("A second thought"));
    QCOMPARE(center->tag(), FeedbackTag::idea);
}

void FeedbackCenterTest::aReportThatCannotBeKeptKeepsTheWords()
{
    testing::FeedbackPlace place;
    // A file where the outbox's folder should be.
    std::ofstream(place.folder()) << "in the way";
    const auto center = place.center();
    center->setShowingPopover(true);
    center->setWords("The poster is blank");
    center->setEmail("ada@example.org");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Feedback: could not keep the report: .+"));
    center->send();
    QVERIFY(!center->thanked());
    QVERIFY(center->sendError().has_value());
    QVERIFY2(center->sendError()->startsWith("Your message could not be kept: "), qPrintable(*center->sendError()));
    QCOMPARE(center->words(), QString("The poster is blank"));
    QVERIFY(center->showingPopover());
    QCOMPARE(rememberedSetting(), QString("(none)"));
    place.time.advance(5s);
    QCOMPARE(center->words(), QString("The poster is blank"));

    // Once the folder can be made the same words are sent, and the error goes.
    std::filesystem::remove(place.folder());
    center->send();
    QVERIFY(center->thanked());
    QCOMPARE(center->sendError(), std::nullopt);
    QCOMPARE(storedReport(*center).message(), std::string("The poster is blank"));
}

void FeedbackCenterTest::deliversAtStartOnTheTimerAndOnActivation()
{
    testing::FeedbackPlace place;
    const auto center = place.center();
    const auto waiting = [&](const std::string& id) {
        center->outbox().enqueue(FeedbackReport(id, FeedbackTag::bug, "x", std::nullopt, place.time.start,
                                                FeedbackApp{"linux", "1", "1", "Linux", "PC", "en"}, "s", {}, std::nullopt));
    };
    waiting("before-start");
    center->setStudio(&place.studio);
    center->start();
    center->start();
    center->start();
    QCOMPARE(place.time.repeats, 1);
    QVERIFY(center->started());
    QTRY_COMPARE(place.delivered(), 1u);
    QTRY_COMPARE(center->outbox().pendingCount(), 0u);

    waiting("on-the-timer");
    place.time.advance(FeedbackCenter::deliveryInterval - 1s);
    testing::waitForPool();
    QCOMPARE(place.delivered(), 1u);
    place.time.advance(1s);
    QTRY_COMPARE(place.delivered(), 2u);

    waiting("on-activation");
    testing::waitForPool();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    testing::waitForPool();
    QCOMPARE(place.delivered(), 2u);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE(place.delivered(), 3u);
    // One set of observers, however often start() was called.
    QCOMPARE(place.studio.followers(FeedbackStudio::Change::phase), 1u);
    QCOMPARE(place.studio.followers(FeedbackStudio::Change::buildError), 1u);
}

void FeedbackCenterTest::cuesTheButtonOnceForGood()
{
    testing::FeedbackPlace place;
    {
        const auto center = place.center();
        QSignalSpy cue(center.get(), &FeedbackCenter::cueingChanged);
        center->scheduleCue();
        center->scheduleCue();
        place.time.advance(FeedbackCenter::cueDelay - 1ms);
        QVERIFY(!center->cueing());
        place.time.advance(1ms);
        QVERIFY(center->cueing());
        QCOMPARE(studioPref(FeedbackCenter::cueShownKey), QString("1"));
        place.time.advance(FeedbackCenter::cueShown);
        QVERIFY(!center->cueing());
        QCOMPARE(cue.count(), 2);
    }
    {
        // Shown for good: a later run does not cue.
        const auto center = place.center();
        QSignalSpy cue(center.get(), &FeedbackCenter::cueingChanged);
        center->scheduleCue();
        place.time.advance(10s);
        QCOMPARE(cue.count(), 0);
    }
    setStudioPref(FeedbackCenter::cueShownKey, "0");
    {
        // The form opened meanwhile (which marks the cue shown): no cue.
        const auto center = place.center();
        QSignalSpy cue(center.get(), &FeedbackCenter::cueingChanged);
        center->scheduleCue();
        place.time.advance(2s);
        setStudioPref(FeedbackCenter::cueShownKey, "1");
        place.time.advance(10s);
        QCOMPARE(cue.count(), 0);
    }
    setStudioPref(FeedbackCenter::cueShownKey, "0");
    {
        // The form on screen when the wait ends: no cue in this run, and still one to come.
        const auto center = place.center();
        QSignalSpy cue(center.get(), &FeedbackCenter::cueingChanged);
        center->scheduleCue();
        center->setShowingPopover(true);
        place.time.advance(10s);
        QCOMPARE(cue.count(), 0);
        QCOMPARE(studioPref(FeedbackCenter::cueShownKey), QString("0"));
    }
}

void FeedbackCenterTest::recordsTheLastErrorShown()
{
    testing::FeedbackPlace place;
    const auto center = place.center();
    center->setStudio(&place.studio);
    place.studio.setBuildError(QStringLiteral("Not recorded before start"));
    QCOMPARE(center->lastError(), std::nullopt);

    center->start();
    // The build error standing at start counts, with the time it was recorded.
    QCOMPARE(center->lastError(), (FeedbackCenter::LastError{"Not recorded before start", place.time.start}));
    place.time.advance(3s);
    place.studio.setBuildError(QStringLiteral("Too few photos"));
    QCOMPARE(center->lastError(), (FeedbackCenter::LastError{"Too few photos", place.time.start + 3s}));
    place.studio.setBuildError(std::nullopt);
    QCOMPARE(center->lastError()->text, QString("Too few photos"));

    // An open project's error notices, not its other notices.
    const auto poster = testing::makeProject(place.home.path() / "Poster", "Ida", "80");
    testing::writeLayout(poster, "L1");
    const auto session = openSession(poster);
    QCOMPARE(session->loadError(), std::nullopt);
    place.studio.setSession(session.get());
    place.time.advance(1s);
    session->setNotice(StudioSession::Notice{"Saved", false});
    QCOMPARE(center->lastError()->text, QString("Too few photos"));
    session->setNotice(StudioSession::Notice{"The poster could not be rendered.", true});
    QCOMPARE(center->lastError(), (FeedbackCenter::LastError{"The poster could not be rendered.", place.time.start + 4s}));

    // A project that cannot be read (it has no layout yet): its load error counts as the session is followed.
    const auto broken = testing::makeProject(place.home.path() / "Broken", "Ida", "80");
    const auto brokenSession = openSession(broken);
    QVERIFY(brokenSession->loadError().has_value());
    place.studio.setSession(brokenSession.get());
    QCOMPARE(center->lastError()->text, *brokenSession->loadError());

    // The earlier session is no longer followed.
    session->setNotice(StudioSession::Notice{"Not followed any more", true});
    QCOMPARE(center->lastError()->text, *brokenSession->loadError());
    place.studio.setSession(nullptr);
    brokenSession->setNotice(StudioSession::Notice{"Nor this", true});
    QCOMPARE(center->lastError()->text, *brokenSession->loadError());
}

RIRAZOVAR_QT_TEST(FeedbackCenterTest)

}  // namespace rirazovar

#include "feedback_center_test.moc"
