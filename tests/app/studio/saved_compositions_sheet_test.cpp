#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <chrono>
#include <memory>

#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/composition_card.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/placeholder.h"
#include "app/studio/save_composition_sheet.h"
#include "app/studio/saved_compositions_sheet.h"
#include "engine/core/json_members.h"
#include "tests/app/studio/toolbar_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

using testing::busyJob;
using testing::SessionProject;
using testing::ToolbarStudio;
using Sheet = NativeStudioView::Sheet;
using Job = StudioSession::Job;
using namespace std::chrono_literals;

namespace {

// The saved-compositions sheet the window presents, as the toolbar's command asks for it.
SavedCompositionsSheet* openSavedSheet(ToolbarStudio& studio)
{
    studio.toolbar().savedCompositions().trigger();
    studio.settleView();
    StudioSheet* sheet = studio.sheet(Sheet::savedCompositions);
    return sheet != nullptr ? sheet->findChild<SavedCompositionsSheet*>() : nullptr;
}

// The names on the sheet's cards, in order.
QStringList cardNames(const SavedCompositionsSheet& sheet)
{
    QStringList names;
    for (const CompositionCard* card : sheet.cards())
        names << card->nameLabel().text();
    return names;
}

}  // namespace

class SavedCompositionsSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionProject> project_;
    std::unique_ptr<testing::TemporaryHome> home_;

    // Keeps the current layout under each name, a minute apart from 1 May 2024 09:30 UTC plus `later`
    // minutes (the last one newest).
    void saveCompositions(const QStringList& names, int later = 0) const
    {
        const auto& store = project_->store();
        auto at = std::chrono::system_clock::time_point(std::chrono::sys_days(std::chrono::year(2024) / 5 / 1) + 9h +
                                                        30min + std::chrono::minutes(later));
        for (const QString& name : names) {
            (void)store.saveComposition(store.currentLayout(), JSON(name.toStdString()), ProjectStore::newCompositionKey(), at);
            at += 1min;
        }
    }
    void removeCompositions() const
    {
        std::filesystem::remove_all(project_->store().output() / "compositions");
    }

private slots:
    void initTestCase()
    {
        project_ = std::make_unique<SessionProject>();
        Appearance::shared().setOverride(false);
    }
    void init() { home_ = std::make_unique<testing::TemporaryHome>(); }
    void cleanup()
    {
        removeCompositions();
        home_.reset();
    }
    void cleanupTestCase()
    {
        Appearance::shared().setOverride(false);
        project_.reset();
    }

    void columnsAreAtLeast200PointsWide()
    {
        const struct {
            int width;
            int columns;
        } cases[] = {{0, 1}, {199, 1}, {200, 1}, {415, 1}, {416, 2}, {631, 2}, {632, 3}, {636, 3}, {1080, 5}};
        for (const auto& c : cases)
            QVERIFY2(SavedCompositionsSheet::columnCount(c.width) == c.columns, qPrintable(QString::number(c.width)));
    }

    void nothingSavedShowsThePlaceholder()
    {
        ToolbarStudio studio(*project_);
        studio.show();
        SavedCompositionsSheet* sheet = openSavedSheet(studio);
        QVERIFY(sheet);
        QVERIFY(sheet->placeholder().isVisible());
        QCOMPARE(sheet->placeholder().title(), QStringLiteral("Nothing saved yet"));
        QCOMPARE(sheet->placeholder().detail(), QStringLiteral("Use Save composition to keep a version you like."));
        QVERIFY(!sheet->scrollArea().isVisible());
        QVERIFY(sheet->cards().empty());
        QCOMPARE(sheet->size(), QSize(680, 520));

        // Done closes it.
        QTest::mouseClick(&sheet->doneButton(), Qt::LeftButton);
        studio.settleView();
        QVERIFY(!studio.sheet(Sheet::savedCompositions));
        QVERIFY(!studio.view->browsingSaved());
    }

    void cardsFollowTheSessionsCompositionsNewestFirst()
    {
        saveCompositions({"Spring", "Summer", "Autumn", "Winter"});
        ToolbarStudio studio(*project_);
        studio.show();
        SavedCompositionsSheet* sheet = openSavedSheet(studio);
        QVERIFY(sheet);
        QVERIFY(!sheet->placeholder().isVisible());
        QVERIFY(sheet->scrollArea().isVisible());
        QCOMPARE(cardNames(*sheet), QStringList({"Winter", "Autumn", "Summer", "Spring"}));
        QCOMPARE(sheet->columns(), SavedCompositionsSheet::columnCount(sheet->scrollArea().viewport()->width()));
        QVERIFY(sheet->columns() >= 2);

        // A new composition: the others' cards stay as they were, with what they read.
        QVERIFY(QTest::qWaitFor([sheet] {
            return std::all_of(sheet->cards().begin(), sheet->cards().end(),
                               [](const CompositionCard* card) { return !card->loadStarted() || card->loadFinished(); });
        }));
        const std::vector<CompositionCard*> before = sheet->cards();
        saveCompositions({"Later"}, 60);
        studio.session.reload();
        QCOMPARE(cardNames(*sheet), QStringList({"Later", "Winter", "Autumn", "Summer", "Spring"}));
        QVERIFY(std::equal(before.begin(), before.end(), sheet->cards().begin() + 1));

        // Every composition gone: the placeholder.
        removeCompositions();
        studio.session.reload();
        QVERIFY(sheet->cards().empty());
        QVERIFY(sheet->placeholder().isVisible());
    }

    void openSendsTheRecordsIdAndClosesAtOnce()
    {
        saveCompositions({"Summer"});
        ToolbarStudio studio(*project_);
        studio.show();
        const JSON id = studio.session.compositions().front()["id"].value();

        SavedCompositionsSheet* sheet = openSavedSheet(studio);
        QVERIFY(sheet);
        QTest::mouseClick(&sheet->cards().front()->openButton(), Qt::LeftButton);
        studio.settleView();
        QVERIFY(!studio.sheet(Sheet::savedCompositions));
        QVERIFY(!studio.view->browsingSaved());
        QVERIFY(testing::waitUntilIdle(studio.session));

        // A summary without an id sends null, whatever else it holds; an id of another kind as it is.
        sheet = openSavedSheet(studio);
        QVERIFY(sheet);
        JSON nameless = studio.session.compositions().front();
        nameless.remove("id");
        sheet->restore(nameless);
        QVERIFY(testing::waitUntilIdle(studio.session));
        sheet = openSavedSheet(studio);
        sheet->restore(JSON::object({{"id", JSON::fromInt(42)}}));
        QVERIFY(testing::waitUntilIdle(studio.session));

        const auto calls = studio.actions.calls();
        QCOMPARE(calls.size(), 3U);
        for (const auto& call : calls)
            QCOMPARE(call.action, std::string("restore-composition"));
        QCOMPARE(calls[0].payload, JSON::object({{"id", id}}));
        QCOMPARE(calls[1].payload, JSON::object({{"id", JSON()}}));
        QCOMPARE(calls[2].payload, JSON::object({{"id", JSON::fromInt(42)}}));
    }

    void whileAJobRunsNoCardOpensButPreviewsCanBeSaved()
    {
        saveCompositions({"Spring", "Summer"});
        ToolbarStudio studio(*project_);
        studio.show();
        SavedCompositionsSheet* sheet = openSavedSheet(studio);
        QVERIFY(sheet);
        studio.session.setJob(busyJob);
        for (const CompositionCard* card : sheet->cards()) {
            QVERIFY(!card->openButton().isEnabled());
            QVERIFY(card->savePreviewButton().isEnabled());
        }
        QTest::mouseClick(&sheet->cards().back()->savePreviewButton(), Qt::LeftButton);
        QCOMPARE(studio.offeredNames, std::vector<QString>{QStringLiteral("Spring preview.jpg")});
        studio.session.setJob(Job{});
        for (const CompositionCard* card : sheet->cards())
            QVERIFY(card->openButton().isEnabled());
    }

    // With the engine itself: a composition saved, listed, reopened, and Undo back to what was there.
    void aSavedCompositionIsListedReopenedAndUndone()
    {
        ToolbarStudio studio(*project_, {.realEngine = true});
        studio.show();
        const std::string first = *stringMember(studio.session.layout(), "id");

        // Save it under a name.
        studio.toolbar().saveComposition().trigger();
        studio.settleView();
        auto* save = studio.sheet(Sheet::saveComposition)->findChild<SaveCompositionSheet*>();
        save->setName(QStringLiteral("  Warm ivory "));
        QTest::mouseClick(&save->saveButton(), Qt::LeftButton);
        QVERIFY(testing::waitUntilIdle(studio.session));
        QCOMPARE(studio.session.job().error, std::optional<QString>());
        QCOMPARE(studio.session.compositions().size(), 1U);

        // Another version of the mosaic meanwhile.
        studio.session.run(QStringLiteral("mosaic-style"), JSON::object({{"style", "open"}}));
        QVERIFY(testing::waitUntilIdle(studio.session));
        QCOMPARE(studio.session.job().error, std::optional<QString>());
        const std::string edited = *stringMember(studio.session.layout(), "id");
        QVERIFY(edited != first);

        // Its card, with its preview.
        SavedCompositionsSheet* sheet = openSavedSheet(studio);
        QVERIFY(sheet);
        QCOMPARE(cardNames(*sheet), QStringList({"Warm ivory"}));
        CompositionCard* card = sheet->cards().front();
        QVERIFY(QTest::qWaitFor([card] { return card->loadFinished(); }));
        QVERIFY(card->image().has_value());

        // Opened: the saved mosaic is current, made from the edited one.
        QTest::mouseClick(&card->openButton(), Qt::LeftButton);
        QVERIFY(testing::waitUntilIdle(studio.session));
        QCOMPARE(studio.session.job().error, std::optional<QString>());
        QCOMPARE(stringMember(studio.session.layout(), "restored_from"), stringMember(studio.session.compositions().front(), "id"));
        QCOMPARE(stringMember(studio.session.layout(), "parent"), std::optional(edited));
        QCOMPARE(studio.session.layout()["tiles"], project_->store().layout(first)["tiles"]);

        // Undo from the toolbar: the edited version again.
        studio.settleView();
        QVERIFY(studio.toolbar().undo().isEnabled());
        studio.toolbar().undo().trigger();
        QVERIFY(testing::waitUntilIdle(studio.session));
        QCOMPARE(studio.session.job().error, std::optional<QString>());
        QCOMPARE(stringMember(studio.session.layout(), "id"), std::optional(edited));
    }

    // The sheet counts characters, the engine Unicode scalars: a name that passes the one may fail the other.
    void aNameOfManyScalarsPassesTheSheetAndIsRefusedByTheEngine()
    {
        ToolbarStudio studio(*project_, {.realEngine = true});
        studio.show();
        studio.toolbar().saveComposition().trigger();
        studio.settleView();
        auto* save = studio.sheet(Sheet::saveComposition)->findChild<SaveCompositionSheet*>();
        QString name;
        for (int index = 0; index < 100; ++index)
            name += QString::fromUtf8("e\u0301");
        save->setName(name);
        QVERIFY(save->saveButton().isEnabled());
        QTest::mouseClick(&save->saveButton(), Qt::LeftButton);
        QVERIFY(testing::waitUntilIdle(studio.session));
        QCOMPARE(studio.session.job().error, std::optional(QStringLiteral("Give the composition a name of 1–100 characters.")));
        QCOMPARE(studio.session.notice(),
                 std::optional(StudioSession::Notice{QStringLiteral("Give the composition a name of 1–100 characters."), true}));
        QVERIFY(studio.session.compositions().empty());
    }

    void screenshots()
    {
        installStudioPalette();
        const testing::IcuDefaults britishEnglish("en_GB", "Europe/London");
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
            removeCompositions();
            {
                ToolbarStudio studio(*project_);
                studio.show();
                SavedCompositionsSheet* sheet = openSavedSheet(studio);
                QVERIFY(sheet);
                testing::saveScreenshot(*studio.sheet(Sheet::savedCompositions), "saved-compositions-empty-" + appearance);
            }
            saveCompositions({"Spring", "Summer: the long weekend at the lake with everyone", "Autumn", "Winter"});
            ToolbarStudio studio(*project_);
            studio.show();
            SavedCompositionsSheet* sheet = openSavedSheet(studio);
            QVERIFY(sheet);
            // Let the cards in view read their previews.
            (void)studio.sheet(Sheet::savedCompositions)->grab();
            QVERIFY(QTest::qWaitFor([sheet] {
                return std::all_of(sheet->cards().begin(), sheet->cards().end(),
                                   [](const CompositionCard* card) { return !card->loadStarted() || card->loadFinished(); });
            }));
            QCoreApplication::processEvents();
            testing::saveScreenshot(*studio.sheet(Sheet::savedCompositions), "saved-compositions-" + appearance);
        }
        Appearance::shared().setOverride(false);
    }
};

RIRAZOVAR_QT_TEST(SavedCompositionsSheetTest)

}  // namespace rirazovar

#include "saved_compositions_sheet_test.moc"
