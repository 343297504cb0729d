#include "app/design/design_choice_view.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <chrono>

#include "app/design/design_views.h"
#include "app/look/appearance.h"
#include "app/session/studio_session.h"
#include "app/studio/busy_spinner.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/studio_sheet.h"
#include "app/studio/studio_views.h"
#include "engine/core/engine_error.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

using testing::FakeActions;
using testing::SessionProject;

namespace {

PosterDesign designOf(const std::string& ground, bool portrait, const std::string& style = "classic")
{
    const std::string palette = ground == "ivory" || ground == "white" || ground == "midnight" ? ground : "ivory";
    const std::optional<std::string> background =
        palette == ground ? std::nullopt : std::optional<std::string>("#e8dbc3");
    return {portrait ? "portrait" : "landscape", palette, background, style, true, ground};
}

// Three upright designs and three landscape ones, as a memorial heart gets.
DesignChoice::Designs mixedDesigns()
{
    return {designOf("white", true, "quiet"), designOf("ivory", false, "classic"), designOf("midnight", true, "light"),
            designOf("sand", false, "quiet"), designOf("photos", false, "editorial"), designOf("white", false, "modern")};
}

// A preview standing in for the engine's: the design's proportions in one colour.
QImage stand(bool portrait, QColor colour)
{
    QImage image(portrait ? QSize(509, 720) : QSize(720, 509), QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// One sheet on its own over a session of the shared project, its engine calls recorded.
struct Sheet {
    explicit Sheet(const SessionProject& project, DesignChoice::Designs designs = {})
        : session(project.root(), actions.call()), choice(DesignChoice::make())
    {
        QVERIFY(testing::waitUntilIdle(session));
        session.setDesignChoice(choice);
        if (!designs.empty()) {
            choice->setDesigns(std::move(designs));
            choice->setCurrent(0);
        }
        view = std::make_unique<DesignChoiceView>(session, choice);
        view->resize(DesignChoiceView::idealSheet);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    ~Sheet()
    {
        actions.release();
        view.reset();
        testing::settle();
    }

    // Sends a key to the sheet; true when it was handled there.
    bool press(int key) const
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
        return event.isAccepted();
    }
    void click(std::int64_t card) const
    {
        QTest::mouseClick(view->cards().at(static_cast<std::size_t>(card)), Qt::LeftButton);
    }
    [[nodiscard]] bool useEnabled() const { return view->useButton()->isEnabled(); }

    FakeActions actions;
    StudioSession session;
    std::shared_ptr<DesignChoice> choice;
    std::unique_ptr<DesignChoiceView> view;
};

}  // namespace

class DesignChoiceViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TemporaryHome> home_;
    std::unique_ptr<SessionProject> project_;

private slots:
    void initTestCase()
    {
        home_ = std::make_unique<testing::TemporaryHome>();
        project_ = std::make_unique<SessionProject>();
        Appearance::shared().setOverride(false);
    }
    void cleanupTestCase()
    {
        Appearance::shared().setOverride(std::nullopt);
        project_.reset();
        home_.reset();
    }

    void waitsThenShowsWhyTheDesignsCouldNotBeMade();
    void showsACardPerDesignAndFollowsTheSelection();
    void offersTheDesignOnlyWhenItCanBeApplied();
    void appliesTheSelectedDesignThroughTheSession();
    void answersTheKeys();
    void theStudioWindowPresentsTheIdeasAsTheyArrive();
};

void DesignChoiceViewTest::waitsThenShowsWhyTheDesignsCouldNotBeMade()
{
    Sheet sheet(*project_);
    QVERIFY(sheet.view->waiting()->isVisible());
    QVERIFY(!sheet.view->failed()->isVisible());
    QVERIFY(sheet.view->cards().empty());
    QVERIFY(!sheet.useEnabled());
    QVERIFY(sheet.view->findChild<BusySpinner*>()->isVisible());
    QVERIFY(!sheet.view->applyingSpinner()->isVisible());
    testing::saveScreenshot(*sheet.view, "design-ideas-waiting");

    // The engine's words pass through the friendly rule; shown as plain text.
    struct Case {
        QString failure;
        QString shown;
    };
    for (const Case& each : std::vector<Case>{{"The poster has no <b>name</b>.", "The poster has no <b>name</b>."},
                                              {"Error 2 (ENOENT) reading tiles", "Something went wrong."},
                                              {"The network connection was lost.", "No internet connection. Connect and try again."}}) {
        sheet.choice->setFailure(each.failure);
        QVERIFY(!sheet.view->waiting()->isVisible());
        QVERIFY(sheet.view->failed()->isVisible());
        QCOMPARE(sheet.view->failureText()->text(), each.shown);
        QCOMPARE(sheet.view->failureText()->textFormat(), Qt::PlainText);
        QVERIFY(!sheet.useEnabled());
    }
    sheet.choice->setFailure("The poster has no name.");
    testing::saveScreenshot(*sheet.view, "design-ideas-failed");
    // Only Cancel acts.
    QVERIFY(sheet.press(Qt::Key_Return));
    QVERIFY(sheet.actions.calls().empty());
    QVERIFY(sheet.session.designChoice());
    QTest::mouseClick(sheet.view->cancelButton(), Qt::LeftButton);
    QVERIFY(!sheet.session.designChoice());
}

void DesignChoiceViewTest::showsACardPerDesignAndFollowsTheSelection()
{
    Sheet sheet(*project_);
    sheet.choice->setDesigns(mixedDesigns());
    sheet.choice->setSelected(2);
    QVERIFY(!sheet.view->waiting()->isVisible() && !sheet.view->failed()->isVisible());
    QCOMPARE(sheet.view->cards().size(), std::size_t{6});
    const QStringList captions{"Portrait · Gallery white · Quiet", "Landscape · Warm ivory · Classic",
                               "Portrait · Midnight · Light", "Landscape · Sand · Quiet",
                               "Landscape · From your photos · Editorial", "Landscape · Gallery white · Modern"};
    for (std::size_t at = 0; at < 6; ++at) {
        const DesignCard* card = sheet.view->cards()[at];
        QCOMPARE(card->caption(), captions[static_cast<qsizetype>(at)]);
        QCOMPARE(card->accessibleName(), captions[static_cast<qsizetype>(at)]);
        QCOMPARE(card->accessibleDescription(), QStringLiteral("Choose this design"));
        QCOMPARE(card->isChecked(), at == 2);
        QVERIFY(!card->hasPreview());
        // Each card where the grid puts it, its preview in the design's proportions.
        QCOMPARE(QRectF(card->geometry()), sheet.view->grid().cards[at].toAlignedRect().toRectF());
        const QSizeF preview = sheet.view->grid().previewSize(mixedDesigns()[at].portrait());
        QVERIFY(std::abs(card->previewRect().width() - preview.width()) < 0.01);
    }
    // The grid measured for the area inside the sheet's margins.
    QCOMPARE(sheet.view->gridArea()->width(), DesignChoiceView::idealSheet.width() - 56);
    QVERIFY(sheet.useEnabled());

    // A click selects, and nothing else; a click on the selected card changes nothing.
    QSignalSpy selected(sheet.choice.get(), &DesignChoice::selectedChanged);
    sheet.click(4);
    QCOMPARE(sheet.choice->selected(), std::int64_t{4});
    QVERIFY(sheet.view->cards()[4]->isChecked() && !sheet.view->cards()[2]->isChecked());
    sheet.click(4);
    QCOMPARE(selected.count(), 1);
    QVERIFY(sheet.view->cards()[4]->isChecked());
    QVERIFY(sheet.actions.calls().empty() && sheet.session.designChoice());

    // Previews turn up one by one, in the order they come.
    sheet.choice->setImage(5, stand(false, QColor("#c3dbe3")));
    QVERIFY(sheet.view->cards()[5]->hasPreview() && !sheet.view->cards()[0]->hasPreview());
    sheet.choice->setImage(0, stand(true, QColor("#202b29")));
    sheet.choice->setImage(2, stand(true, QColor("#f4dc96")));
    QVERIFY(sheet.view->cards()[0]->hasPreview());
    QTest::qWait(250);  // the fade
    const QImage shown = sheet.view->cards()[5]->grab().toImage();
    const QPointF middle = sheet.view->cards()[5]->previewRect().center();
    QCOMPARE(shown.pixelColor(middle.toPoint()), QColor("#c3dbe3"));
    testing::saveScreenshot(*sheet.view, "design-ideas-mixed-arriving");

    // Seven designs: the seventh alone in a third row, centred.
    DesignChoice::Designs seven = mixedDesigns();
    seven.push_back(designOf("butter", false, "festive"));
    sheet.choice->setDesigns(seven);
    QCOMPARE(sheet.view->cards().size(), std::size_t{7});
    const QRect last = sheet.view->cards()[6]->geometry();
    QVERIFY(std::abs(last.center().x() - sheet.view->gridArea()->width() / 2) <= 1);
}

void DesignChoiceViewTest::offersTheDesignOnlyWhenItCanBeApplied()
{
    Sheet sheet(*project_, mixedDesigns());
    QVERIFY(sheet.useEnabled());
    QVERIFY(!sheet.view->noticeRow()->isVisible());

    // A notice shows in the footer only when it is an error, as plain text.
    sheet.session.setNotice(StudioSession::Notice{"Saved", false});
    QVERIFY(!sheet.view->noticeRow()->isVisible());
    sheet.session.setNotice(StudioSession::Notice{"Could not <i>render</i>.", true});
    QVERIFY(sheet.view->noticeRow()->isVisible());
    QCOMPARE(sheet.view->noticeText()->text(), QStringLiteral("Could not <i>render</i>."));
    QCOMPARE(sheet.view->noticeText()->textFormat(), Qt::PlainText);
    sheet.session.setNotice(std::nullopt);
    QVERIFY(!sheet.view->noticeRow()->isVisible());

    struct Case {
        const char* name;
        std::int64_t selected;
        bool applying;
        bool busy;
        bool enabled;
    };
    for (const Case& each : std::vector<Case>{{"a design selected", 3, false, false, true},
                                              {"no design selected", 6, false, false, false},
                                              {"below the designs", -1, false, false, false},
                                              {"while applying", 3, true, false, false},
                                              {"while the job is busy", 3, false, true, false},
                                              {"both", 3, true, true, false}}) {
        sheet.choice->setSelected(each.selected);
        sheet.choice->setApplying(each.applying);
        StudioSession::Job job = sheet.session.job();
        job.busy = each.busy;
        sheet.session.setJob(job);
        QVERIFY2(sheet.useEnabled() == each.enabled, each.name);
        QVERIFY2(sheet.view->applyingSpinner()->isVisible() == each.applying, each.name);
    }
}

void DesignChoiceViewTest::appliesTheSelectedDesignThroughTheSession()
{
    // Another design: the session runs "design" and the sheet shows it applying, still selectable.
    {
        Sheet sheet(*project_, mixedDesigns());
        sheet.actions.held = true;
        sheet.session.runAction = sheet.actions.call();
        sheet.click(3);
        QTest::mouseClick(sheet.view->useButton(), Qt::LeftButton);
        QVERIFY(sheet.choice->applying());
        QVERIFY(sheet.view->applyingSpinner()->isVisible());
        QVERIFY(!sheet.useEnabled());
        QVERIFY(QTest::qWaitFor([&] { return sheet.actions.calls().size() == 1; }));
        QCOMPARE(sheet.actions.calls()[0].action, std::string("design"));
        QCOMPARE(sheet.actions.calls()[0].payload, mixedDesigns()[3].json());
        testing::saveScreenshot(*sheet.view, "design-ideas-applying");
        sheet.click(5);
        QCOMPARE(sheet.choice->selected(), std::int64_t{5});
        sheet.actions.release();
        QVERIFY(testing::waitUntilIdle(sheet.session));
        QVERIFY(QTest::qWaitFor([&] { return !sheet.session.designChoice(); }));
    }
    // A failed apply: the sheet stays, the engine's error in the footer, ready to try again.
    {
        Sheet sheet(*project_, mixedDesigns());
        sheet.actions.body = [](const StudioSession::ActionRequest&, const StudioActions::Progress&) {
            throw EngineError("Unknown background.");
        };
        sheet.session.runAction = sheet.actions.call();
        sheet.click(1);
        QVERIFY(sheet.press(Qt::Key_Return));
        QVERIFY(testing::waitUntilIdle(sheet.session));
        QVERIFY(QTest::qWaitFor([&] { return !sheet.choice->applying(); }));
        QCOMPARE(sheet.session.designChoice(), sheet.choice);
        QVERIFY(sheet.view->noticeRow()->isVisible());
        QCOMPARE(sheet.view->noticeText()->text(), QStringLiteral("Unknown background."));
        QVERIFY(sheet.useEnabled());
        testing::saveScreenshot(*sheet.view, "design-ideas-apply-failed");
    }
    // The design the poster shows: the sheet closes, nothing runs.
    {
        Sheet sheet(*project_, mixedDesigns());
        QTest::mouseClick(sheet.view->useButton(), Qt::LeftButton);
        QVERIFY(!sheet.session.designChoice());
        testing::settle();
        QVERIFY(sheet.actions.calls().empty());
    }
}

void DesignChoiceViewTest::answersTheKeys()
{
    struct Case {
        int key;
        std::int64_t from;
        std::int64_t to;
    };
    Sheet sheet(*project_, mixedDesigns());
    for (const Case& each : std::vector<Case>{{Qt::Key_Right, 0, 1}, {Qt::Key_Left, 0, 0}, {Qt::Key_Left, 4, 3},
                                              {Qt::Key_Right, 5, 5}, {Qt::Key_Down, 1, 4}, {Qt::Key_Down, 4, 5},
                                              {Qt::Key_Up, 4, 1}, {Qt::Key_Up, 2, 0}, {Qt::Key_Down, 5, 5}}) {
        sheet.choice->setSelected(each.from);
        QVERIFY(sheet.press(each.key));
        QVERIFY2(sheet.choice->selected() == each.to,
                 qPrintable(QStringLiteral("key %1 from %2").arg(each.key).arg(each.from)));
    }
    // The sheet takes the keyboard when it is shown.
    QVERIFY(sheet.view->hasFocus());
    QTest::keyClick(sheet.view.get(), Qt::Key_Left);
    QCOMPARE(sheet.choice->selected(), std::int64_t{4});

    // Return does nothing while the button is disabled (the job busy), and applies once it is enabled.
    StudioSession::Job busy = sheet.session.job();
    busy.busy = true;
    sheet.session.setJob(busy);
    QVERIFY(sheet.press(Qt::Key_Return));
    QVERIFY(!sheet.choice->applying());
    busy.busy = false;
    sheet.session.setJob(busy);
    QVERIFY(sheet.press(Qt::Key_Enter));
    QVERIFY(sheet.choice->applying());
    QVERIFY(testing::waitUntilIdle(sheet.session));

    // Without designs the arrows are handled all the same and change nothing; Escape closes.
    Sheet empty(*project_);
    for (const int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QVERIFY(empty.press(key));
        QCOMPARE(empty.choice->selected(), std::int64_t{0});
    }
    QVERIFY(!empty.press(Qt::Key_A));
    QVERIFY(empty.press(Qt::Key_Escape));
    QVERIFY(!empty.session.designChoice());
}

void DesignChoiceViewTest::theStudioWindowPresentsTheIdeasAsTheyArrive()
{
    // A memorial heart: three upright ideas, three landscape.
    SessionProject::Setup setup;
    setup.occasion = "\u2665";
    setup.photos = 60;
    const SessionProject heart(setup);
    StudioSession session(heart.root());
    QVERIFY(testing::waitUntilIdle(session));
    StudioViews views;
    fillDesignViews(views);
    NativeStudioView window(session, views);
    window.resize(1300, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const auto started = std::chrono::steady_clock::now();
    session.openDesignChoice();
    const auto choice = session.designChoice();
    QVERIFY(choice);
    QSignalSpy arrived(choice.get(), &DesignChoice::previewArrived);
    QVERIFY(QTest::qWaitFor([&] { return window.sheet(NativeStudioView::Sheet::designIdeas) != nullptr; }));
    StudioSheet* sheet = window.sheet(NativeStudioView::Sheet::designIdeas);
    auto* view = qobject_cast<DesignChoiceView*>(sheet->content());
    QVERIFY(view);
    QVERIFY(sheet->isModal() && sheet->windowModality() == Qt::WindowModal);
    QCOMPARE(sheet->minimumSize(), DesignChoiceView::minimumSheet);
    QCOMPARE(sheet->size(), DesignChoiceView::idealSheet);

    QVERIFY(QTest::qWaitFor([&] { return choice->images().size() == 6; }, 60000));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    qInfo("Six design ideas of a 60-photo heart shown in %.2f s", seconds);
    QCOMPARE(arrived.count(), 6);
    QVERIFY(!choice->failure());
    QCOMPARE(view->cards().size(), std::size_t{6});
    int portrait = 0;
    for (const PosterDesign& each : choice->designs())
        portrait += each.portrait() ? 1 : 0;
    QCOMPARE(portrait, 3);
    // Every preview as drawn, 720 pixels on its long edge.
    for (const auto& [index, image] : choice->images())
        QCOMPARE(std::max(image.width(), image.height()), 720);
    QTest::qWait(250);
    testing::saveScreenshot(*sheet, "design-ideas-mixed");
    Appearance::shared().setOverride(true);
    QTest::qWait(50);
    testing::saveScreenshot(*sheet, "design-ideas-mixed-dark");
    Appearance::shared().setOverride(false);

    // Cancel closes the sheet through the session.
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    QVERIFY(!session.designChoice());
    QVERIFY(QTest::qWaitFor([&] { return window.sheet(NativeStudioView::Sheet::designIdeas) == nullptr; }));
    testing::settle();
}

RIRAZOVAR_QT_TEST(DesignChoiceViewTest)

}  // namespace rirazovar

#include "design_choice_view_test.moc"
