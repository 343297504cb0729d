#include "app/studio/drawer/suggestions_model.h"

#include <QSemaphore>
#include <QTest>
#include <functional>
#include <memory>

#include "app/base/interface_language.h"
#include "app/session/studio_session.h"
#include "engine/core/json_members.h"
#include "engine/selection/suggestion_index.h"
#include "tests/app/studio/drawer/drawer_fixture.h"
#include "tests/app/studio/drawer/scripted_suggestions.h"
#include "tests/app/studio/manual_timers.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using testing::busyAnswer;
using testing::DrawerProject;
using testing::FakeActions;
using testing::ManualTimers;
using testing::pageAnswer;
using testing::ScriptedIndex;
using testing::suggestion;
using std::chrono::milliseconds;

namespace {

const QString finding = QStringLiteral("Finding visual matches in your mosaic…");
const QString repeatedText = QStringLiteral("Look for repeated moments. Favorites and photos you kept are marked.");
const QString similarText =
    QStringLiteral("Closest visual matches to this upload. Similarity is a suggestion; you choose what to replace.");

QString comparing(int done, int total)
{
    return QStringLiteral("Comparing local photos… %1 of %2. You can continue reviewing while this finishes.")
        .arg(done)
        .arg(total);
}

// Everything the model publishes, in one line a failing comparison shows whole.
QString stateOf(const SuggestionsModel& model)
{
    QStringList ids;
    for (const JSON& item : model.items())
        ids << QString::fromStdString(stringMember(item, "id").value_or("?"));
    return QStringLiteral("\"%1\" | %2 | [%3] | total %4 | offset %5 | layout \"%6\" | %7")
        .arg(model.status(), model.searching() ? QStringLiteral("searching") : QStringLiteral("idle"),
             ids.join(QLatin1Char(',')))
        .arg(model.total())
        .arg(model.offset())
        .arg(QString::fromStdString(model.layoutID()), QString::fromStdString(model.mode()));
}

QString state(const QString& status, bool searching, const QStringList& ids, std::int64_t total, std::int64_t offset,
              const QString& layout, const QString& mode = QStringLiteral("repeated"))
{
    return QStringLiteral("\"%1\" | %2 | [%3] | total %4 | offset %5 | layout \"%6\" | %7")
        .arg(status, searching ? QStringLiteral("searching") : QStringLiteral("idle"), ids.join(QLatin1Char(',')))
        .arg(total)
        .arg(offset)
        .arg(layout, mode);
}

JSON::Array suggestions(std::initializer_list<const char*> ids)
{
    JSON::Array items;
    std::int64_t slot = 0;
    for (const char* id : ids)
        items.push_back(suggestion(id, slot++));
    return items;
}

// A model over a session of the drawer's project, asking a scripted index, its pauses on a clock the
// test moves.
struct Searching {
    FakeActions engine;
    StudioSession session;
    ScriptedIndex index;
    ManualTimers timers;
    std::unique_ptr<SuggestionsModel> model = std::make_unique<SuggestionsModel>();

    explicit Searching(const DrawerProject& project) : session(project.root(), engine.call())
    {
        model->search = index.search();
        model->timers = timers.source();
    }
    ~Searching()
    {
        model.reset();
        testing::settle();
    }

    void load(bool reset = true) { model->load(session, "up-staged-1", reset); }
    // Lets the questions asked so far answer, and their answers arrive.
    static void settle() { testing::settle(); }
    // Moves the clock and lets what it started answer.
    void wait(milliseconds time)
    {
        timers.advance(time);
        settle();
    }
    [[nodiscard]] std::int64_t layoutCount() const { return integerMember(session.layout(), "count").value_or(0); }
};

}  // namespace

class SuggestionsModelTest : public QObject, testing::DrawerTests {
    Q_OBJECT

private slots:
    void initTestCase() { beginClass(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }
    void cleanupTestCase() { endClass(); }

    void pollsWhileTheIndexIsBuiltThenPublishesThePage()
    {
        const DrawerProject& project = *project_;
        Searching s(project);
        const std::int64_t count = s.layoutCount();
        // The first answer waits until the test has seen the request searching.
        s.index.answer(busyAnswer(3, 10), true);
        s.index.answer(busyAnswer(7, 10));
        s.index.answer(pageAnswer("layout-1", suggestions({"photo-04", "photo-07"}), 2, count));

        const struct {
            const char* step;
            std::function<void()> act;
            QString state;
            std::size_t questions;
            int pauses;
        } steps[] = {
            {"the request starts",
             [&] {
                 s.load();
                 (void)QTest::qWaitFor([&] { return s.index.questions() == 1; });
             },
             state(finding, true, {}, 0, 0, ""), 1, 0},
            {"the index is busy",
             [&] {
                 s.index.release();
                 s.settle();
             },
             state(comparing(3, 10), true, {}, 0, 0, ""), 1, 1},
            {"not asked again before two seconds", [&] { s.wait(milliseconds(1999)); },
             state(comparing(3, 10), true, {}, 0, 0, ""), 1, 1},
            {"asked again after them, still busy",
             [&] {
                 // What the request read when it started stays its question.
                 project.setCurrentMember("id", JSON("layout-2"));
                 s.session.reload();
                 s.wait(milliseconds(1));
             },
             state(comparing(7, 10), true, {}, 0, 0, ""), 2, 1},
            {"the page", [&] { s.wait(milliseconds(2000)); },
             state(repeatedText, false, {"photo-04", "photo-07"}, 2, 0, "layout-1"), 3, 0},
            {"nothing more is asked", [&] { s.wait(milliseconds(10000)); },
             state(repeatedText, false, {"photo-04", "photo-07"}, 2, 0, "layout-1"), 3, 0},
        };
        for (const auto& step : steps) {
            step.act();
            QVERIFY2(stateOf(*s.model) == step.state, qPrintable(QStringLiteral("%1: %2").arg(step.step, stateOf(*s.model))));
            QVERIFY2(s.index.questions() == step.questions, step.step);
            QVERIFY2(s.timers.pending() == step.pauses, step.step);
        }
        for (const auto& query : s.index.queries()) {
            QCOMPARE(stringMember(query.layout, "id"), std::optional<std::string>("layout-1"));
            QCOMPARE(query.incoming, std::string("up-staged-1"));
            QCOMPARE(query.mode, std::string("repeated"));
            QCOMPARE(query.offset, std::int64_t{0});
            QVERIFY(query.manifest == s.session.manifest());
            QCOMPARE(query.index, s.session.suggestionIndex());
        }
        project.setCurrentMember("id", JSON(DrawerProject::layoutID));
    }

    void failuresBecomeTheStatus()
    {
        const struct {
            const char* name;
            std::function<void(ScriptedIndex&)> fail;
            QString status;
        } cases[] = {
            {"an answer with an error",
             [](ScriptedIndex& index) {
                 JSON answer = pageAnswer("layout-9", suggestions({"photo-01"}), 1);
                 answer.set("error", "This photo could not be analysed. Choose a mosaic tile manually.");
                 index.answer(answer);
             },
             QStringLiteral("This photo could not be analysed. Choose a mosaic tile manually.")},
            {"an engine error", [](ScriptedIndex& index) { index.failWithEngineError("Choose an unused incoming photograph."); },
             QStringLiteral("Choose an unused incoming photograph.")},
            {"another error", [](ScriptedIndex& index) { index.failWithOtherError("disk full"); }, QStringLiteral("disk full")},
            {"an error after a busy index",
             [](ScriptedIndex& index) {
                 index.answer(busyAnswer(1, 4));
                 index.failWithEngineError("Choose repeated moments or similar photos.");
             },
             QStringLiteral("Choose repeated moments or similar photos.")},
        };
        for (const auto& c : cases) {
            Searching s(*project_);
            // A second page on show first: what the failure keeps.
            s.index.answer(pageAnswer("layout-1", suggestions({"a", "b", "c", "d", "e", "f"}), 8, s.layoutCount()));
            s.load();
            s.settle();
            s.index.answer(pageAnswer("layout-1", suggestions({"g", "h"}), 8, s.layoutCount()));
            s.model->showMore(s.session, "up-staged-1");
            s.settle();
            QCOMPARE(stateOf(*s.model), state(repeatedText, false, {"g", "h"}, 8, 6, "layout-1"));

            c.fail(s.index);
            s.load(false);
            s.settle();
            s.wait(SuggestionsModel::pollInterval);
            QVERIFY2(stateOf(*s.model) == state(c.status, false, {}, 8, 6, "layout-1"),
                     qPrintable(QStringLiteral("%1: %2").arg(c.name, stateOf(*s.model))));
            QVERIFY2(s.timers.pending() == 0, c.name);
        }
    }

    void supersededRequestsPublishNothing()
    {
        // A new mode while the index is built: the old request stops at its next check, the new one asks
        // for the first page in its mode.
        {
            Searching s(*project_);
            s.index.answer(pageAnswer("layout-1", suggestions({"a", "b", "c", "d", "e", "f"}), 9, s.layoutCount()));
            s.load();
            s.settle();
            s.index.answer(pageAnswer("layout-1", suggestions({"g"}), 9, s.layoutCount()));
            s.model->showMore(s.session, "up-staged-1");
            s.settle();
            s.index.answer(busyAnswer(2, 9));
            s.load(false);
            s.settle();
            QCOMPARE(stateOf(*s.model), state(comparing(2, 9), true, {}, 9, 6, "layout-1"));

            // The new request is answered at once: the old one's pause is still to come.
            s.index.answer(pageAnswer("layout-1", suggestions({"s1", "s2"}), 2, s.layoutCount()));
            s.model->setMode("similar");
            s.load();
            QCOMPARE(stateOf(*s.model), state(finding, true, {}, 9, 0, "layout-1", "similar"));
            s.settle();
            const QString answered = state(similarText, false, {"s1", "s2"}, 2, 0, "layout-1", "similar");
            QCOMPARE(stateOf(*s.model), answered);
            QCOMPARE(s.timers.pending(), 1);
            s.wait(SuggestionsModel::pollInterval);
            const auto queries = s.index.queries();
            QCOMPARE(queries.size(), std::size_t{4});
            QCOMPARE(queries[3].mode, std::string("similar"));
            QCOMPARE(queries[3].offset, std::int64_t{0});
            QCOMPARE(stateOf(*s.model), answered);
        }
        // Cleared while polling: empty at once, and nothing is asked or published afterwards.
        {
            Searching s(*project_);
            s.index.answer(pageAnswer("layout-7", suggestions({"a"}), 1, s.layoutCount()));
            s.load();
            s.settle();
            s.index.answer(busyAnswer(1, 3));
            s.load();
            s.settle();
            QCOMPARE(s.timers.pending(), 1);
            s.model->setMode("similar");
            s.model->clear();
            // The mode and the layout stay.
            const QString cleared = state(QString(), false, {}, 0, 0, "layout-7", "similar");
            QCOMPARE(stateOf(*s.model), cleared);
            s.wait(milliseconds(10000));
            QCOMPARE(s.index.questions(), std::size_t{2});
            QCOMPARE(stateOf(*s.model), cleared);
        }
        // An answer on its way when a newer request starts changes nothing when it comes.
        {
            Searching s(*project_);
            s.index.answer(pageAnswer("old", suggestions({"stale"}), 1, s.layoutCount()), true);
            s.load();
            QTRY_COMPARE(s.index.questions(), std::size_t{1});
            s.index.answer(pageAnswer("new", suggestions({"fresh"}), 1, s.layoutCount()));
            s.load();
            const QString fresh = state(repeatedText, false, {"fresh"}, 1, 0, "new");
            QTRY_COMPARE(stateOf(*s.model), fresh);
            s.index.release();
            s.settle();
            QCOMPARE(stateOf(*s.model), fresh);
        }
        // A model let go while its question runs: the answer finds nobody.
        {
            Searching s(*project_);
            s.index.answer(pageAnswer("layout-1", suggestions({"a"}), 1), true);
            s.load();
            QTRY_COMPARE(s.index.questions(), std::size_t{1});
            s.model.reset();
            s.index.release();
            s.settle();
        }
    }

    void theIndexOutlivesTheProjectWhileASearchRuns()
    {
        FakeActions engine;
        auto session = std::make_unique<StudioSession>(project_->root(), engine.call());
        auto model = std::make_unique<SuggestionsModel>();
        auto asked = std::make_shared<QSemaphore>();
        auto answer = std::make_shared<QSemaphore>();
        model->search = [asked, answer](const SuggestionsModel::Query& query) {
            asked->release();
            answer->acquire();
            // Still whole after the session and the model have gone.
            return JSON::object({{"index", query.index->status()}});
        };
        model->load(*session, "up-staged-1", true);
        const std::weak_ptr<SuggestionIndex> held = session->suggestionIndex();
        QVERIFY(asked->tryAcquire(1, 10000));
        session.reset();
        model.reset();
        QVERIFY(!held.expired());
        answer->release();
        // Let go where the question ran, not on the GUI thread.
        QTRY_VERIFY(held.expired());
        testing::settle();
    }

    void pagesBySix()
    {
        const struct {
            std::int64_t total;
            std::vector<std::int64_t> offsets;  // after each press, from the first page
        } cases[] = {
            {6, {0, 0}},
            {7, {6, 0, 6}},
            {13, {6, 12, 0}},
            {0, {0}},
        };
        for (const auto& c : cases) {
            Searching s(*project_);
            s.index.answerFromNowOn(pageAnswer("layout-1", suggestions({"a"}), c.total, s.layoutCount()));
            s.load();
            s.settle();
            std::vector<std::int64_t> offsets;
            for (std::size_t press = 0; press < c.offsets.size(); ++press) {
                s.model->showMore(s.session, "up-staged-1");
                s.settle();
                offsets.push_back(s.model->offset());
                QCOMPARE(s.index.queries().back().offset, s.model->offset());
            }
            QVERIFY2(offsets == c.offsets, qPrintable(QString::number(c.total)));
        }
    }

    void notesHowManyPhotosTheIndexCouldCompare()
    {
        const DrawerProject& project = *project_;
        const std::optional<JSON> count = project.current()["count"];
        // English's own catalogue: the forms of its counted texts.
        installInterfaceLanguage(QStringLiteral("en"));
        const struct {
            const char* name;
            JSON layoutCount;  // null: the layout has none
            std::optional<std::int64_t> analysed;
            std::string mode;
            QString status;
        } cases[] = {
            {"fewer analysed", JSON(13), 5, "repeated", repeatedText + QStringLiteral(" Analysed 5 of 13 photos.")},
            {"all analysed", JSON(13), 13, "repeated", repeatedText},
            {"more analysed than counted", JSON(13), 20, "repeated", repeatedText},
            {"no analysed count", JSON(13), std::nullopt, "similar", similarText + QStringLiteral(" Analysed 0 of 13 photos.")},
            {"one photo on the poster", JSON(1), 0, "repeated", repeatedText + QStringLiteral(" Analysed 0 of 1 photo.")},
            {"no count in the layout", JSON(), 0, "repeated", repeatedText},
            {"a count that is no number", JSON("13"), 0, "similar", similarText},
        };
        for (const auto& c : cases) {
            if (c.layoutCount.isNull()) {
                JSON layout = project.current();
                layout.remove("count");
                project.setCurrent(layout);
            } else {
                project.setCurrentMember("count", c.layoutCount);
            }
            Searching s(project);
            s.model->setMode(c.mode);
            s.index.answer(pageAnswer("layout-1", suggestions({"a"}), 1, c.analysed));
            s.load();
            s.settle();
            QVERIFY2(s.model->status() == c.status, qPrintable(QStringLiteral("%1: %2").arg(c.name, s.model->status())));
        }
        project.setCurrentMember("count", count.value_or(JSON()));
    }

    void theProjectsIndexAnswersWithSuggestions()
    {
        FakeActions engine;
        StudioSession session(project_->root(), engine.call());
        SuggestionsModel model;
        for (const std::string mode : {"repeated", "similar"}) {
            model.setMode(mode);
            model.load(session, "up-staged-1", true);
            QTRY_VERIFY_WITH_TIMEOUT(!model.searching(), 60000);
            QVERIFY2(!model.items().empty(), qPrintable(model.status()));
            QCOMPARE(model.layoutID(), std::string(DrawerProject::layoutID));
            QVERIFY(model.total() >= static_cast<std::int64_t>(model.items().size()));
            QVERIFY(model.status().startsWith(mode == "repeated" ? repeatedText : similarText));
            for (const JSON& item : model.items())
                QVERIFY(session.slot(*stringMember(item, "id")) == integerMember(item, "slot"));
        }
    }
};

RIRAZOVAR_QT_TEST(SuggestionsModelTest)

}  // namespace rirazovar

#include "suggestions_model_test.moc"
