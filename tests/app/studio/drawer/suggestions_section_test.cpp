#include "app/studio/drawer/suggestions_section.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <functional>

#include "app/base/interface_language.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/drawer/replacement_choices.h"
#include "app/studio/drawer/replacement_drawer.h"
#include "app/studio/drawer/suggestions_model.h"
#include "app/studio/photo_file.h"
#include "engine/core/json_members.h"
#include "tests/app/studio/drawer/drawer_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

using testing::busyAnswer;
using testing::Drawer;
using testing::DrawerProject;
using testing::pageAnswer;
using testing::similarPhoto;
using testing::suggestion;

namespace {

const QString repeatedMomentsText = QStringLiteral("Look for repeated moments. Favorites and photos you kept are marked.");

// A page of four: a favourite that was kept with four photos of its moment, a favourite with one, a
// kept photo, and a photo with neither.
JSON::Array pageOfFour()
{
    return {
        suggestion("photo-00", 0, "Looks similar to 4 other mosaic photos", true, true,
                   {similarPhoto("photo-01", 1), similarPhoto("photo-02", 2), similarPhoto("photo-03", 3),
                    similarPhoto("photo-04", 4)}),
        suggestion("photo-05", 5, "Looks similar to 1 other mosaic photo", true, false, {similarPhoto("photo-06", 6)}),
        suggestion("photo-06", 6, "No close visual repeat found", false, true),
        suggestion("photo-07", 7, "No close visual repeat found"),
    };
}

std::vector<std::string> similarIDs(const SuggestionCell& cell)
{
    std::vector<std::string> ids;
    for (const ThumbnailButton* button : cell.similarButtons())
        ids.push_back(button->photoID());
    return ids;
}

// The drawer reviewing the first upload to review, its suggestions answered from the script.
struct Reviewing : Drawer {
    explicit Reviewing(const DrawerProject& project, QSize size = {340, 1100}) : Drawer(project, size) {}

    void review(const std::string& upload = "up-staged-1")
    {
        session.focus(upload);
        settle();
    }
    [[nodiscard]] SuggestionsSection& section() const { return view->suggestionsSection(); }
    [[nodiscard]] SuggestionsModel& model() const { return view->suggestions(); }
    [[nodiscard]] SuggestionCell& cell(std::size_t at) const { return *section().cells().at(at); }
    [[nodiscard]] std::int64_t layoutCount() const { return integerMember(session.layout(), "count").value_or(0); }
};

}  // namespace

class SuggestionsSectionTest : public QObject, testing::DrawerTests {
    Q_OBJECT

private slots:
    void initTestCase() { beginClass(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }
    void cleanupTestCase() { endClass(); }

    void showsThePageOfSuggestions()
    {
        Reviewing drawer(*project_);
        drawer.suggestionIndex.answer(pageAnswer("layout-1", pageOfFour(), 4, drawer.layoutCount()));
        drawer.review();
        SuggestionsSection& section = drawer.section();
        QVERIFY(section.isVisibleTo(drawer.view));
        QCOMPARE(section.incoming(), std::string("up-staged-1"));
        QCOMPARE(section.modePicker().currentText(), QStringLiteral("Repeated moments in the mosaic"));
        QCOMPARE(section.modePicker().accessibleName(), QStringLiteral("Suggestions"));
        QCOMPARE(section.statusLabel().text(), repeatedMomentsText);
        QVERIFY(!section.emptyNote().isVisibleTo(drawer.view));
        QVERIFY(!section.pagingLink().isVisibleTo(drawer.view));
        QCOMPARE(section.cells().size(), std::size_t{4});

        const struct {
            std::string id;
            QString labels;
            QString reason;
            std::vector<std::string> similar;
        } cells[] = {
            {"photo-00", QStringLiteral("♥ Favorite · Kept"), QStringLiteral("Looks similar to 4 other mosaic photos"),
             {"photo-01", "photo-02", "photo-03"}},
            {"photo-05", QStringLiteral("♥ Favorite"), QStringLiteral("Looks similar to 1 other mosaic photo"), {"photo-06"}},
            {"photo-06", QStringLiteral("Kept"), QStringLiteral("No close visual repeat found"), {}},
            {"photo-07", QString(), QStringLiteral("No close visual repeat found"), {}},
        };
        const QString help = QStringLiteral("Put the upload in this photo’s place");
        for (std::size_t at = 0; at < std::size(cells); ++at) {
            const auto& expected = cells[at];
            const SuggestionCell& cell = drawer.cell(at);
            QCOMPARE(cell.thumbnail().photoID(), expected.id);
            QCOMPARE(cell.thumbnail().image().file(), photoFile(drawer.session.store(), PhotoFile::thumb, expected.id));
            QCOMPARE(cell.thumbnail().labels(), expected.labels);
            QCOMPARE(cell.thumbnail().removeButton().photoID(), expected.id);
            QCOMPARE(cell.thumbnail().toolTip(), help);
            QCOMPARE(cell.reason(), expected.reason);
            QCOMPARE(similarIDs(cell), expected.similar);
            QCOMPARE(cell.swapLink().text(), QStringLiteral("Swap →"));
            QCOMPARE(cell.swapLink().toolTip(), help);
            // A square thumbnail, the cells two to a row.
            QCOMPARE(cell.thumbnail().width(), cell.thumbnail().height());
            QCOMPARE(cell.x() == 0, at % 2 == 0);
        }

        // Photos like the upload: the page asked again from the start, without the similar photos.
        drawer.suggestionIndex.answer(pageAnswer("layout-1", pageOfFour(), 4, drawer.layoutCount()));
        emit section.modePicker().activated(1);
        drawer.settle();
        drawer.settle();
        QCOMPARE(drawer.model().mode(), std::string("similar"));
        QCOMPARE(drawer.suggestionIndex.queries().back().mode, std::string("similar"));
        QCOMPARE(drawer.suggestionIndex.queries().back().offset, std::int64_t{0});
        QCOMPARE(section.modePicker().currentIndex(), 1);
        QCOMPARE(section.cells().size(), std::size_t{4});
        for (const SuggestionCell* cell : section.cells())
            QVERIFY(cell->similarButtons().empty());
    }

    void tellsWhenThereIsNothingToSuggest()
    {
        const struct {
            const char* name;
            std::function<void(testing::ScriptedIndex&)> answer;
            QString status;
            bool note;
        } cases[] = {
            {"the index still busy", [](testing::ScriptedIndex& index) { index.answer(busyAnswer(4, 9)); },
             QStringLiteral("Comparing local photos… 4 of 9. You can continue reviewing while this finishes."), false},
            {"a photo that could not be analysed",
             [](testing::ScriptedIndex& index) {
                 JSON answer = pageAnswer("layout-1", {}, 0);
                 answer.set("error", "This photo could not be analysed. Choose a mosaic tile manually.");
                 index.answer(answer);
             },
             QStringLiteral("This photo could not be analysed. Choose a mosaic tile manually."), true},
            {"an engine error",
             [](testing::ScriptedIndex& index) { index.failWithEngineError("Choose an unused incoming photograph."); },
             QStringLiteral("Choose an unused incoming photograph."), true},
            {"an empty page", [](testing::ScriptedIndex& index) { index.answer(pageAnswer("layout-1", {}, 0)); },
             QString(), true},
        };
        for (const auto& c : cases) {
            Reviewing drawer(*project_);
            c.answer(drawer.suggestionIndex);
            drawer.review();
            const SuggestionsSection& section = drawer.section();
            if (!c.status.isNull())
                QVERIFY2(section.statusLabel().text() == c.status, c.name);
            QVERIFY2(section.emptyNote().isVisibleTo(drawer.view) == c.note, c.name);
            QVERIFY2(section.cells().empty(), c.name);
        }
    }

    void putsTheUploadOnlyWhereTheSuggestionStillHolds()
    {
        const DrawerProject& project = *project_;
        const JSON layout = project.current();
        const auto press = [](const char* control) {
            return [control](SuggestionCell& cell) {
                if (std::string_view(control) == "thumbnail")
                    cell.thumbnail().click();
                else if (std::string_view(control) == "similar")
                    cell.similarButtons().at(0)->click();
                else
                    cell.swapLink().click();
            };
        };
        const struct {
            const char* name;
            JSON::Array items;
            std::optional<std::string> answeredLayout;
            std::function<void(Reviewing&)> before;
            std::function<void(SuggestionCell&)> press;
            std::optional<std::string> replaced;  // the payload of "replace", none when nothing is sent
            bool reloads;
        } cases[] = {
            {"the thumbnail", {suggestion("photo-02", 2)}, "layout-1", {}, press("thumbnail"),
             R"({"slot": 2, "replacement": "up-staged-1", "layout_id": "layout-1"})", false},
            {"a similar photo", {suggestion("photo-02", 2, "", false, false, {similarPhoto("photo-03", 3)})}, "layout-1", {},
             press("similar"), R"({"slot": 3, "replacement": "up-staged-1", "layout_id": "layout-1"})", false},
            {"a tile that changed since", {suggestion("photo-09", 2)}, "layout-1", {}, press("swap"), std::nullopt, true},
            {"a layout that changed since", {suggestion("photo-02", 2)}, "layout-0", {}, press("swap"), std::nullopt, true},
            {"a slot past the tiles", {suggestion("photo-02", 40)}, "layout-1", {}, press("swap"), std::nullopt, true},
            {"an answer naming no layout", {suggestion("photo-02", 2)}, std::nullopt, {}, press("swap"), std::nullopt, true},
            {"an answer naming no layout, for a layout with an empty id", {suggestion("photo-02", 2)}, std::nullopt,
             [&project](Reviewing& d) {
                 // Another layout: the suggestions are asked for again.
                 d.suggestionIndex.answer(pageAnswer(std::nullopt, {suggestion("photo-02", 2)}, 1));
                 project.setCurrentMember("id", JSON(""));
                 d.session.reload();
                 d.settle();
             },
             press("swap"), R"({"slot": 2, "replacement": "up-staged-1", "layout_id": ""})", false},
            {"while the print worker renders", {suggestion("photo-02", 2)}, "layout-1",
             [](Reviewing& d) { d.session.setPrintJob(JSON::object({{"status", "rendering"}})); }, press("swap"),
             std::nullopt, false},
        };
        for (const auto& c : cases) {
            {
                Reviewing drawer(project);
                drawer.suggestionIndex.answer(pageAnswer(c.answeredLayout, c.items, 1, drawer.layoutCount()));
                drawer.review();
                if (c.before)
                    c.before(drawer);
                QVERIFY2(drawer.section().cells().size() == 1, c.name);
                const std::size_t questions = drawer.suggestionIndex.questions();
                // The buttons stay enabled whatever may run.
                QVERIFY2(drawer.cell(0).swapLink().isEnabled(), c.name);
                c.press(drawer.cell(0));
                QVERIFY(testing::waitUntilIdle(drawer.session));
                drawer.settle();
                const auto calls = drawer.engine.calls();
                if (c.replaced) {
                    QVERIFY2(calls.size() == 1 && calls[0].action == "replace", c.name);
                    QVERIFY2(calls[0].payload == JSON::parse(*c.replaced),
                             qPrintable(QStringLiteral("%1: %2").arg(c.name, calls[0].payload.pythonFileText().c_str())));
                } else {
                    QVERIFY2(calls.empty(), c.name);
                }
                // Asked again for this upload (a swap that succeeds moves on to the next upload).
                const auto queries = drawer.suggestionIndex.queries();
                const bool reloaded = std::any_of(queries.begin() + static_cast<std::ptrdiff_t>(questions), queries.end(),
                                                  [](const auto& query) { return query.incoming == "up-staged-1"; });
                QVERIFY2(reloaded == c.reloads, c.name);
                if (c.reloads)
                    QVERIFY2(queries.back().offset == 0, c.name);
            }
            project.setCurrent(layout);
        }
    }

    void pagesThroughTheSuggestions()
    {
        const JSON::Array six = {suggestion("photo-00", 0), suggestion("photo-01", 1), suggestion("photo-02", 2),
                                 suggestion("photo-03", 3), suggestion("photo-04", 4), suggestion("photo-05", 5)};
        {
            Reviewing drawer(*project_);
            drawer.suggestionIndex.answer(pageAnswer("layout-1", six, 6, drawer.layoutCount()));
            drawer.review();
            QCOMPARE(drawer.section().cells().size(), std::size_t{6});
            QVERIFY(!drawer.section().pagingLink().isVisibleTo(drawer.view));
        }
        Reviewing drawer(*project_);
        drawer.suggestionIndex.answer(pageAnswer("layout-1", six, 7, drawer.layoutCount()));
        drawer.suggestionIndex.answer(pageAnswer("layout-1", {suggestion("photo-06", 6)}, 7, drawer.layoutCount()));
        drawer.suggestionIndex.answer(pageAnswer("layout-1", six, 7, drawer.layoutCount()));
        drawer.review();
        const struct {
            QString link;
            std::size_t cells;
            std::int64_t offset;
        } pages[] = {
            {QStringLiteral("Show more suggestions"), 6, 0},
            {QStringLiteral("Back to first suggestions"), 1, 6},
            {QStringLiteral("Show more suggestions"), 6, 0},
        };
        for (const auto& page : pages) {
            StudioLink& link = drawer.section().pagingLink();
            QVERIFY(link.isVisibleTo(drawer.view));
            QCOMPARE(link.text(), page.link);
            QCOMPARE(drawer.section().cells().size(), page.cells);
            QCOMPARE(drawer.model().offset(), page.offset);
            QCOMPARE(drawer.suggestionIndex.queries().back().offset, page.offset);
            link.click();
            drawer.settle();
            drawer.settle();
        }
    }

    void screenshotsWhileTheIndexIsBuiltAndWithSuggestions()
    {
        installStudioPalette();
        for (const char* language : {"en", "de"}) {
            installInterfaceLanguage(QString::fromLatin1(language));
            for (const bool dark : {false, true}) {
                Appearance::shared().setOverride(dark);
                const QString name = QStringLiteral("-%1-%2").arg(QString::fromLatin1(language),
                                                                 dark ? QStringLiteral("dark") : QStringLiteral("light"));
                Reviewing drawer(*project_, {340, 1280});
                drawer.window->setAutoFillBackground(true);
                drawer.suggestionIndex.answer(busyAnswer(14, 36));
                drawer.review();
                testing::saveScreenshot(*drawer.window, QStringLiteral("suggestions-indexing") + name);

                JSON::Array page = pageOfFour();
                page.push_back(suggestion("photo-08", 8, "No close visual repeat found"));
                page.push_back(suggestion("photo-09", 9, "No close visual repeat found"));
                drawer.suggestionIndex.answer(pageAnswer("layout-1", page, 11, drawer.layoutCount() - 3));
                drawer.model().load(drawer.session, "up-staged-1", true);
                drawer.settle();
                for (ProjectImage* image : drawer.view->findChildren<ProjectImage*>())
                    QTRY_VERIFY(!image->isLoading());
                drawer.settle();
                QScrollArea& photoView = drawer.view->photoView();
                photoView.verticalScrollBar()->setValue(drawer.section().mapTo(photoView.widget(), QPoint(0, 0)).y() - 16);
                testing::saveScreenshot(*drawer.window, QStringLiteral("suggestions-page") + name);
            }
        }
        installInterfaceLanguage(QStringLiteral("en"));
        Appearance::shared().setOverride(false);
    }
};

RIRAZOVAR_QT_TEST(SuggestionsSectionTest)

}  // namespace rirazovar

#include "suggestions_section_test.moc"
