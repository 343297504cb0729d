#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/save_composition_sheet.h"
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

namespace {

// The save sheet the window presents, as the toolbar's command asks for it.
SaveCompositionSheet* openSaveSheet(ToolbarStudio& studio)
{
    studio.toolbar().saveComposition().trigger();
    studio.settleView();
    StudioSheet* sheet = studio.sheet(Sheet::saveComposition);
    return sheet != nullptr ? sheet->findChild<SaveCompositionSheet*>() : nullptr;
}

}  // namespace

class SaveCompositionSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionProject> project_;
    std::unique_ptr<testing::TemporaryHome> home_;
    JSON firstLayout_;
    JSON firstSettings_;

private slots:
    void initTestCase()
    {
        project_ = std::make_unique<SessionProject>();
        firstLayout_ = project_->current();
        firstSettings_ = project_->store().loadSettings();
        Appearance::shared().setOverride(false);
    }
    void init() { home_ = std::make_unique<testing::TemporaryHome>(); }
    void cleanup()
    {
        project_->setCurrent(firstLayout_);
        project_->writeSettings(firstSettings_);
        home_.reset();
    }
    void cleanupTestCase()
    {
        Appearance::shared().setOverride(false);
        project_.reset();
    }

    void saveIsEnabledOnlyForANameThatMayBeSavedWhileNoJobRuns()
    {
        ToolbarStudio studio(*project_);
        studio.show();
        SaveCompositionSheet* sheet = openSaveSheet(studio);
        QVERIFY(sheet);
        const struct {
            const char* name;
            QString text;
            bool enabled;
        } cases[] = {
            {"100 characters", QString("a").repeated(100), true},
            {"101 characters", QString("a").repeated(101), false},
            {"three spaces", QStringLiteral("   "), false},
            {"spaces and tabs", QStringLiteral(" \t \t"), false},
            {"empty", QString(), false},
            {"a name with spaces around it", QStringLiteral(" Summer "), true},
            {"98 characters between two spaces", " " + QString("a").repeated(98) + " ", true},
            {"99 characters between two spaces", " " + QString("a").repeated(99) + " ", false},
            // Characters, not scalars: e and a combining accent is one character.
            {"100 accented characters of two scalars", QString::fromUtf8("e\u0301").repeated(100), true},
            {"101 accented characters of two scalars", QString::fromUtf8("e\u0301").repeated(101), false},
            {"100 flags", QString::fromUtf8("🇳🇱").repeated(100), true},
        };
        for (const auto& c : cases) {
            sheet->setName(c.text);
            QVERIFY2(sheet->saveButton().isEnabled() == c.enabled, c.name);
            QVERIFY2(sheet->canSave() == c.enabled, c.name);
        }

        // A job that runs disables Save; its end enables it again.
        sheet->setName(QStringLiteral("Summer"));
        studio.session.setJob(busyJob);
        QVERIFY(!sheet->saveButton().isEnabled());
        studio.session.setJob(Job{});
        QVERIFY(sheet->saveButton().isEnabled());
    }

    void saveSendsTheNameAsTypedAndClosesAtOnce()
    {
        ToolbarStudio studio(*project_);
        studio.show();
        SaveCompositionSheet* sheet = openSaveSheet(studio);
        QVERIFY(sheet);
        QVERIFY(studio.view->saving());
        sheet->setName(QStringLiteral(" Summer, warm ivory "));
        QTest::mouseClick(&sheet->saveButton(), Qt::LeftButton);
        // Closed without waiting for the engine.
        QVERIFY(studio.session.job().busy);
        studio.settleView();
        QVERIFY(!studio.sheet(Sheet::saveComposition));
        QVERIFY(!studio.view->saving());
        QVERIFY(testing::waitUntilIdle(studio.session));
        QCOMPARE(studio.actions.calls().size(), 1U);
        QCOMPARE(studio.actions.calls().front().action, std::string("save-composition"));
        QCOMPARE(studio.actions.calls().front().payload, JSON::object({{"name", " Summer, warm ivory "}}));
    }

    void cancelAndEscapeCloseWithoutSaving()
    {
        ToolbarStudio studio(*project_);
        studio.show();
        for (const bool escape : {false, true}) {
            SaveCompositionSheet* sheet = openSaveSheet(studio);
            QVERIFY(sheet);
            if (escape)
                QTest::keyClick(&sheet->nameField(), Qt::Key_Escape);
            else
                QTest::mouseClick(&sheet->cancelButton(), Qt::LeftButton);
            studio.settleView();
            QVERIFY(!studio.sheet(Sheet::saveComposition));
            QVERIFY(!studio.view->saving());
        }
        QVERIFY(studio.actions.calls().empty());
    }

    // Return in the name field once saved without Save's conditions: with a job running the session
    // dropped the request without a word and the sheet closed as if saved. It is Save's now.
    void returnInTheNameFieldSavesOnlyWhileSaveIsEnabled()
    {
        ToolbarStudio studio(*project_);
        studio.show();
        const struct {
            const char* name;
            QString text;
            bool busy;
        } refused[] = {
            {"a blank name", QStringLiteral("  \t "), false},
            {"101 characters", QString("a").repeated(101), false},
            {"a job running", QStringLiteral("Summer"), true},
        };
        for (const auto& c : refused) {
            SaveCompositionSheet* sheet = openSaveSheet(studio);
            QVERIFY2(sheet, c.name);
            sheet->setName(c.text);
            if (c.busy)
                studio.session.setJob(busyJob);
            QTest::keyClick(&sheet->nameField(), Qt::Key_Return);
            studio.settleView();
            // Nothing happened: the sheet is open with the name as it was.
            QVERIFY2(studio.sheet(Sheet::saveComposition) && studio.sheet(Sheet::saveComposition)->isVisible(), c.name);
            QVERIFY2(sheet->name() == c.text, c.name);
            QVERIFY2(studio.view->saving(), c.name);
            QVERIFY2(studio.actions.calls().empty(), c.name);
            studio.session.setJob(Job{});
            studio.sheet(Sheet::saveComposition)->finish();
            studio.settleView();
        }

        // The job ends while the sheet is open: Return saves what was typed.
        SaveCompositionSheet* sheet = openSaveSheet(studio);
        QVERIFY(sheet);
        StudioSheet* dialog = studio.sheet(Sheet::saveComposition);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        studio.session.setJob(busyJob);
        sheet->setName(QStringLiteral("Kept while busy"));
        QTest::keyClick(&sheet->nameField(), Qt::Key_Return);
        QVERIFY(studio.sheet(Sheet::saveComposition));
        studio.session.setJob(Job{});
        // The focus may visit Cancel on the way: Return in the field is still Save's.
        sheet->cancelButton().setFocus(Qt::TabFocusReason);
        sheet->nameField().setFocus(Qt::TabFocusReason);
        QTest::keyClick(&sheet->nameField(), Qt::Key_Return);
        studio.settleView();
        QVERIFY(!studio.sheet(Sheet::saveComposition));
        QVERIFY(testing::waitUntilIdle(studio.session));
        QCOMPARE(studio.actions.calls().size(), 1U);
        QCOMPARE(studio.actions.calls().front().payload, JSON::object({{"name", "Kept while busy"}}));
    }

    void proposesANameFromThePosterThePaperAndToday()
    {
        const testing::IcuDefaults usEnglish("en_US", "America/Los_Angeles");
        testing::FakeActions actions;
        StudioSession session(project_->root(), actions.call());
        const QDate first(2024, 5, 1);
        const QString heart = QString::fromUtf8("\u2665");
        const struct {
            const char* name;
            JSON settings;
            JSON occasion;  // the layout's; null: none
            JSON paper;     // the layout's; null: none
            QString expected;
        } cases[] = {
            {"a name and a number", JSON::object({{"display_name", "Anna"}}), JSON("30"), JSON("A2"),
             QString::fromUtf8("Anna 30 · A2 · 5/1/2024")},
            {"neither name nor occasion", JSON::object(), JSON(""), JSON("A2"), QString::fromUtf8("Vizuvo · A2 · 5/1/2024")},
            {"an occasion alone", JSON::object({{"display_name", ""}}), JSON("Mia"), JSON("A2"),
             QString::fromUtf8("Mia · A2 · 5/1/2024")},
            {"a shape", JSON::object({{"display_name", "Anna"}}), JSON(heart.toStdString()), JSON("A2"),
             QString::fromUtf8("Anna heart · A2 · 5/1/2024")},
            {"no paper", JSON::object({{"display_name", "Anna"}}), JSON("30"), JSON(),
             QString::fromUtf8("Anna 30 · A2 · 5/1/2024")},
            {"a paper that is no text", JSON::object({{"display_name", "Anna"}}), JSON("30"), JSON::fromInt(3),
             QString::fromUtf8("Anna 30 · A2 · 5/1/2024")},
            {"an inch paper", JSON::object({{"display_name", "Anna"}}), JSON("30"), JSON("US24x36"),
             QString::fromUtf8("Anna 30 · 24 × 36 in · 5/1/2024")},
            {"a centimetre paper", JSON::object({{"display_name", "Anna"}}), JSON("30"), JSON("50x70"),
             QString::fromUtf8("Anna 30 · 50 × 70 cm · 5/1/2024")},
        };
        for (const auto& c : cases) {
            JSON layout = firstLayout_;
            layout.remove("occasion");
            layout.remove("paper");
            if (!c.occasion.isNull())
                layout.set("occasion", c.occasion);
            if (!c.paper.isNull())
                layout.set("paper", c.paper);
            project_->setCurrent(layout);
            project_->writeSettings(c.settings);
            session.reload();
            QVERIFY2(!session.loadError(), c.name);
            const QString proposed = SaveCompositionSheet::defaultName(session, first);
            QVERIFY2(proposed == c.expected, qPrintable(QString(c.name) + ": " + proposed));
        }

        // The date in the user's locale.
        const testing::IcuDefaults britishEnglish("en_GB", "Europe/London");
        QVERIFY(SaveCompositionSheet::defaultName(session, first).endsWith(QStringLiteral(" · 01/05/2024")));
    }

    void theProposedNameFillsAnEmptyFieldEachTimeTheSheetOpens()
    {
        project_->writeSettings(JSON::object({{"display_name", "Anna"}}));
        ToolbarStudio studio(*project_);
        studio.show();
        SaveCompositionSheet* sheet = openSaveSheet(studio);
        QVERIFY(sheet);
        QCOMPARE(sheet->name(), SaveCompositionSheet::defaultName(studio.session));
        QVERIFY(sheet->name().startsWith(QStringLiteral("Anna ")));
        QVERIFY(sheet->saveButton().isEnabled());

        // Cleared by the user, it stays empty while the sheet is open.
        sheet->nameField().clear();
        sheet->hide();
        sheet->show();
        QCOMPARE(sheet->name(), QString());
        QVERIFY(!sheet->saveButton().isEnabled());

        // Opened anew: proposed again.
        studio.sheet(Sheet::saveComposition)->finish();
        studio.settleView();
        sheet = openSaveSheet(studio);
        QVERIFY(sheet);
        QCOMPARE(sheet->name(), SaveCompositionSheet::defaultName(studio.session));
    }

    void screenshots()
    {
        installStudioPalette();
        project_->writeSettings(JSON::object({{"display_name", "Anna"}}));
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            ToolbarStudio studio(*project_);
            studio.show();
            SaveCompositionSheet* sheet = openSaveSheet(studio);
            QVERIFY(sheet);
            QCoreApplication::processEvents();
            testing::saveScreenshot(*studio.sheet(Sheet::saveComposition),
                                    dark ? QStringLiteral("save-composition-dark") : QStringLiteral("save-composition-light"));
            studio.sheet(Sheet::saveComposition)->finish();
        }
        Appearance::shared().setOverride(false);
    }
};

RIRAZOVAR_QT_TEST(SaveCompositionSheetTest)

}  // namespace rirazovar

#include "save_composition_sheet_test.moc"
