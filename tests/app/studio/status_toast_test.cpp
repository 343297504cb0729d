#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/busy_spinner.h"
#include "app/studio/status_toast.h"
#include "tests/app/session/session_fixture.h"
#include "tests/app/studio/manual_timers.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

using testing::FakeActions;
using testing::ManualTimers;
using testing::SessionProject;
using Content = StatusToast::Content;
using Job = StudioSession::Job;
using Notice = StudioSession::Notice;
using std::chrono::milliseconds;

namespace {

// What happens to the session or the toast in one step.
enum class Event {
    post,          // an ordinary notice
    postUndoable,  // a notice with Undo
    postError,
    undoableFlag,  // the current notice becomes undoable, its text unchanged
    click,         // on the capsule
    jobStarts,
    jobEnds,       // the job ends without a new notice
    wait,          // time moves on by `ms`
};

struct Step {
    Event event;
    QString text;  // the notice posted or the job's message
    int ms = 0;
    // What shows afterwards.
    Content content;
    QString shown;
    // The session's notice afterwards ("" for none).
    QString notice;
    bool undo = false;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

const QString working = QStringLiteral("Working…");

// A host the size of a content column, the toast at its foot over a gift bar's height.
struct Toast {
    explicit Toast(const SessionProject& project)
        : session(project.root(), actions.call())
    {
        host.resize(720, 400);
        toast = new StatusToast(session, 66, host);
        toast->timers = timers.source();
        host.show();
        QCoreApplication::processEvents();
    }
    ~Toast() { testing::settle(); }

    void apply(const Step& step)
    {
        switch (step.event) {
        case Event::post: session.setNotice(Notice{step.text, false}); break;
        case Event::postUndoable: session.showUndoableNotice(step.text); break;
        case Event::postError: session.setNotice(Notice{step.text, true}); break;
        case Event::undoableFlag: session.setNoticeUndoable(true); break;
        case Event::click: QTest::mouseClick(toast, Qt::LeftButton, {}, toast->rect().center()); break;
        case Event::jobStarts: session.setJob(Job{true, step.text, std::nullopt, QStringLiteral("render")}); break;
        case Event::jobEnds: session.setJob(Job{false, QStringLiteral("Saved"), std::nullopt, std::nullopt}); break;
        case Event::wait: timers.advance(milliseconds(step.ms)); break;
        }
        QCoreApplication::processEvents();
    }

    FakeActions actions;
    StudioSession session;
    ManualTimers timers;
    QWidget host;
    StatusToast* toast = nullptr;
};

QString noticeText(const StudioSession& session) { return session.notice() ? session.notice()->text : QString(); }

void finishFade(StatusToast& toast)
{
    // Its end: the animation stops there and says it finished.
    toast.fade().setCurrentTime(toast.fade().duration());
    QCoreApplication::processEvents();
}

}  // namespace

class StatusToastTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionProject> project_;

private slots:
    void initTestCase()
    {
        project_ = std::make_unique<SessionProject>();
        Appearance::shared().setOverride(false);
    }
    void cleanupTestCase()
    {
        Appearance::shared().setOverride(false);
        project_.reset();
    }

    void showsTheJobOrTheNoticeAndDismissesThemOnTime()
    {
        const Content nothing = Content::nothing;
        const Content busy = Content::busy;
        const Content notice = Content::notice;
        const std::vector<Scenario> scenarios{
            {"an ordinary notice goes after 3.2 s",
             {{Event::post, "Saved", 0, notice, "Saved", "Saved"},
              {Event::wait, "", 3199, notice, "Saved", "Saved"},
              {Event::wait, "", 1, nothing, "", ""}}},
            {"an undoable notice goes after 8 s",
             {{Event::postUndoable, "Replaced", 0, notice, "Replaced", "Replaced", true},
              {Event::wait, "", 7999, notice, "Replaced", "Replaced", true},
              {Event::wait, "", 1, nothing, "", ""}}},
            {"a click removes an ordinary notice at once",
             {{Event::post, "Saved", 0, notice, "Saved", "Saved"},
              {Event::wait, "", 1000, notice, "Saved", "Saved"},
              {Event::click, "", 0, nothing, "", ""},
              {Event::wait, "", 10000, nothing, "", ""}}},
            {"a click removes an undoable notice at once",
             {{Event::postUndoable, "Replaced", 0, notice, "Replaced", "Replaced", true},
              {Event::click, "", 0, nothing, "", ""}}},
            {"an error stays until it is clicked",
             {{Event::postError, "Could not finish", 0, notice, "Could not finish", "Could not finish"},
              {Event::wait, "", 600000, notice, "Could not finish", "Could not finish"},
              {Event::click, "", 0, nothing, "", ""}}},
            {"a second text replaces the first and waits its own time",
             {{Event::post, "First", 0, notice, "First", "First"},
              {Event::wait, "", 2000, notice, "First", "First"},
              {Event::post, "Second", 0, notice, "Second", "Second"},
              {Event::wait, "", 1300, notice, "Second", "Second"},  // the first's time has passed
              {Event::wait, "", 1899, notice, "Second", "Second"},
              {Event::wait, "", 1, nothing, "", ""}}},
            {"the same text again keeps the running wait",
             {{Event::post, "Saved", 0, notice, "Saved", "Saved"},
              {Event::wait, "", 2000, notice, "Saved", "Saved"},
              {Event::post, "Saved", 0, notice, "Saved", "Saved"},
              {Event::wait, "", 1199, notice, "Saved", "Saved"},
              {Event::wait, "", 1, nothing, "", ""}}},
            {"the same text turned error goes with the running wait",
             {{Event::post, "Oops", 0, notice, "Oops", "Oops"},
              {Event::wait, "", 1000, notice, "Oops", "Oops"},
              {Event::postError, "Oops", 0, notice, "Oops", "Oops"},
              {Event::wait, "", 2200, nothing, "", ""}}},
            {"the same text turned ordinary still has no wait",
             {{Event::postError, "Oops", 0, notice, "Oops", "Oops"},
              {Event::wait, "", 1000, notice, "Oops", "Oops"},
              {Event::post, "Oops", 0, notice, "Oops", "Oops"},
              {Event::wait, "", 60000, notice, "Oops", "Oops"}}},
            {"a notice turned undoable keeps the wait it started with",
             {{Event::post, "Saved", 0, notice, "Saved", "Saved"},
              {Event::wait, "", 1000, notice, "Saved", "Saved"},
              {Event::undoableFlag, "", 0, notice, "Saved", "Saved", true},
              {Event::wait, "", 2200, nothing, "", ""}}},
            {"a job clears an ordinary notice at once and shows its message",
             {{Event::post, "Saved", 0, notice, "Saved", "Saved"},
              {Event::jobStarts, working, 0, busy, working, ""},
              {Event::wait, "", 60000, busy, working, ""},
              {Event::jobEnds, "", 0, nothing, "", ""}}},
            {"a job clears an undoable notice at once",
             {{Event::postUndoable, "Replaced", 0, notice, "Replaced", "Replaced", true},
              {Event::jobStarts, working, 0, busy, working, ""},
              {Event::jobEnds, "", 0, nothing, "", ""}}},
            {"an error survives the job and shows again after it",
             {{Event::postError, "Could not finish", 0, notice, "Could not finish", "Could not finish"},
              {Event::jobStarts, working, 0, busy, working, "Could not finish"},
              {Event::jobEnds, "", 0, notice, "Could not finish", "Could not finish"},
              {Event::wait, "", 60000, notice, "Could not finish", "Could not finish"}}},
            {"a notice posted during a job waits from the job's end",
             {{Event::jobStarts, working, 0, busy, working, ""},
              {Event::post, "Saved", 0, busy, working, "Saved"},
              {Event::wait, "", 5000, busy, working, "Saved"},
              {Event::jobEnds, "", 0, notice, "Saved", "Saved"},
              {Event::wait, "", 3199, notice, "Saved", "Saved"},
              {Event::wait, "", 1, nothing, "", ""}}},
            {"a click on the busy label leaves it",
             {{Event::jobStarts, QStringLiteral("Exporting printer PDF…"), 0, busy, "Exporting printer PDF…", ""},
              {Event::click, "", 0, busy, "Exporting printer PDF…", ""}}},
        };
        for (const Scenario& scenario : scenarios) {
            Toast toast(*project_);
            int index = 0;
            for (const Step& step : scenario.steps) {
                toast.apply(step);
                const QString where = QStringLiteral("%1, step %2").arg(QString::fromUtf8(scenario.name)).arg(++index);
                QVERIFY2(toast.toast->content() == step.content, qPrintable(where));
                QVERIFY2(toast.toast->text() == step.shown, qPrintable(where + ": shows \"" + toast.toast->text() + '"'));
                QVERIFY2(noticeText(toast.session) == step.notice,
                         qPrintable(where + ": the session's notice is \"" + noticeText(toast.session) + '"'));
                QVERIFY2(toast.toast->showsUndo() == step.undo, qPrintable(where + ": Undo"));
                // (Nothing left: what showed fades out as it was.)
                if (step.content != Content::nothing)
                    QVERIFY2(toast.toast->spinner().isVisibleTo(toast.toast) == (step.content == Content::busy),
                             qPrintable(where + ": spinner"));
            }
        }
    }

    void undoIsOfferedOnlyWithAnEarlierLayoutAndSendsUndo()
    {
        for (const bool parent : {false, true}) {
            if (parent)
                project_->setCurrentMember("parent", JSON("r-earlier"));
            Toast toast(*project_);
            toast.actions.held = false;
            toast.session.showUndoableNotice(QStringLiteral("Replaced"));
            QCoreApplication::processEvents();
            QVERIFY(toast.toast->showsUndo());
            QCOMPARE(toast.toast->undoButton().isEnabled(), parent);
            QTest::mouseClick(&toast.toast->undoButton(), Qt::LeftButton);
            QCoreApplication::processEvents();
            if (!parent) {
                QCOMPARE(toast.toast->content(), Content::notice);
                QVERIFY(toast.actions.calls().empty());
                continue;
            }
            // The notice goes at once; the undo's busy label takes its place.
            QCOMPARE(toast.toast->content(), Content::busy);
            QCOMPARE(toast.toast->text(), working);
            QCOMPARE(toast.actions.calls().size(), 1U);
            QCOMPARE(toast.actions.calls().front().action, std::string("undo"));
            QCOMPARE(toast.actions.calls().front().payload.pythonCanonicalText(), std::string("{}"));
            QVERIFY(testing::waitUntilIdle(toast.session));
        }
        project_->setCurrentMember("parent", JSON());
    }

    void undoIsDisabledWhenTheLayoutLosesItsEarlierVersion()
    {
        project_->setCurrentMember("parent", JSON("r-earlier"));
        Toast toast(*project_);
        toast.session.showUndoableNotice(QStringLiteral("Replaced"));
        QCoreApplication::processEvents();
        QVERIFY(toast.toast->undoButton().isEnabled());
        // A layout without an earlier version (the undo went back to the first) disables it.
        project_->setCurrentMember("parent", JSON(""));
        toast.session.reload();
        QCoreApplication::processEvents();
        QVERIFY(toast.toast->showsUndo());
        QVERIFY(!toast.toast->undoButton().isEnabled());
        project_->setCurrentMember("parent", JSON());
    }

    void aNoticeShowingWhenTheToastGoesIsCleared()
    {
        Toast ordinary(*project_);
        ordinary.session.setNotice(Notice{QStringLiteral("Saved"), false});
        QCoreApplication::processEvents();
        delete ordinary.toast;
        QVERIFY(!ordinary.session.notice());

        Toast error(*project_);
        error.session.setNotice(Notice{QStringLiteral("Could not finish"), true});
        QCoreApplication::processEvents();
        delete error.toast;
        QCOMPARE(noticeText(error.session), QStringLiteral("Could not finish"));
    }

    void theCapsuleWrapsLongTextsAndStandsAboveItsLift()
    {
        Toast toast(*project_);
        toast.session.setNotice(Notice{QStringLiteral("Saved"), false});
        QCoreApplication::processEvents();
        const QRect shortCapsule = toast.toast->geometry();
        QCOMPARE(shortCapsule.bottom() + 1, toast.host.height() - 66);
        QVERIFY(std::abs(shortCapsule.left() + shortCapsule.width() / 2 - toast.host.width() / 2) <= 1);
        QVERIFY(shortCapsule.width() < 200);

        toast.toast->setLift(18);
        QCOMPARE(toast.toast->geometry().bottom() + 1, toast.host.height() - 18);

        const QString longText = QStringLiteral("Added 240 photos to the mosaic. ").repeated(10);
        toast.session.setNotice(Notice{longText, false});
        QCoreApplication::processEvents();
        const QRect longCapsule = toast.toast->geometry();
        QCOMPARE(longCapsule.width(), StatusToast::maximumCapsuleWidth);
        // Every line of the text fits inside the capsule: nothing is cut off.
        const auto* label = toast.toast->findChild<QLabel*>(QStringLiteral("statusToastText"));
        QVERIFY(label->height() >= 3 * label->fontMetrics().lineSpacing());
        QCOMPARE(longCapsule.height(), label->height() + 2 * StatusToast::verticalPadding);
        QVERIFY(label->geometry().bottom() < longCapsule.height() - StatusToast::verticalPadding + 1);
        QCOMPARE(label->height(), label->heightForWidth(label->width()));

        // In a narrow column the capsule keeps 24 points free on either side.
        toast.host.resize(400, 400);
        QCoreApplication::processEvents();
        QCOMPARE(toast.toast->geometry().width(), 400 - 2 * StatusToast::sidePadding);
        QCOMPARE(toast.toast->geometry().left(), StatusToast::sidePadding);
    }

    void drawsTheCapsuleInTheNoticesColours()
    {
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            for (const bool error : {false, true}) {
                Toast toast(*project_);
                toast.session.setNotice(Notice{QStringLiteral("Something to say"), error});
                QCoreApplication::processEvents();
                const QImage picture = testing::picture(*toast.toast);
                const QColor fill = error ? StudioPalette::red.resolved(dark) : StudioPalette::card.resolved(dark);
                // The middle of the capsule beside the text, and the text's own colour.
                const QColor inside = picture.pixelColor(StatusToast::horizontalPadding / 2, picture.height() / 2);
                QVERIFY2(testing::near(inside, fill), qPrintable(QStringLiteral("dark %1 error %2: %3")
                                                                     .arg(dark)
                                                                     .arg(error)
                                                                     .arg(inside.name())));
                const auto* label = toast.toast->findChild<QLabel*>(QStringLiteral("statusToastText"));
                const QColor ink = error ? QColor(Qt::white) : StudioPalette::primaryLabel.resolved(dark);
                QCOMPARE(label->palette().color(QPalette::WindowText), ink);
            }
        }
        Appearance::shared().setOverride(false);
    }

    void showsTheSessionsTextsAsTheyAre()
    {
        Toast toast(*project_);
        const auto* label = toast.toast->findChild<QLabel*>(QStringLiteral("statusToastText"));
        for (const QString& text : {QStringLiteral("<b>Saved</b> & <img src=x>"), QStringLiteral("Line one\nline two")}) {
            toast.session.setNotice(Notice{text, false});
            QCoreApplication::processEvents();
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(toast.toast->text(), text);
        }
        toast.session.setJob(Job{true, QStringLiteral("<i>Adding 1/2: a.jpg</i>"), std::nullopt, QStringLiteral("import")});
        QCoreApplication::processEvents();
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("<i>Adding 1/2: a.jpg</i>"));
    }

    void fadesWhenTheJobStartsOrEnds()
    {
        Toast toast(*project_);
        toast.session.setJob(Job{true, working, std::nullopt, QStringLiteral("render")});
        QCoreApplication::processEvents();
        QCOMPARE(toast.toast->fade().state(), QAbstractAnimation::Running);
        QCOMPARE(toast.toast->fade().duration(), StatusToast::fadeMilliseconds);
        QCOMPARE(toast.toast->fade().easingCurve().type(), QEasingCurve::InOutQuad);
        finishFade(*toast.toast);
        QVERIFY(toast.toast->isVisible());

        // Nothing left when the job ends: the busy label fades out, then the toast hides.
        toast.session.setJob(Job{false, QStringLiteral("Saved"), std::nullopt, std::nullopt});
        QCoreApplication::processEvents();
        QCOMPARE(toast.toast->content(), Content::nothing);
        QVERIFY(toast.toast->isVisible());
        finishFade(*toast.toast);
        QVERIFY(!toast.toast->isVisible());

        // A notice that replaces another while the session stays idle is not animated.
        toast.session.setNotice(Notice{QStringLiteral("One"), false});
        QCoreApplication::processEvents();
        toast.session.setNotice(Notice{QStringLiteral("Two"), false});
        QCoreApplication::processEvents();
        QCOMPARE(toast.toast->fade().state(), QAbstractAnimation::Stopped);
        QVERIFY(toast.toast->isVisible());
    }

    void screenshotsOfTheFourLooks()
    {
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            project_->setCurrentMember("parent", JSON("r-earlier"));
            QWidget page;
            page.setAutoFillBackground(true);
            QPalette colours = page.palette();
            colours.setColor(QPalette::Window, StudioPalette::paper.resolved(dark));
            page.setPalette(colours);
            auto* rows = new QVBoxLayout(&page);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            std::vector<std::unique_ptr<FakeActions>> engines;
            std::vector<std::unique_ptr<StudioSession>> sessions;
            const auto host = [&](const std::function<void(StudioSession&)>& state) {
                engines.push_back(std::make_unique<FakeActions>());
                sessions.push_back(std::make_unique<StudioSession>(project_->root(), engines.back()->call()));
                auto* area = new QWidget(&page);
                area->setFixedSize(640, 110);
                auto* toast = new StatusToast(*sessions.back(), 18, *area);
                state(*sessions.back());
                toast->refresh();
                finishFade(*toast);
                rows->addWidget(area);
                return toast;
            };
            host([](StudioSession& session) {
                session.setJob(Job{true, QStringLiteral("Exporting printer PDF…"), std::nullopt, QStringLiteral("export-pdf")});
            });
            host([](StudioSession& session) { session.setNotice(Notice{QStringLiteral("Saved"), false}); });
            host([](StudioSession& session) { session.showUndoableNotice(QStringLiteral("Removed 3 photos. 2 tiles in the mosaic now show other photos.")); });
            host([](StudioSession& session) {
                session.setNotice(Notice{QStringLiteral("Pause the print worker to edit the mosaic."), true});
            });
            page.show();
            QCoreApplication::processEvents();
            testing::saveScreenshot(page, dark ? QStringLiteral("status-toast-dark") : QStringLiteral("status-toast-light"));
            page.close();
            sessions.clear();
            testing::settle();
        }
        project_->setCurrentMember("parent", JSON());
        Appearance::shared().setOverride(false);
    }
};

RIRAZOVAR_QT_TEST(StatusToastTest)

}  // namespace rirazovar

#include "status_toast_test.moc"
